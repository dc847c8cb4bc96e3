// The distance pass over one material.
//
// The positions fall into the same units as in the value solver (units.h),
// solved in the same falling order of the sum of the ranks: a move that leaves a unit is a capture, a
// crowning or a step of a leading man, and reaches a distance already
// known. For the winner every such move is a conversion anyway; only its
// king moves stay in the unit without converting.
//
// Within a unit the distances are found level by level, from 0 up:
//  - a won position that can convert into a lost position has distance 0;
//    one whose winning moves are all king moves gets 1 + the smallest
//    distance of the lost positions they reach (the level at which the
//    first of them is decided);
//  - a lost position without a move has distance 0 (the game is over);
//  - a lost position counts its moves that stay in the unit and keeps the
//    largest distance of the won positions its other moves reach; when its
//    last move inside is decided at level k, its distance is the larger of k
//    and that kept one (the loser takes its slowest move).
// Decided positions pass their level back through their quiet
// predecessors, the threads sharing each level's list.
#include "db/generate/distancesolver.h"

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

constexpr uint64_t CHUNK = 4096;
constexpr uint32_t SIDEBIT = 0x80000000u;
constexpr int LEVELS = MAXDISTANCE + 2;

struct distanceslice {
    slicekey key{};
    uint32_t size = 0;
    bool present = false;
    const uint8_t* values = nullptr;  // the packed values of the slice
    uint8_t* distance = nullptr;      // the slice's bytes in the distance store
    std::vector<uint8_t> count;       // a lost position's open moves inside the unit
    std::vector<uint8_t> outside;     // the largest distance its moves out of the unit reach
};

struct distanceunit {
    unitranks ranks;
    distanceslice slices[2];
};

// The lists of positions decided at each level: won and lost, an entry the
// index with SIDEBIT for the second slice.
struct levellists {
    std::vector<std::vector<uint32_t>> won = std::vector<std::vector<uint32_t>>(LEVELS);
    std::vector<std::vector<uint32_t>> lost = std::vector<std::vector<uint32_t>>(LEVELS);
};

uint32_t entry(int side, uint32_t index) { return index | (side != 0 ? SIDEBIT : 0); }

// What the first look finds at one position.
struct firstfinding {
    int distance = NODISTANCE;  // decided now, or NODISTANCE
    bool broken = false;        // a successor's value or distance is missing or does not fit
};

// A won position: 0 when a winning move converts, else undecided.
firstfinding firstlookwon(const valuestore& values, const position& p) {
    firstfinding f;
    movelist list;
    const int n = legalmoves(p, list);
    for (int j = 0; j < n; ++j) {
        const position c = aftermove(p, list.moves[j]);
        const uint32_t moverpieces = c.color == BLACK ? blackpieces(c) : whitepieces(c);
        if (moverpieces == 0) {
            f.distance = 0;
            return f;
        }
        if (!isconversionmove(list.moves[j], p.color)) continue;
        const int v = valueof(values, c);
        if (v <= 0) f.broken = true;
        if (v == DB_LOSS) {
            f.distance = 0;
            return f;
        }
    }
    return f;
}

// A lost position: its moves inside the unit counted, the largest distance
// of those outside kept; decided when no move stays inside.
firstfinding firstlooklost(const distancestore& distances, const distanceunit& u, const position& p,
                           uint8_t& count, uint8_t& outside) {
    firstfinding f;
    movelist list;
    const int n = legalmoves(p, list);
    if (n == 0) {
        f.distance = 0;
        return f;
    }
    const bool capture = iscapture(list.moves[0], p.color);
    int inside = 0;
    int slowest = 0;
    for (int j = 0; j < n; ++j) {
        const position c = aftermove(p, list.moves[j]);
        const canonicalposition cp = canonicalise(c, countpieces(c));
        if (!capture && inunit(u.ranks, cp.key)) {
            ++inside;
            continue;
        }
        const int d = storeddistance(distances, cp);
        if (d < 0 || d == NODISTANCE) {
            f.broken = true;
            continue;
        }
        slowest = std::max(slowest, d);
    }
    outside = static_cast<uint8_t>(slowest);
    if (inside == 0) {
        f.distance = slowest;
        return f;
    }
    count = static_cast<uint8_t>(inside);
    return f;
}

