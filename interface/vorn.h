/* Vorn, an engine for English checkers: the interface a host program loads.
 *
 * The host owns the board, the clocks and the user; the engine chooses moves.
 * All exports use C linkage and may be called from one host thread at a time.
 */
#ifndef VORN_H
#define VORN_H

#ifdef __cplusplus
extern "C" {
#endif

#if defined(_WIN32)
#define VORN_EXPORT __declspec(dllexport)
#define VORN_CALL __stdcall
#else
#define VORN_EXPORT __attribute__((visibility("default")))
#define VORN_CALL
#endif

/* Cell codes of the host board. board[x][y] is element 8 * x + y of the
 * flat array; only the cells with x + y even are playing squares, and the
 * engine never reads or writes the others. Row y = 0 is black's back row. */
#define VORN_EMPTY 0
#define VORN_WHITEMAN 5
#define VORN_BLACKMAN 6
#define VORN_WHITEKING 9
#define VORN_BLACKKING 10

/* Side to move. */
#define VORN_WHITE 1
#define VORN_BLACK 2

/* Results of getmove. */
#define VORN_DRAW 0
#define VORN_WIN 1
#define VORN_LOSS 2
#define VORN_UNKNOWN 3

/* The status text buffer the host passes holds at least this many bytes,
 * the terminator included; the engine never writes more. */
#define VORN_STATUSTEXTSIZE 1024

/* Chooses a move for `color` on `board`, plays it there and returns a claim
 * (VORN_DRAW, VORN_WIN, VORN_LOSS or VORN_UNKNOWN). `maxtime` is the time
 * budget in seconds; `str` receives the status text; `*playnow` set non-zero
 * by another thread makes the engine move at once (the engine clears it at
 * the start of every search and sets it itself when the hard time limit
 * passes); `info` carries the host's information bits: 1 a new game begins,
 * 2 the hard time limit is maxtime itself, 8 all-scores mode, 16 the hard
 * time limit is ten times maxtime, 32 clear the transposition table.
 * The engine writes at most VORN_STATUSTEXTSIZE bytes into `str`, the
 * terminator included. The first call allocates the 128 MB transposition
 * table. With no legal move the board is left as it is and a loss is
 * claimed; a `color` other than 1 or 2 is refused (board untouched,
 * VORN_UNKNOWN). `str` and `playnow` may be null. */
VORN_EXPORT int VORN_CALL getmove(int board[8][8], int color, double maxtime, char str[VORN_STATUSTEXTSIZE],
                                  int* playnow, int info);

#ifdef __cplusplus
}
#endif

#endif /* VORN_H */
