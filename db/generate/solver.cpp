// Retrograde analysis of one material.
//
// A material's positions fall into units (units.h), solved in falling
// order of the sum of their leading ranks, so that every move that leaves a
// unit reaches a value already known.
//
// Within a unit: first every position is looked at once. Positions with no
// move are lost; positions with a capture (compulsory) and positions with a
// move out of the unit to a lost position get their value at once; the rest
// count their moves that stay inside the unit, and note whether a move out
// of it reaches a draw. Then every decided position passes its value back
// through the quiet steps that lead to it: a lost position makes each
// predecessor won; a won one takes one from each predecessor's count, and a
// predecessor whose count runs out is lost (or drawn, when a move out of the
// unit draws). The order of this propagation does not matter for the final
// values, so the threads work from their own stacks. The wins and losses of
// the first look carry a mark in their state instead of going on a list
// (which took 8 bytes for each): the threads find them by going over the
// unit again, each passing back those of its chunks, and the positions they
// decide go on their stacks. What is still open at the end is a draw.
#include "db/generate/solver.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

#include "board/moves.h"
#include "db/generate/parallel.h"
#include "db/generate/units.h"
#include "db/lookup.h"

namespace vorn::dbgen {
namespace {

constexpr uint8_t OPEN = 0;
constexpr uint8_t NOPOSITION = 4;
constexpr uint8_t FIRSTLOOK = 0x08;  // in a state: a win or loss of the first look, to pass back
constexpr uint8_t DRAWOUTSIDE = 0x80;  // in a count: a move out of the unit draws
constexpr uint64_t CHUNK = 4096;

struct unitslice {
    slicekey key{};
    uint32_t size = 0;
    bool present = false;
    std::vector<uint8_t> state;  // OPEN, DB_WIN, DB_LOSS, DB_DRAW or NOPOSITION
    std::vector<uint8_t> count;  // open moves inside the unit, with DRAWOUTSIDE
};

struct unit {
    unitranks ranks;
    unitslice slices[2];
};

// A decided position waiting to pass its value back: slice, index, value.
struct decided {
    uint32_t index;
    uint8_t slice;
    uint8_t value;
};

uint8_t atomicload(uint8_t& cell) {
    return std::atomic_ref<uint8_t>(cell).load(std::memory_order_relaxed);
}

bool atomicdecide(uint8_t& cell, uint8_t value) {
    uint8_t expected = OPEN;
    return std::atomic_ref<uint8_t>(cell).compare_exchange_strong(expected, value, std::memory_order_relaxed);
}

// The first look at one position. Returns the value when it is decided now,
// else OPEN with the count set. missing is set when a move reaches a slice
// that is not in the store.
uint8_t firstlook(const valuestore& store, const unit& u, const position& p, uint8_t& count, bool& missing) {
    movelist list;
    const int n = legalmoves(p, list);
    if (n == 0) return DB_LOSS;
    const bool capture = iscapture(list.moves[0], p.color);
    int inside = 0;
    bool draw = false;
    for (int j = 0; j < n; ++j) {
        const position c = aftermove(p, list.moves[j]);
        const uint32_t moverpieces = c.color == BLACK ? blackpieces(c) : whitepieces(c);
        if (moverpieces == 0) return DB_WIN;
        const canonicalposition cp = canonicalise(c, countpieces(c));
        if (!capture && inunit(u.ranks, cp.key)) {
            ++inside;
            continue;
        }
        const int v = storedvalue(store, cp);
        if (v <= 0) {
            missing = true;
            return DB_DRAW;
        }
        if (v == DB_LOSS) return DB_WIN;
        if (v == DB_DRAW) draw = true;
    }
    if (inside == 0) return draw ? DB_DRAW : DB_LOSS;
    count = static_cast<uint8_t>(inside | (draw ? DRAWOUTSIDE : 0));
    return OPEN;
}

// Passes the values of the decided positions back until nothing more is
// decided.
void propagate(unit& u, std::vector<decided>& stack) {
    while (!stack.empty()) {
        const decided d = stack.back();
        stack.pop_back();
        unitpredecessors(u.ranks, u.slices[d.slice].key, d.index, [&](int side, uint32_t index) {
            unitslice& s = u.slices[side];
            if (d.value == DB_LOSS) {
                if (atomicdecide(s.state[index], DB_WIN)) {
                    stack.push_back({index, static_cast<uint8_t>(side), DB_WIN});
                }
                return;
            }
            if (atomicload(s.state[index]) != OPEN) return;
            const uint8_t old = std::atomic_ref<uint8_t>(s.count[index]).fetch_sub(1, std::memory_order_relaxed);
            if ((old & ~DRAWOUTSIDE) != 1) return;
            const uint8_t value = (old & DRAWOUTSIDE) ? DB_DRAW : DB_LOSS;
            if (atomicdecide(s.state[index], value) && value == DB_LOSS) {
                stack.push_back({index, static_cast<uint8_t>(side), DB_LOSS});
            }
        });
    }
}

bool solveunit(valuestore& store, unit& u, int threads, const solvedcallback& solved, std::string& problem) {
    uint64_t total = 0;
    for (int s = 0; s < 2; ++s) {
        unitslice& us = u.slices[s];
        us.key = unitslicekey(u.ranks, s);
        us.present = iscanonical(us.key);
        us.size = us.present ? slicesize(us.key) : 0;
        us.state.assign(us.size, OPEN);
        us.count.assign(us.size, 0);
        total += us.size;
    }
    const uint64_t firstsize = u.slices[0].size;

    // The first look, marking the decided wins and losses.
    std::atomic<bool> missing{false};
    parallelchunks(threads, total, CHUNK, [&](uint64_t begin, uint64_t end, int) {
        bool gap = false;
        for (uint64_t g = begin; g < end; ++g) {
            const auto [s, index] = placeinunit(g, firstsize);
            unitslice& us = u.slices[s];
            position p;
            if (!positionfromindex(us.key, index, p)) {
                us.state[index] = NOPOSITION;
                continue;
            }
            const uint8_t value = firstlook(store, u, p, us.count[index], gap);
            us.state[index] = (value == DB_WIN || value == DB_LOSS) ? static_cast<uint8_t>(value | FIRSTLOOK) : value;
        }
        if (gap) missing = true;
    });
    if (missing) {
        problem = "a material that " + materialname(u.ranks.m) + " leads to is not solved";
        return false;
    }

    // Propagation from the marked positions, found chunk by chunk.
    parallelchunks(threads, total, CHUNK, [&](uint64_t begin, uint64_t end, int) {
        std::vector<decided> stack;
        for (uint64_t g = begin; g < end; ++g) {
            const auto [s, index] = placeinunit(g, firstsize);
            const uint8_t state = atomicload(u.slices[s].state[index]);
            if ((state & FIRSTLOOK) == 0) continue;
            stack.push_back({index, static_cast<uint8_t>(s), static_cast<uint8_t>(state & ~FIRSTLOOK)});
            propagate(u, stack);
        }
    });

    // What is still open is a draw; the values go into the store.
    for (int s = 0; s < 2; ++s) {
        unitslice& us = u.slices[s];
        if (!us.present) continue;
        uint8_t* out = store.slices[slicenumber(us.key)];
        const uint64_t bytes = (static_cast<uint64_t>(us.size) + 3) / 4;
        parallelchunks(threads, bytes, CHUNK, [&](uint64_t begin, uint64_t end, int) {
            for (uint64_t b = begin; b < end; ++b) {
                uint8_t packed = 0;
                for (uint32_t k = 0; k < 4; ++k) {
                    const uint64_t index = 4 * b + k;
                    if (index >= us.size) break;
                    uint8_t v = static_cast<uint8_t>(us.state[index] & ~FIRSTLOOK);
                    // An index that names no position stays 0 in the store:
                    // the writer leaves it free, like a capture position.
                    if (v == OPEN) {
                        v = DB_DRAW;
                    } else if (v == NOPOSITION) {
                        v = 0;
                    }
                    packed = static_cast<uint8_t>(packed | (v << (2 * k)));
                }
                out[b] = packed;
            }
        });
    }
    if (solved) solved(total);
    return true;
}

}  // namespace

bool solvematerial(valuestore& store, const material& m, int threads, const solvedcallback& solved,
                   std::string& problem) {
    for (const material& d : dependencies(m)) {
        if (findmaterial(store, d) == nullptr) {
            problem = "material " + materialname(m) + " needs " + materialname(d) + ", which is not solved";
            return false;
        }
    }
    addmaterial(store, m);
    for (const unitranks& ranks : unitsinorder(m)) {
        unit u;
        u.ranks = ranks;
        if (!solveunit(store, u, threads, solved, problem)) return false;
    }
    return true;
}

}  // namespace vorn::dbgen
