// Index files of the endgame databases.
//
// A line is a head, "BASE" and the slice key "bm,bk,wm,wk,bmrank,wmrank,side:",
// then the body with no blank before it: a value character (+ win, - loss,
// = draw for the side to move) or "F/S" and the list of block starts. Numbers
// may have blanks before them, and the block-start list runs on over line
// breaks until the first text that is not a number, normally the next head.
#include "db/indexfile.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>

namespace vorn {
namespace {

// Index files of the largest databases are a few megabytes; anything much
// larger is not an index file.
constexpr std::streamoff MAXINDEXFILEBYTES = std::streamoff{64} << 20;
// Numbers are kept up to this size; anything larger is out of every range.
constexpr int64_t NUMBERCAP = int64_t{1} << 40;

class cursor {
public:
    explicit cursor(std::string_view text) : text_(text) {}

    bool atend() const { return at_ >= text_.size(); }
    char peek() const { return text_[at_]; }
    char take() { return text_[at_++]; }

    void skipspace() {
        while (!atend() && isspace(peek())) ++at_;
    }

    // The literal text, taken only when all of it is there.
    bool literal(std::string_view word) {
        if (text_.substr(at_, word.size()) != word) return false;
        at_ += word.size();
        return true;
    }

    bool character(char c) {
        if (atend() || peek() != c) return false;
        ++at_;
        return true;
    }

    // A decimal number with blanks and a sign before it. On failure only the
    // blanks are taken.
    bool number(int64_t& value) {
        skipspace();
        const size_t start = at_;
        bool negative = false;
        if (!atend() && (peek() == '+' || peek() == '-')) negative = take() == '-';
        if (atend() || !isdigit(peek())) {
            at_ = start;
            return false;
        }
        int64_t v = 0;
        while (!atend() && isdigit(peek())) {
            v = std::min(NUMBERCAP, v * 10 + (take() - '0'));
        }
        value = negative ? -v : v;
        return true;
    }

private:
    static bool isspace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
    static bool isdigit(char c) { return c >= '0' && c <= '9'; }

