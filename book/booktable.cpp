// Loading the opening book file into its table.
#include "book/booktable.h"

#include <cstdio>
#include <cstring>
#include <limits>
#include <new>

#include "log/console.h"

namespace vorn {

// Turns a book file into the global table that lookups probe. The loader takes the first file it
// can open, reads it whole, has the parser check and copy its slots into a local vector, and moves
// that vector into the global state once both steps have succeeded. A refused file therefore
// leaves the table empty, which is how the rest of the program recognises that there is no book.
// The entries and the slot count must change together, because probes reduce keys modulo the count
// and index the entries with the result.
bookstate book;

// Pointers that probebook returned dangle after this. Since loadbook begins with it, a fixed seed
// has to be set after loading.
void resetbook() { book = bookstate{}; }

void installbook(std::vector<bookentry>&& entries, const std::string& path) {
    resetbook();
    book.entries = std::move(entries);
    book.count = static_cast<uint32_t>(book.entries.size());
    book.path = path;
    for (const bookentry& e : book.entries) book.used += e.lock != 0;
}

int bookentries() { return bookloaded() ? book.used : 0; }

namespace {

// Larger files are refused unread: a book of that size would hold far more
// positions than any opening needs (2^27 slots).
constexpr long MAXBOOKFILE = 1L << 30;

// The 99 lies above every base, so the caller's one test against the base rejects both non-digits
// and digits too large for it, such as 8 in octal.
int digitvalue(unsigned char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 99;
}

// The count's text as "%i" reads it. Returns false when there is no digit;
// end is the offset just past the text. A number beyond 64 bits saturates.
bool scancount(const std::vector<unsigned char>& bytes, int64_t& count, size_t& end) {
    size_t i = 0;
    const size_t n = bytes.size();
    while (i < n && (bytes[i] == ' ' || (bytes[i] >= '\t' && bytes[i] <= '\r'))) ++i;
    bool negative = false;
    if (i < n && (bytes[i] == '+' || bytes[i] == '-')) negative = bytes[i++] == '-';
    int base = 10;
    if (i < n && bytes[i] == '0') {
        base = 8;
        if (i + 2 < n && (bytes[i + 1] == 'x' || bytes[i + 1] == 'X') && digitvalue(bytes[i + 2]) < 16) {
            base = 16;
            i += 2;
        }
    }
    const size_t first = i;
    // Saturating at LIMIT before the step that would pass it keeps the value
    // at most 2^62, so that its negation below is always defined.
    uint64_t value = 0;
    constexpr uint64_t LIMIT = uint64_t{1} << 62;
    while (i < n && digitvalue(bytes[i]) < base) {
        const auto digit = static_cast<uint64_t>(digitvalue(bytes[i]));
        const auto radix = static_cast<uint64_t>(base);
        value = value > (LIMIT - digit) / radix ? LIMIT : value * radix + digit;
        ++i;
    }
    if (i == first) return false;
    count = negative ? -static_cast<int64_t>(value) : static_cast<int64_t>(value);
    end = i;
    return true;
}

}  // namespace

bool parsebook(const std::vector<unsigned char>& bytes, std::vector<bookentry>& entries, std::string& problem) {
    int64_t count = 0;
    size_t end = 0;
    if (!scancount(bytes, count, end)) {
        problem = "the book file does not begin with its entry count";
        return false;
    }
    if (count <= 0) {
        problem = "the book file claims " + std::to_string(count) + " entries";
        return false;
    }
    // The table begins at the last character of the count's text.
    const size_t start = end - 1;
    // The count's last character doubles as the first byte of slot 0. For "1000" start is 3, so
    // 8003 bytes hold exactly 1000 slots; a partial slot at the end is not counted.
    const uint64_t available = (bytes.size() - start) / sizeof(bookentry);
    if (static_cast<uint64_t>(count) > available || count > std::numeric_limits<int32_t>::max()) {
        problem = "the book file claims " + std::to_string(count) + " entries but holds only " +
                  std::to_string(available);
        return false;
    }
    entries.resize(static_cast<size_t>(count));
    // The start offset follows from the length of the text and need not be aligned for a
    // bookentry, so the slots are copied as bytes.
    std::memcpy(entries.data(), bytes.data() + start, static_cast<size_t>(count) * sizeof(bookentry));
    // The file is little-endian, as is every machine the engine runs on.
    return true;
}

namespace {

void note(booklogwriter log, const std::string& text) {
    if (log != nullptr) log(text.c_str());
}

// The whole file, or false with the reason.
bool readwhole(const std::string& path, std::FILE* f, std::vector<unsigned char>& bytes, std::string& problem) {
    if (std::fseek(f, 0, SEEK_END) != 0) {
        problem = "cannot read " + path;
        return false;
    }
    const long size = std::ftell(f);
    if (size < 0 || std::fseek(f, 0, SEEK_SET) != 0) {
        problem = "cannot read " + path;
        return false;
    }
    if (size > MAXBOOKFILE) {
        problem = path + " is larger than any book (" + std::to_string(size) + " bytes)";
        return false;
    }
    bytes.resize(static_cast<size_t>(size));
    // An empty file passes here and is refused by parsebook for its missing count.
    if (size > 0 && std::fread(bytes.data(), 1, bytes.size(), f) != bytes.size()) {
        problem = "short read of " + path;
        return false;
    }
    return true;
}

}  // namespace

bool loadbookfile(const std::vector<std::string>& paths, booklogwriter log) {
    resetbook();
    std::FILE* f = nullptr;
    std::string path;
    for (const std::string& candidate : paths) {
        path = candidate;
        f = std::fopen(path.c_str(), "rb");
        if (f != nullptr) break;
        note(log, "no opening book detected under " + path + "\n");
    }
    if (f == nullptr) return false;

    consoleprintf("\nbook found, loading");
    note(log, "opening book found: " + path);
    std::vector<unsigned char> bytes;
    std::vector<bookentry> entries;
    std::string problem;
    bool ok = false;
    try {
        ok = readwhole(path, f, bytes, problem) && parsebook(bytes, entries, problem);
    } catch (const std::bad_alloc&) {
        problem = "malloc failure in initvorn (book malloc failed)";
    }
    std::fclose(f);
    if (!ok) {
        note(log, problem + "; no opening book");
        consoleprintf("\n%s; no opening book", problem.c_str());
        return false;
    }
    consoleprintf("\nbook claims to have %zu book entries", entries.size());

    installbook(std::move(entries), path);

    char text[128];
    std::snprintf(text, sizeof text, "allocated %zu KB for book hashtable", book.entries.size() * 8 / 1024);
    note(log, text);
    consoleprintf("\n%s", text);
    std::snprintf(text, sizeof text, "book hashtable with %u entries allocated\n", book.count);
    note(log, text);
    consoleprintf("\n%s", text);
    std::snprintf(text, sizeof text, "%i moves in opening book\n", book.used);
    note(log, text);
    return true;
}

}  // namespace vorn
