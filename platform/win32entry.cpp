// The library entry of vorn_new.dll: loading does nothing; the process
// detach (FreeLibrary, or the end of the host process) runs the teardown.
// It runs under the loader lock, so it never waits for a thread to end.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "platform/platform.h"

// A detach with lpReserved set is the end of the process; without it the host
// called FreeLibrary.
BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved) {
    if (reason == DLL_PROCESS_DETACH) {
        vorn::platform::setprocessexiting(reserved != nullptr);
        vorn::platform::libraryunloading(false);
    }
    return TRUE;
}