    std::string_view text_;
    size_t at_ = 0;
};

enum class headresult { none, partial, complete };

// The head of a line: nothing at all (the end of the slices), part of it (a
// format error) or all seven fields.
headresult readhead(cursor& c, int64_t fields[6], char& side) {
    c.skipspace();
    if (!c.literal("BASE")) return headresult::none;
    for (int i = 0; i < 6; ++i) {
        if (i > 0 && !c.character(',')) return headresult::partial;
        if (!c.number(fields[i])) return i == 0 ? headresult::none : headresult::partial;
    }
    if (!c.character(',') || c.atend()) return headresult::partial;
    side = c.take();
    c.character(':');  // a missing colon leaves its place to the body
    return headresult::complete;
}

void note(indexnotes& notes, const std::string& line) {
    ++notes.dropped;
    if (static_cast<int>(notes.lines.size()) < MAXINDEXNOTES) notes.lines.push_back(line);
}

std::string keytext(const int64_t f[6], char side) {
    char text[160];
    std::snprintf(text, sizeof text, "BASE%lld,%lld,%lld,%lld,%lld,%lld,%c", static_cast<long long>(f[0]),
                  static_cast<long long>(f[1]), static_cast<long long>(f[2]), static_cast<long long>(f[3]),
                  static_cast<long long>(f[4]), static_cast<long long>(f[5]), side >= ' ' && side <= '~' ? side : '?');
    return text;
}

// The key of a head whose numbers name a slice the databases can hold.
bool headkey(const int64_t f[6], char side, slicekey& key, std::string& why) {
    for (int i = 0; i < 4; ++i) {
        if (f[i] < 0 || f[i] > SLICEMAXCOUNT) {
            why = "a piece count outside 0..4";
            return false;
        }
    }
    for (int i = 4; i < 6; ++i) {
        if (f[i] < 0 || f[i] > SLICEMAXRANK) {
            why = "a leading rank outside 0..6";
            return false;
        }
    }
    key = slicekey{static_cast<int>(f[0]), static_cast<int>(f[1]), static_cast<int>(f[2]), static_cast<int>(f[3]),
                   static_cast<int>(f[4]), static_cast<int>(f[5]), side == 'b' ? 0 : 1};
    if (key.bm + key.bk + key.wm + key.wk > 8) {
        why = "more than eight pieces";
        return false;
    }
    return true;
}

}  // namespace

int64_t linelimit(const slicekey& key, int32_t maxidx) {
    // Every block but a slice's first and last is full, and a full block
    // holds at least four positions a byte.
    return std::max<int64_t>(maxidx, int64_t{slicesize(key)} / (4 * DBBLOCKSIZE) + 3);
}

void clearslices(slicetable& table) {
    std::fill(table.slices.begin(), table.slices.end(), dbslice{});
    table.slices.resize(SLICECOUNT);
    table.blockstarts.clear();
}

int32_t parseindextext(std::string_view text, int64_t filebase, int32_t filenumber, int32_t maxidx, slicetable& table,
                       indexnotes& notes) {
    if (table.slices.size() != static_cast<size_t>(SLICECOUNT)) table.slices.resize(SLICECOUNT);
    cursor c(text);
    int64_t& blocks = notes.blocks;
    blocks = 0;
    std::vector<uint32_t> starts;
    for (;;) {
        int64_t f[6] = {};
        char side = '\0';
        const headresult head = readhead(c, f, side);
        if (head == headresult::none) break;
        if (head == headresult::partial) return INDEXFORMATERROR;

        slicekey key{};
        std::string why;
        bool keep = headkey(f, side, key, why);
        const char body = c.atend() ? '\0' : c.peek();
        dbslice s{};
        s.inuse = 1;
        s.filenumber = filenumber;
        if (body >= '0' && body <= '9') {
            int64_t first = 0, offset = 0;
            const bool pair = c.number(first) && c.character('/') && c.number(offset);
            if (!pair) {
                // One more character is read over; the line is dropped.
                if (c.atend()) return INDEXFORMATERROR;
                c.take();
                if (keep) why = "an incomplete F/S pair";
                keep = false;
            }
            starts.assign(1, 0);
            const int64_t limit = keep ? linelimit(key, maxidx) : maxidx;
            int64_t start = 0;
            while (c.number(start)) {
                if (static_cast<int64_t>(starts.size()) + 1 >= limit) return INDEXFORMATERROR;
                if (keep && (start <= starts.back() || start >= int64_t{slicesize(key)})) {
                    why = start <= static_cast<int64_t>(starts.back()) ? "block starts that do not rise"
                                                                       : "a block start beyond the slice";
                    keep = false;
                }
                starts.push_back(static_cast<uint32_t>(std::clamp<int64_t>(start, 0, UINT32_MAX)));
            }
            if (keep && (first < 0 || first > INT32_MAX - maxidx)) {
                why = "a start block outside the block file";
                keep = false;
            }
            if (keep && (offset < 0 || offset >= DBBLOCKSIZE)) {
                why = "a start offset beyond the block";
                keep = false;
            }
            if (!keep) {
                note(notes, keytext(f, side) + ": dropped, " + why);
                continue;
            }
            s.filebase = filebase;
            s.startblock = static_cast<int32_t>(first);
            s.startoffset = static_cast<int32_t>(offset);
            s.nblockstarts = static_cast<int32_t>(starts.size());
            s.firststart = static_cast<uint32_t>(table.blockstarts.size());
            table.blockstarts.insert(table.blockstarts.end(), starts.begin(), starts.end());
            notes.startbytes += 4 * static_cast<int64_t>(starts.size());
            blocks = std::max(blocks, first + static_cast<int64_t>(starts.size()));
        } else if (body == '+' || body == '-' || body == '=') {
            c.take();
            if (!keep) {
                note(notes, keytext(f, side) + ": dropped, " + why);
                continue;
            }
            s.singlevalue = body == '+' ? 1 : body == '-' ? 2 : 3;
        } else {
            notes.stoppedatbody = true;
            return 0;
        }
        table.slices[slicenumber(key)] = s;
    }
    return static_cast<int32_t>(blocks);
}

int32_t parseindexfile(const std::string& path, int64_t filebase, int32_t filenumber, int32_t maxidx,
                       slicetable& table, indexnotes& notes) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return INDEXNOFILE;
    file.seekg(0, std::ios::end);
    const std::streamoff size = file.tellg();
    if (size < 0 || size > MAXINDEXFILEBYTES) {
        note(notes, path + ": not read, larger than any index file");
        return INDEXFORMATERROR;
    }
    file.seekg(0);
    std::string text(static_cast<size_t>(size), '\0');
    file.read(text.data(), size);
    text.resize(static_cast<size_t>(file.gcount()));
    return parseindextext(text, filebase, filenumber, maxidx, table, notes);
}

}  // namespace vorn
