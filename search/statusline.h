// The status line: written from the status record, the one place its text
// is made. "depth 9/14/7.3  time 0.52s  value=12  nodes 123456  2374kN/s  db 0% cut 91.3% pv 11-15 23-19".
#pragma once

#include <string>

#include "search/searchinfo.h"
#include "search/searchresult.h"

namespace vorn {

// The record of the search si at the root p at depth (quarter plies) after
// `seconds`, with its value and bound; the line is walked from the table
// (pvline), which marks the entries it passes.
searchresult recordsearch(searchinfo* si, const position& p, int depth, double seconds, int value, valuebound bound);

// The record with the counters of si as they stand now, keeping the line
// and times of r: the line of the last probe, counted afresh.
searchresult recount(const searchinfo& si, searchresult r);

// Overwrites the status text (at most STATUSTEXTSIZE bytes) with the line of
// the record. A null status text is left alone.
void writestatusline(char* statustext, const searchresult& r);

// "11-15 23-19 ...": the record's line in the status line's notation (five
// characters a move, a space after each).
std::string linetext(const searchresult& r);

}  // namespace vorn
