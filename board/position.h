// The bitboard position, the move record, the move list and the board geometry.
//
// Bit j (0..31) of a piece set is one dark square: row j / 4 (row 0 is black's
// back row), place j % 4 within the row. Black men move toward higher bits,
// white men toward lower bits. Every neighbour relation is a logical shift by
// 3, 4 or 5 under one of the row masks below.
#pragma once

#include <bit>
#include <cstdint>

namespace vorn {

constexpr int BLACK = 2;
constexpr int WHITE = 1;

struct position {
    uint32_t blackmen;
    uint32_t blackkings;
    uint32_t whitemen;
    uint32_t whitekings;
    int32_t color;  // 2 = black to move, 1 = white; the other side is color ^ 3
};

// A move is four exclusive-or masks in piece-set order: making and unmaking
// are the same operation (plus color ^ 3).
struct move {
    uint32_t blackmen;
    uint32_t blackkings;
    uint32_t whitemen;
    uint32_t whitekings;
};

// Move list capacity. The transposition table and the book keep a best move
// as a 5-bit index, and slot 27 doubles as "no preferred move", which is the
// historical list size of 28. Positions full of kings can have more moves or
// capture paths than that, so the lists are larger: every legal move is
// generated and playable; a best move with an index of 32 or more is simply
// never stored (see MAXSTOREDINDEX).
constexpr int MAXMOVES = 128;
constexpr int NOHASHMOVE = 27;
constexpr int MAXSTOREDINDEX = 31;

struct movelist {
    move moves[MAXMOVES];
    int32_t values[MAXMOVES];
};

// Row masks of the diagonal steps.
constexpr uint32_t MASK_L3 = 0x0e0e0e0e;    // sources of +3, destinations of -3
constexpr uint32_t MASK_ODD4 = 0x00f0f0f0;  // odd rows 1, 3, 5
constexpr uint32_t MASK_EVEN4 = 0xff0f0f0f; // sources of +4 from even rows (row 7 shifts out)
constexpr uint32_t MASK_L5 = 0x00707070;    // sources of +5, destinations of -5
constexpr uint32_t MASK_EVENROWS = 0x0f0f0f0f;
constexpr uint32_t ROW7 = 0xf0000000;       // black men crown here
constexpr uint32_t ROW0 = 0x0000000f;       // white men crown here
constexpr uint32_t CENTRE = 0x00666600;

constexpr int squarenumber(int bit) { return 4 * (bit / 4) + 4 - (bit % 4); }
constexpr int squarebit(int square) { return 4 * ((square - 1) / 4) + 3 - ((square - 1) % 4); }

inline int bitindex(uint32_t x) { return std::countr_zero(x); }
inline int popcount(uint32_t x) { return std::popcount(x); }
inline uint32_t lowestbit(uint32_t x) { return x & (0u - x); }

inline uint32_t blackpieces(const position& p) { return p.blackmen | p.blackkings; }
inline uint32_t whitepieces(const position& p) { return p.whitemen | p.whitekings; }
inline uint32_t occupied(const position& p) { return p.blackmen | p.blackkings | p.whitemen | p.whitekings; }
inline uint32_t emptysquares(const position& p) { return ~occupied(p); }

// Make or unmake a move in place.
inline void makemove(position& p, const move& m) {
    p.blackmen ^= m.blackmen;
    p.blackkings ^= m.blackkings;
    p.whitemen ^= m.whitemen;
    p.whitekings ^= m.whitekings;
    p.color ^= 3;
}

// The child position, leaving the parent as it is.
inline position aftermove(const position& p, const move& m) {
    position q = p;
    makemove(q, m);
    return q;
}

// The mover's from-to signature: its men mask OR its kings mask.
inline uint32_t signature(const move& m, int color) {
    return color == BLACK ? (m.blackmen | m.blackkings) : (m.whitemen | m.whitekings);
}

inline bool iscapture(const move& m, int color) {
    return color == BLACK ? (m.whitemen | m.whitekings) != 0 : (m.blackmen | m.blackkings) != 0;
}

inline bool operator==(const move& a, const move& b) {
    return a.blackmen == b.blackmen && a.blackkings == b.blackkings && a.whitemen == b.whitemen &&
           a.whitekings == b.whitekings;
}

inline bool operator==(const position& a, const position& b) {
    return a.blackmen == b.blackmen && a.blackkings == b.blackkings && a.whitemen == b.whitemen &&
           a.whitekings == b.whitekings && a.color == b.color;
}

inline bool ismovezero(const move& m) { return (m.blackmen | m.blackkings | m.whitemen | m.whitekings) == 0; }

// The four piece counts in piece-set order; always the population counts of
// the four sets. Each lies in 0..12.
struct piececount {
    int32_t bm;
    int32_t bk;
    int32_t wm;
    int32_t wk;
};

inline piececount countpieces(const position& p) {
    return piececount{popcount(p.blackmen), popcount(p.blackkings), popcount(p.whitemen), popcount(p.whitekings)};
}

constexpr position startposition() { return position{0x00000fffu, 0, 0xfff00000u, 0, BLACK}; }

// The colour-flipped half-turn: bit b goes to bit 31 - b, black and white
// exchange their pieces and the other side moves. Every evaluation rule has
// its mirror rule under this map.
inline uint32_t reversebits(uint32_t x) {
    x = ((x >> 1) & 0x55555555u) | ((x & 0x55555555u) << 1);
    x = ((x >> 2) & 0x33333333u) | ((x & 0x33333333u) << 2);
    x = ((x >> 4) & 0x0f0f0f0fu) | ((x & 0x0f0f0f0fu) << 4);
    x = ((x >> 8) & 0x00ff00ffu) | ((x & 0x00ff00ffu) << 8);
    return (x >> 16) | (x << 16);
}

inline position mirrored(const position& p) {
    return position{reversebits(p.whitemen), reversebits(p.whitekings), reversebits(p.blackmen),
                    reversebits(p.blackkings), p.color ^ 3};
}

}  // namespace vorn