int valueat(const distanceslice& s, uint32_t index) { return packedvalue(s.values, index); }

void setdistance(distanceslice& s, uint32_t index, int d) {
    std::atomic_ref<uint8_t>(s.distance[index]).store(static_cast<uint8_t>(d), std::memory_order_relaxed);
}

bool decidewon(distanceslice& s, uint32_t index, int d) {
    uint8_t expected = NODISTANCE;
    return std::atomic_ref<uint8_t>(s.distance[index])
        .compare_exchange_strong(expected, static_cast<uint8_t>(d), std::memory_order_relaxed);
}

// Per worker: the lists its part of a level adds to.
struct workerlists {
    std::vector<uint32_t> wonnext;
    std::vector<std::vector<uint32_t>> lost = std::vector<std::vector<uint32_t>>(LEVELS);
    bool overflow = false;
};

// Calls visit(out, slice, index) for each predecessor in the unit of each
// position of the list, the threads sharing the list, each adding to its
// own lists out.
template <typename visitor>
void passback(const distanceunit& u, const std::vector<uint32_t>& list, int threads, std::vector<workerlists>& workers,
              visitor visit) {
    parallelchunks(threads, list.size(), CHUNK, [&](uint64_t begin, uint64_t end, int worker) {
        workerlists& out = workers[static_cast<size_t>(worker)];
        for (uint64_t i = begin; i < end; ++i) {
            const int side = (list[i] & SIDEBIT) ? 1 : 0;
            unitpredecessors(u.ranks, u.slices[side].key, list[i] & ~SIDEBIT,
                             [&](int s, uint32_t index) { visit(out, s, index); });
        }
    });
}

// Won positions decided at level k: each lost predecessor has one open move
// fewer; the last one decides it.
void passwon(distanceunit& u, const std::vector<uint32_t>& list, int k, int threads,
             std::vector<workerlists>& workers) {
    passback(u, list, threads, workers, [&](workerlists& out, int s, uint32_t index) {
        distanceslice& ds = u.slices[s];
        if (valueat(ds, index) != DB_LOSS || ds.count.empty()) return;
        const uint8_t old = std::atomic_ref<uint8_t>(ds.count[index]).fetch_sub(1, std::memory_order_relaxed);
        if (old != 1) return;
        const int d = std::max<int>(k, ds.outside[index]);
        setdistance(ds, index, d);
        out.lost[static_cast<size_t>(d)].push_back(entry(s, index));
    });
}

// Lost positions decided at level k: each won predecessor not yet decided
// is at k + 1.
void passlost(distanceunit& u, const std::vector<uint32_t>& list, int k, int threads,
              std::vector<workerlists>& workers) {
    passback(u, list, threads, workers, [&](workerlists& out, int s, uint32_t index) {
        distanceslice& ds = u.slices[s];
        if (valueat(ds, index) != DB_WIN) return;
        if (k + 1 > MAXDISTANCE) {
            if (std::atomic_ref<uint8_t>(ds.distance[index]).load(std::memory_order_relaxed) == NODISTANCE) {
                out.overflow = true;
            }
            return;
        }
        if (decidewon(ds, index, k + 1)) out.wonnext.push_back(entry(s, index));
    });
}

// Moves what the workers found into the level lists.
void gather(std::vector<workerlists>& workers, levellists& levels, int k) {
    for (workerlists& w : workers) {
        auto& next = levels.won[static_cast<size_t>(std::min(k + 1, LEVELS - 1))];
        next.insert(next.end(), w.wonnext.begin(), w.wonnext.end());
        w.wonnext.clear();
        for (size_t d = 0; d < w.lost.size(); ++d) {
            levels.lost[d].insert(levels.lost[d].end(), w.lost[d].begin(), w.lost[d].end());
            w.lost[d].clear();
        }
    }
}

