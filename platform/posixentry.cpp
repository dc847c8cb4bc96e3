// The library entry of libvorn_new.so: loading does nothing; unloading it
// (dlclose, or the end of the host process) runs the teardown.
#include "platform/platform.h"

// The destructor runs for dlclose and at the end of the process alike and
// cannot tell them apart, so it counts as the end of the process: what the
// system takes back by itself is left to it.
__attribute__((destructor)) static void unloadlibrary() {
    vorn::platform::setprocessexiting(true);
    vorn::platform::libraryunloading();
}
