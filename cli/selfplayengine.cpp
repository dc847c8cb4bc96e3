/*
 * Runs one part of a set of self-play games with the engine started before it and released after
 * it. The part and the openings are read first, so a mistake in either is reported before weights,
 * databases or table are loaded. The caller's function then plays the games, and its status
 * becomes the result.
 */
#include "cli/selfplayengine.h"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "db/databases.h"
#include "eval/evaluation.h"
#include "eval/learned/learnedeval.h"
#include "eval/learned/weightsfile.h"
#include "search/searchstate.h"

namespace vorn::cli {
namespace {

bool loadplayingweights(const std::string& command, const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    learned::weighttable table;
    std::string why;
    // A file that cannot be opened leaves the reason empty and is called unreadable; otherwise the
    // reader's own reason is printed.
    if (!in || !learned::readweights(bytes.data(), bytes.size(), table, why)) {
        std::fprintf(stderr, "%s: the weights file %s is %s\n", command.c_str(), file.c_str(),
                     why.empty() ? "unreadable" : why.c_str());
        return false;
    }
    // The weights are installed before the evaluation that uses them is chosen.
    installlearnedweights(std::move(table));
    chooseevaluation(1);
    return true;
}

}  // namespace

bool startselfplayengine(const selfplayengine& e) {
    initevaluation();
    if (!e.weights.empty() && !loadplayingweights(e.command, e.weights)) return false;
    if (!e.dbpath.empty()) {
        char progress[1024] = "";
        dbinit(64, e.dbpath, progress, sizeof progress, nullptr, nullptr);
    }
    // A result of 0 means that the table could not be allocated.
    if (initsearch(e.table) == 0) {
        std::fprintf(stderr, "%s: no memory for the table\n", e.command.c_str());
        return false;
    }
    return true;
}

void stopselfplayengine() {
    freesearch();
    dbfree();
}

int runselfplaypart(const std::string& command, gamepartoptions& o, size_t table,
                    const std::function<int(const std::vector<opening>&)>& play) {
    // The index and number of parts are written into the caller's own options, where its play
    // function reads them later.
    if (!readpart(o.part, o.partindex, o.parts)) {
        std::fprintf(stderr, "%s: --part wants K/M with 0 <= K < M\n", command.c_str());
        return 2;
    }
    std::vector<opening> openings;
    std::string problem;
    if (!readopeningfile(o.openings, openings, problem)) {
        std::fprintf(stderr, "%s: %s\n", command.c_str(), problem.c_str());
        return 1;
    }
    if (!startselfplayengine({command, o.weights, o.dbpath, table})) return 1;
    const int status = play(openings);
    stopselfplayengine();
    return status;
}

}  // namespace vorn::cli
