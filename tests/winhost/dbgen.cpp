// Databases made by the generator, read by the DLL under Windows: every
// sampled position of the 2- and 3-piece sets without a capture to make
// answers through "staticevaluation" with the value the generator found,
// in both colours.
//
//   winhost_dbgen DLL
#include <cstdio>
#include <filesystem>
#include <string>

#include "board/captures.h"
#include "db/generate/generator.h"
#include "interface/hostboard.h"
#include "tests/winhost/host.h"

namespace {

using namespace winhost;

void generated(const engine& e, const std::string& folder) {
    group("the 2- and 3-piece databases of the generator, named by the dbpath setting");
    vorn::dbgen::generatoroptions options;
    options.folder = folder;
    options.threads = 2;
    options.progress = false;
    options.quiet = true;
    std::string problem;
    if (!check(vorn::dbgen::generatedatabases(3, options, problem), "generated: " + problem)) return;
    command(e, "set dbpath " + folder);
    const answer ready = command(e, "initvorn");
    check(ready.result == 1, "initvorn: " + ready.reply);

    int right = 0, tried = 0;
    std::string first;
    for (int n = 2; n <= 3; ++n) {
        for (const vorn::dbgen::material& m : vorn::dbgen::materialsofsize(n, 3)) {
            for (const vorn::slicekey& k : vorn::dbgen::storedslices(m)) {
                for (uint32_t i = 0; i < vorn::slicesize(k); i += 7) {
                    vorn::position p{};
                    if (!vorn::positionfromindex(k, i, p) || vorn::hascapture(p)) continue;
                    const int expected = vorn::dbgen::valueof(vorn::dbgen::generator.store, p);
                    const std::string line = "\nDatabase:\t" + std::to_string(expected);
                    for (const vorn::position& q : {p, vorn::mirrored(p)}) {
                        const bool same =
                            contains(command(e, "staticevaluation " + vorn::positiontext(q)).reply, line);
                        right += same ? 1 : 0;
                        if (!same && first.empty()) first = vorn::positiontext(q);
                        ++tried;
                    }
                }
            }
        }
    }
    check(tried > 10000 && right == tried, std::to_string(right) + " of " + std::to_string(tried) +
                                               " lookups give the generator's value (first other: " + first + ")");
    command(e, "exit");
    // The setting goes back to its default for the programs after this one.
    command(e, "set dbpath");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::printf("usage: winhost_dbgen DLL\n");
        return 2;
    }
    const engine e(argv[1]);
    command(e, "set hashsize 16");
    const std::string folder = freshfolder("vorn-dbgen");
    generated(e, folder);
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return finish("winhost_dbgen");
}
