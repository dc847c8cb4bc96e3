// vorn book build: grows an opening book from the starting position and the
// openings of a list. Every position of the book is searched by bookgen in
// a worker process of its own engine; the values are backed up through the
// book tree by minimax, so that a position's value is the best of its book
// successors' where they exist. The best line of every opening (both sides
// playing the book's move) comes first, to a number of plies past the
// opening, searched longest; then the moves closest to the best, the least
// deviation and the fewest plies first (drop-out expansion), for both sides.
// The work is kept in a state file, rewritten whole under a temporary name,
// so that an interrupted build resumes where it stopped.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <queue>
#include <set>
#include <sstream>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "board/hashkeys.h"
#include "board/moves.h"
#include "board/notation.h"
#include "book/bookentry.h"
#include "book/bookwrite.h"
#include "cli/bookbuild.h"
#include "cli/cli.h"
#include "interface/bookgen.h"
#include "interface/init.h"
#include "search/helpers.h"
#include "platform/platform.h"

namespace vorn::cli {

// Black's sets fill the upper half of each 64-bit word and white's the lower, so the four sets are
// mixed in two steps. The side to move is folded in last: the same board with the other side to
// move is another position of the book and gets another hash value before the cast.
size_t positionhash::operator()(const position& p) const {
    uint64_t h = (static_cast<uint64_t>(p.blackmen) << 32 | p.whitemen) * 0x9e3779b97f4a7c15ull;
    h ^= (static_cast<uint64_t>(p.blackkings) << 32 | p.whitekings) + 0x632be59bd9b4e019ull + (h << 6) + (h >> 2);
    return static_cast<size_t>(h ^ static_cast<uint64_t>(p.color));
}

namespace {

// Drop-out expansion: a position's cost is the cheapest path to it from an
// opening, each ply costing PLYCOST and each move costing as much as its
// value lies below the best move's.
constexpr int PLYCOST = 4;
// Successors of the best lines and of the others lie at most this many
// plies beyond the opening.
constexpr int MAXPLIESPAST = 80;
// The state and the book are written at least this often (seconds).
constexpr double SAVEINTERVAL = 60;

// Written by the signal handler and read by the main loop, hence the type. The command also sets
// it itself when a worker cannot be started, so that both cases leave through the same shutdown.
volatile sig_atomic_t interrupted = 0;

void oninterrupt(int) { interrupted = 1; }

// The whole text has to be a number of at most 32 bits; value is left alone otherwise. The test
// for empty text is needed because strtoul then reports 0 with its end pointer at the terminator,
// which would pass for a good number.
bool readhex(const std::string& text, uint32_t& value) {
    char* end = nullptr;
    const unsigned long v = std::strtoul(text.c_str(), &end, 16);
    if (text.empty() || *end != '\0' || v > 0xffffffffUL) return false;
    value = static_cast<uint32_t>(v);
    return true;
}

int bookgenmoves(const position& p, movelist& list) { return legalmoves(p, list); }

}  // namespace

// Each line is replayed from the starting position, because a move can be parsed only in the
// position that the moves before it have reached. On failure problem is filled, and openings may
// already hold the lines read before the bad one.
bool readbookopenings(const std::string& file, std::vector<std::vector<move>>& openings, std::string& problem) {
    std::ifstream in(file);
    if (!in) {
        problem = "cannot read " + file;
        return false;
    }
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        // Counts comments and empty lines too, so that the number in a message is the one an
        // editor shows.
        ++number;
        if (line.empty() || line[0] == '#') continue;
        position p = startposition();
        std::istringstream words(line);
        std::vector<move> moves;
        for (std::string text; words >> text;) {
            move m{};
            if (!parsemove(p, text, m)) {
                problem = file + " line " + std::to_string(number) + ": \"" + text + "\" is not a legal move";
                return false;
            }
            moves.push_back(m);
            makemove(p, m);
        }
        // A line of blanks passes the test for empty lines but yields no moves; it is dropped here
        // and does not become an opening of length zero.
        if (!moves.empty()) openings.push_back(moves);
    }
    if (openings.empty()) {
        problem = file + " holds no openings";
        return false;
    }
    return true;
}

// ---- the book tree ----

const booknode* booktree::find(const position& p) const {
    const auto it = nodes.find(p);
    return it == nodes.end() ? nullptr : &it->second;
}

// Works out the successors once and keeps them. The returned reference stays good while more
// positions are added, since an unordered_map does not move its elements when it grows; backup()
// relies on this when it holds one list while visiting deeper positions.
const std::vector<position>& booktree::children(const position& p) {
    auto it = successors.find(p);
    if (it != successors.end()) return it->second;
    movelist list;
    const int n = bookgenmoves(p, list);
    std::vector<position> c;
    // Entry i is the position after legal move i. Move values and best move indices refer to moves
    // by the same number, so this order must not be changed or filtered.
    for (int i = 0; i < n; ++i) c.push_back(aftermove(p, list.moves[i]));
    return successors.emplace(p, std::move(c)).first->second;
}

