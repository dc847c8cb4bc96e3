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
#include "platform/writeall.h"

namespace vorn::platform {

double milliseconds() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1e6;
}

// ---------------------------------------------------------------------------
// Settings store: a text file of "name=value" lines in
// $XDG_CONFIG_HOME/Quellwright/Vorn/settings (by default below ~/.config).
// Blank lines and lines starting with '#' are kept as they are; a line of
// neither kind is left out when the file is written again, and the file as
// it was is kept beside it as settings.damaged first. In values, a
// backslash followed by 'n', 'r' or another backslash stands for a line
// feed, a carriage return or a backslash; any other backslash is itself.

namespace {

constexpr size_t SETTINGSFILEMAX = 65536;

std::string absoluteenv(const char* variable) {
    const char* value = std::getenv(variable);
    if (value == nullptr || value[0] != '/') return {};
    return value;
}

// $HOME, else the account's home folder; empty when neither is absolute.
std::string homefolder() {
    std::string home = absoluteenv("HOME");
    if (home.empty()) {
        const passwd* user = getpwuid(getuid());
        if (user != nullptr && user->pw_dir != nullptr && user->pw_dir[0] == '/') home = user->pw_dir;
    }
    return home;
}

std::string settingsfolder() {
    std::string base = absoluteenv("XDG_CONFIG_HOME");
    if (base.empty()) {
        const std::string home = homefolder();
        if (home.empty()) return {};
        base = home + "/.config";
    }
    return base + "/Quellwright/Vorn";
}

std::string settingsfile(const std::string& folder) { return folder + "/settings"; }

std::string errortext(int error) { return std::strerror(error); }

// Creates the folder and any missing parents, for this user only.
bool makefolders(const std::string& folder, std::string& problem) {
    for (size_t i = 1; i <= folder.size(); ++i) {
        if (i < folder.size() && folder[i] != '/') continue;
        const std::string part = folder.substr(0, i);
        if (mkdir(part.c_str(), 0700) == 0) continue;
        const int error = errno;
        struct stat info {};
        if (error == EEXIST && stat(part.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) continue;
        problem = "cannot create the folder " + part + ": " + errortext(error == EEXIST ? ENOTDIR : error);
        return false;
    }
    return true;
}

enum class fileread { ok, missing, failed };

fileread readwholefile(const std::string& path, std::string& content, std::string& problem) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR) return fileread::missing;
        problem = "cannot read " + path + ": " + errortext(errno);
        return fileread::failed;
    }
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        problem = "cannot read " + path + ": not a regular file";
        close(fd);
        return fileread::failed;
    }
    content.clear();
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            problem = "cannot read " + path + ": " + errortext(errno);
            close(fd);
            return fileread::failed;
        }
        if (n == 0) break;
        content.append(buffer, static_cast<size_t>(n));
        if (content.size() > SETTINGSFILEMAX) break;  // the parser rejects it
    }
    close(fd);
    return fileread::ok;
}

struct settingsline {
    bool isentry = false;
    bool damaged = false;  // neither an entry nor a comment: dropped when the file is written
    int number = 0;        // counted from 1
    std::string name;
    std::string value;  // unescaped
    std::string raw;    // comment and blank lines
};

std::string escapevalue(const std::string& value) {
    std::string out;
    for (const char c : value) {
        if (c == '\\') out += "\\\\";
        else if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else out += c;
    }
    return out;
}

std::string unescapevalue(const std::string& value) {
    std::string out;
    for (size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '\\' && i + 1 < value.size()) {
            const char next = value[i + 1];
            if (next == '\\' || next == 'n' || next == 'r') {
                out += next == 'n' ? '\n' : next == 'r' ? '\r' : '\\';
                ++i;
                continue;
            }
        }
        out += value[i];
    }
    return out;
}

// Splits the file into lines; false, with the reason, when it is no settings
// file at all. A line that is neither "name=value" nor a comment is marked
// damaged and costs only itself: the other lines are read as they are.
bool parsesettings(const std::string& content, std::vector<settingsline>& lines, std::string& problem) {
    lines.clear();
    if (content.size() > SETTINGSFILEMAX) {
        problem = "larger than " + std::to_string(SETTINGSFILEMAX) + " bytes";
        return false;
    }
    size_t start = 0;
    int number = 0;
    while (start < content.size()) {
        size_t end = content.find('\n', start);
        if (end == std::string::npos) end = content.size();
        std::string text = content.substr(start, end - start);
        start = end + 1;
        ++number;
        if (!text.empty() && text.back() == '\r') text.pop_back();
        settingsline line;
        line.number = number;
        const size_t equals = text.find('=');
        if (text.find('\0') != std::string::npos) {
            line.damaged = true;
        } else if (text.empty() || text[0] == '#') {
            line.raw = text;
        } else if (equals == std::string::npos || equals == 0) {
            line.damaged = true;
        } else {
            line.isentry = true;
            line.name = text.substr(0, equals);
            line.value = unescapevalue(text.substr(equals + 1));
        }
        lines.push_back(std::move(line));
    }
    return true;
}

// A signed 32-bit decimal number and nothing else.
bool parsenumber(const std::string& text, int32_t& number) {
    if (text.empty()) return false;
    size_t i = text[0] == '-' ? 1 : 0;
    if (i >= text.size() || text.size() - i > 10) return false;
    int64_t value = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        value = value * 10 + (text[i] - '0');
    }
    if (text[0] == '-') value = -value;
    if (value < INT32_MIN || value > INT32_MAX) return false;
    number = static_cast<int32_t>(value);
    return true;
}

