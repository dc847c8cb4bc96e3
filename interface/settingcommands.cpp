// "set NAME VALUE" and "get NAME", row by row of the settings table.
#include "interface/settingcommands.h"

#include <cstring>

#include "interface/commands.h"
#include "interface/settings.h"
#include "interface/settingtable.h"
#include "interface/state.h"

namespace vorn {
namespace {

constexpr char STOREFAILURE[] = "Message Cannot access registry!";

// Needs a reply buffer of REPLYSIZE bytes. Longer text is cut to REPLYSIZE - 1 characters, and the
// terminator is added by hand because a string_view need not carry one.
void replytext(char* reply, std::string_view text) {
    const size_t n = text.size() < REPLYSIZE - 1 ? text.size() : REPLYSIZE - 1;
    std::memcpy(reply, text.data(), n);
    reply[n] = '\0';
}

// Returns 0 so that a caller can write the reason and fail in a single return statement; it
// changes no setting itself.
int refused(char* reply, const std::string& why) {
    replytext(reply, "Message " + why);
    return 0;
}

// An empty name, as from a bare "set" or "get", gets its own wording; both replies list the valid
// names.
int unknown(std::string_view command, std::string_view name, char* reply) {
    if (name.empty()) return refused(reply, std::string(command) + " needs the name of a setting: " + settingnames());
    return refused(reply, "There is no setting \"" + std::string(name) + "\"; the settings are " + settingnames());
}

std::string range(const settingrow& row) {
    return std::to_string(row.low) + ".." + std::to_string(settinghigh(row));
}

std::string spelledrange(const settingrow& row) {
    return "from " + std::to_string(row.low) + " to " + std::to_string(settinghigh(row));
}

// Stores the setting when the change asks for it; a store that cannot be
// written turns the reply into the store failure.
int finish(const settingrow& row, const settingreply& answer, char* reply) {
    // With untouched set, the caller's buffer keeps what it held, unless the store fails below.
    if (!answer.untouched) replytext(reply, answer.text);
    // storesetting runs only when the answer asks for it. The value in memory has already changed
    // by this point, and a failed store does not put the old one back.
    if (!answer.store || storesetting(row.storekey)) return answer.result;
    replytext(reply, STOREFAILURE);
    return 0;
}

// The text is the rest of the command after one separator, spaces included;
// "" alone stands for the empty text.
int settext(const settingrow& row, std::string_view text, char* reply) {
    if (text == "\"\"") text = {};
    // For a text row, high is the greatest length in characters, not a value. The check comes
    // after the quotes are turned into an empty text.
    if (text.size() > static_cast<size_t>(row.high)) {
        return refused(reply, std::string(row.label) + " is longer than " + std::to_string(row.high) +
                                  " characters and was not set");
    }
    // row.text is a pointer to member that picks the field; the text is copied, so the setting
    // does not depend on the command's buffer.
    interfaceglobals.values.*row.text = std::string(text);
    settingreply answer;
    answer.untouched = true;
    return finish(row, answer, reply);
}

// The reply of a row without an effect of its own.
void plainreply(const settingchange& c, settingreply& answer) {
    answer.text = std::string(c.row.label) + " set to " + std::to_string(c.value);
    // Tells the user when the number was adjusted: if 20 was asked, the row covers 1..8 and 8 was
    // fitted, the reply ends "set to 8 (20 is outside 1..8)".
    if (c.asked != c.value) answer.text += " (" + std::string(c.word) + " is outside " + range(c.row) + ")";
}

int setnumber(const settingrow& row, std::string_view word, char* reply) {
    if (word.size() > COMMANDWORDMAX) return 0;  // like every over-long word
    int64_t asked = 0;
    // asked has 64 bits, so a number too large for the 32-bit field can still be compared with the
    // row's range.
    if (!readsettingnumber(word, asked)) {
        return refused(reply, std::string(row.name) + " takes a whole number " + spelledrange(row) + "; \"" +
                                  std::string(word) + "\" is not one, and " + row.name + " stays " +
                                  settingvalue(row, interfaceglobals.values));
    }
    int32_t value = 0;
    // A row can either refuse a number or fit it to another value; only a refusal stops here, with
    // the field still unchanged.
    if (!fitsetting(row, asked, value)) {
        return refused(reply, std::string(row.name) + " takes a number " + spelledrange(row) + "; " +
                                  std::string(word) + " is refused, and " + row.name + " stays " +
                                  settingvalue(row, interfaceglobals.values));
    }
    int32_t& field = interfaceglobals.values.*row.number;
    const settingchange change{row, value, field, asked, word};
    // Assigned before the effect runs, so an effect that reads interfaceglobals.values finds the
    // new value.
    field = value;
    settingreply answer;
    // An effect fills in the whole answer: the text, whether to store, and the result. plainreply
    // sets only the text and leaves the rest at its defaults.
    if (row.effect != nullptr) row.effect(change, answer);
    else plainreply(change, answer);
    return finish(row, answer, reply);
}

}  // namespace

// The row's kind decides which argument counts: after "set NAME a b", a text row takes rest, "a
// b", while a number row takes value, "a".
int setcommand(std::string_view name, std::string_view rest, std::string_view value, char* reply) {
    const settingrow* row = findsetting(name);
    if (row == nullptr) return unknown("set", name, reply);
    if (row->kind == settingkind::text) return settext(*row, rest, reply);
    return setnumber(*row, value, reply);
}

bool overridesetting(std::string_view name, std::string_view value, std::string& problem) {
    const settingrow* row = findsetting(name);
    if (row == nullptr) {
        problem = "there is no setting \"" + std::string(name) + "\"";
        return false;
    }
    if (row->kind == settingkind::text) {
        if (value.size() > static_cast<size_t>(row->high)) {
            problem = "longer than " + std::to_string(row->high) + " characters";
            return false;
        }
        interfaceglobals.values.*row->text = std::string(value);
        return true;
    }
    int64_t asked = 0;
    int32_t fitted = 0;
    // Stricter than setnumber: a number that would be fitted to another value is refused here
    // instead of adjusted. The order matters, since asked is meaningful only once the word has
    // been read.
    if (!readsettingnumber(value, asked) || !fitsetting(*row, asked, fitted) || fitted != asked) {
        problem = "takes a whole number " + spelledrange(*row) + ", not \"" + std::string(value) + "\"";
        return false;
    }
    // Reached only after every check has passed, so a refusal leaves the setting as it was.
    interfaceglobals.values.*row->number = fitted;
    return true;
}

// Reads the value in use now, which may come from overridesetting and so differ from the stored
// one.
int getcommand(std::string_view name, char* reply) {
    const settingrow* row = findsetting(name);
    if (row == nullptr) return unknown("get", name, reply);
    replytext(reply, settingvalue(*row, interfaceglobals.values));
    return 1;
}

}  // namespace vorn
