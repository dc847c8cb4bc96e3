// Files put in place durably, on POSIX systems.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/platform.h"

namespace vorn::platform {
namespace {

// The folder a path lies in, "." for a bare name.
std::string folderof(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Flushes what was written to the file or folder to the disk.
bool flushpath(const std::string& path, int flags) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | flags);
    if (fd < 0) return false;
    bool ok = fsync(fd) == 0;
    // Some file systems cannot flush a folder; the file itself is flushed.
    if (!ok && (flags & O_DIRECTORY) && (errno == EINVAL || errno == ENOTSUP)) ok = true;
    const int error = errno;
    close(fd);
    errno = error;
    return ok;
}

}  // namespace

bool renamedurably(const std::string& temporary, const std::string& target, std::string& problem) {
    if (!flushpath(temporary, 0)) {
        problem = "cannot flush " + temporary + ": " + std::strerror(errno);
        return false;
    }
    if (std::rename(temporary.c_str(), target.c_str()) != 0) {
        problem = "cannot rename " + temporary + " to " + target + ": " + std::strerror(errno);
        return false;
    }
    if (!flushpath(folderof(target), O_DIRECTORY)) {
        problem = "cannot flush the folder of " + target + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

}  // namespace vorn::platform
