// Loading a library from outside at run time, as a host loads an engine:
// dlopen on POSIX systems, LoadLibrary on Windows.
#pragma once

#include <string>

namespace vorn::platform {

// A loaded library; null when none is loaded.
using libraryhandle = void*;

// Loads the library at path; null, with the system's reason, when it cannot.
libraryhandle openlibrary(const std::string& path, std::string& error);

// The address of an exported function; null when the library has none.
void* librarysymbol(libraryhandle library, const char* name);

// Unloads a library that openlibrary loaded (a null one is left alone).
void closelibrary(libraryhandle library);

}  // namespace vorn::platform
