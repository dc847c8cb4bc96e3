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
/* The library itself is built with VORN_BUILDING; a host that links the
 * import library sees the functions as imports. */
#if defined(VORN_BUILDING)
#define VORN_EXPORT __declspec(dllexport)
#else
#define VORN_EXPORT __declspec(dllimport)
#endif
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

/* The status text buffer of getmove and the reply buffer of enginecommand
 * hold at least this many bytes, the terminator included; the engine never
 * writes more. */
#define VORN_STATUSTEXTSIZE 1024
#define VORN_REPLYSIZE 1024

/* Chooses a move for `color` on `board`, plays it there and returns a claim
 * (VORN_DRAW, VORN_WIN, VORN_LOSS or VORN_UNKNOWN). `maxtime` is the time
 * budget in seconds; `str` receives the status text; `*playnow` set non-zero
 * by another thread makes the engine move at once (the engine clears it at
 * the start of every search, so a flag set before the call has no effect,
 * and sets it itself when the hard time limit passes); `info` carries the
 * host's information bits: 1 a new game begins, 2 the hard time limit is
 * maxtime itself, 8 all-scores mode, 16 the hard time limit is ten times
 * maxtime, 32 clear the transposition table.
 * The first call initialises the engine (as the command "initvorn" does),
 * with its progress in `str`; it allocates the transposition table, 128 MB
 * unless "set hashsize" was sent before. After "exit" the next call
 * initialises again.
 * With no legal move the board is left as it is and a loss is claimed. A
 * `color` other than 1 or 2, or a board with more than 12 pieces of one
 * colour, is refused: the board is left as it is, `str` says why, and the
 * result is VORN_UNKNOWN. `str` and `playnow` may be null. */
VORN_EXPORT int VORN_CALL getmove(int board[8][8], int color, double maxtime, char str[VORN_STATUSTEXTSIZE],
                                  int* playnow, int info);

/* Results of enginecommand. */
#define VORN_COMMANDFAILED 0
#define VORN_COMMANDDONE 1

/* Carries out one command line and writes its reply into `reply`; returns
 * VORN_COMMANDDONE when the command was recognised and carried out, else
 * VORN_COMMANDFAILED (a command that is not recognised leaves `reply` as it
 * was; "set allscores" returns VORN_COMMANDFAILED in any case). Commands:
 *   name, about, help
 *   initvorn                 initialise now (getmove does it on its first call)
 *   exit                     release the databases; later calls initialise again
 *   set hashsize|dbmbytes|book|allscores N,  set dbpath PATH
 *   get hashsize|dbmbytes|book|allscores|dbpath|protocolversion|gametype
 *   staticevaluation POSITION   the terms of the static evaluation
 *   perft POSITION DEPTH        the number of move sequences of DEPTH plies
 * POSITION is a text such as "B:W21,22,23:B1,2,K9" (side to move, then the
 * white and the black pieces, K for kings). Words longer than 255
 * characters are refused. "set hashsize" takes 1..16384 MB (other values
 * are clamped) and names in its reply the size it could allocate. The first
 * call of all loads the settings, which persist from run to run.
 *
 * Threads: a host calls the engine on one thread at a time, except that
 * while getmove, analyze or bookgen searches another thread may set the
 * play-now flag and send commands. During a search, a command that would
 * change what the search reads (every "set", "exit", "initvorn") is refused:
 * it returns VORN_COMMANDFAILED with a reply that says the engine is
 * searching, and nothing changes; "get", "name", "about" and the other
 * commands answer. A second search call waits for the first to end. */
VORN_EXPORT int VORN_CALL enginecommand(const char* command, char reply[VORN_REPLYSIZE]);

/* A position in the engine's own form: bit j of a piece set is the dark
 * square in row j / 4 (row 0 is black's back row), place j % 4 within the
 * row, that is square number 4 * (j / 4) + 4 - j % 4. */
typedef struct vorn_position {
    unsigned int blackmen;
    unsigned int blackkings;
    unsigned int whitemen;
    unsigned int whitekings;
    int color; /* VORN_BLACK or VORN_WHITE to move */
} vorn_position;

/* Modes of analyze. Any other value: search until the value is decided
 * (beyond 1900 in absolute terms) or depth 97 is done. */
#define VORN_ANALYZE_TIME 0
#define VORN_ANALYZE_DEPTH 1

/* Searches `*position` (left unchanged) and returns its value for the side
 * to move, -2000..2000: above 1900 a won position, below -1900 a lost one,
 * -2000 when the side to move has no move. `ignored` is not read. Mode
 * VORN_ANALYZE_TIME stops after the first iteration that ends past half of
 * `maxtime` seconds, VORN_ANALYZE_DEPTH after depth `maxdepth` in plies;
 * both search depth 3 at least. `*staticevaluation` (may be null) receives
 * the static evaluation of the position. Initialises the engine when needed
 * and empties the transposition table; must not run during a getmove call.
 * A null position, a color other than 1 or 2 or more than 12 pieces of one
 * colour return 0 with a static evaluation of 0. */
VORN_EXPORT int VORN_CALL analyze(const vorn_position* position, void* ignored, int mode, int maxdepth,
                                  double maxtime, int* staticevaluation);

/* The values array of bookgen holds this many values. */
#define VORN_BOOKGENMOVES 28

/* Modes of bookgen. Any other value: search until the best value is decided
 * (beyond 1900 in absolute terms) or depth 97 is done. */
#define VORN_BOOKGEN_TIME 0
#define VORN_BOOKGEN_DEPTH 1

/* Searches every legal move of a position for a host that builds an opening
 * book. `pieces` holds the black men, black kings, white men and white kings
 * (the piece sets of vorn_position), `color` the side to move. `*nmoves`
 * receives the number of legal moves and values[i] the value of the i-th
 * legal move in the engine's generation order (the captures when there is
 * one, else the other moves), from the point of view of the side to move;
 * a move more than 120 below the best keeps a value that bounds its true
 * value from above. Returns the best value. Mode VORN_BOOKGEN_TIME stops
 * after the first iteration that ends past half of `seconds`, or earlier
 * on a long run of drawn iterations; VORN_BOOKGEN_DEPTH after depth
 * `depthlimit` in plies; both search depth 3 at least. Progress goes to the
 * standard output. At most VORN_BOOKGENMOVES values are written: a position
 * with more legal moves reports the first VORN_BOOKGENMOVES of them. Null
 * pointers, a color other than 1 or 2, overlapping piece sets or more than
 * 12 pieces of one colour give no moves and 0. Initialises the engine when
 * needed; must not run during a getmove call. */
VORN_EXPORT int VORN_CALL bookgen(const unsigned int pieces[4], int color, int* nmoves,
                                  int values[VORN_BOOKGENMOVES], int mode, int depthlimit, double seconds);

#ifdef __cplusplus
}
#endif

#endif /* VORN_H */
