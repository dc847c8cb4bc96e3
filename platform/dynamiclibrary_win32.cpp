// Loading a library from outside on Windows.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "platform/dynamiclibrary.h"

namespace vorn::platform {

// Carries the Windows module handle through the opaque library handle, cast back for each later
// call; a null handle never reaches the system.
libraryhandle openlibrary(const std::string& path, std::string& error) {
    HMODULE library = LoadLibraryA(path.c_str());
    if (library == nullptr) error = "cannot load " + path + " (error " + std::to_string(GetLastError()) + ")";
    return reinterpret_cast<libraryhandle>(library);
}

void* librarysymbol(libraryhandle library, const char* name) {
    if (library == nullptr) return nullptr;
    // A function address passed as a plain pointer: the caller must cast it to the exact
    // signature.
    return reinterpret_cast<void*>(GetProcAddress(reinterpret_cast<HMODULE>(library), name));
}

void closelibrary(libraryhandle library) {
    if (library != nullptr) FreeLibrary(reinterpret_cast<HMODULE>(library));
}

}  // namespace vorn::platform
