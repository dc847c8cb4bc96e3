// Board geometry for the evaluation: square masks, the four diagonal
// directions and a view of the position from either side.
//
// Every rule of the evaluation is written once, as black sees the board, and
// instantiated for white through the half-turn (bit b <-> bit 31 - b, square
// s <-> square 33 - s). Masks are formed at compile time, so the white rule
// costs exactly what the black one does.
#pragma once

#include <bit>
#include <cstdint>

#include "board/directions.h"
#include "board/position.h"

namespace vorn::evalbits {

// The mask of standard square s (1..32), and of several squares.
constexpr uint32_t sq(int s) { return 1u << squarebit(s); }
template <class... T>
constexpr uint32_t sqs(T... s) {
    return (0u | ... | sq(s));
}

// Bit b to bit 31 - b.
constexpr uint32_t flip(uint32_t x) {
    uint32_t r = 0;
    for (int b = 0; b < 32; ++b) r |= ((x >> b) & 1u) << (31 - b);
    return r;
}

constexpr uint32_t EDGE = 0xf181818f;       // squares 1-5, 12, 13, 20, 21, 28-32
constexpr uint32_t SIDEEDGE = 0x81818181;   // files 0 and 7
constexpr uint32_t CENTRE8 = 0x00666600;    // squares 10, 11, 14, 15, 18, 19, 22, 23
constexpr uint32_t CENTRE4 = 0x00066000;    // squares 14, 15, 18, 19

static_assert(EDGE == sqs(1, 2, 3, 4, 5, 12, 13, 20, 21, 28, 29, 30, 31, 32));
static_assert(SIDEEDGE == sqs(4, 12, 20, 28, 5, 13, 21, 29));
static_assert(CENTRE8 == sqs(10, 11, 14, 15, 18, 19, 22, 23));
static_assert(CENTRE4 == sqs(14, 15, 18, 19));

// The four diagonal neighbours of every square of a set.
using vorn::downleft;
using vorn::downright;
using vorn::upleft;
using vorn::upright;

// In front of black men (one row up) and of white men (one row down).
// (The same as the unions of the directions, with fewer masks.)
constexpr uint32_t frontblack(uint32_t s) { return (s << 4) | ((s & 0x0e0e0e0eu) << 3) | ((s & 0x70707070u) << 5); }
constexpr uint32_t frontwhite(uint32_t s) { return (s >> 4) | ((s & 0x70707070u) >> 3) | ((s & 0x0e0e0e0eu) >> 5); }
constexpr uint32_t neighbours(uint32_t s) {
    const uint32_t a = s & 0x0e0e0e0eu, b = s & 0x70707070u;
    return (s << 4) | (s >> 4) | (a << 3) | (a >> 5) | (b << 5) | (b >> 3);
}
constexpr bool frontsagree() {
    for (int bit = 0; bit < 32; ++bit) {
        const uint32_t s = 1u << bit;
        if (frontblack(s) != (upright(s) | upleft(s)) || frontwhite(s) != (downright(s) | downleft(s))) return false;
    }
    return true;
}
static_assert(frontsagree());

static_assert(frontblack(sq(1)) == sqs(5, 6) && frontblack(sq(4)) == sq(8) && frontblack(sq(8)) == sqs(11, 12));
static_assert(frontwhite(sq(9)) == sqs(5, 6) && frontwhite(sq(12)) == sq(8) && frontwhite(sq(5)) == sq(1));
static_assert(neighbours(sq(15)) == sqs(10, 11, 18, 19));
static_assert(flip(upright(flip(sq(15)))) == downleft(sq(15)));

inline int count(uint32_t s) { return std::popcount(s); }

// The position as side C sees it: its own pieces, the enemy's, and the
// board turned so that C plays upward from squares 1-4.
template <int C>
struct view {
    static constexpr bool black = C == BLACK;

    // A mask written for black, as it stands for C.
    static consteval uint32_t m(uint32_t blackmask) { return black ? blackmask : flip(blackmask); }
    // Square s as black sees it, for C.
    static consteval uint32_t sq(int s) { return evalbits::sq(black ? s : 33 - s); }
    template <class... T>
    static consteval uint32_t sqs(T... s) {
        return (0u | ... | sq(s));
    }

    // Directions as black names them.
    static constexpr uint32_t upright(uint32_t s) { return black ? evalbits::upright(s) : evalbits::downleft(s); }
    static constexpr uint32_t upleft(uint32_t s) { return black ? evalbits::upleft(s) : evalbits::downright(s); }
    static constexpr uint32_t downright(uint32_t s) { return black ? evalbits::downright(s) : evalbits::upleft(s); }
    static constexpr uint32_t downleft(uint32_t s) { return black ? evalbits::downleft(s) : evalbits::upright(s); }
    static constexpr uint32_t ahead(uint32_t s) { return black ? frontblack(s) : frontwhite(s); }
    // A plain shift by n bits toward C's crowning row (up) or home row (down).
    static constexpr uint32_t up(uint32_t s, int n) { return black ? s << n : s >> n; }
    static constexpr uint32_t down(uint32_t s, int n) { return black ? s >> n : s << n; }
    static constexpr uint32_t behind(uint32_t s) { return black ? frontwhite(s) : frontblack(s); }

    static uint32_t men(const position& p) { return black ? p.blackmen : p.whitemen; }
    static uint32_t kings(const position& p) { return black ? p.blackkings : p.whitekings; }
    static uint32_t enemymen(const position& p) { return black ? p.whitemen : p.blackmen; }
    static uint32_t enemykings(const position& p) { return black ? p.whitekings : p.blackkings; }
    static int mencount(const piececount& c) { return black ? c.bm : c.wm; }
    static int kingcount(const piececount& c) { return black ? c.bk : c.wk; }
    static int enemymencount(const piececount& c) { return black ? c.wm : c.bm; }
    static int enemykingcount(const piececount& c) { return black ? c.wk : c.bk; }
    static bool tomove(const position& p) { return p.color == C; }
};

// All bits of mask set in s.
constexpr bool all(uint32_t s, uint32_t mask) { return (s & mask) == mask; }

}  // namespace vorn::evalbits