// Rebuilds the three result maps from nothing, so it has to run after each change to nodes and
// before the best moves or values are read. Its cost grows with the whole tree, not with the one
// position added.
void booktree::backup() {
    value.clear();
    depth.clear();
    bestmove.clear();
    std::unordered_set<position, positionhash> open;
    // Depth-first with memo; a position met again on its own path (only
    // kings can go round in circles) counts as not in the book there.
    std::function<void(const position&)> visit = [&](const position& p) {
        // Throws for a position that was not searched; both places that call visit make sure of a
        // node first.
        const booknode& node = nodes.at(p);
        open.insert(p);
        const std::vector<position>& c = children(p);
        // The start value lies below -2000, the lowest value load() accepts, so the first move
        // replaces it. Example: node depth 9, move values 30 and 10, and the first successor
        // searched with value 5 and depth 12. Move 0 then counts -5 at depth 13, move 1 keeps 10
        // at depth 9, and the result is value 10, depth 9, index 1.
        int best = -2001, bestdepth = node.depth, index = 0;
        for (size_t i = 0; i < c.size() && i < node.values.size(); ++i) {
            int v = node.values[i];
            int d = node.depth;
            if (nodes.count(c[i]) && !open.count(c[i])) {
                if (!value.count(c[i])) visit(c[i]);
                // Values are from the view of the side to move, so what is good for the
                // successor's side is bad here. The backed-up value replaces the node's own search
                // value for this move, even when it is worse.
                v = -value.at(c[i]);
                d = depth.at(c[i]) + 1;
            }
            // Among equal values the deeper one wins, being the better founded; if the depths are
            // equal too, the earlier move stays.
            if (v > best || (v == best && d > bestdepth)) {
                best = v;
                bestdepth = d;
                index = static_cast<int>(i);
            }
        }
        // A side without a move has lost. The value -2000 becomes 2000 for the move that led here.
        if (c.empty()) best = -2000;
        open.erase(p);
        value[p] = best;
        // The cap is applied before a parent adds its ply, so depths stay within what the book can
        // hold however long the chain of searched positions is.
        depth[p] = std::min(bestdepth, BOOKDEPTHMAX);
        bestmove[p] = index;
    };
    // Starts from every node, since the tree has many roots and some positions may not be
    // reachable from others. The visit adds to the other maps but not to nodes, which keeps this
    // iteration valid.
    for (const auto& [p, node] : nodes) {
        if (!value.count(p)) visit(p);
    }
}

// Reads the finished maps, so backup() must have run, and i must be below the number of
// successors. A searched successor worth -35 makes the move worth 35; otherwise the search value
// of the move itself is used.
int booktree::movevalue(const position& p, size_t i) {
    const booknode& node = nodes.at(p);
    const position& c = children(p)[i];
    const auto it = value.find(c);
    if (nodes.count(c) && it != value.end()) return -it->second;
    return i < node.values.size() ? node.values[i] : -2000;
}

std::vector<bookposition> booktree::bookpositions() const {
    std::vector<bookposition> out;
    for (const auto& [p, node] : nodes) {
        // Throws if a node was added after the last backup().
        const int index = bestmove.at(p);
        // A best move whose number does not fit the book's format leaves the position out of the
        // book; it stays in the state file and still counts in the backup.
        if (index > BOOKINDEXMAX) continue;
        out.push_back(bookposition{p, index, value.at(p), depth.at(p)});
    }
    // The same file for the same tree.
    std::sort(out.begin(), out.end(), [](const bookposition& a, const bookposition& b) {
        return std::tie(a.p.blackmen, a.p.blackkings, a.p.whitemen, a.p.whitekings, a.p.color) <
               std::tie(b.p.blackmen, b.p.blackkings, b.p.whitemen, b.p.whitekings, b.p.color);
    });
    return out;
}

// Adds to the nodes already held, and a later line for the same position replaces an earlier one.
// The result maps are not touched, so backup() has to follow. After a failure the lines before the
// bad one remain in the tree.
bool booktree::load(const std::string& file, std::string& problem) {
    std::ifstream in(file);
    if (!in) return true;  // a first run
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        std::string tag, s[4];
        booknode node{};
        int n = -1;
        words >> tag >> s[0] >> s[1] >> s[2] >> s[3] >> node.p.color >> node.budget >> node.seconds >> node.depth >> n;
        uint32_t sets[4] = {};
        // The count is checked before it is used: the loops below run only while ok holds, so a
        // wild number of moves cannot make them run on.
        bool ok = tag == "p" && words && n >= 0 && n <= MAXMOVES && (node.p.color == BLACK || node.p.color == WHITE);
        for (int k = 0; k < 4 && ok; ++k) ok = readhex(s[k], sets[k]);
        for (int i = 0; i < n && ok; ++i) {
            int v = 0;
            // These bounds are the ones backup() builds on: its start value of -2001 must be lower
            // than every move's value.
            ok = static_cast<bool>(words >> v) && v >= -2000 && v <= 2000;
            node.values.push_back(v);
        }
        if (!ok) {
            problem = file + " line " + std::to_string(number) + " is not a position record";
            return false;
        }
        node.p.blackmen = sets[0];
        node.p.blackkings = sets[1];
        node.p.whitemen = sets[2];
        node.p.whitekings = sets[3];
        // Values are matched to moves by number alone, so a record made with other rules of move
        // generation would give them to the wrong moves. The comparison needs the complete
        // position and therefore comes after the four sets are filled in. It also fills the
        // successor cache.
        if (static_cast<int>(children(node.p).size()) != n) {
            problem = file + " line " + std::to_string(number) + ": the position has another number of moves";
            return false;
        }
        nodes[node.p] = node;
    }
    return true;
}

