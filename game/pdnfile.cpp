// Reading a PDN file whole.
#include "game/pdnfile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace vorn {
namespace {

// Of the first bytes, a text has no NUL and few control characters other
// than the white space ones.
constexpr size_t SNIFFBYTES = 4096;
// Exactly this share still passes: of 4096 bytes, 409 controls are accepted (40900 against 40960)
// and 410 are not.
constexpr size_t CONTROLSPERCENT = 10;

bool looksbinary(const std::string& text, std::string& why) {
    // The search for NUL covers the whole text, not just the first bytes.
    if (text.find('\0') != std::string::npos) {
        why = "it holds NUL bytes";
        return true;
    }
    const size_t n = std::min(text.size(), SNIFFBYTES);
    size_t controls = 0;
    for (size_t i = 0; i < n; ++i) {
        // Where char is signed, bytes from 128 up would be negative and count as controls without
        // the cast.
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 32 && c != '\n' && c != '\r' && c != '\t' && c != '\f' && c != '\v') ++controls;
    }
    if (n > 0 && controls * 100 > n * CONTROLSPERCENT) {
        why = "many of its bytes are control characters";
        return true;
    }
    return false;
}

}  // namespace

bool loadpdnfile(const std::string& path, std::string& text, std::string& error) {
    std::error_code code;
    // Tested first because some platforms open a folder as a stream and fail only at the read.
    if (std::filesystem::is_directory(path, code)) {
        error = path + " is a folder, not a PDN file";
        return false;
    }
    // Cleared so that a failed open cannot report the reason of an earlier call.
    errno = 0;
    // Binary mode keeps line ends as they are, so byte offsets in the text match the file.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read " + path + (errno ? std::string(": ") + std::strerror(errno) : "");
        return false;
    }
    std::ostringstream buffer;
    buffer << in.rdbuf();
    // An empty file sets the fail state of buffer, not the bad state of in, so it loads as empty
    // text.
    if (in.bad()) {
        error = "cannot read " + path + ": a read failed";
        return false;
    }
    text = buffer.str();
    std::string why;
    if (looksbinary(text, why)) {
        error = path + " is not a PDN file: " + why;
        return false;
    }
    return true;
}

bool canappendto(const std::string& path, std::string& error) {
    namespace fs = std::filesystem;
    std::error_code ignored;
    const fs::path file(path);
    const fs::path folder = file.parent_path();
    // A bare file name has no parent path and lies in the current folder.
    if (!folder.empty() && !fs::is_directory(folder, ignored)) {
        error = "cannot write " + path + ": the folder " + folder.string() + " does not exist";
        return false;
    }
    if (fs::is_directory(file, ignored)) {
        error = "cannot write " + path + ": it is a folder";
        return false;
    }
    // Asked before the open, which creates a missing file; only a file made by this test may be
    // removed.
    const bool existed = fs::exists(file, ignored);
    // Append mode leaves existing contents alone, and the temporary stream closes before the
    // removal below.
    const bool opened = static_cast<bool>(std::ofstream(path, std::ios::app));
    // Saved now, since the removal can change errno.
    const int reason = errno;
    if (!existed) fs::remove(file, ignored);
    if (!opened) {
        error = "cannot write " + path + ": " + std::strerror(reason);
        return false;
    }
    return true;
}

}  // namespace vorn
