// The JSON API of vorn serve: each request's body in, an answer out (an HTTP
// status and a JSON object). Bad requests get 400 and {"error": "..."} naming
// what was wrong; a request that needs the engine while it works gets 409.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "board/position.h"
#include "serve/statusline.h"

namespace vorn::serve {

// The largest request body read; larger ones are refused. A PDN text to be
// read has a limit of its own: a club's file of thousands of games runs to
// megabytes.
constexpr size_t BODYLIMIT = 256 * 1024;
constexpr size_t PDNBODYLIMIT = 16 * 1024 * 1024;
constexpr size_t LARGESTBODYLIMIT = PDNBODYLIMIT;

// The largest body the request of that path reads.
size_t bodylimit(const std::string& path);

// How long a stop waits for the engine to become idle.
constexpr int STOPWAITMS = 5000;

// The task that holds the engine while it analyses for a stream.
constexpr const char* ANALYSISTASK = "an analysis";
// The time a move may take, in seconds.
constexpr double MOVETIMEMIN = 0.01;
constexpr double MOVETIMEMAX = 60;

struct answer {
    int status = 200;
    nlohmann::json body = nlohmann::json::object();
};

answer failure(int status, const std::string& message);

// The JSON text of a value; bytes that are not UTF-8 become replacement
// characters, so that an echoed input never breaks the answer.
std::string jsontext(const nlohmann::json& value);

// POST /api/moves {"fen": F, "history": [F0, ...]}: the legal moves, and the
// result when the game is over.
answer movesrequest(const std::string& body);
// POST /api/move {"fen": F, "history": [F0, ...], "time": S}: the engine's
// move; "searchms", the time it took, in whole milliseconds.
answer moverequest(const std::string& body);
// POST /api/replay {"fen": F, "moves": ["11-15", ...]}: the positions of a
// game given by its moves, each checked.
answer replayrequest(const std::string& body);
// POST /api/pdn/read {"text": T}: the games of a PDN text as vorn pdn reads
// them, each in full as gamejson (serve/pdnjson.h) gives it, {"games": [...]};
// for a body within BODYLIMIT. With "game": N (1 for the first), a body
// within PDNBODYLIMIT: {"list": [...], "game": G}, every game as
// gamesummaryjson gives it and game N in full (null, with an empty list,
// for a text that holds no game).
answer pdnreadrequest(const std::string& body);
// POST /api/pdn/write {"tags": [[name, value], ...], "fen": F, "comments":
// [...], "moves": [...], "result": R}: the game as a PDN record, {"text": T};
// its moves as /api/pdn/read gives them (only "text" is needed, the rest
// may be left out). The FEN and SetUp tags are written from "fen".
answer pdnwriterequest(const std::string& body);
// POST /api/lines {"fen": F, "lines": N, "time": S}: the N best moves (1 to
// 50) with their values and lines, every move searched for its share of S
// seconds: {"lines": [{"move", "value", "line"}, ...]}, each line a list of
// the moves that follow the move.
answer linesrequest(const std::string& body);
// POST /api/database {"fen": F}: what the databases say of the position,
// {"covered", "value", "converts", "text", "moves": [{"move", "value",
// "converts", "text"}, ...]}, the moves the best first (the fastest win,
// the slowest loss before faster ones); "converts" is the winner's moves up
// to its conversion (0 without distance files). Beyond the databases
// {"covered": false, "text": why}.
answer databaserequest(const std::string& body);
// GET /api/openings: the three-move openings with their moves and positions.
answer openingsrequest();
// GET and POST /api/settings: the stored settings (hashsize, dbmbytes, book,
// allscores, evaluation, and dbpath, which is only shown), all checked
// before any is set; the answer adds "learned", true when the engine has
// the learned evaluation's weights: without them evaluation 1 is kept but
// the hand-tuned evaluation is in use. A change waits for no search: while
// the engine works it is refused (409).
answer settingsrequest();
answer changesettingsrequest(const std::string& body);
// POST /api/stop: the engine moves (or ends its analysis) at once; "ms",
// the time it waited for that, in whole milliseconds.
answer stoprequest();
// GET /api/status: what the engine does and its last status line.
answer statusrequest();
// GET /api/analyze?fen=F: checks the position and claims the engine for the
// analysis; status 200 when it has started.
answer beginanalysisrequest(const std::string& fen);

// A status line as JSON: text, depth, time, value, bound, nodes, pv.
nlohmann::json statusjson(const statusline& s);

}  // namespace vorn::serve
