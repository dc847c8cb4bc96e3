// The engine's settings through the DLL under Windows: the replies of the
// commands, the registry key HKEY_CURRENT_USER\Software\Quellwright\Vorn the
// engine keeps them in, and their way from one process to the next.
//
//   winhost_settings DLL           the checks (deletes the key first and last)
//   winhost_settings DLL report    a child: prints what "get" answers
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tests/winhost/host.h"

namespace {

using namespace winhost;

constexpr char KEY[] = "Software\\Quellwright\\Vorn";

struct registryvalue {
    bool present = false;
    DWORD type = REG_NONE;
    DWORD number = 0;
    std::string text;
};

registryvalue readvalue(const char* name) {
    registryvalue v;
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, KEY, 0, KEY_READ, &key) != ERROR_SUCCESS) return v;
    BYTE data[1024] = {};
    DWORD size = sizeof data - 1;
    if (RegQueryValueExA(key, name, nullptr, &v.type, data, &size) == ERROR_SUCCESS) {
        v.present = true;
        if (v.type == REG_DWORD && size == sizeof(DWORD)) std::memcpy(&v.number, data, sizeof v.number);
        if (v.type == REG_SZ) v.text = reinterpret_cast<const char*>(data);
    }
    RegCloseKey(key);
    return v;
}

bool keyexists() {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, KEY, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
}

// The class the key was created with and the number of values it holds.
void keyinfo(std::string& keyclass, DWORD& values) {
    HKEY key = nullptr;
    keyclass.clear();
    values = 0;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, KEY, 0, KEY_READ, &key) != ERROR_SUCCESS) return;
    char text[256] = "";
    DWORD length = sizeof text;
    if (RegQueryInfoKeyA(key, text, &length, nullptr, nullptr, nullptr, nullptr, &values, nullptr, nullptr, nullptr,
                         nullptr) == ERROR_SUCCESS) {
        keyclass.assign(text, length);
    }
    RegCloseKey(key);
}

void deletekey() {
    RegDeleteKeyA(HKEY_CURRENT_USER, KEY);
    check(!keyexists(), "the settings key can be deleted");
}

void writenumber(const char* name, DWORD number) {
    HKEY key = nullptr;
    RegCreateKeyExA(HKEY_CURRENT_USER, KEY, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
    check(RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof number) ==
              ERROR_SUCCESS,
          std::string("the test writes ") + name);
    RegCloseKey(key);
}

void writetext(const char* name, const std::string& text) {
    HKEY key = nullptr;
    RegCreateKeyExA(HKEY_CURRENT_USER, KEY, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
    check(RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                         static_cast<DWORD>(text.size() + 1)) == ERROR_SUCCESS,
          std::string("the test writes ") + name);
    RegCloseKey(key);
}

bool numberis(const char* name, DWORD expected) {
    const registryvalue v = readvalue(name);
    return check(v.present && v.type == REG_DWORD && v.number == expected,
                 std::string("the registry holds ") + name + " = " + std::to_string(expected) + " as REG_DWORD (" +
                     (v.present ? "type " + std::to_string(v.type) + ", " + std::to_string(v.number) : "absent") +
                     ")");
}

bool textis(const char* name, const std::string& expected) {
    const registryvalue v = readvalue(name);
    return check(v.present && v.type == REG_SZ && v.text == expected,
                 std::string("the registry holds ") + name + " = '" + expected + "' as REG_SZ (" +
                     (v.present ? "type " + std::to_string(v.type) + ", '" + v.text + "'" : "absent") + ")");
}

void expectreply(const engine& e, const std::string& text, int result, const std::string& reply) {
    const answer a = command(e, text);
    check(a.result == result && a.reply == reply, "'" + text + "' gives " + std::to_string(result) + " '" +
                                                       oneline(reply) + "', not " + std::to_string(a.result) +
                                                       " '" + oneline(a.reply) + "'");
}

// What a later process reads: the replies of "get" in a child of its own.
const char* const REPORTED[] = {"hashsize", "book", "allscores", "dbpath"};

int report(const engine& e) {
    for (const char* name : REPORTED) say(std::string("get ") + name, command(e, std::string("get ") + name).reply);
    return 0;
}

void nextprocessreads(const std::string& library, const std::vector<std::string>& expected) {
    child next({library, "report"});
    for (size_t i = 0; i < std::size(REPORTED); ++i) {
        const std::string got = next.expect(std::string("get ") + REPORTED[i]);
        check(got == expected[i], std::string("the next process gets ") + REPORTED[i] + " '" + expected[i] +
                                      "', not '" + got + "'");
    }
    check(next.end() == 0, "the next process ends cleanly");
}