bool booktree::save(const std::string& file, std::string& problem) const {
    const std::string temporary = file + ".part";
    std::FILE* f = std::fopen(temporary.c_str(), "w");
    if (f == nullptr) {
        problem = "cannot write " + temporary;
        return false;
    }
    std::fprintf(f, "# vorn book build state: one searched position a line:\n");
    std::fprintf(f, "# p blackmen blackkings whitemen whitekings color budget seconds depth moves values...\n");
    // Pointers are sorted to avoid copying the nodes; the tree does not change while they are in
    // use. The order makes the same tree give the same text, whatever order the hash map has.
    std::vector<const booknode*> sorted;
    for (const auto& [p, node] : nodes) sorted.push_back(&node);
    std::sort(sorted.begin(), sorted.end(), [](const booknode* a, const booknode* b) {
        return std::tie(a->p.blackmen, a->p.blackkings, a->p.whitemen, a->p.whitekings, a->p.color) <
               std::tie(b->p.blackmen, b->p.blackkings, b->p.whitemen, b->p.whitekings, b->p.color);
    });
    for (const booknode* node : sorted) {
        // The sets are written in hexadecimal, as load() reads them. Both times lose what is below
        // a hundredth of a second, which is why the test for searches that ended short allows for
        // 0.005.
        std::fprintf(f, "p %08x %08x %08x %08x %d %.2f %.2f %d %zu", node->p.blackmen, node->p.blackkings,
                     node->p.whitemen, node->p.whitekings, node->p.color, node->budget, node->seconds, node->depth,
                     node->values.size());
        for (const int v : node->values) std::fprintf(f, " %d", v);
        std::fprintf(f, "\n");
    }
    const bool written = std::ferror(f) == 0;
    // The stream is closed whatever the writes gave, and closing can itself fail when the last
    // buffered text does not fit on the disk. Only after both succeed does the new file take the
    // old one's place; in the other cases the old state is still there.
    if (std::fclose(f) != 0 || !written || std::rename(temporary.c_str(), file.c_str()) != 0) {
        std::remove(temporary.c_str());
        problem = "cannot write " + file;
        return false;
    }
    return true;
}

// ---- choosing the next position ----

namespace {

// Whether a search ended short of the budget it was given, with no decided
// value and below the deepest iteration, so that searching again gives more.
bool endedshort(const booknode& node, double budget) {
    // The state keeps hundredths of a second.
    if (node.values.empty() || node.seconds + 0.005 >= budget || node.depth >= BOOKGEN_DEEPEST) return false;
    // This is the search's own best value, not the one backed up through the tree, since the
    // question is whether this search had more to find. The time test before it lets a search of
    // 4.996 s pass for a budget of 5 s, as 4.996 + 0.005 is not below 5.
    const int best = *std::max_element(node.values.begin(), node.values.end());
    return std::abs(best) <= BOOKGEN_DECIDED;
}

}  // namespace

