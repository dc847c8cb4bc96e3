// The state file: a comment header, then "p blackmen blackkings whitemen
// whitekings color budget seconds depth moves values..." a line, the four
// sets in hexadecimal, the positions in a fixed order.
#include "book/build/statefile.h"
#include "platform/platform.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

namespace vorn {
namespace {

// Refuses text that is not wholly one hexadecimal number of at most 32 bits, leaving value
// untouched: "0000001f" gives 31, while "1g" stops at the g. Empty text needs its own test, since
// strtoul then ends on the terminator too.
bool readhex(const std::string& text, uint32_t& value) {
    char* end = nullptr;
    const unsigned long v = std::strtoul(text.c_str(), &end, 16);
    if (text.empty() || *end != '\0' || v > 0xffffffffUL) return false;
    value = static_cast<uint32_t>(v);
    return true;
}

// One position record; false when the line is not one.
bool readrecord(const std::string& line, booknode& node) {
    std::istringstream words(line);
    std::string tag, s[4];
    int n = -1;
    words >> tag >> s[0] >> s[1] >> s[2] >> s[3] >> node.p.color >> node.budget >> node.seconds >> node.depth >> n;
    uint32_t sets[4] = {};
    // The count is checked before it drives the loop below; the -1 it starts with fails here when
    // the line ends early.
    bool ok = tag == "p" && words && n >= 0 && n <= MAXMOVES && (node.p.color == BLACK || node.p.color == WHITE);
    for (int k = 0; k < 4 && ok; ++k) ok = readhex(s[k], sets[k]);
    for (int i = 0; i < n && ok; ++i) {
        int v = 0;
        // backup() starts its best value at -2001, so every value let in here can beat it.
        ok = static_cast<bool>(words >> v) && v >= -2000 && v <= 2000;
        node.values.push_back(v);
    }
    node.p.blackmen = sets[0];
    node.p.blackkings = sets[1];
    node.p.whitemen = sets[2];
    node.p.whitekings = sets[3];
    return ok;
}

void writerecord(std::FILE* f, const booknode& node) {
    // Times are rounded to hundredths, so a budget of 1.256 comes back as 1.26. The count goes
    // before the values because readrecord needs it to know how many follow.
    std::fprintf(f, "p %08x %08x %08x %08x %d %.2f %.2f %d %zu", node.p.blackmen, node.p.blackkings, node.p.whitemen,
                 node.p.whitekings, node.p.color, node.budget, node.seconds, node.depth, node.values.size());
    for (const int v : node.values) std::fprintf(f, " %d", v);
    std::fprintf(f, "\n");
}

// The header, then the records in the files' order of positions.
void writestate(std::FILE* f, const booktree& tree) {
    std::fprintf(f, "# vorn book build state: one searched position a line:\n");
    std::fprintf(f, "# p blackmen blackkings whitemen whitekings color budget seconds depth moves values...\n");
    std::vector<const booknode*> sorted;
    // The map has no fixed order, so pointers to its nodes are sorted instead; this spares copying
    // the value lists.
    for (const auto& [p, node] : tree.nodes) sorted.push_back(&node);
    std::sort(sorted.begin(), sorted.end(),
              [](const booknode* a, const booknode* b) { return positionbefore(a->p, b->p); });
    for (const booknode* node : sorted) writerecord(f, *node);
}

}  // namespace

bool loadstate(booktree& tree, const std::string& file, std::string& problem) {
    std::ifstream in(file);
    if (!in) return true;  // a first run
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        // Blank and comment lines count too, so the number in a message is the line's place in the
        // file.
        ++number;
        if (line.empty() || line[0] == '#') continue;
        booknode node{};
        if (!readrecord(line, node)) {
            problem = file + " line " + std::to_string(number) + " is not a position record";
            return false;
        }
        // Values are matched to moves by index alone, so a differing count would pair them
        // wrongly.
        if (tree.children(node.p).size() != node.values.size()) {
            problem = file + " line " + std::to_string(number) + ": the position has another number of moves";
            return false;
        }
        // A later record of the same position replaces the earlier one. Records stored before a
        // refused line stay in the tree.
        tree.nodes[node.p] = node;
    }
    return true;
}

bool savestate(const booktree& tree, const std::string& file, std::string& problem) {
    const std::string temporary = file + ".part";
    std::FILE* f = std::fopen(temporary.c_str(), "w");
    if (f == nullptr) {
        problem = "cannot write " + temporary;
        return false;
    }
    writestate(f, tree);
    // Read before fclose, after which f may no longer be used.
    const bool written = std::ferror(f) == 0;
    std::string renaming;
    // The order matters: fclose runs first and can itself report a failed flush, and only a fully
    // written file is renamed. On failure the temporary file is removed.
    if (std::fclose(f) != 0 || !written || !platform::renamedurably(temporary, file, renaming)) {
        std::remove(temporary.c_str());
        problem = "cannot write " + file;
        return false;
    }
    return true;
}

}  // namespace vorn