// Writes a temporary file beside the target and renames it over the target.
bool replacefile(int folderfd, const std::string& path, const std::string& content, std::string& problem) {
    std::string temporary = path + ".XXXXXX";
    const int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        problem = "cannot create a file beside " + path + ": " + errortext(errno);
        return false;
    }
    bool ok = writeall(fd, content) && fsync(fd) == 0;
    int error = errno;
    if (close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (ok && rename(temporary.c_str(), path.c_str()) != 0) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        unlink(temporary.c_str());
        problem = "cannot write " + path + ": " + errortext(error);
        return false;
    }
    fsync(folderfd);  // makes the rename itself durable; nothing to do if it fails
    return true;
}

std::string damagedcopy(const std::string& path) { return path + ".damaged"; }

// Keeps the file as it is beside it, before it is written over: a second
// name for the same file (the whole of it, also beyond what was read), or a
// copy of what was read where the file system has no second names.
void keepdamaged(int folderfd, const std::string& path, const std::string& content) {
    const std::string copy = damagedcopy(path);
    unlink(copy.c_str());
    if (link(path.c_str(), copy.c_str()) == 0) return;
    std::string ignored;
    replacefile(folderfd, copy, content, ignored);
}

}  // namespace

std::string settingslocation() {
    const std::string folder = settingsfolder();
    return folder.empty() ? "(no home folder)" : settingsfile(folder);
}

storestate readsettings(std::vector<storedvalue>& values, std::vector<std::string>& notes) {
    for (storedvalue& v : values) v.present = false;
    const std::string folder = settingsfolder();
    if (folder.empty()) {
        notes.push_back("no home folder for the settings file");
        return storestate::failed;
    }
    const std::string path = settingsfile(folder);
    std::string content;
    std::string problem;
    switch (readwholefile(path, content, problem)) {
        case fileread::missing:
            if (!makefolders(folder, problem)) {
                notes.push_back(problem);
                return storestate::failed;
            }
            return storestate::created;
        case fileread::failed:
            notes.push_back(problem);
            return storestate::failed;
        case fileread::ok:
            break;
    }
    std::vector<settingsline> lines;
    if (!parsesettings(content, lines, problem)) {
        notes.push_back("settings file " + path + " is damaged: " + problem + "; it is kept as " +
                        damagedcopy(path) + " when it is written again");
        return storestate::damaged;
    }
    int damaged = 0;
    int first = 0;
    for (const settingsline& line : lines) {
        if (!line.damaged) continue;
        if (damaged++ == 0) first = line.number;
    }
    if (damaged > 0) {
        const std::string verb = damaged > 1 ? " and " + std::to_string(damaged - 1) + " more are" : " is";
        notes.push_back("settings file " + path + " is damaged: line " + std::to_string(first) + verb +
                        " not of the form name=value and left out; the file is kept as " + damagedcopy(path) +
                        " when it is written again");
    }
    for (storedvalue& v : values) {
        const settingsline* found = nullptr;
        for (const settingsline& line : lines) {
            if (line.isentry && line.name == v.name) found = &line;  // the last one counts
        }
        if (found == nullptr) continue;
        if (v.istext) {
            v.text = found->value;
            v.present = true;
        } else if (parsenumber(found->value, v.number)) {
            v.present = true;
        } else {
            notes.push_back("settings file " + path + ": the value of " + v.name + " is not a 32-bit number");
        }
    }
    return storestate::existed;
}

bool writesettings(const std::vector<storedvalue>& values, std::string& problem) {
    const std::string folder = settingsfolder();
    if (folder.empty()) {
        problem = "no home folder for the settings file";
        return false;
    }
    if (!makefolders(folder, problem)) return false;
    // Other processes may update the file at the same time: the lock on the
    // folder keeps each read, change and replace whole.
    const int folderfd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderfd < 0) {
        problem = "cannot open the folder " + folder + ": " + errortext(errno);
        return false;
    }
    while (flock(folderfd, LOCK_EX) != 0 && errno == EINTR) {
    }
    const std::string path = settingsfile(folder);
    std::string content;
    std::vector<settingsline> lines;
    bool ok = true;
    switch (readwholefile(path, content, problem)) {
        case fileread::missing:
            break;
        case fileread::failed:
            ok = false;
            break;
        case fileread::ok: {
            // A damaged file, or a file with damaged lines, is kept beside
            // the new one; the new one holds every line that reads.
            std::string damage;
            const bool whole = parsesettings(content, lines, damage);
            bool damaged = !whole;
            if (!whole) lines.clear();
            for (size_t i = 0; i < lines.size();) {
                if (lines[i].damaged) {
                    damaged = true;
                    lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(i));
                } else {
                    ++i;
                }
            }
            if (damaged) keepdamaged(folderfd, path, content);
            break;
        }
    }
    if (ok) {
        if (lines.empty()) {
            settingsline header;
            header.raw = "# Vorn settings";
            lines.push_back(header);
        }
        for (const storedvalue& v : values) {
            const std::string value = v.istext ? v.text : std::to_string(v.number);
            bool replaced = false;
            for (settingsline& line : lines) {
                if (line.isentry && line.name == v.name) {
                    line.value = value;
                    replaced = true;
                }
            }
            if (!replaced) {
                settingsline line;
                line.isentry = true;
                line.name = v.name;
                line.value = value;
                lines.push_back(std::move(line));
            }
        }
        std::string out;
        for (const settingsline& line : lines) {
            out += line.isentry ? line.name + "=" + escapevalue(line.value) : line.raw;
            out += '\n';
        }
        ok = replacefile(folderfd, path, out, problem);
    }
    close(folderfd);
    return ok;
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