// Works in two stages. The first walks the best lines and gives at most one position for each
// opening, besides those on the way to the openings; the second fills the places still free by a
// cheapest-path search over the tree. Neither stage changes the nodes, but the successor cache may
// grow.
std::vector<candidate> choosecandidates(booktree& tree, const buildplan& plan,
                                        const std::unordered_set<position, positionhash>& inflight, size_t wanted,
                                        size_t newroom) {
    std::vector<candidate> out;
    std::unordered_set<position, positionhash> taken;
    size_t fresh = 0;  // candidates not searched before
    auto offer = [&](const position& p, double seconds, int tier, double order) {
        // Best lines of different openings can run into the same position; it is offered once,
        // with the order of the first opening that reached it.
        if (inflight.count(p) || taken.count(p)) return;
        taken.insert(p);
        out.push_back(candidate{p, seconds, tier, order});
    };
    auto needs = [&](const position& p, double budget) {
        const booknode* node = tree.find(p);
        // The small tolerance keeps rounding from making an equal budget look smaller. A position
        // searched as an alternative for 1 s needs another search once it lies on a best line that
        // asks for 5 s.
        return node == nullptr || node->budget + 1e-9 < budget || endedshort(*node, budget);
    };
    // The best lines' candidates are sorted before the room for new
    // positions is counted out.
    auto fits = [&](const candidate& c) {
        // A position already in the tree takes no room when searched again. For a new one the call
        // itself uses up a place, so it may be made only for a candidate that will be taken if it
        // fits.
        if (tree.find(c.p) != nullptr) return true;
        if (fresh >= newroom) return false;
        ++fresh;
        return true;
    };

    // The way to the openings, then each opening's best line, a ply at a
    // time across all of them.
    for (const position& p : plan.before) {
        // The order -1 puts these before the best lines, whose orders start at 0.
        if (needs(p, plan.besttime)) offer(p, plan.besttime, 0, -1);
    }
    for (size_t o = 0; o < plan.openings.size(); ++o) {
        position p = plan.openings[o];
        // The walk stops at the first position that still needs a search, because the best move
        // there, and so the rest of the line, is not settled yet.
        for (int k = 0; k <= plan.bestplies; ++k) {
            // The line waits for the running search; its result decides where the line goes next.
            // The other openings go on meanwhile.
            if (inflight.count(p)) break;
            if (needs(p, plan.besttime)) {
                // The fraction is below 1, so the ply decides first and the opening's number
                // second. With three openings, opening 2 at ply 4 gets 4 + 2/4 = 4.5 and comes
                // before opening 0 at ply 5, which gets 5.
                offer(p, plan.besttime, 0, k + static_cast<double>(o) / static_cast<double>(plan.openings.size() + 1));
                break;
            }
            const std::vector<position>& c = tree.children(p);
            if (c.empty()) break;
            // The position has been searched if the walk gets this far, so its best move is there,
            // provided backup() has run since the node was added.
            p = c[static_cast<size_t>(tree.bestmove.at(p))];
        }
    }
    std::sort(out.begin(), out.end(), [](const candidate& a, const candidate& b) { return a.order < b.order; });
    std::vector<candidate> chosen;
    for (const candidate& c : out) {
        // The count is tested first, so that a candidate beyond the wanted number does not use up
        // room.
        if (chosen.size() < wanted && fits(c)) chosen.push_back(c);
    }
    out.swap(chosen);
    // Alternatives get only the workers that the best lines leave idle.
    if (out.size() >= wanted) return out;

    // Drop-out expansion from the openings over the searched positions.
    std::unordered_map<position, double, positionhash> cost;
    std::unordered_map<position, int, positionhash> plies;
    using entry = std::pair<double, position>;
    // The queue puts the largest element on top, so the comparison is turned round to bring out
    // the cheapest.
    auto later = [](const entry& a, const entry& b) { return a.first > b.first; };
    std::priority_queue<entry, std::vector<entry>, decltype(later)> queue(later);
    for (const position& p : plan.openings) {
        // An opening not yet searched has no move values to expand from; the first stage takes
        // care of it. Openings that end in the same position enter once.
        if (tree.find(p) != nullptr && !cost.count(p)) {
            cost[p] = 0;
            plies[p] = 0;
            queue.push({0, p});
        }
    }
    std::vector<candidate> others;
    std::unordered_map<position, size_t, positionhash> otherat;
    while (!queue.empty()) {
        const auto [c0, p] = queue.top();
        queue.pop();
        // A cheaper path was found after this entry was pushed. Old entries stay in the queue and
        // are passed over here, as the queue cannot change an entry in place.
        if (c0 > cost[p]) continue;
        // Counts the plies of the cheapest path found, which need not be the shortest one.
        if (plies[p] >= MAXPLIESPAST) continue;
        const int best = tree.value.at(p);
        const std::vector<position>& c = tree.children(p);
        for (size_t i = 0; i < c.size(); ++i) {
            // Example: at a position of cost 4 whose best value is 20, a move worth 5 leads to
            // cost 4 + 4 + 15 = 23, while the best move leads to 8. A line of best moves can thus
            // be followed several plies deeper before a weaker move gets its turn.
            const double step = c0 + PLYCOST + (best - tree.movevalue(p, i));
            const position& q = c[i];
            if (const booknode* searched = tree.find(q); searched != nullptr) {
                // An alternative whose search ended early is offered again with the same short
                // time. Positions already given the long time are left to the walk along the best
                // lines.
                if (searched->budget + 1e-9 < plan.besttime && endedshort(*searched, plan.othertime) &&
                    !inflight.count(q) && !taken.count(q) && !otherat.count(q)) {
                    otherat[q] = others.size();
                    others.push_back(candidate{q, plan.othertime, 1, step});
                }
                // The expansion passes through searched positions also when they are in flight or
                // offered again, since their present values are good enough to order what lies
                // behind them.
                const auto it = cost.find(q);
                if (it == cost.end() || step < it->second) {
                    cost[q] = step;
                    plies[q] = plies[p] + 1;
                    queue.push({step, q});
                }
            } else if (!inflight.count(q) && !taken.count(q)) {
                // A position not searched is a leaf here: it is collected but not put in the
                // queue. When several paths lead to it, it keeps one entry with the cheapest
                // order. The map holds an index, as the vector moves its elements when it grows.
                const auto at = otherat.find(q);
                if (at == otherat.end()) {
                    otherat[q] = others.size();
                    others.push_back(candidate{q, plan.othertime, 1, step});
                } else if (step < others[at->second].order) {
                    others[at->second].order = step;
                }
            }
        }
    }
    std::sort(others.begin(), others.end(), [](const candidate& a, const candidate& b) { return a.order < b.order; });
    for (const candidate& c : others) {
        if (out.size() >= wanted) break;
        // With no room left, new positions are passed over but the loop goes on, because a later
        // candidate may be a repeated search, which needs none.
        if (fits(c)) out.push_back(c);
    }
    return out;
}