bool solveunit(const valuestore& values, distancestore& distances, distanceunit& u, int threads,
               std::string& problem) {
    uint64_t total = 0;
    for (int s = 0; s < 2; ++s) {
        distanceslice& ds = u.slices[s];
        ds.key = unitslicekey(u.ranks, s);
        ds.present = iscanonical(ds.key);
        ds.size = ds.present ? slicesize(ds.key) : 0;
        if (!ds.present) continue;
        ds.values = values.slices[slicenumber(ds.key)];
        ds.distance = distances.slices[slicenumber(ds.key)];
        ds.count.assign(ds.size, 0);
        ds.outside.assign(ds.size, 0);
        total += ds.size;
    }
    const uint64_t firstsize = u.slices[0].size;
    const int used = std::max(threads, 1);
    std::vector<levellists> found(static_cast<size_t>(used));
    std::atomic<bool> broken{false};

    // The first look: conversions, and lost positions with no move inside.
    parallelchunks(used, total, CHUNK, [&](uint64_t begin, uint64_t end, int worker) {
        levellists& out = found[static_cast<size_t>(worker)];
        bool gap = false;
        for (uint64_t g = begin; g < end; ++g) {
            const auto [s, index] = placeinunit(g, firstsize);
            distanceslice& ds = u.slices[s];
            const int v = valueat(ds, index);
            if (v != DB_WIN && v != DB_LOSS) continue;
            position p;
            if (!positionfromindex(ds.key, index, p)) continue;
            const firstfinding f = v == DB_WIN ? firstlookwon(values, p)
                                               : firstlooklost(distances, u, p, ds.count[index], ds.outside[index]);
            gap = gap || f.broken;
            if (f.distance == NODISTANCE) continue;
            ds.distance[index] = static_cast<uint8_t>(f.distance);
            (v == DB_WIN ? out.won : out.lost)[static_cast<size_t>(f.distance)].push_back(entry(s, index));
        }
        if (gap) broken = true;
    });
    if (broken) {
        problem = "a material that " + materialname(u.ranks.m) + " leads to has no values or distances";
        return false;
    }
    levellists levels;
    for (levellists& f : found) {
        for (int d = 0; d < LEVELS; ++d) {
            levels.won[d].insert(levels.won[d].end(), f.won[d].begin(), f.won[d].end());
            levels.lost[d].insert(levels.lost[d].end(), f.lost[d].begin(), f.lost[d].end());
        }
    }
    found.clear();

    // Level by level: the won positions of a level first, as they can
    // decide lost ones of the same level.
    std::vector<workerlists> workers(static_cast<size_t>(used));
    for (int k = 0; k <= MAXDISTANCE; ++k) {
        passwon(u, levels.won[k], k, used, workers);
        gather(workers, levels, k);
        std::vector<uint32_t>().swap(levels.won[k]);
        passlost(u, levels.lost[k], k, used, workers);
        gather(workers, levels, k);
        std::vector<uint32_t>().swap(levels.lost[k]);
    }
    bool overflow = false;
    for (const workerlists& w : workers) overflow = overflow || w.overflow;
    if (overflow || !levels.lost[LEVELS - 1].empty()) {
        problem = "material " + materialname(u.ranks.m) + " has distances beyond " + std::to_string(MAXDISTANCE);
        return false;
    }

    // Every won and lost position has its distance now.
    for (int s = 0; s < 2; ++s) {
        const distanceslice& ds = u.slices[s];
        for (uint32_t i = 0; i < ds.size; ++i) {
            const int v = valueat(ds, i);
            if ((v == DB_WIN || v == DB_LOSS) && ds.distance[i] == NODISTANCE) {
                problem = "material " + materialname(u.ranks.m) + ": a won or lost position got no distance";
                return false;
            }
        }
    }
    return true;
}

}  // namespace

bool solvedistances(const valuestore& values, distancestore& distances, const material& m, int threads,
                    const solvedcallback& solved, std::string& problem) {
    if (findmaterial(values, m) == nullptr) {
        problem = "material " + materialname(m) + " has no values";
        return false;
    }
    for (const material& d : dependencies(m)) {
        if (findmaterial(values, d) == nullptr || finddistances(distances, d) == nullptr) {
            problem = "material " + materialname(m) + " needs the values and distances of " + materialname(d);
            return false;
        }
    }
    adddistances(distances, m);
    for (const unitranks& ranks : unitsinorder(m)) {
        distanceunit u;
        u.ranks = ranks;
        if (!solveunit(values, distances, u, threads, problem)) {
            dropdistances(distances, m);
            return false;
        }
        if (solved) solved(static_cast<uint64_t>(u.slices[0].size) + u.slices[1].size);
    }
    return true;
}

}  // namespace vorn::dbgen
