// The tuned weights of the evaluation, in internal units (a man is 183).
//
// Pairs named ...open and ...end are blended by the number of pieces n: the
// open weight holds fully at 24 pieces, the end weight at 8, linearly in
// between (and beyond 8, extrapolated).
#pragma once

#include <cstdint>

namespace vorn {

struct evalweightlist {
    int32_t manvalue;
    int32_t kingvalue;
    int32_t fourfive;         // five pieces against four
    int32_t fivesix;          // six pieces against five
    int32_t kingsurplusfive;  // five against five, two or more kings ahead
    int32_t kingsurplussix;   // six against six, two or more kings ahead
    int32_t tradedown;        // the side ahead gains as material comes off
    int32_t guardrow;
    int32_t guardrowplus;
    int32_t guardfull;
    int32_t guardbridge;
    int32_t crampopen;
    int32_t crampgap;
    int32_t cornerlock;
    int32_t cornerlockextra;
    int32_t centreheld;
    int32_t centrelane;
    int32_t outpost;
    int32_t outpostfree;
    int32_t runawayrow6;
    int32_t runawayrow5;
    int32_t runawayrow4;
    int32_t kingbehindpair;
    int32_t kingpressure;
    int32_t kingpairedge;
    int32_t tempoopen;
    int32_t tempoend;
    int32_t kingcentre;
    int32_t kingtrapped;
    int32_t kingcornered;
    int32_t kingsealed;
    int32_t kingsingle;
    int32_t kingdoublecorner;
    int32_t kingnearloose;
    int32_t kingfarloose;
    int32_t kingholdone;
    int32_t kingholdtwo;
    int32_t kingonly;
    int32_t kingonlyfree;
    int32_t balance;
    int32_t spreadopen;
    int32_t spreadend;
    int32_t crampside;
    int32_t crampstrongopen;
    int32_t crampstrongend;
    int32_t cramp;
    int32_t holdedge;
    int32_t hole;
    int32_t holdcorner;
    int32_t holdbridge;
    int32_t holdbridgeking;
    int32_t holdthree;
    int32_t holdfour;
    int32_t holdtwo;
    int32_t holdfourloose;
    int32_t holdcornerthree;
    int32_t holdcornertwo;
    int32_t holdcentre;
    int32_t kingdoublecornerfree;
    int32_t loosepair;
    int32_t loosepairking;
    int32_t runawayrace;
    int32_t kingtrappedbig;
    int32_t kingnocentre;
    int32_t spare1;  // read by nothing
    int32_t spare2;  // read by nothing
    int32_t kingmanpattern;
    int32_t runawayguard;
    int32_t manbehind;
    int32_t contact;
    int32_t backgapeven;
    int32_t backgap;
};

// The weights are fixed at build time: every term reads them as constants.
inline constexpr evalweightlist evalweights = {
    .manvalue = 183,
    .kingvalue = 238,
    .fourfive = 53,
    .fivesix = 16,
    .kingsurplusfive = -2,
    .kingsurplussix = 11,
    .tradedown = 1,
    .guardrow = 52,
    .guardrowplus = 85,
    .guardfull = 126,
    .guardbridge = 88,
    .crampopen = 9,
    .crampgap = 6,
    .cornerlock = 38,
    .cornerlockextra = 3,
    .centreheld = -4,
    .centrelane = 3,
    .outpost = 1,
    .outpostfree = 6,
    .runawayrow6 = 19,
    .runawayrow5 = 6,
    .runawayrow4 = -4,
    .kingbehindpair = 33,
    .kingpressure = 16,
    .kingpairedge = 10,
    .tempoopen = -4,
    .tempoend = 4,
    .kingcentre = 7,
    .kingtrapped = 86,
    .kingcornered = 29,
    .kingsealed = 39,
    .kingsingle = 48,
    .kingdoublecorner = 73,
    .kingnearloose = 9,
    .kingfarloose = 6,
    .kingholdone = 4,
    .kingholdtwo = 41,
    .kingonly = 14,
    .kingonlyfree = 16,
    .balance = 7,
    .spreadopen = 35,
    .spreadend = 3,
    .crampside = 3,
    .crampstrongopen = 54,
    .crampstrongend = 23,
    .cramp = 12,
    .holdedge = 10,
    .hole = 33,
    .holdcorner = 1,
    .holdbridge = 19,
    .holdbridgeking = -1,
    .holdthree = 33,
    .holdfour = 34,
    .holdtwo = 93,
    .holdfourloose = 41,
    .holdcornerthree = 24,
    .holdcornertwo = 12,
    .holdcentre = 43,
    .kingdoublecornerfree = 65,
    .loosepair = 5,
    .loosepairking = 4,
    .runawayrace = 28,
    .kingtrappedbig = 172,
    .kingnocentre = 3,
    .spare1 = 0,
    .spare2 = 0,
    .kingmanpattern = 23,
    .runawayguard = 179,
    .manbehind = 39,
    .contact = 2,
    .backgapeven = -1,
    .backgap = 9,
};

}  // namespace vorn