// ---- the workers ----

namespace {

// One slot of the pool. A pid of -1 means no process, and the pipes are then not to be used. While
// busy is set, the job's position is in the main loop's set of positions in flight, and pending
// gathers the answer until its newline has come.
struct worker {
    pid_t pid = -1;
    int request = -1;  // the parent writes requests here
    int reply = -1;    // and reads the answers here
    std::string pending;
    bool busy = false;
    candidate job{};
    double started = 0;
};

// A worker: one request line "bm bk wm wk color seconds" at a time, one
// answer line "moves depth seconds values..." each.
[[noreturn]] void workerloop(int in, int out, int threads) {
    // An interrupt typed at the terminal reaches the whole process group. The workers ignore it
    // and leave it to the parent to save and to end them, which it does with SIGTERM.
    signal(SIGINT, SIG_IGN);
    signal(SIGTERM, SIG_DFL);
    const int quiet = open("/dev/null", O_WRONLY);
    // Whatever the engine prints would otherwise mix with the parent's output. The answers do not
    // pass through standard output but go straight to the pipe.
    if (quiet >= 0) dup2(quiet, STDOUT_FILENO);
    std::FILE* requests = fdopen(in, "r");
    bool threadsset = false;
    char line[256];
    while (requests != nullptr && std::fgets(line, sizeof line, requests) != nullptr) {
        position p{};
        double seconds = 0;
        if (std::sscanf(line, "%x %x %x %x %d %lf", &p.blackmen, &p.blackkings, &p.whitemen, &p.whitekings, &p.color,
                        &seconds) != 6) {
            // Keeps to one answer for each request, so the parent does not wait in vain; it cannot
            // read a count from this text and reports the job as failed.
            dprintf(out, "error\n");
            continue;
        }
        int32_t n = 0, values[MAXMOVES] = {};
        int depth = 0;
        // After the engine's initialisation, which reads the stored setting.
        if (!threadsset) {
            char text[STATUSTEXTSIZE] = "";
            initialiseondemand(text, sizeof text);
            setsearchthreads(threads);
            threadsset = true;
        }
        // The clock starts after the initialisation, so the first job's seconds contain search
        // time alone.
        const double start = platform::milliseconds();
        // The search stops after the iteration that ends past half of what
        // it is given: handed twice the time asked for, it spends that time
        // at least, also where the value stays 0 iteration after iteration.
        bookgenbody(p, &n, values, BOOKGEN_TIME, 0, 2 * seconds, &depth, false);
        // A value from -2000 to 2000 takes at most six characters with its space, so eight a move
        // leave a margin; the rest is for the three leading numbers.
        char answer[MAXMOVES * 8 + 64];
        size_t used = static_cast<size_t>(std::snprintf(answer, sizeof answer, "%d %d %.3f", n, depth,
                                                        (platform::milliseconds() - start) / 1000.0));
        for (int i = 0; i < n && used < sizeof answer; ++i)
            used += static_cast<size_t>(std::snprintf(answer + used, sizeof answer - used, " %d", values[i]));
        if (used + 1 < sizeof answer) answer[used++] = '\n';
        // The parent set SIGPIPE to be ignored before the fork and the child inherits that, so a
        // parent that has gone away shows up here as a failed write and ends the loop.
        if (write(out, answer, used) != static_cast<ssize_t>(used)) break;
    }
    // Leaves without running the exit handlers or flushing the buffers that were copied from the
    // parent.
    _exit(0);
}

bool startworker(worker& w, int threads) {
    int down[2], up[2];
    if (pipe(down) != 0) return false;
    if (pipe(up) != 0) {
        close(down[0]);
        close(down[1]);
        return false;
    }
    // Text still buffered at the fork would exist in both processes and could come out twice.
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
        close(down[1]);
        close(up[0]);
        // Does not return, so what follows is run by the parent alone.
        workerloop(down[0], up[1], threads);
    }
    // The parent must drop the worker's ends. With the write end of the reply pipe closed here,
    // before the next fork, the worker is its only holder, and reading gives end of file as soon
    // as the worker dies.
    close(down[0]);
    close(up[1]);
    w.pid = pid;
    w.request = down[1];
    w.reply = up[0];
    return true;
}

std::string duration(double seconds) {
    // Written as a negation so that a value that is not a number is caught as well. The upper
    // limit keeps the conversion to long and the text within bounds.
    if (!(seconds >= 0) || seconds > 1e7) return "--";
    const long s = static_cast<long>(seconds);
    char text[32];
    // 3725 s become "1h02m" and 65 s become "1m05s".
    if (s >= 3600) std::snprintf(text, sizeof text, "%ldh%02ldm", s / 3600, s / 60 % 60);
    else std::snprintf(text, sizeof text, "%ldm%02lds", s / 60, s % 60);
    return text;
}

