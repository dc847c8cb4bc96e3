// Engine commands, as a host sends them through enginecommand: the reply
// stays within its 1024 bytes, terminated; a command that is not recognised
// leaves the reply as it was and fails; a path that was set reads back.
#include <algorithm>
#include <bit>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>

#include "fuzz/kit/fuzzkit.h"
#include "interface/commands.h"
#include "interface/init.h"
#include "interface/settings.h"
#include "interface/settingtable.h"
#include "interface/state.h"

namespace {

using namespace vorn;

constexpr std::string_view COMMANDS[] = {"name", "exit", "initvorn", "about", "help",
                                          "staticevaluation", "perft", "set", "get"};

// The first three words, split on blanks as the engine splits them.
struct words {
    std::string word[3];
};

words splitwords(const std::string& text) {
    words w;
    size_t i = 0;
    for (std::string& word : w.word) {
        while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
        const size_t start = i;
        while (i < text.size() && !std::isspace(static_cast<unsigned char>(text[i]))) ++i;
        word = text.substr(start, i - start);
    }
    return w;
}

// The engine's reading of a number: sign and leading digits, saturating.
int64_t leadingnumber(const std::string& word) {
    size_t i = 0;
    bool negative = false;
    if (i < word.size() && (word[i] == '+' || word[i] == '-')) negative = word[i++] == '-';
    int64_t value = 0;
    for (; i < word.size() && word[i] >= '0' && word[i] <= '9'; ++i) {
        if (value > std::numeric_limits<int64_t>::max() / 10 - 1) return negative ? INT64_MIN : INT64_MAX;
        value = value * 10 + (word[i] - '0');
    }
    return negative ? -value : value;
}

// Commands whose work is too large for one execution: deep perft and large
// memory (the table, the database cache of the next initialisation).
bool toolarge(const words& w) {
    if (w.word[0] == "perft") return leadingnumber(w.word[2]) > 3;
    if (w.word[0] == "set" && w.word[1] == "hashsize") return leadingnumber(w.word[2]) > 4;
    if (w.word[0] == "set" && w.word[1] == "dbmbytes") return leadingnumber(w.word[2]) > 64;
    return false;
}

void run(const char* command, vorn::fuzz::guardedtext<REPLYSIZE>& reply, int& result) {
    result = enginecommandtext(command, reply.data());
    FUZZCHECK(result == 0 || result == 1, "result %d", result);
    FUZZCHECK(reply.guardintact(), "the reply runs past %zu bytes", REPLYSIZE);
    FUZZCHECK(reply.untouched() || reply.terminated(), "the reply has no terminator within %zu bytes", REPLYSIZE);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    vorn::fuzz::isolate();
    // A small table, so that every initialisation is quick.
    char reply[REPLYSIZE];
    enginecommandtext("set hashsize 1", reply);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096) return -1;
    std::string command = vorn::fuzz::inputtext(data, size);
    command = command.substr(0, command.find('\0'));
    const words w = splitwords(command);
    if (toolarge(w)) return -1;

    vorn::fuzz::guardedtext<REPLYSIZE> reply;
    int result = 0;
    run(command.c_str(), reply, result);

    bool known = false;
    for (std::string_view c : COMMANDS) known = known || w.word[0] == c;
    if (!known || w.word[0].size() > COMMANDWORDMAX || w.word[1].size() > COMMANDWORDMAX) {
        FUZZCHECK(result == 0 && reply.untouched(), "an unknown command was answered");
        return 0;
    }
    if (w.word[0] == "set" && w.word[1] == "allscores") FUZZCHECK(result == 0, "set allscores reported success");

    // A setting that is not in the table is refused, and the reply says so.
    if ((w.word[0] == "set" || w.word[0] == "get") && findsetting(w.word[1]) == nullptr &&
        !(w.word[0] == "get" && (w.word[1] == "protocolversion" || w.word[1] == "gametype"))) {
        FUZZCHECK(result == 0 && reply.terminated() && std::string_view(reply.bytes).rfind("Message ", 0) == 0,
                  "the unknown setting \"%s\" was not refused by name", w.word[1].c_str());
    }

    // The table that "set hashsize" allocates is a power of two of entries,
    // which the bucket mask reaches whole, and no larger than asked for.
    if (w.word[0] == "set" && w.word[1] == "hashsize" && result == 1 && w.word[2].size() <= COMMANDWORDMAX) {
        const int64_t asked = std::clamp<int64_t>(leadingnumber(w.word[2]), HASHSIZEMIN, HASHSIZEMAX);
        const uint64_t entries = interfaceglobals.tableentries;
        FUZZCHECK(std::has_single_bit(entries) && entries <= static_cast<uint64_t>(asked) * TABLEENTRIESPERMB,
                  "set hashsize %lld gave a table of %llu entries", static_cast<long long>(asked),
                  static_cast<unsigned long long>(entries));
    }

    // Whatever number it is given, the engine searches on 1 to the
    // processors' threads.
    if (w.word[0] == "set" && w.word[1] == "threads" && result == 1) {
        vorn::fuzz::guardedtext<REPLYSIZE> got;
        int gotresult = 0;
        run("get threads", got, gotresult);
        const int threads = std::atoi(got.bytes);
        FUZZCHECK(gotresult == 1 && threads >= 1 && threads <= vorn::maxthreads(), "set threads left %s threads",
                  got.bytes);
    }

    // A database path that was set reads back as it was given.
    if (w.word[0] == "set" && w.word[1] == "dbpath" && result == 1) {
        const size_t at = command.find("dbpath") + 6;
        std::string path = at < command.size() ? command.substr(at + 1) : "";
        if (path.substr(0, path.find('\0')) == "\"\"") path.clear();  // two quote marks stand for the empty path
        vorn::fuzz::guardedtext<REPLYSIZE> got;
        int gotresult = 0;
        run("get dbpath", got, gotresult);
        FUZZCHECK(gotresult == 1 && got.text() == path.substr(0, path.find('\0')),
                  "the database path \"%s\" reads back as \"%s\"", path.c_str(), got.bytes);
    }
    return 0;
}
