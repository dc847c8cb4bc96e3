// The settings store on POSIX systems: a settings file (the format of
// platform/settingsfile.h) in $XDG_CONFIG_HOME/Quellwright/Vorn/settings, by
// default below ~/.config. Blank lines and comments are kept as they are; a
// damaged line is left out when the file is written again, and the file as
// it was is kept beside it as settings.damaged first.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/posixfolders.h"
#include "platform/settingsfile.h"
#include "platform/writeall.h"

namespace vorn::platform {

namespace {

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
        const settingsline* found = findsettingline(lines, v.name);
        if (found == nullptr) continue;
        if (v.istext) {
            v.text = found->value;
            v.present = true;
        } else if (parsesettingnumber(found->value, v.number)) {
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
            for (const settingsline& line : lines) damaged = damaged || line.damaged;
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
        for (const storedvalue& v : values) putsetting(lines, v.name, v.istext ? v.text : std::to_string(v.number));
        const std::string out = rendersettings(lines);
        ok = replacefile(folderfd, path, out, problem);
    }
    close(folderfd);
    return ok;
}

}  // namespace vorn::platform