void progressbar(size_t done, size_t target, double rate, const std::string& note) {
    const int width = 30;
    const double share = target ? std::min(1.0, static_cast<double>(done) / static_cast<double>(target)) : 1;
    // Rounded down, so the bar is full only when the target is reached. With 5000 of 20000 done, 7
    // of 30 places are filled; at 2 positions a second the 15000 left take 7500 s, shown as
    // "2h05m".
    const int filled = static_cast<int>(share * width);
    const double left = rate > 0 && done < target ? static_cast<double>(target - done) / rate : 0;
    // The carriage return writes over the previous bar, and the blanks at the end cover what a
    // longer text left behind.
    std::fprintf(stderr, "\r[%s%s] %zu/%zu positions  %.2f/s  left %s  %s   ", std::string(filled, '#').c_str(),
                 std::string(width - filled, '.').c_str(), done, target, rate, duration(left).c_str(), note.c_str());
    std::fflush(stderr);
}

// How far the best lines reach and what the search cost, for the summary.
void report(booktree& tree, const buildplan& plan) {
    std::vector<int> reach;
    std::unordered_set<position, positionhash> online;  // the positions on the best lines
    double leastonline = 1e9;
    for (const position& start : plan.openings) {
        position p = start;
        int k = 0;
        // Follows the best moves while each position has had the long time. The limit is also what
        // ends the walk when kings go round in a circle.
        for (; k <= MAXPLIESPAST; ++k) {
            const booknode* node = tree.find(p);
            if (node == nullptr || node->budget + 1e-9 < plan.besttime) break;
            // Openings share positions, so the insertion tells whether this one is new and counts
            // it once.
            if (online.insert(p).second) leastonline = std::min(leastonline, node->seconds);
            const std::vector<position>& c = tree.children(p);
            if (c.empty()) break;
            p = c[static_cast<size_t>(tree.bestmove.at(p))];
        }
        reach.push_back(k);
    }
    std::sort(reach.begin(), reach.end());
    double best = 0, other = 0, least = 1e9;
    size_t bestcount = 0, depthsum = 0;
    for (const auto& [p, node] : tree.nodes) {
        depthsum += static_cast<size_t>(node.depth);
        // Positions are divided by the time they were given, not the time they took: a search that
        // ended early still belongs to the long ones.
        if (node.budget + 1e-9 >= plan.besttime) {
            best += node.seconds;
            ++bestcount;
            least = std::min(least, node.seconds);
        } else {
            other += node.seconds;
        }
    }
    const size_t n = tree.nodes.size();
    // The median and the ends of the sorted list need at least one opening, and the mean depth
    // divides by n.
    if (reach.empty() || n == 0) return;
    const size_t short_ = static_cast<size_t>(
        std::count_if(reach.begin(), reach.end(), [&](int k) { return k < plan.bestplies; }));
    std::printf("best lines searched for %.3g s or more reach %d to %d plies past the openings (median %d; "
                "%zu short of %d; %zu positions on them, searched for %.1f s at the least); "
                "%zu positions searched that long (%.0f s, the least %.1f s), %zu others (%.0f s); "
                "mean depth %.1f plies\n",
                plan.besttime, reach.front(), reach.back(), reach[reach.size() / 2], short_, plan.bestplies,
                online.size(), online.empty() ? 0.0 : leastonline, bestcount, best, bestcount ? least : 0.0,
                n - bestcount, other, static_cast<double>(depthsum) / static_cast<double>(n));
}

}  // namespace

