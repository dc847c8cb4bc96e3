// Files put in place durably, on Windows.
#include <windows.h>

#include "platform/platform.h"

namespace vorn::platform {
namespace {

// Moves a finished temporary file over its target so that the new content survives a crash.
// renamedurably flushes the file's data first and renames second, since the other order could
// leave the target's name on data not yet on the disk; systemerror words the reason when a step
// fails.
std::string systemerror(DWORD code) {
    char text[256] = "";
    const DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, text,
                                   sizeof text, nullptr);
    std::string reason(text, n);
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' || reason.back() == '.')) reason.pop_back();
    // FormatMessageA returns 0 when it has no text for the code, and the bare number is reported
    // instead.
    return reason.empty() ? "system error " + std::to_string(code) : reason;
}

}  // namespace

bool renamedurably(const std::string& temporary, const std::string& target, std::string& problem) {
    // FlushFileBuffers needs a handle with write access, though nothing is written here.
    const HANDLE file = CreateFileA(temporary.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        problem = "cannot open " + temporary + ": " + systemerror(GetLastError());
        return false;
    }
    const BOOL flushed = FlushFileBuffers(file);
    // Taken before CloseHandle, which may change the last error.
    const DWORD error = GetLastError();
    CloseHandle(file);
    if (!flushed) {
        problem = "cannot flush " + temporary + ": " + systemerror(error);
        return false;
    }
    // The move returns only once it is on the disk.
    if (!MoveFileExA(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        problem = "cannot rename " + temporary + " to " + target + ": " + systemerror(GetLastError());
        return false;
    }
    return true;
}

}  // namespace vorn::platform
