// Checking databases through the lookup.
#include "db/generate/verify.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <random>

#include "board/captures.h"
#include "board/moves.h"
#include "db/generate/materials.h"
#include "db/generate/parallel.h"
#include "db/distance.h"
#include "db/distancelookup.h"
#include "db/lookup.h"
#include "db/resolve.h"
#include "db/positionindex.h"

namespace vorn::dbgen {
namespace {

// The distance a won or lost position must have by its moves, or -1 when a
// successor's cannot be read.
int distancebymoves(const position& p, int value) {
    movelist list;
    const int n = legalmoves(p, list);
    int best = value == DB_WIN ? MAXDISTANCE + 1 : 0;
    for (int i = 0; i < n; ++i) {
        const position c = aftermove(p, list.moves[i]);
        const int v = dbresolvedvalue(c);
        if (value == DB_WIN) {
            if (v != DB_LOSS) continue;
            if (isconversionmove(list.moves[i], p.color)) return 0;
            const int d = dbresolveddistance(c, DB_LOSS);
            if (d < 0) return -1;
            best = std::min(best, d + 1);
        } else {
            const int d = dbresolveddistance(c, DB_WIN);
            if (d < 0) return -1;
            best = std::max(best, d);
        }
    }
    return best;
}

// Whether the stored distance of a won or lost position is right.
bool distanceright(const position& p, int value) {
    const int stored = dbdistance(p, 0);
    return stored >= 0 && stored == distancebymoves(p, value);
}

}  // namespace

verifyfigures verifysize(int n, uint64_t sample, int threads, uint32_t seed) {
    std::vector<slicekey> slices;
    std::vector<uint64_t> firstindex;  // running index of each slice's first position
    uint64_t total = 0;
    // Four a side where the set loaded holds them (seven pieces and more).
    const int perside = std::max(3, database.maxperside);
    for (const material& m : materialsofsize(n, perside)) {
        for (const slicekey& k : storedslices(m)) {
            slices.push_back(k);
            firstindex.push_back(total);
            total += slicesize(k);
        }
    }
    verifyfigures figures;
    figures.pieces = n;
    std::mutex lock;
    if (sample >= total) sample = 0;
    const uint64_t count = sample > 0 ? sample : total;
    parallelchunks(threads, count, 4096, [&](uint64_t begin, uint64_t end, int) {
        verifyfigures local;
        std::mt19937_64 rng(seed ^ (begin * 0x9e3779b97f4a7c15ull));
        // All indices of the chunk, or random ones until as many positions
        // without a capture are checked (drawn again and again: a size whose
        // indices rarely name one stops after many draws).
        const uint64_t draws = sample > 0 ? 64 * (end - begin) : end - begin;
        for (uint64_t g = begin; g < begin + draws && (sample == 0 || local.checked < end - begin); ++g) {
            const uint64_t at = sample > 0 ? rng() % total : g;
            const size_t s = static_cast<size_t>(std::upper_bound(firstindex.begin(), firstindex.end(), at) -
                                                 firstindex.begin() - 1);
            position p;
            if (!positionfromindex(slices[s], static_cast<uint32_t>(at - firstindex[s]), p) || hascapture(p)) continue;
            const int stored = dblookup(p, 0, countpieces(p));
            const int best = dbbestovermoves(p);
            ++local.checked;
            if (stored == DB_WIN) ++local.wins;
            if (stored == DB_LOSS) ++local.losses;
            if (stored == DB_DRAW) ++local.draws;
            const bool unknown = stored == DB_UNKNOWN || best == DB_UNKNOWN;
            if (unknown) ++local.unknown;
            if (!unknown && stored != best) ++local.wrong;
            bool distancewrong = false;
            if (dbhasdistances() && !unknown && (stored == DB_WIN || stored == DB_LOSS)) {
                ++local.distancechecked;
                distancewrong = !distanceright(p, stored);
                if (distancewrong) ++local.distancewrong;
            }
            if ((unknown || stored != best || distancewrong) && !local.anywrong) {
                local.anywrong = true;
                local.firstwrong = p;
            }
        }
        std::lock_guard<std::mutex> hold(lock);
        figures.checked += local.checked;
        figures.wins += local.wins;
        figures.losses += local.losses;
        figures.draws += local.draws;
        figures.wrong += local.wrong;
        figures.unknown += local.unknown;
        figures.distancechecked += local.distancechecked;
        figures.distancewrong += local.distancewrong;
        if (!figures.anywrong && local.anywrong) {
            figures.anywrong = true;
            figures.firstwrong = local.firstwrong;
        }
    });
    return figures;
}

}  // namespace vorn::dbgen
