// vorn train: the learned evaluation's weights from self-play positions, by
// the trainer of eval/learned; the same files and settings give the same
// weights.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "cli/cli.h"
#include "cli/commandline.h"
#include "eval/learned/train/trainer.h"
#include "eval/learned/trainingdata.h"
#include "eval/learned/weightsfile.h"
#include "log/progress.h"
#include "platform/platform.h"

namespace vorn::cli {
namespace {

// Hands the same vector to each file in command-line order and stops at the first failure. The
// records may then hold only part of the data, so the caller must give up on false.
bool readall(const std::vector<std::string>& files, std::vector<learned::trainingrecord>& records) {
    for (const std::string& file : files) {
        std::string why;
        if (!learned::readtrainingfile(file, records, why)) {
            std::fprintf(stderr, "vorn train: %s\n", why.c_str());
            return false;
        }
    }
    return true;
}

bool readstart(const std::string& file, learned::weighttable& table) {
    std::ifstream in(file, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string why;
    // Reading through buffer iterators leaves the stream's flags alone, so a complete read still
    // finds the stream good. A file that did not open fails the first test, readweights is not
    // called, and the empty reason becomes "unreadable" in the message.
    if (!in || !learned::readweights(bytes.data(), bytes.size(), table, why)) {
        std::fprintf(stderr, "vorn train: the weights file %s is %s\n", file.c_str(),
                     why.empty() ? "unreadable" : why.c_str());
        return false;
    }
    return true;
}

// The rate is for one pass: 90000 trained positions in an epoch of 1.5 s print as 60000
// positions/s. An epoch timed at zero seconds prints 0 instead of dividing by it.
void printepoch(const learned::epochreport& e, size_t trained) {
    std::printf("epoch %d: training loss %.5f, held-out loss %.5f (against the targets %.5f, the labels %.5f), "
                "%.0f positions/s\n",
                e.epoch, e.trainloss, e.heldloss, e.heldlabelloss, e.heldtolabel,
                e.seconds > 0 ? static_cast<double>(trained) / e.seconds : 0.0);
    std::fflush(stdout);
}

// "all", "none" or names of the whole-board groups, comma-separated: the
// groups that learn.
bool readgroups(const std::string& text, std::array<bool, learned::GROUPS>& groups) {
    // Anything but "all" starts with every group off, so a list of names only has to switch its
    // own groups on.
    groups.fill(text == "all");
    if (text == "all" || text == "none") return true;
    size_t at = 0;
    while (at <= text.size()) {
        // After the last comma find gives npos, which min cuts to the text's length. For
        // "race,movers" the first name ends at 4 and the second at 11; at then becomes 12, past
        // the length, and the loop ends. The loop's <= lets "race," yield a last, empty name,
        // which is looked up like any other.
        const size_t comma = std::min(text.find(',', at), text.size());
        const std::string name = text.substr(at, comma - at);
        const auto* found = std::find_if(learned::GROUPNAMES.begin(), learned::GROUPNAMES.end(),
                                         [&](const char* g) { return name == g; });
        if (found == learned::GROUPNAMES.end()) {
            std::fprintf(stderr, "vorn train: \"%s\" is not a group of weights (advance, backrank, movers, race)\n",
                         name.c_str());
            return false;
        }
        // A name's place in GROUPNAMES is its index in groups, so the two must keep the same
        // order.
        groups[static_cast<size_t>(found - learned::GROUPNAMES.begin())] = true;
        at = comma + 1;
    }
    return true;
}

}  // namespace

int traincommand(const arguments& args) {
    CLI::App app{"Trains the learned evaluation's weights on self-play positions", "vorn train"};
    setupcommand(app, "vorn train games.txt --out data/learned.bin --seed 1");
    std::vector<std::string> files;
    std::string out;
    learned::trainsettings settings;
    bool noprogress = false;
    std::string from;
    // hardware_concurrency may answer 0 when the count is unknown, hence the floor of 1. It is set
    // before the options are declared, so that --threads can still replace it.
    settings.threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    app.add_option("data", files, "files of positions written by vorn selfplay or vorn label")->required();
    app.add_option("--out", out, "the weights file to write")->required();
    app.add_option("--seed", settings.seed, "the seed of the held-out tenth and of the order");
    app.add_option("--epochs", settings.epochs, "passes over the training part")->check(CLI::Range(1, 1000));
    app.add_option("--rate", settings.rate, "Adam's step in search units")->check(CLI::PositiveNumber);
    app.add_option("--decay", settings.ratedecay, "the step's factor from one epoch to the next")
        ->check(CLI::Range(0.01, 1.0));
    app.add_option("--l2", settings.l2, "the pull of every weight toward zero")->check(CLI::NonNegativeNumber);
    app.add_option("--scale", settings.scale, "search units per logit unit (default: fitted to the hand-tuned values)")
        ->check(CLI::NonNegativeNumber);
    app.add_option("--min-count", settings.mincount, "positions a weight must be active in to be trained")
        ->check(CLI::Range(1, 1000000));
    app.add_option("--threads", settings.threads, "threads of the work (default: every core); the table is the same")
        ->check(CLI::Range(1, 1024));
    app.add_option("--batch", settings.batch, "positions per step (1: each position in turn, on one thread)")
        ->check(CLI::Range(1, 1000000));
    app.add_option("--label-share", settings.labelshare,
                   "the deep label's share of the target where a position has one (0: the result alone)")
        ->check(CLI::Range(0.0, 1.0));
    app.add_option("--from", from, "start from the weights of this file instead of zeros (a file of the nine "
                                   "windows alone gives their weights, the whole-board tables zeros)");
    std::string groups = "all";
    app.add_option("--groups", groups, "the whole-board tables that learn: all, none, or some of advance, "
                                       "backrank, movers, race (comma-separated); the others keep their start")
        ->default_str("all");
    app.add_flag("--no-progress", noprogress, "no progress bar");
    if (const int status = parsecommand(app, args); status != PARSED) return status;
    // The group names are checked after the parse but before any file is read, so a misspelt one
    // ends the run at once, with the usage status and not the 1 of a file that fails.
    if (!readgroups(groups, settings.groups)) return EXITUSAGE;
    if (!from.empty() && !readstart(from, settings.start)) return 1;
    const double start = platform::milliseconds();
    std::vector<learned::trainingrecord> records;
    if (!readall(files, records)) return 1;
    // Ten is the smallest count for which the held-out tenth is a whole position.
    if (records.size() < 10) {
        std::fprintf(stderr, "vorn train: %zu positions are too few\n", records.size());
        return 1;
    }
    std::printf("%zu positions from %zu files\n", records.size(), files.size());
    std::unique_ptr<progressbar> bar;
    if (!noprogress) {
        // The bar needs its total before the trainer has split the records, so the training part
        // is reckoned here as nine tenths, rounded down once per epoch: 1005 records over 3 epochs
        // give 904 * 3 = 2712.
        bar = std::make_unique<progressbar>("train", static_cast<uint64_t>(records.size() * 9 / 10) *
                                                         static_cast<uint64_t>(settings.epochs),
                                            "positions");
    }
    // The epoch callback below reads report.trained while train is still running, so the trainer
    // has to fill that field before it reports its first epoch.
    learned::trainreport report;
    const learned::weighttable table = learned::train(
        records, settings, report,
        [&](const learned::epochreport& e) {
            // Epoch lines printed now would cut into the bar, so with a bar only its note changes
            // and the lines follow once it is finished. Without one, each line is printed as its
            // epoch ends.
            if (bar) bar->setnote("held-out loss " + std::to_string(e.heldloss));
            if (noprogress) printepoch(e, report.trained);
        },
        [&](uint64_t n) {
            if (bar) bar->add(n);
        });
    if (bar) bar->finish();
    if (!noprogress) {
        for (const learned::epochreport& e : report.epochs) printepoch(e, report.trained);
    }
    std::printf("%zu trained, %zu held out; scale %.1f; the hand-tuned values' held-out loss %.5f\n",
                report.trained, report.heldout, report.scale, report.handloss);
    // The weights are written only after the whole training, so an output path that cannot be
    // written shows up here, at the end of the run.
    if (!learned::writeweightsfile(out, table)) {
        std::fprintf(stderr, "vorn train: cannot write %s\n", out.c_str());
        return 1;
    }
    std::printf("weights in %s (%.1f s)\n", out.c_str(), (platform::milliseconds() - start) / 1000);
    return 0;
}

}  // namespace vorn::cli
