// Checks the Windows platform layer itself under Wine: paths with '\',
// the current directory, system memory through VirtualAlloc, the critical
// section and the instance semaphores. Exits non-zero on any fault.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "platform/platform.h"

namespace {

using namespace vorn::platform;

int failures = 0;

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
    check(length > 0 && length < sizeof temporary, "a temporary folder");
    std::string other(temporary, length);
    if (!other.empty() && other.back() == '\\') other.pop_back();
    check(setcurrentdirectory(other), "the temporary folder becomes current");
    const std::string now = currentdirectory();
    check(lstrcmpiA(now.c_str(), other.c_str()) == 0, "and is read back: " + now);
    check(!setcurrentdirectory(other + "\\no such folder"), "a missing folder is refused");
    check(setcurrentdirectory(start) && currentdirectory() == start, "the first directory is current again");
}

// The state of the page at the address: MEM_COMMIT, MEM_RESERVE or MEM_FREE.
DWORD pagestate(const void* address) {
    MEMORY_BASIC_INFORMATION info{};
    if (VirtualQuery(address, &info, sizeof info) == 0) return 0;
    return info.State;
}

void memory() {
    constexpr size_t BYTES = 3 * 1048576 + 100;
    auto* region = static_cast<unsigned char*>(reservememory(BYTES));
    check(region != nullptr, "3 MB of system memory");
    if (region == nullptr) return;
    check(pagestate(region) == MEM_COMMIT && pagestate(region + BYTES - 1) == MEM_COMMIT, "reserved and committed");
    bool zero = true;
    for (size_t i = 0; i < BYTES; i += 4093) zero = zero && region[i] == 0;
    check(zero, "zero-filled");
    for (size_t i = 0; i < BYTES; i += 1024) region[i] = static_cast<unsigned char>(i >> 10);
    check(region[5 * 1024] == 5, "writable");
    releasememory(region, BYTES);
    check(pagestate(region) == MEM_FREE, "decommitted and released");
    check(reservememory(0) == nullptr, "no memory for no bytes");
    check(reservememory(SIZE_MAX / 2) == nullptr, "an impossible size is refused");
}

void lock() {
    criticalsection section;
    int64_t counter = 0;
    constexpr int THREADS = 4;
    constexpr int ROUNDS = 100000;
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < ROUNDS; ++i) {
                const criticalscope hold(section);
                counter = counter + 1;
            }
        });
    }
    for (std::thread& t : threads) t.join();
    check(counter == int64_t{THREADS} * ROUNDS, "the critical section keeps a shared counter exact");
}

bool semaphoreexists(const char* name) {
    const HANDLE semaphore = OpenSemaphoreA(SYNCHRONIZE, FALSE, name);
    if (semaphore == nullptr) return false;
    CloseHandle(semaphore);
    return true;
}

void instances() {
    const HANDLE taken = CreateSemaphoreA(nullptr, 1, 1, "VornCheck_sem0");  // as another process would
    check(taken != nullptr, "number 0 held by someone else");
    const int number = acquireinstance("VornCheck", 100);
    check(number == 1, "the next free number is 1");
    check(acquireinstance("VornCheck", 100) == 1, "asked again, the same number");
    check(semaphoreexists("VornCheck_sem1"), "its semaphore VornCheck_sem1 exists");
    releaseinstance();
    check(!semaphoreexists("VornCheck_sem1"), "released, the semaphore is gone");
    CloseHandle(taken);
    check(acquireinstance("VornCheck", 100) == 0, "with 0 free again, it is taken");
    releaseinstance();
}

}  // namespace

int main() {
    paths();
    directories();
    memory();
    lock();
    instances();
    check(!documentsfolder().empty(), "a documents folder: " + documentsfolder());
    std::printf("%s\n", failures ? "platformcheck: FAILED" : "platformcheck: all passed");
    return failures ? 1 : 0;
}
