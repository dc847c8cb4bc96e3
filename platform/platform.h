// The little the engine needs from the operating system.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vorn::platform {

// A monotonic clock in milliseconds.
double milliseconds();

// The per-user settings store: named 32-bit numbers and texts that survive
// from one run of the host to the next. The caller names the values and
// their kinds; the store reads and writes them.
struct storedvalue {
    std::string name;
    bool istext = false;   // a text, otherwise a signed 32-bit number
    bool present = false;  // set by readsettings when the store holds a usable value
    int32_t number = 0;
    std::string text;
};

enum class storestate {
    failed,   // the store can be neither opened nor created
    existed,  // the store was there; the values it holds were read
    created,  // the store did not exist; it can be written now
    damaged,  // the store is there but unreadable as a whole; nothing was read
};

// Opens the store and reads the listed values into their records. A value
// that is present but of the wrong kind stays absent. One line per problem
// goes into notes.
storestate readsettings(std::vector<storedvalue>& values, std::vector<std::string>& notes);

// Writes the listed values, keeping every other value the store holds; the
// store is created when it does not exist. False, with the reason, when it
// cannot be written. A crash part-way leaves no half-written value: the file
// store is replaced whole, the registry writes value by value (the values not
// yet written keep what they held).
bool writesettings(const std::vector<storedvalue>& values, std::string& problem);

// Where the store lives, for messages.
std::string settingslocation();

// Instance numbers: several host processes may run the engine at the same
// time. Takes the lowest number of 0..count-1 that no running process holds
// under the given name, and holds it until the process ends, however it
// ends. Once a number is held, later calls return it again. -1 when no
// number could be taken.
int acquireinstance(const char* name, int count);

// Gives the number back before the process ends.
void releaseinstance();

}  // namespace vorn::platform

namespace vorn::platform {

// Paths. The engine writes relative paths with '/'; the platform joins and
// converts them to its own separator ('\\' on Windows).
extern const char PATHSEPARATOR;

// The relative path with every '/' turned into the platform's separator.
inline std::string nativepath(std::string relative) {
    for (char& c : relative) {
        if (c == '/') c = PATHSEPARATOR;
    }
    return relative;
}

// folder, a separator (unless the folder is empty or ends in one) and the
// relative path in the platform's form.
inline std::string joinpath(const std::string& folder, const std::string& relative) {
    std::string path = folder;
    if (!path.empty() && path.back() != PATHSEPARATOR && path.back() != '/') path += PATHSEPARATOR;
    return path + nativepath(relative);
}

// The process's current directory, empty when the system cannot tell or it
// is longer than MAXDIRECTORY characters.
constexpr size_t MAXDIRECTORY = 512;
std::string currentdirectory();
// Makes the folder current; false when it cannot.
bool setcurrentdirectory(const std::string& folder);

// The folder of the file the engine's code was loaded from (the shared
// library a host loaded, or the program the engine is linked into), without a
// trailing separator; empty when the system cannot tell. Data shipped with
// the engine (the opening book, the databases) is looked for beside it.
std::string libraryfolder();

// The data folder of an installed engine, <prefix>/share/vorn, when the
// library or program lies in <prefix>/bin or <prefix>/lib and that folder
// exists; empty otherwise (a build tree, a copied program, a Windows host's
// folder). Found from libraryfolder(), so that a moved prefix still works.
std::string installedsharefolder();

// The user's own data folder of the engine, without a trailing separator:
// $XDG_DATA_HOME/vorn, by default ~/.local/share/vorn; on Windows
// %LOCALAPPDATA%\Vorn. Empty when there is no home. The folder need not exist.
std::string userdatafolder();

// Where generated endgame databases go and are looked for by default: db in
// the user's data folder for an installed engine (whose prefix the user may
// not write), else the db folder beside the library or program; empty when
// neither can be told.
inline std::string defaultdatabasefolder() {
    if (!installedsharefolder().empty()) {
        const std::string user = userdatafolder();
        if (!user.empty()) return joinpath(user, "db");
    }
    const std::string library = libraryfolder();
    return library.empty() ? std::string() : joinpath(library, "db");
}

// The user's documents folder without a trailing separator, or an empty text
// when there is none: the documents shell folder on Windows; elsewhere
// $XDG_DOCUMENTS_DIR when set, else $HOME/Documents. The folder need not exist.
std::string documentsfolder();

}  // namespace vorn::platform

