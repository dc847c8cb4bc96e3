// A host program for the tests: loads the engine library with the host kit, as a
// checkers program does, runs the steps named on its command line through
// the exported functions and prints one line per step, starting with "@ ".
// Every buffer it hands the engine is followed by guard bytes; a write past
// the buffer prints "@ overflow" and fails the program.
//
//   testhost LIBRARY STEP...
//   command TEXT                     @ command RESULT REPLY
//   getmove FEN SECONDS INFO FLAG    @ getmove RESULT FLAGAFTER LIGHTCELLS POSITION | STATUS
//   analyze FEN MODE DEPTH SECONDS   @ analyze VALUE STATIC SAMEPOSITION
//   wait                             @ ready, then waits until standard input ends
//   reload                           unloads the library and loads it again
//   exitwhilesearching SECONDS       @ exiting, after a getmove of the start
//                                    position has run that long on another
//                                    thread; then ends the process with exit
//
// FEN is read leniently (as the engine's commands read positions), so that
// impossible positions reach the engine. Replies and status texts are
// printed with line feeds as \n.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "game/enginelibrary.h"
#include "interface/hostboard.h"
#include "interface/vorn.h"

namespace {

constexpr size_t GUARD = 512;
constexpr char GUARDBYTE = 'G';
constexpr int LIGHT = -7;  // what the light cells of the board hold

vorn::enginelibrary library;
vorn::getmovefunction hostgetmove = nullptr;
vorn::enginecommandfunction hostenginecommand = nullptr;
vorn::analyzefunction hostanalyze = nullptr;
bool failed = false;

void load(const char* path) {
    std::string error;
    const unsigned needed = vorn::EXPORT_GETMOVE | vorn::EXPORT_ENGINECOMMAND | vorn::EXPORT_ANALYZE;
    if (!vorn::loadengine(path, needed, library, error)) {
        std::printf("@ cannot load %s: %s\n", path, error.c_str());
        std::exit(1);
    }
    hostgetmove = library.getmove;
    hostenginecommand = library.enginecommand;
    hostanalyze = library.analyze;
}

std::string escaped(const char* text) {
    std::string out;
    for (const char* c = text; *c; ++c) out += *c == '\n' ? std::string("\\n") : std::string(1, *c);
    return out;
}

// A buffer of the size the engine assumes, then the guard.
struct guarded {
    std::vector<char> bytes = std::vector<char>(VORN_STATUSTEXTSIZE + GUARD, GUARDBYTE);
    guarded() { bytes[0] = '\0'; }
    char* data() { return bytes.data(); }
    void check(const char* step) {
        for (size_t i = VORN_STATUSTEXTSIZE; i < bytes.size(); ++i) {
            if (bytes[i] != GUARDBYTE) {
                std::printf("@ overflow in %s\n", step);
                failed = true;
                return;
            }
        }
        if (std::memchr(bytes.data(), '\0', VORN_STATUSTEXTSIZE) == nullptr) {
            std::printf("@ unterminated text in %s\n", step);
            failed = true;
            bytes[VORN_STATUSTEXTSIZE - 1] = '\0';
        }
    }
};

vorn::position readposition(const char* text) {
    vorn::hostboard board;
    int color = VORN_BLACK;
    vorn::texttoboard(text, board, color);
    vorn::position p{};
    vorn::boardtoposition(board, p);
    p.color = color;
    return p;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: testhost LIBRARY STEP...\n");
        return 2;
    }
    load(argv[1]);
    std::vector<std::string> args(argv + 2, argv + argc);
    for (size_t i = 0; i < args.size();) {
        const std::string step = args[i++];
        auto need = [&](size_t n) {
            if (i + n > args.size()) {
                std::printf("@ step %s needs %zu arguments\n", step.c_str(), n);
                std::exit(2);
            }
        };
        if (step == "command") {
            need(1);
            guarded reply;
            std::strcpy(reply.data(), "(untouched)");
            const int result = hostenginecommand(args[i++].c_str(), reply.data());
            reply.check("command");
            std::printf("\n@ command %d %s\n", result, escaped(reply.data()).c_str());
        } else if (step == "getmove") {
            need(4);
            const vorn::position p = readposition(args[i].c_str());
            const double seconds = std::atof(args[i + 1].c_str());
            const int info = std::atoi(args[i + 2].c_str());
            int flag = std::atoi(args[i + 3].c_str());
            i += 4;
            int board[8][8];
            for (int x = 0; x < 8; ++x) {
                for (int y = 0; y < 8; ++y) board[x][y] = ((x + y) & 1) ? LIGHT : 0;
            }
            vorn::positiontoboard(p, board);
            guarded status;
            const int result = hostgetmove(board, p.color, seconds, status.data(), &flag, info);
            status.check("getmove");
            bool light = true;
            for (int x = 0; x < 8; ++x) {
                for (int y = 0; y < 8; ++y) light &= !((x + y) & 1) || board[x][y] == LIGHT;
            }
            vorn::position after{};
            vorn::boardtoposition(board, after);
            after.color = p.color;
            std::printf("\n@ getmove %d %d %s %s | %s\n", result, flag, light ? "light-ok" : "light-changed",
                        vorn::positiontext(after).c_str(), escaped(status.data()).c_str());
        } else if (step == "analyze") {
            need(4);
            const vorn::position p = readposition(args[i].c_str());
            const int mode = std::atoi(args[i + 1].c_str());
            const int depth = std::atoi(args[i + 2].c_str());
            const double seconds = std::atof(args[i + 3].c_str());
            i += 4;
            const vorn_position q{p.blackmen, p.blackkings, p.whitemen, p.whitekings, p.color};
            vorn_position copy = q;
            int evaluation = 12345;
            const int value = hostanalyze(&copy, nullptr, mode, depth, seconds, &evaluation);
            const bool same = std::memcmp(&copy, &q, sizeof q) == 0;
            std::printf("\n@ analyze %d %d %s\n", value, evaluation, same ? "same" : "changed");
        } else if (step == "wait") {
            std::printf("\n@ ready\n");
            std::fflush(stdout);
            char c;
            while (read(0, &c, 1) > 0) {
            }
        } else if (step == "exitwhilesearching") {
            need(1);
            const double seconds = std::atof(args[i++].c_str());
            // The search goes on while the process ends around it.
            std::thread([] {
                static int board[8][8];
                static char status[VORN_STATUSTEXTSIZE];
                static int flag = 0;
                vorn::positiontoboard(vorn::startposition(), board);
                hostgetmove(board, VORN_BLACK, 1000, status, &flag, 0);
            }).detach();
            std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
            std::printf("\n@ exiting\n");
            std::fflush(stdout);
            std::exit(failed ? 1 : 0);
        } else if (step == "reload") {
            vorn::unloadengine(library);
            load(argv[1]);
        } else {
            std::printf("@ unknown step %s\n", step.c_str());
            return 2;
        }
        std::fflush(stdout);
    }
    return failed ? 1 : 0;
}