void freshstate(const engine& e) {
    group("the first command of a process, with no key yet, creates it with the defaults");
    const answer name = command(e, "name");
    check(name.result == 1 && name.reply == "Vorn 1.88d", "name: " + name.reply);
    std::string keyclass;
    DWORD values = 0;
    keyinfo(keyclass, values);
    check(keyclass == "TH_Key", "the key's class is TH_Key, not '" + keyclass + "'");
    check(values == 9, "the key holds nine values, not " + std::to_string(values));
    numberis("Hashsize", 128);
    numberis("DBcachesize", 1536);
    numberis("Use Book", 3);
    numberis("All Scores", 0);
    numberis("Threads", 1);
    numberis("Evaluation", 0);
    numberis("Search", 0);
    textis("DBpath", "");
    textis("Version", "1.88d");

    group("before the first getmove");
    const answer about = command(e, "about");
    check(about.result == 1 && contains(about.reply, "Vorn 1.88d") &&
              contains(about.reply, "Engine not initialized yet!"),
          "about says the engine is not initialised yet: " + oneline(about.reply));
    struct getcase {
        const char* what;
        const char* reply;
    };
    // dbmbytes names the setting, as every get does.
    const getcase defaults[] = {{"hashsize", "128"}, {"dbmbytes", "1536"},     {"book", "3"},
                                {"allscores", "0"},  {"dbpath", ""},           {"protocolversion", "2"},
                                {"gametype", "21"},  {"threads", "1"}};
    for (const getcase& c : defaults) expectreply(e, std::string("get ") + c.what, 1, c.reply);
    expectreply(e, "get nothing", 0,
                "Message There is no setting \"nothing\"; the settings are hashsize, dbmbytes, book, allscores, "
                "dbpath, threads, evaluation, search");
}

void setandget(const engine& e) {
    group("each set changes what get answers and writes its registry value");
    const std::string longpath(256, 'p');
    // Threads go up to the processors this process may run on, at most 64.
    DWORD_PTR processmask = 0, systemmask = 0;
    GetProcessAffinityMask(GetCurrentProcess(), &processmask, &systemmask);
    int processors = 0;
    for (DWORD_PTR m = processmask; m != 0; m &= m - 1) ++processors;
    const std::string most = std::to_string(processors < 1 ? 1 : processors > 64 ? 64 : processors);
    struct setcase {
        std::string command;
        int result;
        std::string reply;     // the exact reply
        const char* get;       // the get command, or null
        std::string getreply;  // what it answers then
        const char* value;     // the registry value
        DWORD number;          // its number, for a REG_DWORD
        const char* text;      // its text, for a REG_SZ (null: a REG_DWORD)
    };
    const setcase cases[] = {
        {"set hashsize 16", 1, "hash size set to 16 (16 MB allocated)", "get hashsize", "16", "Hashsize", 16, nullptr},
        {"set hashsize 0", 1, "hash size set to 1 (0 is outside 1..16384; 1 MB allocated)", "get hashsize", "1",
         "Hashsize", 1, nullptr},
        {"set hashsize 16", 1, "hash size set to 16 (16 MB allocated)", "get hashsize", "16", "Hashsize", 16, nullptr},
        {"set dbmbytes 256", 1, "Message DB cache size set to 256\nYou must restart Vorn for the\nchange to take effect",
         "get dbmbytes", "256", "DBcachesize", 256, nullptr},
        {"set book 0", 1, "Book set to 0", "get book", "0", "Use Book", 0, nullptr},
        {"set book 1", 1, "Book set to 1", "get book", "1", "Use Book", 1, nullptr},
        // The book tells four modes apart; a number beyond is clamped.
        {"set book 9", 1, "Book set to 3 (9 is outside 0..3)", "get book", "3", "Use Book", 3, nullptr},
        {"set book 1", 1, "Book set to 1", "get book", "1", "Use Book", 1, nullptr},
        // A value that is no number is refused and changes nothing.
        {"set hashsize abc", 0,
         "Message hashsize takes a whole number from 1 to 16384; \"abc\" is not one, and hashsize stays 16",
         "get hashsize", "16", "Hashsize", 16, nullptr},
        // This command reports 0 even when it is carried out.
        {"set allscores 1", 0, "Allscores set to 1", "get allscores", "1", "All Scores", 1, nullptr},
        {"set threads 1", 1, "Threads set to 1", "get threads", "1", "Threads", 1, nullptr},
        {"set threads 0", 1, "Threads set to 1 (0 is outside 1.." + most + ")", "get threads", "1", "Threads", 1,
         nullptr},
        // The path is the rest of the line, spaces included.
        {"set dbpath D:\\checkers db\\six", 1, "(untouched)", "get dbpath", "D:\\checkers db\\six", "DBpath", 0,
         "D:\\checkers db\\six"},
        // A path too long is refused whole, and the one before stays.
        {"set dbpath " + longpath, 0,
         "Message The database path is longer than 255 characters and was not set", "get dbpath",
         "D:\\checkers db\\six", "DBpath", 0, "D:\\checkers db\\six"},
    };
    for (const setcase& c : cases) {
        expectreply(e, c.command, c.result, c.reply);
        if (c.get != nullptr) expectreply(e, c.get, 1, c.getreply);
        if (c.text != nullptr) {
            textis(c.value, c.text);
        } else {
            numberis(c.value, c.number);
        }
    }
    // The version is written with every change.
    textis("Version", "1.88d");

    group("set dbmbytes with the size it has changes nothing, not even the registry");
    writenumber("DBcachesize", 999);
    expectreply(e, "set dbmbytes 256", 1, "(untouched)");
    numberis("DBcachesize", 999);
    writenumber("DBcachesize", 256);
}

