// The table of the user settings and what a change of each one does.
#include "interface/settingtable.h"

#include <array>
#include <cstdio>
#include <limits>

#include "eval/learned/learnedeval.h"
#include "interface/init.h"

namespace vorn {
namespace {

// The table is rebuilt at once; the reply names the size obtained.
void rebuildtable(const settingchange& c, settingreply& reply) {
    char text[512];
    // The number goes in as the host asked for it, before clamping, and the returned value becomes
    // the command's result.
    reply.result = sethashsize(c.asked, text, sizeof text);
    reply.text = text;
}

// The cache is sized as the engine initialises: the change waits for the
// next start. The same size again changes nothing, not even the store.
void resizecache(const settingchange& c, settingreply& reply) {
    if (c.value == c.previous) {
        reply.store = false;
        reply.untouched = true;
        return;
    }
    reply.text = "Message DB cache size set to " + std::to_string(c.value) +
                 "\nYou must restart Vorn for the\nchange to take effect";
}

// Hosts have always been told 0 for this one.
void switchallscores(const settingchange& c, settingreply& reply) {
    reply.text = "Allscores set to " + std::to_string(c.value);
    // Only the result is 0: reply.store keeps its initial true, so the setting is still marked for
    // the store.
    reply.result = 0;
}

// The learned evaluation is chosen only once its weights are loaded.
void chooseeval(const settingchange& c, settingreply& reply) {
    reply.text = "Evaluation set to " + std::to_string(c.value);
    // A different return value means the choice is not in effect yet. The setting itself stays at
    // c.value and is still marked for the store; only the reply tells the host.
    if (chooseevaluation(c.value) != c.value) {
        reply.text += " (the learned weights are not loaded: the hand-tuned evaluation is in use until they are)";
    }
}

// The ceiling of the threads row, asked again at each settinghigh call. It is at least 1, so it
// never falls below the row's low end.
int32_t processors() { return maxthreads(); }

// The row order is also the order of the records exchanged with the store. Each row sets one of
// the two member pointers and leaves the other null, so kind must agree with the pointer that is
// set: readers choose by kind and do not test for null. Entries should stay constant expressions,
// because the global interface state calls defaultsettings during static initialisation, possibly
// before this file's own dynamic initialisers have run.
const std::array ROWS = {
    settingrow{"hashsize", SETTING_HASHSIZE, settingkind::number, HASHSIZEMIN, HASHSIZEMAX, outofrange::clamp, 128,
               "", &settings::hashsize, nullptr, "hash size", " MB", "transposition table", rebuildtable},
    settingrow{"dbmbytes", SETTING_DBCACHESIZE, settingkind::number, 1, 16384, outofrange::clamp, 1536, "",
               &settings::dbcachesize, nullptr, "DB cache size", " MB", "database cache, from the next start",
               resizecache},
    settingrow{"book", SETTING_USEBOOK, settingkind::number, 0, 3, outofrange::clamp, 3, "", &settings::usebook,
               nullptr, "Book", "",
               "0 no book; 1 a good book move at random, 2 one of the best at random, 3 the stored one", nullptr},
    settingrow{"allscores", SETTING_ALLSCORES, settingkind::number, 0, 1, outofrange::refuse, 0, "",
               &settings::allscores, nullptr, "Allscores", "", "every root move gets an exact value",
               switchallscores},
    settingrow{"dbpath", SETTING_DBPATH, settingkind::text, 0, static_cast<int32_t>(DBPATHMAX), outofrange::refuse,
               0, "", nullptr, &settings::dbpath, "The database path", "",
               "folder of the endgame databases; empty: the working directory, then beside the engine", nullptr},
    settingrow{"threads", SETTING_THREADS, settingkind::number, 1, THREADSMAX, outofrange::clamp, 1, "",
               &settings::threads, nullptr, "Threads", "", "search threads", nullptr, processors},
    settingrow{"evaluation", SETTING_EVALUATION, settingkind::number, 0, 1, outofrange::refuse, 0, "",
               &settings::evaluation, nullptr, "Evaluation", "", "0 hand-tuned; 1 learned, when its weights load",
               chooseeval},
    settingrow{"search", SETTING_SEARCH, settingkind::number, 0, 1, outofrange::refuse, 0, "", &settings::search,
               nullptr, "Search", "", "0 full-width; 1 selective: late quiet moves searched shallower", nullptr},
};

}  // namespace

std::span<const settingrow> settingrows() { return ROWS; }

// The match is exact and case-sensitive. The pointer refers into the static table, so it stays
// valid and must not be freed.
const settingrow* findsetting(std::string_view name) {
    for (const settingrow& row : ROWS) {
        if (name == row.name) return &row;
    }
    return nullptr;
}

// Looks for the store's spelling, not the command word: "DBcachesize" finds the row that
// findsetting finds as "dbmbytes".
const settingrow* findstoredsetting(std::string_view storekey) {
    for (const settingrow& row : ROWS) {
        if (storekey == row.storekey) return &row;
    }
    return nullptr;
}

int32_t settinghigh(const settingrow& row) {
    if (row.ceiling == nullptr) return row.high;
    const int32_t machine = row.ceiling();
    return machine < row.high ? machine : row.high;
}

std::string settingnames() {
    std::string names;
    for (const settingrow& row : ROWS) names += (names.empty() ? "" : ", ") + std::string(row.name);
    return names;
}

// The zeros in the settings struct are not the defaults: hashsize becomes 128 here. A field
// without a row would stay at its initial value.
settings defaultsettings() {
    settings s;
    for (const settingrow& row : ROWS) {
        if (row.kind == settingkind::number) s.*row.number = row.defaultnumber;
        else s.*row.text = row.defaulttext;
    }
    return s;
}

bool readsettingnumber(std::string_view word, int64_t& value) {
    size_t i = 0;
    bool negative = false;
    if (i < word.size() && (word[i] == '+' || word[i] == '-')) negative = word[i++] == '-';
    // An empty word or a lone sign ends here with value unchanged. A bad character further on is
    // found after value was written ("12a" leaves 12), so callers must check the result first.
    if (i == word.size()) return false;
    value = 0;
    for (; i < word.size(); ++i) {
        if (word[i] < '0' || word[i] > '9') return false;
        const int digit = word[i] - '0';
        // Tests before multiplying, since signed overflow is undefined. With 922337203685477580
        // read so far, a 7 still gives the exact maximum, while an 8 saturates; once saturated,
        // further digits keep it there.
        if (value > (std::numeric_limits<int64_t>::max() - digit) / 10) {
            value = std::numeric_limits<int64_t>::max();
        } else {
            value = value * 10 + digit;
        }
    }
    // Cannot overflow: the magnitude is at most the 64-bit maximum, so the lowest result is one
    // above the type's minimum.
    if (negative) value = -value;
    return true;
}

// Compares in 64 bits and narrows only a number known to be in range. For dbmbytes, 20000 gives
// 16384 and 0 gives 1; for allscores, 2 is refused and value stays as the caller set it, which
// takenumber relies on.
bool fitsetting(const settingrow& row, int64_t asked, int32_t& value) {
    const int32_t high = settinghigh(row);
    if (asked >= row.low && asked <= high) {
        value = static_cast<int32_t>(asked);
        return true;
    }
    if (row.rule == outofrange::refuse) return false;
    value = asked < row.low ? row.low : high;
    return true;
}

// The unit is left out: a hashsize of 128 gives "128", not "128 MB".
std::string settingvalue(const settingrow& row, const settings& s) {
    return row.kind == settingkind::number ? std::to_string(s.*row.number) : s.*row.text;
}

}  // namespace vorn