namespace vorn::platform {

// Large zero-filled regions straight from the system (the database cache and
// its lists): reserved and committed in one step, decommitted and released
// in one step; Linux is asked to back large regions with large pages.
// reservememory gives null when the memory is not available.
void* reservememory(size_t bytes);
// Gives back a region of reservememory, with the size it was asked for; a
// null region is ignored.
void releasememory(void* region, size_t bytes);

// The machine's physical memory in bytes, 0 when the system cannot tell.
// Linux grants regions beyond it (overcommit) and fails only when their
// pages are written, by ending some process: large requests are bounded by
// this first.
uint64_t physicalmemory();

// The system's code of the last failed call of this thread: errno, on
// Windows GetLastError.
int lasterror();

// A lock between the threads of one process (the database cache is its one
// user): a critical section on Windows, a mutex elsewhere. Not copyable.
class criticalsection {
public:
    criticalsection();
    ~criticalsection();
    criticalsection(const criticalsection&) = delete;
    criticalsection& operator=(const criticalsection&) = delete;

    void enter();
    void leave();

private:
    // Room for the system's own record, which only the platform layer knows.
    alignas(16) unsigned char storage_[64];
};

// Holds a critical section for the life of a scope.
class criticalscope {
public:
    explicit criticalscope(criticalsection& section) : section_(section) { section_.enter(); }
    ~criticalscope() { section_.leave(); }
    criticalscope(const criticalscope&) = delete;
    criticalscope& operator=(const criticalscope&) = delete;

private:
    criticalsection& section_;
};

// Runs when the library is unloaded (on Windows at process detach, else when
// the shared object is unloaded or the process ends). The platform's library
// entry calls it; the engine above the platform defines it. mayjointhreads
// is false where the unload cannot wait for a thread to end: a Windows
// library's detach runs under the loader lock, which every ending thread
// takes (and at process exit the system has already ended the threads).
void libraryunloading(bool mayjointhreads);

}  // namespace vorn::platform

namespace vorn::platform {

// The number of processors this process may run on, at least 1.
int processorcount();

// A counting semaphore between the threads of one process: a Windows
// semaphore, a POSIX one elsewhere. wait blocks until a post is there to
// take. Not copyable.
class semaphore {
public:
    semaphore();
    ~semaphore();
    semaphore(const semaphore&) = delete;
    semaphore& operator=(const semaphore&) = delete;

    void post();
    void wait();

private:
    alignas(16) unsigned char storage_[64];
};

// A thread of the engine's own. The record must stay in place while the
// thread runs.
struct thread {
    void (*body)(void*) = nullptr;
    void* argument = nullptr;
    void* system = nullptr;  // the system's handle, null when none runs
};

// Starts body(argument) on a new thread with a stack of stackbytes (reserved,
// not committed). False when the system refuses.
bool startthread(thread& t, void (*body)(void*), void* argument, size_t stackbytes);

// Waits until the thread has ended and lets its handle go.
void jointhread(thread& t);

// Ends a thread that sleeps in semaphore::wait and lets its handle go, for
// the unload of the library. Where the unload may wait for a thread,
// wake(context) makes it end by itself and it is joined. A Windows library's
// detach cannot wait (a thread's end takes the loader lock the detach
// holds): there the thread is ended where it sleeps, without running on, so
// it must hold nothing while it sleeps.
void endsleepingthread(thread& t, void (*wake)(void*), void* context);

// True while the library entry runs the unload because the process ends:
// other threads may then still be running, or have been stopped anywhere,
// holding locks, and the system takes back memory and files by itself. The
// Windows entry sets it from the detach's lpReserved; on Linux the platform
// layer sees the process end begin (once reservememory has been used).
bool processexiting();
void setprocessexiting(bool exiting);

}  // namespace vorn::platform

namespace vorn::platform {

// Puts a complete file in place of another: the temporary's data is flushed
// to the disk, it takes the target's name (replacing any file of that name),
// and the rename itself is made durable (the folder flushed on POSIX, a
// write-through move on Windows), so that a power cut leaves the old file or
// the new one, never an empty one. The temporary lies in the target's
// folder. False with the system's reason in problem.
bool renamedurably(const std::string& temporary, const std::string& target, std::string& problem);

}  // namespace vorn::platform
