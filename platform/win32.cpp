// The platform layer on Windows.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#include <process.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace vorn::platform {

// The tick rate is fixed while the system runs, so it is read once and kept. With 10,000,000 ticks
// per second the divisor is 10,000, and a counter difference of 25,000 gives 2.5. The zero point
// has no meaning of its own; callers subtract two readings, as the search driver does with its
// start time.
double milliseconds() {
    static const double tickspermillisecond = [] {
        LARGE_INTEGER frequency;
        QueryPerformanceFrequency(&frequency);
        return static_cast<double>(frequency.QuadPart) / 1000.0;
    }();
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return static_cast<double>(now.QuadPart) / tickspermillisecond;
}

// ---------------------------------------------------------------------------
// Instance numbers: named semaphores "<name>_sem<n>". The creator of a name
// owns the number while its handle is open, that is until the process ends.

namespace {

// Doubles as the mark that a number is held: while it is not null, acquireinstance returns the
// same number again without a search.
HANDLE instancesemaphore = nullptr;
int instancenumber = -1;

}  // namespace

// Takes the lowest free number below count, or gives -1 when there is none. If another process
// holds number 0, the loop closes its handle to that name, creates the name for 1 and returns 1.
// The semaphore is not waited on here; that its name exists is what reserves the number.
int acquireinstance(const char* name, int count) {
    if (instancesemaphore != nullptr) return instancenumber;
    for (int i = 0; i < count; ++i) {
        char semaphorename[MAX_PATH];
        std::snprintf(semaphorename, sizeof semaphorename, "%s_sem%d", name, i);
        const HANDLE semaphore = CreateSemaphoreA(nullptr, 1, 1, semaphorename);
        if (semaphore == nullptr) {
            // The name held by an object of another user or of another
            // kind takes the number; any other failure ends the search.
            const DWORD error = GetLastError();
            if (error == ERROR_ACCESS_DENIED || error == ERROR_INVALID_HANDLE) continue;
            return -1;
        }
        // Creation also succeeds for a name that exists already, and the last error alone tells
        // the two cases apart. It has to be read before another system call can change it.
        if (GetLastError() != ERROR_ALREADY_EXISTS) {
            instancesemaphore = semaphore;
            instancenumber = i;
            return i;
        }
        // A handle left open here would keep the name alive after its owner has ended, and the
        // number would stay taken.
        CloseHandle(semaphore);
    }
    return -1;
}

void releaseinstance() {
    if (instancesemaphore != nullptr) CloseHandle(instancesemaphore);
    instancesemaphore = nullptr;
    instancenumber = -1;
}

}  // namespace vorn::platform

namespace vorn::platform {

// The documents shell folder of the current user (CSIDL_PERSONAL). shell32
// is loaded when first needed, and kept, so that the library needs no import
// of it and a process without a documents folder asks cheaply.
std::string documentsfolder() {
    using getfolderpath = long(__stdcall*)(HWND, int, HANDLE, DWORD, char*);
    constexpr int CSIDLPERSONAL = 5;
    // The result is kept even when it is null, so a failed load is not tried again and later calls
    // return an empty string at once.
    static const getfolderpath lookup = [] {
        const HMODULE shell = LoadLibraryA("shell32.dll");
        if (shell == nullptr) return static_cast<getfolderpath>(nullptr);
        return reinterpret_cast<getfolderpath>(reinterpret_cast<void*>(GetProcAddress(shell, "SHGetFolderPathA")));
    }();
    char path[MAX_PATH + 1] = "";
    if (lookup == nullptr || lookup(nullptr, CSIDLPERSONAL, nullptr, 0, path) != 0) return {};
    return path;
}

}  // namespace vorn::platform

namespace vorn::platform {

const char PATHSEPARATOR = '\\';

std::string currentdirectory() {
    char folder[MAXDIRECTORY + 1];
    const DWORD length = GetCurrentDirectoryA(sizeof folder, folder);
    // A buffer that is too small yields the size needed, terminator included, so a length that
    // reaches the buffer size means that no path was stored.
    if (length == 0 || length >= sizeof folder) return {};
    return std::string(folder, length);
}

bool setcurrentdirectory(const std::string& folder) {
    return !folder.empty() && SetCurrentDirectoryA(folder.c_str()) != 0;
}

std::string libraryfolder() {
    // The module that holds this very function: the DLL a host loaded, or
    // the program.
    HMODULE module = nullptr;
    // The reference count stays unchanged, so the handle needs no release and the lookup does not
    // keep the library loaded.
    if (GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                           reinterpret_cast<LPCSTR>(&libraryfolder), &module) == 0) {
        return {};
    }
    char path[MAX_PATH + 1];
    const DWORD length = GetModuleFileNameA(module, path, MAX_PATH);
    // A path that was cut reports the full buffer size, and it is refused here because its folder
    // could be wrong.
    if (length == 0 || length >= MAX_PATH) return {};
    std::string folder(path, length);
    const size_t separator = folder.find_last_of("\\/");
    if (separator == std::string::npos) return {};
    return folder.substr(0, separator);
}

// A Windows host keeps the library with its engines/ folder beside it, as
// the zip lays them out: there is no installed prefix to find.
std::string installedsharefolder() { return {}; }

std::string userdatafolder() {
    const char* local = std::getenv("LOCALAPPDATA");
    if (local == nullptr || local[0] == '\0') return {};
    return std::string(local) + "\\Vorn";
}

