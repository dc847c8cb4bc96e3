// Instance numbers and the log through the DLL under Windows. Each process
// running the engine holds the lowest number no other process holds, until
// it ends; instance 0 writes Quellwright\Vorn\vornlog.txt in the documents
// folder, instance n vornlog[n].txt, and only when that folder exists.
//
//   winhost_instances DLL        the checks: runs children, reads the logs
//   winhost_instances DLL play   a child: a getmove, "@ ready", then one
//                                getmove ("@ moved") for each line "move"
//                                on its input, until the input ends
//
// Each child runs in a folder of its own, and the log starts with the
// working directory: the folder's name in a log tells whose log it is.
#include <cstdio>
#include <memory>
#include <string>

#include "tests/winhost/host.h"

namespace {

using namespace winhost;

int play(const engine& e) {
    command(e, "set hashsize 16");
    auto move = [&e] {
        int board[8][8];
        startboard(board, 0);
        char status[VORN_STATUSTEXTSIZE];
        int playnow = 0;
        e.getmove(board, VORN_BLACK, 0.05, status, &playnow, 1);
    };
    move();
    say("ready");
    std::string line;
    while (listen(line)) {
        if (line == "move") {
            move();
            say("moved");
        }
    }
    return 0;
}

// A child playing in a fresh folder; name is the folder's name.
struct player {
    std::string name;
    std::string folder;
    std::unique_ptr<child> process;
};

player start(const std::string& library, const std::string& label) {
    player p;
    p.folder = freshfolder("vorn-instance-" + label);
    p.name = p.folder.substr(p.folder.find_last_of('\\') + 1);
    p.process = std::make_unique<child>(std::vector<std::string>{library, "play"}, p.folder);
    check(p.process->expect("ready") == "", "process " + label + " has made its first move");
    return p;
}

void stop(player& p) {
    if (p.process) check(p.process->end() == 0, "process in " + p.name + " ends cleanly");
    p.process.reset();
    RemoveDirectoryA(p.folder.c_str());
}

void moveonce(player& p) {
    p.process->send("move");
    check(p.process->expect("moved") == "", "process in " + p.name + " has moved again");
}

struct logfolder {
    std::string documents = documentsfolder();
    std::string parent = documents + "\\Quellwright";
    std::string folder = parent + "\\Vorn";
    std::string log(int instance) const {
        return folder + (instance == 0 ? "\\vornlog.txt" : "\\vornlog[" + std::to_string(instance) + "].txt");
    }
    void remove() const {
        for (int i = 0; i < 4; ++i) DeleteFileA(log(i).c_str());
        RemoveDirectoryA(folder.c_str());
        RemoveDirectoryA(parent.c_str());
    }
};

// The log of that instance names the player's folder (and has its
// initialisation in full).
void writes(const logfolder& logs, int instance, const player& p) {
    const std::string text = readfile(logs.log(instance));
    check(contains(text, p.name) && contains(text, "initvorn done!"),
          logs.log(instance) + " is the log of the process in " + p.name + ":\n" + text);
}

void doesnotwrite(const logfolder& logs, int instance, const player& p) {
    check(!contains(readfile(logs.log(instance)), p.name),
          logs.log(instance) + " has no line of the process in " + p.name);
}

int checks(const std::string& library) {
    const logfolder logs;
    check(!logs.documents.empty(), "the user has a documents folder");
    logs.remove();
    check(!exists(logs.parent), logs.parent + " is gone before the test");

    group("without the folder Quellwright\\Vorn nothing is logged, and the folder is not made");
    {
        player alone = start(library, "alone");
        check(!exists(logs.parent), "no " + logs.parent + " after a getmove");
        stop(alone);
    }

    group("with the folder, the first process is instance 0 and writes vornlog.txt");
    CreateDirectoryA(logs.parent.c_str(), nullptr);
    check(CreateDirectoryA(logs.folder.c_str(), nullptr) != 0, "the test makes " + logs.folder);
    player a = start(library, "a");
    writes(logs, 0, a);
    check(!exists(logs.log(1)), "there is no vornlog[1].txt yet");

    group("a second process at the same time is instance 1 and writes vornlog[1].txt");
    player b = start(library, "b");
    writes(logs, 1, b);
    doesnotwrite(logs, 0, b);

    group("each process's later lines go to its own log only");
    for (int round = 0; round < 2; ++round) {
        player& mover = round == 0 ? b : a;
        const int mine = round == 0 ? 1 : 0;
        const std::string minebefore = readfile(logs.log(mine));
        const std::string otherbefore = readfile(logs.log(1 - mine));
        moveonce(mover);
        const std::string mineafter = readfile(logs.log(mine));
        check(mineafter.size() > minebefore.size() && mineafter.compare(0, minebefore.size(), minebefore) == 0,
              "the move of the process in " + mover.name + " is added to " + logs.log(mine));
        check(readfile(logs.log(1 - mine)) == otherbefore, "and " + logs.log(1 - mine) + " stays as it was");
    }

    group("a number is free again when its process ends: the lowest free one is taken");
    stop(a);
    const std::string blog = readfile(logs.log(1));
    player c = start(library, "c");
    writes(logs, 0, c);
    doesnotwrite(logs, 0, a);
    check(readfile(logs.log(1)) == blog, "vornlog[1].txt of the process still running stays as it was");

    group("after both processes have ended a new one is instance 0 again, and the next 1");
    stop(b);
    stop(c);
    player d = start(library, "d");
    writes(logs, 0, d);
    player e = start(library, "e");
    writes(logs, 1, e);
    doesnotwrite(logs, 1, b);
    stop(d);
    stop(e);

    logs.remove();
    return finish("winhost_instances");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::printf("usage: winhost_instances DLL [play]\n");
        return 2;
    }
    if (argc > 2 && std::string(argv[2]) == "play") return play(engine(argv[1]));
    return checks(argv[1]);
}
