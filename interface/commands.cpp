// The command table of the engine's text channel.
#include "interface/commands.h"

#include <cctype>
#include <cinttypes>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "board/perft.h"
#include "db/lookup.h"
#include "eval/learned/learnedeval.h"
#include "interface/evaltext.h"
#include "interface/hostboard.h"
#include "interface/init.h"
#include "interface/searchguard.h"
#include "interface/settingcommands.h"
#include "interface/settings.h"
#include "interface/state.h"
#include "search/helpers.h"

namespace vorn {
namespace {

// The format attribute lets the compiler check the arguments against the format. A longer text is
// cut to REPLYSIZE - 1 characters plus the terminator, so reply must have room for REPLYSIZE
// bytes.
[[gnu::format(printf, 2, 3)]] void replyf(char* reply, const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vsnprintf(reply, REPLYSIZE, format, args);
    va_end(args);
}

// Copies as much of the text as fits.
void replytext(char* reply, std::string_view text) {
    // One byte stays free for the terminator, which the view itself need not have: at most 1023
    // characters are copied.
    const size_t n = text.size() < REPLYSIZE - 1 ? text.size() : REPLYSIZE - 1;
    std::memcpy(reply, text.data(), n);
    reply[n] = '\0';
}

// The cast matters where char is signed: isspace is undefined for negative values other than EOF.
bool isblank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// The first three words, split on white space; later words are ignored.
struct commandwords {
    // Views into the command text, valid only as long as that text is; a missing word is empty.
    std::string_view word[3];
    size_t aftersecond = 0;  // offset just past the second word
};

// Each round skips blanks, then takes characters up to the next blank. At the end of the text
// start equals its size, which substr accepts, giving an empty word. For "set a b" the words are
// "set", "a" and "b", and aftersecond is 5.
commandwords splitwords(std::string_view text) {
    commandwords c;
    size_t i = 0;
    for (int k = 0; k < 3; ++k) {
        while (i < text.size() && isblank(text[i])) ++i;
        const size_t start = i;
        while (i < text.size() && !isblank(text[i])) ++i;
        c.word[k] = text.substr(start, i - start);
        if (k == 1) c.aftersecond = i;
    }
    return c;
}

// A decimal number from the leading sign and digits of the word; no digits
// give 0. Values beyond 64 bits saturate.
int64_t readnumber(std::string_view word) {
    size_t i = 0;
    bool negative = false;
    // Only one sign is consumed, and reading stops at the first character that is no digit: "-12x"
    // gives -12, "--5" gives 0.
    if (i < word.size() && (word[i] == '+' || word[i] == '-')) negative = word[i++] == '-';
    int64_t value = 0;
    for (; i < word.size() && word[i] >= '0' && word[i] <= '9'; ++i) {
        const int digit = word[i] - '0';
        // Tested before multiplying, since signed overflow is undefined. Once value has reached
        // the maximum, each further digit takes this branch again, so it stays there; the maximum
        // can also be negated without overflow.
        if (value > (std::numeric_limits<int64_t>::max() - digit) / 10) {
            value = std::numeric_limits<int64_t>::max();
        } else {
            value = value * 10 + digit;
        }
    }
    return negative ? -value : value;
}

// Clamps instead of wrapping: 5000000000 becomes 2147483647, not an unrelated small number.
int32_t to32(int64_t value) {
    if (value < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(value);
}

// The word is copied into a string because texttoboard takes a terminated C string and a view into
// the command has no terminator at its end. BLACK is the side to move unless texttoboard changes
// it.
position readpositiontext(std::string_view word) {
    const std::string text(word);
    hostboard board;
    int color = BLACK;
    texttoboard(text.c_str(), board, color);
    position p{};
    boardtoposition(board, p);
    p.color = color;
    return p;
}

// The learned evaluation is named when the setting asks for it; the
// default, hand-tuned one goes without a line.
std::string evaluationline(int32_t setting) {
    // The setting says what was asked for, evalchoice.learned what is in use, so the line also
    // shows when the hand-tuned terms stand in for missing weights.
    if (setting != 1) return "";
    return evalchoice.learned ? "\nEvaluating with the learned weights"
                              : "\nEvaluating by hand-tuned terms: no learned weights are loaded";
}

// Until getmovehasrun is set, only the version and a note are given. After that the text is built
// in a string of any length and cut to the reply size at the end.
void abouttext(char* reply) {
    const interfacestate& st = interfaceglobals;
    std::string text = std::string("Vorn ") + VERSIONSTRING + "\nAugust 2020, by the Vorn developers";
    if (!st.getmovehasrun) {
        text += "\n\nEngine not initialized yet!";
    } else {
        char part[256];
        // A hook that is not connected counts as 0 here instead of being called through a null
        // pointer.
        std::snprintf(part, sizeof part,
                      "\n\nUsing %i MB for database cache\nUsing %i MB for the hashtable\nSearching with %i thread%s",
                      hooks.dbcachemb != nullptr ? hooks.dbcachemb() : 0, st.values.hashsize, st.values.threads,
                      st.values.threads == 1 ? "" : "s");
        text += part;
        text += evaluationline(st.values.evaluation);
        if (st.values.search == 1) text += "\nSearching selectively: late quiet moves searched shallower";
        text += "\n\nCompile options:";
        text += "\n    - ETC\n    - MTD\n    - IID\n    - XPV\n    - QS\n\noptimized with 5570k 4248p";
        std::snprintf(part, sizeof part, "\n\n%i moves in opening book\n\nUsing %i-piece databases\nDatabase Details:\n",
                      hooks.bookentries != nullptr ? hooks.bookentries() : 0, database.maxpieces);
        text += part;
        // The details come last, so that a long text loses only its end.
        const char* details = hooks.dbdetails != nullptr ? hooks.dbdetails() : nullptr;
        if (details != nullptr) text += details;
    }
    replytext(reply, text);
}

}  // namespace

// Writes text only when it returns true, so callers can go on using the same buffer after a false.
// Overlaps are tested before the counts.
bool impossiblematerial(const position& p, char* text, size_t size) {
    // A host board holds one code a square; a position handed over as piece
    // sets may name a square in several of them.
    const uint32_t shared = (p.blackmen & (p.blackkings | p.whitemen | p.whitekings)) |
                            (p.blackkings & (p.whitemen | p.whitekings)) | (p.whitemen & p.whitekings);
    // Every pair of the four sets is covered, so a bit is set here exactly when its square lies in
    // two or more sets. The message names the lowest such square.
    if (shared) {
        std::snprintf(text, size, "impossible position: square %i holds more than one piece",
                      squarenumber(bitindex(lowestbit(shared))));
        return true;
    }
    const int black = popcount(blackpieces(p));
    const int white = popcount(whitepieces(p));
    if (black <= MAXPIECESASIDE && white <= MAXPIECESASIDE) return false;
    // The side with more pieces is named: 13 black against 12 white reports black with 13. With
    // equal counts above the limit, white is named.
    std::snprintf(text, size, "impossible position: %s has %i pieces, at most %i are possible",
                  black > white ? "black" : "white", black > white ? black : white, MAXPIECESASIDE);
    return true;
}

// The breakdown is made in a local buffer and copied only on success, so a failed evaluation
// leaves reply as it was. Impossible material also returns 0, but with its message in reply.
int staticevaluationreply(const position& p, char* reply, size_t size) {
    if (impossiblematerial(p, reply, size)) return 0;
    char text[REPLYSIZE];
    if (!staticevaluationtext(p, text, sizeof text)) return 0;
    std::snprintf(reply, size, "%s", text);
    return 1;
}

// Material is checked before counting starts, and PRIu64 matches the 64-bit node count on each
// platform.
int perftreply(const position& p, int depth, char* reply, size_t size) {
    if (impossiblematerial(p, reply, size)) return 0;
    std::snprintf(reply, size, "Perft returned %" PRIu64, perft(p, depth));
    return 1;
}

namespace {

// exit, initvorn and every "set" change what a search reads.
bool changessearch(std::string_view first) { return first == "exit" || first == "initvorn" || first == "set"; }

// Names the refused command, with its second word only for "set", as in "set a" against plain
// "exit". The words are copied into strings because %s needs a terminator.
int refusewhilesearching(const commandwords& w, char* reply) {
    const std::string first(w.word[0]);
    const std::string second(first == "set" ? w.word[1] : std::string_view());
    replyf(reply, "Message The engine is searching: \"%s%s%s\" is refused until the search ends", first.c_str(),
           second.empty() ? "" : " ", second.c_str());
    return 0;
}

}  // namespace

// Splits the command, takes a hold if it changes what a search reads, then compares the first word
// with each command in turn; each match returns its own result.
int enginecommandtext(const char* commandtext, char* reply) {
    if (commandtext == nullptr || reply == nullptr) return 0;
    loadsettings();
    const std::string_view command(commandtext);
    const commandwords w = splitwords(command);
    // The third word is left out of this test because it may belong to a text setting; perft tests
    // its own.
    if (w.word[0].size() > COMMANDWORDMAX || w.word[1].size() > COMMANDWORDMAX) return 0;
    const std::string_view first = w.word[0];
    // Declared outside the if so that a granted hold lasts until the function returns, covering
    // the whole command. Other commands leave it empty and are not refused during a search.
    std::optional<changehold> change;
    if (changessearch(first)) {
        change.emplace();
        if (!change->granted()) return refusewhilesearching(w, reply);
    }

    if (first == "name") {
        replyf(reply, "Vorn %s", VERSIONSTRING);
        return 1;
    }
    if (first == "exit") {
        // The helper threads end here, where they can be waited for.
        endhelpers(true);
        // Memory goes only after the helper threads have been ended, so none of them is left using
        // it.
        freememory();
        replytext(reply, "exit!");
        return 1;
    }
    if (first == "initvorn") {
        char progress[REPLYSIZE];
        // Any result but 1 is a failure, and then the progress text becomes the reply in place of
        // the fixed one.
        if (initvorn(progress, sizeof progress) == 1) {
            replytext(reply, "vorn is initialized");
            return 1;
        }
        replytext(reply, progress);
        return 0;
    }
    if (first == "about") {
        abouttext(reply);
        return 1;
    }
    if (first == "help") {
        replytext(reply, "vorn188.htm");
        return 1;
    }
    if (first == "staticevaluation") {
        return staticevaluationreply(readpositiontext(w.word[1]), reply, REPLYSIZE);
    }
    if (first == "perft") {
        if (w.word[2].size() > COMMANDWORDMAX) return 0;
        // A missing or non-numeric depth reads as 0, and a huge one is clamped to 32 bits.
        return perftreply(readpositiontext(w.word[1]), to32(readnumber(w.word[2])), reply, REPLYSIZE);
    }
    if (first == "set") {
        // A text setting takes the rest of the command after one separator.
        const std::string_view rest = w.aftersecond < command.size() ? command.substr(w.aftersecond + 1) : "";
        // Both forms of the value are handed over: the rest of the command with its blanks, and
        // the third word alone. Just one separator is dropped, so "set a  b" with two blanks gives
        // " b" as rest and "b" as the word.
        return setcommand(w.word[1], rest, w.word[2], reply);
    }
    if (first == "get") {
        // These two answers are constants; an empty result means the name is neither of them and
        // is looked up by getcommand.
        const std::string_view fixed = w.word[1] == "protocolversion" ? "2" : w.word[1] == "gametype" ? "21" : "";
        if (fixed.empty()) return getcommand(w.word[1], reply);
        replytext(reply, fixed);
        return 1;
    }
    // An empty or blank command also ends here, as its first word is empty and matches nothing.
    return 0;
}

}  // namespace vorn