void acrossprocesses(const engine& e, const std::string& library) {
    group("the next process reads what this one set");
    nextprocessreads(library, {"16", "1", "1", "D:\\checkers db\\six"});

    group("values another program wrote are read at the first command, and reading writes nothing");
    writenumber("Hashsize", 77);
    writenumber("Use Book", 2);
    writenumber("All Scores", 0);
    writetext("DBpath", "E:\\endgame");
    writetext("Version", "0.1");
    nextprocessreads(library, {"77", "2", "0", "E:\\endgame"});
    textis("Version", "0.1");
    numberis("DBcachesize", 256);

    group("the settings are read once, at the first command: this process keeps its own");
    expectreply(e, "get hashsize", 1, "16");
    expectreply(e, "get dbpath", 1, "D:\\checkers db\\six");
}

// A key that another program left with some values missing and others of
// the wrong size: those count as missing, and the defaults stand in.
void damagedkey(const std::string& library) {
    group("a key with values missing or of the wrong size gives the defaults for those");
    deletekey();
    writenumber("Hashsize", 64);
    HKEY key = nullptr;
    RegCreateKeyExA(HKEY_CURRENT_USER, KEY, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
    const unsigned long long wide = 5;  // 8 bytes where 4 belong
    check(RegSetValueExA(key, "Use Book", 0, REG_QWORD, reinterpret_cast<const BYTE*>(&wide), sizeof wide) ==
              ERROR_SUCCESS,
          "the test writes an 8-byte Use Book");
    const BYTE two[2] = {1, 0};  // 2 bytes where 4 belong
    check(RegSetValueExA(key, "All Scores", 0, REG_BINARY, two, sizeof two) == ERROR_SUCCESS,
          "the test writes a 2-byte All Scores");
    RegCloseKey(key);
    writetext("DBpath", std::string(300, 'q'));  // longer than the 256 bytes a path may take
    nextprocessreads(library, {"64", "3", "0", ""});

    group("four bytes of text are not a number");
    writetext("Hashsize", "abc");  // "abc" and its terminator: 4 bytes
    nextprocessreads(library, {"128", "3", "0", ""});
    check(!readvalue("Version").present, "reading the key writes no version");
    deletekey();
}

void aftergetmove(const engine& e) {
    group("about after the first getmove names the table");
    int board[8][8];
    startboard(board, 0);
    char status[VORN_STATUSTEXTSIZE] = "";
    int playnow = 0;
    e.getmove(board, VORN_BLACK, 0.1, status, &playnow, 1);
    const answer about = command(e, "about");
    check(about.result == 1 && contains(about.reply, "Vorn 1.88d") &&
              contains(about.reply, "Using 16 MB for the hashtable") &&
              !contains(about.reply, "not initialized"),
          "about: " + oneline(about.reply));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::printf("usage: winhost_settings DLL [report]\n");
        return 2;
    }
    const std::string library = argv[1];
    if (argc > 2 && std::string(argv[2]) == "report") return report(engine(library));

    // Nothing of an earlier run counts: the key goes before the engine's
    // first command, and again at the end for the tests after this one.
    deletekey();
    const engine e(library);
    freshstate(e);
    setandget(e);
    acrossprocesses(e, library);
    aftergetmove(e);
    damagedkey(library);
    deletekey();
    return finish("winhost_settings");
}
