// Writing a book file: choosing the slot count and placing the positions.
#include "book/bookwrite.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <tuple>

#include "board/hashkeys.h"
#include "book/bookentry.h"
#include "platform/platform.h"

namespace vorn {
namespace {

// Slot counts tried before slot 0 may hold a pad entry instead of a position.
constexpr int COUNTTRIES = 20000;

struct placed {
    uint32_t key;
    uint32_t lock;
    uint32_t data;
};

// The character the file's count text ends with, which is also the lowest
// byte of slot 0's lock.
uint32_t lastdigit(uint32_t n) { return '0' + n % 10; }

// Places every record in n slots, the record `zero` (or a pad when it is -1)
// in slot 0 first. False when some record finds no free slot among its 64.
bool place(const std::vector<placed>& records, uint32_t n, int zero, std::vector<bookentry>& table) {
    table.assign(n, bookentry{0, 0});
    if (zero >= 0) {
        table[0] = bookentry{records[static_cast<size_t>(zero)].lock, records[static_cast<size_t>(zero)].data};
    } else {
        table[0] = bookentry{lastdigit(n), 0};
    }
    for (size_t r = 0; r < records.size(); ++r) {
        if (static_cast<int>(r) == zero) continue;
        uint32_t slot = records[r].key % n;
        int step = 0;
        while (table[slot].lock != 0 && step < BOOKPROBES) {
            if (++slot == n) slot = 0;
            ++step;
        }
        if (step == BOOKPROBES) return false;
        table[slot] = bookentry{records[r].lock, records[r].data};
    }
    return true;
}

// Whether slot 0 lies among the 64 slots a key's probe examines.
bool reacheszero(uint32_t key, uint32_t n) {
    const uint32_t home = key % n;
    return home == 0 || home + BOOKPROBES > n;
}

}  // namespace

std::vector<bookentry> booktableof(const std::vector<bookposition>& positions) {
    std::vector<placed> records;
    std::map<std::tuple<uint32_t, uint32_t, uint32_t, uint32_t, int>, bool> seen;
    for (const bookposition& b : positions) {
        const position& p = b.p;
        if (!seen.emplace(std::make_tuple(p.blackmen, p.blackkings, p.whitemen, p.whitekings, p.color), true).second)
            continue;
        uint32_t key, lock;
        hashposition(p, key, lock);
        // A lock of 0 would read as an empty slot; such a position stays out.
        if (lock == 0) continue;
        records.push_back(placed{key, lock, bookdata(b.moveindex, b.value, p.color, b.depth)});
    }
    const uint32_t start = static_cast<uint32_t>(records.size() * 2 > 16 ? records.size() * 2 : 16);
    std::vector<bookentry> table;
    for (uint32_t n = start; n - start < static_cast<uint32_t>(COUNTTRIES); ++n) {
        // Slot 0 holds a position whose lock ends in the count's last digit.
        int zero = -1;
        for (size_t r = 0; r < records.size() && zero < 0; ++r) {
            if ((records[r].lock & 0xff) == lastdigit(n) && reacheszero(records[r].key, n)) zero = static_cast<int>(r);
        }
        if (zero >= 0 && place(records, n, zero, table)) return table;
    }
    // No lock fits (a small book): slot 0 holds a pad.
    for (uint32_t n = start;; ++n) {
        if (place(records, n, -1, table)) return table;
    }
}

std::vector<unsigned char> bookfilebytes(const std::vector<bookentry>& table) {
    // The table's first byte is the count text's last character.
    const std::string count = std::to_string(table.size());
    const size_t start = count.size() - 1;
    const size_t tablebytes = table.size() * sizeof(bookentry);
    std::vector<unsigned char> bytes(start + (tablebytes > 0 ? tablebytes : 1));
    std::memcpy(bytes.data(), count.data(), count.size());
    if (tablebytes > 0) std::memcpy(bytes.data() + start, table.data(), tablebytes);
    return bytes;
}

bool writebookfile(const std::string& path, const std::vector<bookposition>& positions, std::string& problem) {
    const std::vector<unsigned char> bytes = bookfilebytes(booktableof(positions));
    const std::string temporary = path + ".part";
    std::FILE* f = std::fopen(temporary.c_str(), "wb");
    if (f == nullptr) {
        problem = "cannot write " + temporary;
        return false;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    if (std::fclose(f) != 0 || !written) {
        std::remove(temporary.c_str());
        problem = "cannot write " + temporary;
        return false;
    }
    if (!platform::renamedurably(temporary, path, problem)) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

}  // namespace vorn
