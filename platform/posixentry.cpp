// The library entry of libvorn_new.so: loading does nothing; unloading it
// (dlclose, or the end of the host process) runs the teardown, which may
// wait for the engine's threads to end.
#include "platform/platform.h"

// The destructor runs for dlclose and at the end of the process alike; the
// platform layer has watched for the end of the process (processexiting),
// and then the teardown leaves everything to the system.
__attribute__((destructor)) static void unloadlibrary() { vorn::platform::libraryunloading(true); }
