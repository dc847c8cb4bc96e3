// The platform layer on POSIX systems.
#include <dlfcn.h>
#include <fcntl.h>
#include <pthread.h>
#include <semaphore.h>
#include <sched.h>
#include <sys/mman.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/posixfolders.h"

namespace vorn::platform {

std::string absoluteenv(const char* variable) {
    const char* value = std::getenv(variable);
    if (value == nullptr || value[0] != '/') return {};
    return value;
}

std::string homefolder() {
    std::string home = absoluteenv("HOME");
    if (home.empty()) {
        const passwd* user = getpwuid(getuid());
        if (user != nullptr && user->pw_dir != nullptr && user->pw_dir[0] == '/') home = user->pw_dir;
    }
    return home;
}

double milliseconds() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1e6;
}

// ---------------------------------------------------------------------------
// Instance numbers: lock files "<name>_instance<n>.lock" in $XDG_RUNTIME_DIR
// (or $TMPDIR, or /tmp), each held with an exclusive advisory lock. The
// kernel drops the lock when the process ends, however it ends; the file
// itself stays and is reused. The lock belongs to the open file, so a child
// forked without exec keeps the number reserved as long as it runs.

namespace {

int instancefd = -1;
int instancenumber = -1;

std::string lockfolder() {
    std::string folder = absoluteenv("XDG_RUNTIME_DIR");
    if (folder.empty()) folder = absoluteenv("TMPDIR");
    if (folder.empty()) folder = "/tmp";
    return folder;
}

}  // namespace

int acquireinstance(const char* name, int count) {
    if (instancefd >= 0) return instancenumber;
    const std::string folder = lockfolder();
    for (int i = 0; i < count; ++i) {
        const std::string path = folder + "/" + name + "_instance" + std::to_string(i) + ".lock";
        const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) {
            // Another user's file (or a link planted in a shared folder)
            // takes the number; any other failure ends the search.
            if (errno == EACCES || errno == EPERM || errno == ELOOP) continue;
            return -1;
        }
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
            instancefd = fd;
            instancenumber = i;
            return i;
        }
        const int error = errno;
        close(fd);
        if (error != EWOULDBLOCK) return -1;
    }
    return -1;
}

void releaseinstance() {
    if (instancefd >= 0) close(instancefd);
    instancefd = -1;
    instancenumber = -1;
}

}  // namespace vorn::platform

namespace vorn::platform {

std::string documentsfolder() {
    if (const char* xdg = std::getenv("XDG_DOCUMENTS_DIR"); xdg && *xdg) return xdg;
    if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/Documents";
    return {};
}

}  // namespace vorn::platform

