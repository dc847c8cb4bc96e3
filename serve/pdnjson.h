// PDN records as the page holds them, in JSON, and back: the games that
// /api/pdn/read answers and the game that /api/pdn/write is sent.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/pdn.h"

namespace vorn::serve {

// The squares a move passes, first to last, as a JSON list.
nlohmann::json pathjson(const std::vector<int>& path);

// A game in full: "number", "name", "tags" ([name, value] pairs), "fen" (its
// first position), "comments", "moves", "result", "sound" and "problems"
// ({"error", "line", "text", "message"}). Each move: "text", "path", "fen"
// (the position after it), "mark", "nags", "comments" and "variations" (side
// lines: {"comments", "moves"}, from the position before the move).
nlohmann::json gamejson(const pdnrecord& game);

// What a list of a text's games shows of one: "number", "name", "result",
// "plies" (of its main line) and "sound".
nlohmann::json gamesummaryjson(const pdnrecord& game);

// The game of a write request, whose first position is already in
// game.first: its "tags" (FEN and SetUp come from the first position, not
// from the request), its "comments" and its "moves" as gamejson gives them
// (only each move's "text" is needed). False, with why, when a member is not
// what it must be or a move is not legal.
bool readgamejson(const nlohmann::json& request, pdnrecord& game, std::string& error);

}  // namespace vorn::serve
