// Setting up the distance files.
#include "db/distancefiles.h"

#include <algorithm>

#include "db/distancefile.h"
#include "platform/platform.h"

namespace vorn {
namespace {

// Enters a file's slices into the table.
void addslices(distancetable& t, const distancedirectory& d, int slot) {
    for (const distanceslice& s : d.slices) {
        distanceentry& e = t.slices[static_cast<size_t>(s.slicenumber)];
        e.inuse = 1;
        e.single = s.single;
        e.slot = slot;
        e.startblock = s.startblock;
        e.startoffset = s.startoffset;
        e.nstarts = static_cast<uint32_t>(s.starts.size());
        // Taken before the insert below: if the shared list holds 100 starts, a slice with 3 gets
        // firststart 100 and the next slice 103. A position is kept, not a pointer, because the
        // list may move as it grows.
        e.firststart = static_cast<uint32_t>(t.starts.size());
        t.starts.insert(t.starts.end(), s.starts.begin(), s.starts.end());
    }
}

// One file; the reason it is not used, or "".
std::string openfile(databasestate& db, int n, int64_t blockbound) {
    // Size 2 takes DISTANCESLOT itself and size 5 the slot 3 after it; reportdamaged turns the
    // slot back into the size the same way.
    const int slot = DISTANCESLOT + n - 2;
    dbfile& f = db.files[static_cast<size_t>(slot)];
    f = dbfile{};
    f.blockpath = platform::joinpath(db.folder, "db" + std::to_string(n) + ".dtc");
    distancedirectory d;
    uint64_t bytes = 0;
    std::string problem;
    // Whatever can fail comes before the totals and the table are touched, so a refused file
    // leaves only its slot to be reset.
    if (!readdistancedirectory(f.blockpath, n, d, bytes, problem)) return problem;
    if (db.totalblocks + int64_t{d.datablocks} > blockbound) return "more blocks than the databases may hold";
    auto blocks = std::make_unique<std::ifstream>();
    // Turns off the stream's buffer; this has to precede open, as a library may ignore it
    // afterwards.
    blocks->rdbuf()->pubsetbuf(nullptr, 0);
    blocks->open(f.blockpath, std::ios::binary);
    if (!*blocks) return "cannot be opened";
    f.blocks = std::move(blocks);
    f.filebytes = static_cast<int64_t>(bytes);
    f.firstblock = DISTANCEFIRSTDATABLOCK;
    f.indexblocks = d.datablocks;
    // Must be read before totalblocks grows: with 1000 blocks so far, a file of 40 gets the global
    // numbers 1000 to 1039.
    f.filebase = db.totalblocks;
    f.blocksums = std::move(d.blocksums);
    db.totalblocks += f.indexblocks;
    db.distances.blocks += f.indexblocks;
    addslices(db.distances, d, slot);
    return "";
}

}  // namespace

void cleardistances(distancetable& t) {
    t.present = false;
    std::fill(t.slices.begin(), t.slices.end(), distanceentry{});
    t.starts.clear();
    t.blocks = 0;
    t.notes.clear();
    t.blockwarned = false;
    // The log is forgotten too, so it has to be set after opendistancefiles, which clears the
    // table first.
    t.log = nullptr;
}

std::string opendistancefiles(databasestate& db, int64_t blockbound) {
    cleardistances(db.distances);
    std::string missing;
    int found = 0;
    for (int n = 2; n <= std::min(db.largest, 7); ++n) {
        if (!db.files[static_cast<size_t>(n - 2)].blocks) continue;
        const std::string why = openfile(db, n, blockbound);
        if (why.empty()) {
            ++found;
            continue;
        }
        // An empty slot has no open stream, which dbdistance takes as having no distances.
        db.files[static_cast<size_t>(DISTANCESLOT + n - 2)] = dbfile{};
        if (why != "missing") ++found;  // there, but not usable
        missing += (missing.empty() ? "" : "; ") + std::string("db") + std::to_string(n) + ".dtc " + why;
    }
    // A file whose slices all have a single distance adds no blocks, so the entries are searched
    // as well.
    db.distances.present = db.distances.blocks > 0 || std::any_of(db.distances.slices.begin(), db.distances.slices.end(),
                                                                  [](const distanceentry& e) { return e.inuse != 0; });
    if (found == 0) return "";
    if (missing.empty()) return "";
    db.distances.notes = "distance files: " + missing + "; those sizes play by their values alone";
    return db.distances.notes;
}

}  // namespace vorn