namespace vorn::platform {

const char PATHSEPARATOR = '/';

std::string currentdirectory() {
    char folder[MAXDIRECTORY + 1];
    if (getcwd(folder, sizeof folder) == nullptr) return {};
    return folder;
}

bool setcurrentdirectory(const std::string& folder) { return !folder.empty() && chdir(folder.c_str()) == 0; }

namespace {

// The absolute path of the mapped file that holds an address, from the
// process's own map; empty when it is not found.
std::string mappedfile(uintptr_t address) {
    std::FILE* maps = std::fopen("/proc/self/maps", "r");
    if (maps == nullptr) return {};
    std::string found;
    char line[4096 + 256];
    while (found.empty() && std::fgets(line, sizeof line, maps) != nullptr) {
        unsigned long long low = 0, high = 0;
        int pathstart = 0;
        if (std::sscanf(line, "%llx-%llx %*s %*s %*s %*s %n", &low, &high, &pathstart) < 2 || pathstart == 0) continue;
        if (address < low || address >= high || line[pathstart] != '/') continue;
        found = line + pathstart;
        while (!found.empty() && (found.back() == '\n' || found.back() == '\r')) found.pop_back();
    }
    std::fclose(maps);
    return found;
}

}  // namespace

std::string libraryfolder() {
    // The object that holds this very function: the shared library when a
    // host loaded one, else the program. The loader may know it only by the
    // relative name it was opened with, so an absolute path is taken from the
    // process's map first.
    std::string path = mappedfile(reinterpret_cast<uintptr_t>(&libraryfolder));
    if (path.empty()) {
        Dl_info info{};
        if (dladdr(reinterpret_cast<void*>(&libraryfolder), &info) == 0 || info.dli_fname == nullptr) return {};
        path = info.dli_fname;
    }
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return {};
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

namespace {

bool isfolder(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

// An installed engine is a program in <prefix>/bin or a library in
// <prefix>/lib beside <prefix>/share/vorn, as cmake --install and the
// Debian package lay them out.
std::string installedsharefolder() {
    const std::string folder = libraryfolder();
    const size_t slash = folder.rfind('/');
    if (slash == std::string::npos) return {};
    const std::string name = folder.substr(slash + 1);
    if (name != "bin" && name != "lib") return {};
    const std::string share = folder.substr(0, slash) + "/share/vorn";
    return isfolder(share) ? share : std::string();
}

std::string userdatafolder() {
    std::string base = absoluteenv("XDG_DATA_HOME");
    if (base.empty()) {
        const std::string home = homefolder();
        if (home.empty()) return {};
        base = home + "/.local/share";
    }
    return base + "/vorn";
}

constexpr size_t LARGEPAGEBYTES = 2 * 1048576;

namespace {

bool exiting = false;

// Tells the end of the process from the unloading of the library, which run
// the same library destructor. The watch is armed by the first reservememory,
// in a call of the running process: the end of the process then destroys it
// before the libraries are unloaded, while a host's dlclose destroys it only
// after the library's own teardown has run.
struct exitwatch {
    exitwatch() = default;
    exitwatch(const exitwatch&) = delete;
    exitwatch& operator=(const exitwatch&) = delete;
    ~exitwatch() { exiting = true; }
};

}  // namespace

// Anonymous mappings: the pages are zero and cost nothing until touched.
void* reservememory(size_t bytes) {
    static const exitwatch watch;
    if (bytes == 0) return nullptr;
    void* region = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (region == MAP_FAILED) return nullptr;
#ifdef MADV_HUGEPAGE
    // Large regions are read at random: large pages spare most address misses.
    if (bytes >= LARGEPAGEBYTES) madvise(region, bytes, MADV_HUGEPAGE);
#endif
    return region;
}

void releasememory(void* region, size_t bytes) {
    if (region == nullptr || bytes == 0) return;
    madvise(region, bytes, MADV_DONTNEED);  // the pages go back at once
    munmap(region, bytes);
}

uint64_t physicalmemory() {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pagesize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pagesize <= 0) return 0;
    return static_cast<uint64_t>(pages) * static_cast<uint64_t>(pagesize);
}

int lasterror() { return errno; }

static_assert(sizeof(pthread_mutex_t) <= 64 && alignof(pthread_mutex_t) <= 16);

criticalsection::criticalsection() { new (storage_) pthread_mutex_t(PTHREAD_MUTEX_INITIALIZER); }
criticalsection::~criticalsection() { pthread_mutex_destroy(reinterpret_cast<pthread_mutex_t*>(storage_)); }
void criticalsection::enter() { pthread_mutex_lock(reinterpret_cast<pthread_mutex_t*>(storage_)); }
void criticalsection::leave() { pthread_mutex_unlock(reinterpret_cast<pthread_mutex_t*>(storage_)); }

bool processexiting() { return exiting; }
void setprocessexiting(bool value) { exiting = value; }

int processorcount() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        const int n = CPU_COUNT(&set);
        if (n > 0) return n;
    }
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? static_cast<int>(online) : 1;
}

static_assert(sizeof(sem_t) <= 64 && alignof(sem_t) <= 16);

semaphore::semaphore() { sem_init(reinterpret_cast<sem_t*>(storage_), 0, 0); }
semaphore::~semaphore() { sem_destroy(reinterpret_cast<sem_t*>(storage_)); }
void semaphore::post() { sem_post(reinterpret_cast<sem_t*>(storage_)); }
void semaphore::wait() {
    while (sem_wait(reinterpret_cast<sem_t*>(storage_)) != 0 && errno == EINTR) {
    }
}

namespace {

void* threadentry(void* record) {
    const thread* t = static_cast<const thread*>(record);
    t->body(t->argument);
    return nullptr;
}

}  // namespace

bool startthread(thread& t, void (*body)(void*), void* argument, size_t stackbytes) {
    t.body = body;
    t.argument = argument;
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0) return false;
    pthread_attr_setstacksize(&attributes, stackbytes);
    pthread_t* id = new (std::nothrow) pthread_t;
    const bool started = id != nullptr && pthread_create(id, &attributes, threadentry, &t) == 0;
    pthread_attr_destroy(&attributes);
    if (!started) {
        delete id;
        return false;
    }
    t.system = id;
    return true;
}

void jointhread(thread& t) {
    pthread_t* id = static_cast<pthread_t*>(t.system);
    if (id == nullptr) return;
    pthread_join(*id, nullptr);
    delete id;
    t.system = nullptr;
}

void endsleepingthread(thread& t, void (*wake)(void*), void* context) {
    if (t.system == nullptr) return;
    wake(context);
    jointhread(t);
}

}  // namespace vorn::platform