// Returns 2 for bad options or openings, 1 when the state cannot be loaded or something failed
// during the run, and otherwise 0, also after an interrupt by signal. Work already finished is
// saved even in a run that failed.
int bookbuildcommand(const arguments& args) {
    static const char USAGE[] =
        "usage: vorn book build [--out FILE] [--state FILE] [--openings FILE] [--positions N] [--time S]\n"
        "                       [--othertime S] [--plies P] [--jobs J] [--threads T]\n";
    std::string out = "data/book.bin", state, openingfile = "data/openings.txt";
    int positions = 20000, jobs = 8, plies = 24, threads = 1;
    double besttime = 5, othertime = 1;
    // Options come in pairs of name and value; a name without a value gives the usage text.
    for (size_t i = 0; i < args.size(); i += 2) {
        if (i + 1 >= args.size()) {
            std::fprintf(stderr, "%s", USAGE);
            return 2;
        }
        const std::string& option = args[i];
        const std::string& value = args[i + 1];
        bool ok = true;
        if (option == "--out") out = value;
        else if (option == "--state") state = value;
        else if (option == "--openings") openingfile = value;
        else if (option == "--positions") ok = readint(value, 1, 10000000, positions);
        else if (option == "--jobs") ok = readint(value, 1, 256, jobs);
        else if (option == "--threads") ok = readthreads(value, threads);
        else if (option == "--plies") ok = readint(value, 0, MAXPLIESPAST, plies);
        else if (option == "--time") ok = readseconds(value, besttime);
        else if (option == "--othertime") ok = readseconds(value, othertime);
        else {
            std::fprintf(stderr, "vorn: unknown option \"%s\"\n%s", option.c_str(), USAGE);
            return 2;
        }
        if (!ok) {
            std::fprintf(stderr, "vorn: bad value \"%s\" for %s\n%s", value.c_str(), option.c_str(), USAGE);
            return 2;
        }
    }
    if (state.empty()) {
        const size_t dot = out.rfind('.');
        const size_t slash = out.rfind('/');
        // Only a dot after the last slash begins an extension: "data/book.bin" gives
        // "data/book.state", but "a.b/book" gives "a.b/book.state".
        state = (dot != std::string::npos && (slash == std::string::npos || dot > slash) ? out.substr(0, dot) : out) +
                ".state";
    }

    std::vector<std::vector<move>> openings;
    std::string problem;
    if (!readbookopenings(openingfile, openings, problem)) {
        std::fprintf(stderr, "vorn: %s\n", problem.c_str());
        return 2;
    }
    buildplan plan;
    plan.besttime = besttime;
    plan.othertime = othertime;
    plan.bestplies = plies;
    {
        // Most openings start alike, so each position on the way is listed once. The position
        // after the last move goes to the openings, where doubles are kept and sorted out when
        // candidates are chosen.
        std::unordered_set<position, positionhash> seen;
        for (const std::vector<move>& line : openings) {
            position p = startposition();
            for (const move& m : line) {
                if (seen.insert(p).second) plan.before.push_back(p);
                makemove(p, m);
            }
            plan.openings.push_back(p);
        }
    }

    booktree tree;
    // A damaged state ends the command before anything is written; going on would replace the file
    // with a tree that lacks its positions.
    if (!tree.load(state, problem)) {
        std::fprintf(stderr, "vorn: %s\n", problem.c_str());
        return 1;
    }
    // Needed before the first choice of candidates, which looks up best move and value for the
    // positions just loaded.
    tree.backup();
    std::printf("book build: %zu positions in %s, growing to %d; %zu openings, best lines %d plies at %.3g s, "
                "others %.3g s, %d workers on %d thread%s each\n",
                tree.nodes.size(), state.c_str(), positions, plan.openings.size(), plies, besttime, othertime, jobs,
                threads, threads == 1 ? "" : "s");
    std::fflush(stdout);

    // The workers start before the handlers are set: one that inherited
    // them would outlive a SIGTERM that came before it reset its own.
    signal(SIGPIPE, SIG_IGN);
    std::vector<worker> workers(static_cast<size_t>(jobs));
    for (worker& w : workers) {
        if (!startworker(w, threads)) {
            std::fprintf(stderr, "vorn: cannot start a worker process\n");
            // The main loop then hands out nothing, finds nothing running and falls through to the
            // shutdown of the workers already started.
            interrupted = 1;
            break;
        }
    }
    struct sigaction action {};
    action.sa_handler = oninterrupt;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);

    // The positions being searched now. One enters once its request is written and leaves when the
    // answer comes or the worker dies, so no position is with two workers at once.
    std::unordered_set<position, positionhash> inflight;
    const double start = platform::milliseconds();
    double lastsave = start;
    size_t searchedthisrun = 0;
    double searchseconds = 0;
    bool dirty = false;
    // The state is written first and the book only if that succeeded. The clock and the dirty mark
    // are reset after a failure too, so a full disk is not tried again at every turn of the loop.
    auto savework = [&]() {
        std::string why;
        bool ok = tree.save(state, why);
        if (ok) ok = writebookfile(out, tree.bookpositions(), why);
        if (!ok) std::fprintf(stderr, "\nvorn: %s\n", why.c_str());
        lastsave = platform::milliseconds();
        dirty = false;
        return ok;
    };

    bool failed = false;
    for (;;) {
        // Hand out work while there is some and the target is not reached.
        if (!interrupted) {
            std::vector<worker*> idle;
            for (worker& w : workers) {
                if (w.pid > 0 && !w.busy) idle.push_back(&w);
            }
            size_t claimed = tree.nodes.size();
            // Positions in flight that are not yet in the tree will add to it. With a target of
            // 20000, 19990 nodes and 12 jobs running, 8 of them new, 19998 are claimed and the
            // room is 2.
            for (const position& p : inflight) claimed += tree.find(p) == nullptr ? 1 : 0;
            // A loaded state may already exceed the target; the comparison keeps the unsigned
            // subtraction from wrapping round. Repeated searches go on even with no room.
            const size_t room =
                claimed < static_cast<size_t>(positions) ? static_cast<size_t>(positions) - claimed : 0;
            if (!idle.empty()) {
                const std::vector<candidate> next = choosecandidates(tree, plan, inflight, idle.size(), room);
                for (size_t k = 0; k < next.size(); ++k) {
                    worker& w = *idle[k];
                    const candidate& c = next[k];
                    char line[128];
                    const int length = std::snprintf(line, sizeof line, "%x %x %x %x %d %.3f\n", c.p.blackmen,
                                                     c.p.blackkings, c.p.whitemen, c.p.whitekings, c.p.color, c.seconds);
                    // With SIGPIPE ignored, a worker that has died gives a failed write. The
                    // position is then not marked as in flight and can be chosen again.
                    if (write(w.request, line, static_cast<size_t>(length)) != length) continue;
                    w.busy = true;
                    w.job = c;
                    w.started = platform::milliseconds();
                    inflight.insert(c.p);
                }
            }
        }
        std::vector<pollfd> fds;
        std::vector<worker*> owners;
        for (worker& w : workers) {
            if (w.pid > 0 && w.busy) {
                fds.push_back(pollfd{w.reply, POLLIN, 0});
                owners.push_back(&w);
            }
        }
        if (fds.empty()) break;  // nothing running: done, or interrupted
        // Searches still running are given up; their positions are not in the state, so a later
        // run can choose them again.
        if (interrupted) break;
        // A signal makes the wait return at once. One that arrives between the test above and this
        // call is noticed after a second at the latest.
        const int ready = poll(fds.data(), fds.size(), 1000);
        if (ready < 0 && errno != EINTR) break;
        for (size_t k = 0; k < fds.size() && ready > 0; ++k) {
            // A dead worker may show only as a hang-up; it is read as well, so that the end of
            // file is handled below.
            if (!(fds[k].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            worker& w = *owners[k];
            char buffer[4096];
            const ssize_t got = read(w.reply, buffer, sizeof buffer);
            if (got <= 0) {
                std::fprintf(stderr, "\nvorn: a worker ended unexpectedly\n");
                // The position is free for another worker. This one is not replaced: the build
                // goes on with those left and ends with status 1.
                inflight.erase(w.job.p);
                close(w.reply);
                close(w.request);
                waitpid(w.pid, nullptr, 0);
                w.pid = -1;
                w.busy = false;
                failed = true;
                continue;
            }
            w.pending.append(buffer, static_cast<size_t>(got));
            const size_t end = w.pending.find('\n');
            // A pipe may deliver an answer in pieces. The worker stays busy and the rest is added
            // at a later turn.
            if (end == std::string::npos) continue;
            std::istringstream answer(w.pending.substr(0, end));
            w.pending.erase(0, end + 1);
            w.busy = false;
            inflight.erase(w.job.p);
            booknode node{};
            node.p = w.job.p;
            // The time asked for, kept beside the time spent: later choices compare the two to see
            // whether the search ended short.
            node.budget = w.job.seconds;
            int n = -1;
            answer >> n >> node.depth >> node.seconds;
            for (int i = 0; i < n && answer; ++i) {
                int v = 0;
                answer >> v;
                node.values.push_back(v);
            }
            // Each value belongs to the successor of the same number, so another count makes the
            // whole answer useless. The tree is left as it was and the position can be offered
            // again.
            if (!answer || n < 0 || static_cast<int>(tree.children(node.p).size()) != n) {
                std::fprintf(stderr, "\nvorn: a worker's answer was not understood\n");
                failed = true;
                continue;
            }
            // Replaces the result of an earlier, shorter search of the same position. The backup
            // follows at once, because the next choice looks up the best move of every searched
            // position it walks through.
            tree.nodes[node.p] = node;
            tree.backup();
            ++searchedthisrun;
            searchseconds += node.seconds;
            dirty = true;
            const double elapsed = (platform::milliseconds() - start) / 1000.0;
            // Counts repeated searches as well, while the bar shows the size of the tree, which
            // these do not enlarge.
            const double rate = elapsed > 0 ? static_cast<double>(searchedthisrun) / elapsed : 0;
            char note[64];
            std::snprintf(note, sizeof note, "%s, last %.1f s", w.job.tier == 0 ? "best line" : "alternative",
                          node.seconds);
            progressbar(tree.nodes.size(), static_cast<size_t>(positions), rate, note);
        }
        if (dirty && (platform::milliseconds() - lastsave) / 1000.0 > SAVEINTERVAL) {
            if (!savework()) failed = true;
        }
    }

    // Each worker also holds the request pipes of those started before it,
    // so a closed pipe ends none of them: they are told to end.
    for (worker& w : workers) {
        if (w.pid <= 0) continue;
        close(w.request);
        // The signal must come before the wait, which would otherwise not end. It also stops a
        // worker in the middle of a search.
        kill(w.pid, SIGTERM);
        waitpid(w.pid, nullptr, 0);
        close(w.reply);
    }
    // Done also when nothing new was searched, so that the book file exists and agrees with the
    // state after every run that gets this far without a write error.
    if (!savework()) failed = true;
    const double elapsed = (platform::milliseconds() - start) / 1000.0;
    std::fprintf(stderr, "\n");
    report(tree, plan);
    std::printf("book build %s: %zu positions (%zu searched in this run, %.0f s of search in %.0f s), book %s, "
                "state %s\n",
                interrupted ? "interrupted" : "done", tree.nodes.size(), searchedthisrun, searchseconds, elapsed,
                out.c_str(), state.c_str());
    return failed ? 1 : 0;
}

}  // namespace vorn::cli
