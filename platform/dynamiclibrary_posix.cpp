// Loading a library from outside on POSIX systems.
#include <dlfcn.h>

#include "platform/dynamiclibrary.h"

namespace vorn::platform {

// Wraps the dl calls behind an opaque handle; failure text comes from dlerror where it has any.
libraryhandle openlibrary(const std::string& path, std::string& error) {
    // RTLD_NOW makes an unresolved function fail here, not at its first call; RTLD_LOCAL hides the
    // symbols from libraries loaded later.
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        const char* why = dlerror();
        error = why != nullptr ? why : "cannot load " + path;
    }
    return library;
}

void* librarysymbol(libraryhandle library, const char* name) {
    return library != nullptr ? dlsym(library, name) : nullptr;
}

void closelibrary(libraryhandle library) {
    if (library != nullptr) dlclose(library);
}

}  // namespace vorn::platform
