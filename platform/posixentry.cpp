// The library entry of libvorn_new.so: loading does nothing; unloading it
// (dlclose, or the end of the host process) runs the teardown.
#include "platform/platform.h"

__attribute__((destructor)) static void unloadlibrary() { vorn::platform::libraryunloading(); }