// The pages arrive zeroed and ready for use. Null means zero bytes were asked for or the system
// refused; in the latter case lasterror gives the reason if it is called next.
void* reservememory(size_t bytes) {
    if (bytes == 0) return nullptr;
    return VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
}

uint64_t physicalmemory() {
    MEMORYSTATUSEX status{};
    // The call fails unless the structure's size is filled in beforehand. A result of 0 means the
    // amount is unknown.
    status.dwLength = sizeof status;
    if (!GlobalMemoryStatusEx(&status)) return 0;
    return status.ullTotalPhys;
}

int lasterror() { return static_cast<int>(GetLastError()); }

void releasememory(void* region, size_t bytes) {
    if (region == nullptr || bytes == 0) return;
    VirtualFree(region, bytes, MEM_DECOMMIT);
    // Releasing demands a size of 0 and the very address that reservememory returned; it gives
    // back the whole region at once.
    VirtualFree(region, 0, MEM_RELEASE);
}

// The system object is built in place inside storage_, so it must fit there in size and alignment.
// These checks stop the build if it does not.
static_assert(sizeof(CRITICAL_SECTION) <= 64 && alignof(CRITICAL_SECTION) <= 16);

criticalsection::criticalsection() { InitializeCriticalSection(reinterpret_cast<CRITICAL_SECTION*>(storage_)); }
criticalsection::~criticalsection() { DeleteCriticalSection(reinterpret_cast<CRITICAL_SECTION*>(storage_)); }
// The thread that is inside may enter again without blocking, but it has to leave as often as it
// entered.
void criticalsection::enter() { EnterCriticalSection(reinterpret_cast<CRITICAL_SECTION*>(storage_)); }
void criticalsection::leave() { LeaveCriticalSection(reinterpret_cast<CRITICAL_SECTION*>(storage_)); }


namespace {
// Set by the library entry before it starts the teardown, so that the teardown can tell the end of
// the process from an unload.
bool exiting = false;
}  // namespace

bool processexiting() { return exiting; }
void setprocessexiting(bool value) { exiting = value; }

int processorcount() {
    DWORD_PTR processmask = 0, systemmask = 0;
    // Counts the processors this process may run on, not those of the machine. A mask of zero
    // carries no count, and the system's total is used then.
    if (GetProcessAffinityMask(GetCurrentProcess(), &processmask, &systemmask) && processmask != 0) {
        int n = 0;
        // Each step clears the lowest set bit, so the loop runs once for each allowed processor:
        // 1011 becomes 1010, 1000 and 0, which gives 3.
        for (DWORD_PTR m = processmask; m != 0; m &= m - 1) ++n;
        return n;
    }
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    return info.dwNumberOfProcessors > 0 ? static_cast<int>(info.dwNumberOfProcessors) : 1;
}

static_assert(sizeof(HANDLE) <= 64);

semaphore::semaphore() {
    // Starts at zero, so a wait blocks until the first post. Posts made before a wait are counted
    // and let that many waits pass.
    const HANDLE h = CreateSemaphoreA(nullptr, 0, 0x7fffffff, nullptr);
    std::memcpy(storage_, &h, sizeof h);
}
semaphore::~semaphore() {
    HANDLE h;
    std::memcpy(&h, storage_, sizeof h);
    if (h != nullptr) CloseHandle(h);
}
void semaphore::post() {
    HANDLE h;
    std::memcpy(&h, storage_, sizeof h);
    ReleaseSemaphore(h, 1, nullptr);
}
void semaphore::wait() {
    HANDLE h;
    std::memcpy(&h, storage_, sizeof h);
    WaitForSingleObject(h, INFINITE);
}

namespace {

unsigned __stdcall threadentry(void* record) {
    const thread* t = static_cast<const thread*>(record);
    t->body(t->argument);
    return 0;
}

}  // namespace

// The new thread reads its body and argument through the address of t, so t must stay in place and
// alive while it runs.
bool startthread(thread& t, void (*body)(void*), void* argument, size_t stackbytes) {
    // Both fields are filled in before the thread is created, because it may run before the call
    // returns.
    t.body = body;
    t.argument = argument;
    // The flag makes stackbytes the reserved address space; without it that amount would be
    // committed at once for each thread.
    const uintptr_t h = _beginthreadex(nullptr, static_cast<unsigned>(stackbytes), threadentry, &t,
                                       STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    if (h == 0) return false;
    t.system = reinterpret_cast<void*>(h);
    return true;
}

// Returns after the body has ended. Clearing the handle makes a second call, or a call for a
// thread that never started, do nothing if the field began as null.
void jointhread(thread& t) {
    if (t.system == nullptr) return;
    WaitForSingleObject(static_cast<HANDLE>(t.system), INFINITE);
    CloseHandle(static_cast<HANDLE>(t.system));
    t.system = nullptr;
}

void endsleepingthread(thread& t, void (*)(void*), void*) {
    if (t.system == nullptr) return;
    // A thread ended from outside runs no code of its own and no library
    // notifications, so its end needs no loader lock. It waits in a system
    // wait and holds nothing; at process exit it is already gone.
    TerminateThread(static_cast<HANDLE>(t.system), 0);
    // Termination is merely requested by the call above and may complete later; after this wait
    // the thread no longer runs, and the caller can let go of what it used.
    WaitForSingleObject(static_cast<HANDLE>(t.system), INFINITE);
    CloseHandle(static_cast<HANDLE>(t.system));
    t.system = nullptr;
}

}  // namespace vorn::platform
