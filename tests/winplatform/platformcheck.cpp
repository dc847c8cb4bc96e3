// Checks the Windows platform layer itself under Wine: paths with '\',
// the current directory, system memory through VirtualAlloc, the critical
// section and the instance semaphores. Exits non-zero on any fault.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/platform.h"
#include "tests/winhost/host.h"
#include "tests/platformexercise.h"

namespace {

using namespace vorn::platform;

// Raised by check and read at the end of main, which turns any non-zero count into exit code 1.
int failures = 0;

// Only records a failure and returns, so a caller carries on with its later steps even when an
// earlier one failed.
void check(bool ok, const std::string& what) {
    std::printf("%s %s\n", ok ? "ok  " : "FAIL", what.c_str());
    if (!ok) ++failures;
}

void paths() {
    struct pathcase {
        const char* folder;
        const char* relative;
        const char* joined;
    };
    // The cases pin three rules: '/' in the relative part becomes '\', a separator is added only
    // when the folder is not empty and does not already end in '\' or '/', and the folder's own
    // slashes stay as given, as in "D:/checkers/db/".
    const pathcase cases[] = {
        {"C:\\users\\a\\Documents", "Quellwright/Vorn/vornlog.txt", "C:\\users\\a\\Documents\\Quellwright\\Vorn\\vornlog.txt"},
        {"C:\\users\\a\\Documents\\", "Quellwright/Vorn/vornlog[1].txt",
         "C:\\users\\a\\Documents\\Quellwright\\Vorn\\vornlog[1].txt"},
        {"", "engines/book.bin", "engines\\book.bin"},
        {"D:\\checkers\\db", "db6.idx", "D:\\checkers\\db\\db6.idx"},
        {"D:/checkers/db/", "db6.cpr", "D:/checkers/db/db6.cpr"},
    };
    for (const pathcase& c : cases) {
        const std::string joined = joinpath(c.folder, c.relative);
        check(joined == c.joined, "joinpath gives " + joined);
    }
}

void directories() {
    const std::string start = currentdirectory();
    check(!start.empty(), "the current directory is " + start);
    char temporary[MAX_PATH + 1];
    const DWORD length = GetTempPathA(sizeof temporary, temporary);
    // GetTempPathA returns 0 on failure and the size it needs when the buffer is too small, so
    // only a length between the two means the text was written.
    check(length > 0 && length < sizeof temporary, "a temporary folder");
    std::string other(temporary, length);
    // GetTempPathA ends its path with '\'; without it the text can match what currentdirectory
    // reads back.
    if (!other.empty() && other.back() == '\\') other.pop_back();
    check(setcurrentdirectory(other), "the temporary folder becomes current");
    const std::string now = currentdirectory();
    // Compared without regard to case, as Windows paths may differ in case and still name the same
    // folder.
    check(lstrcmpiA(now.c_str(), other.c_str()) == 0, "and is read back: " + now);
    check(!setcurrentdirectory(other + "\\no such folder"), "a missing folder is refused");
    check(setcurrentdirectory(start) && currentdirectory() == start, "the first directory is current again");
}

// The state of the page at the address: MEM_COMMIT, MEM_RESERVE or MEM_FREE.
DWORD pagestate(const void* address) {
    // A failed query gives 0, which is none of the three states, so it fails whichever comparison
    // the caller makes.
    MEMORY_BASIC_INFORMATION info{};
    if (VirtualQuery(address, &info, sizeof info) == 0) return 0;
    return info.State;
}

void memory() {
    // Not a whole number of pages: with 4 KB pages this is 768 pages and 100 bytes, so the last
    // byte lies in a 769th page.
    constexpr size_t BYTES = 3 * 1048576 + 100;
    bool committed = false;
    bool released = false;
    // Called back by exerciseregion, with given telling whether the region has been given back.
    // After that the address is only queried, since reading it could fault. Both flags start
    // false, so a call that doesn't come fails its check.
    const auto inspect = [&](const unsigned char* region, bool given) {
        if (given) {
            released = pagestate(region) == MEM_FREE;
        } else {
            committed = pagestate(region) == MEM_COMMIT && pagestate(region + BYTES - 1) == MEM_COMMIT;
        }
    };
    const vorn::testing::regioncheck r = vorn::testing::exerciseregion(BYTES, inspect);
    check(r.obtained, "3 MB of system memory");
    check(committed, "reserved and committed");
    check(r.zerofilled, "zero-filled");
    check(r.writable, "writable");
    check(released, "decommitted and released");
    check(reservememory(0) == nullptr, "no memory for no bytes");
    check(reservememory(SIZE_MAX / 2) == nullptr, "an impossible size is refused");
    // Wide bounds, 64 MB to 2^50 bytes, that catch a figure in the wrong unit: 8 GB told in
    // kilobytes would be about 8 million and fail.
    check(physicalmemory() > (uint64_t{64} << 20) && physicalmemory() < (uint64_t{1} << 50),
          "the physical memory is told");
}

void renaming() {
    char temporary[MAX_PATH];
    const DWORD length = GetTempPathA(sizeof temporary, temporary);
    check(length > 0 && length < sizeof temporary, "a temporary folder for the renames");
    const std::filesystem::path folder = std::filesystem::path(temporary) / "vorn-rename-check";
    // Clears what an interrupted run may have left, so that the renames start from an empty
    // folder.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const vorn::testing::renamecheck r = vorn::testing::exerciserename(folder);
    check(r.replaced, "a file renamed over an old one, flushed and written through");
    check(r.created, "a file renamed to a new name");
    check(r.missingrefused, "a missing temporary is refused with its name");
    check(r.foldermissingrefused, "a missing target folder is refused, the temporary kept");
    std::filesystem::remove_all(folder);
}

void lock() {
    // Four threads adding 100000 each make 400000; an update lost between threads would leave the
    // count short.
    check(vorn::testing::countunderlock(4, 100000) == 400000, "the critical section keeps a shared counter exact");
}

// An instance number counts as taken while a semaphore named prefix, "_sem" and the number exists.
// Windows removes a named semaphore when its last handle closes, so closing handles is what frees
// a number.
void instances() {
    const HANDLE taken = CreateSemaphoreA(nullptr, 1, 1, "VornCheck_sem0");  // as another process would
    check(taken != nullptr, "number 0 held by someone else");
    const int number = acquireinstance("VornCheck", 100);
    check(number == 1, "the next free number is 1");
    check(acquireinstance("VornCheck", 100) == 1, "asked again, the same number");
    check(winhost::semaphoreexists("VornCheck_sem1"), "its semaphore VornCheck_sem1 exists");
    releaseinstance();
    check(!winhost::semaphoreexists("VornCheck_sem1"), "released, the semaphore is gone");
    CloseHandle(taken);
    // Number 1 has to be released first, since a process that still holds a number is given the
    // same one again.
    check(acquireinstance("VornCheck", 100) == 0, "with 0 free again, it is taken");
    releaseinstance();
}

}  // namespace

int main() {
    paths();
    directories();
    memory();
    lock();
    renaming();
    instances();
    check(!documentsfolder().empty(), "a documents folder: " + documentsfolder());
    std::printf("%s\n", failures ? "platformcheck: FAILED" : "platformcheck: all passed");
    return failures ? 1 : 0;
}
