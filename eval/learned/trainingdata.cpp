// Reading and writing training records.
#include "eval/learned/trainingdata.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

namespace vorn::learned {
namespace {

// Turns training records into little-endian bytes and back, independently of the machine's byte
// order and struct padding. Reading loads the whole file, lets its first bytes choose between
// plain and labelled records, then decodes and checks the records one after another, stopping at
// the first bad one. Writing builds all bytes in memory and hands them to the file in one call.
// The field order in appendrecord and the offsets in readrecord must change together.
void putu32(std::vector<uint8_t>& out, uint32_t v) {
    for (int k = 0; k < 4; ++k) out.push_back(static_cast<uint8_t>(v >> (8 * k)));
}

// Goes through uint16_t so that negative values split into plain bytes: -2 is stored as FE FF.
void putu16(std::vector<uint8_t>& out, int16_t value) {
    const auto v = static_cast<uint16_t>(value);
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

int16_t readi16(const uint8_t* at) {
    return static_cast<int16_t>(static_cast<uint16_t>(at[0] | static_cast<uint16_t>(at[1]) << 8));
}

uint32_t readu32(const uint8_t* at) {
    return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 | static_cast<uint32_t>(at[2]) << 16 |
           static_cast<uint32_t>(at[3]) << 24;
}

// A record's position must be one: pieces on distinct squares, a side to
// move, a result of -1, 0 or 1.
bool plausible(const trainingrecord& r) {
    const position& p = r.p;
    // Covers all six pairs of the four piece sets; any bit left over is a square claimed twice.
    const uint32_t shared = (p.blackmen & (p.blackkings | p.whitemen | p.whitekings)) |
                            (p.blackkings & (p.whitemen | p.whitekings)) | (p.whitemen & p.whitekings);
    return shared == 0 && (p.color == BLACK || p.color == WHITE) && r.result >= -1 && r.result <= 1 &&
           popcount(blackpieces(p)) <= 12 && popcount(whitepieces(p)) <= 12;
}

trainingrecord readrecord(const uint8_t* at) {
    trainingrecord r;
    r.p.blackmen = readu32(at);
    r.p.blackkings = readu32(at + 4);
    r.p.whitemen = readu32(at + 8);
    r.p.whitekings = readu32(at + 12);
    r.p.color = at[16];
    // The byte 255 becomes -1 again. Other values pass through here and are left for plausible to
    // reject.
    r.result = static_cast<int8_t>(at[17]);
    r.handvalue = readi16(at + 18);
    return r;
}

bool haslabelledheader(const std::vector<uint8_t>& bytes) {
    // The size is tested first so that memcmp never reads past a shorter file. The terminating
    // zero of LABELLEDMAGIC is not part of the header.
    return bytes.size() >= LABELLEDHEADER && std::memcmp(bytes.data(), LABELLEDMAGIC, LABELLEDHEADER) == 0;
}

void putheader(std::vector<uint8_t>& out) { out.insert(out.end(), LABELLEDMAGIC, LABELLEDMAGIC + LABELLEDHEADER); }

bool writebytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose comes first so that the file is closed even after a short write. Its result counts
    // too, since buffered bytes may fail only when flushed.
    return std::fclose(f) == 0 && written;
}

}  // namespace

void appendrecord(std::vector<uint8_t>& out, const trainingrecord& r) {
    putu32(out, r.p.blackmen);
    putu32(out, r.p.blackkings);
    putu32(out, r.p.whitemen);
    putu32(out, r.p.whitekings);
    out.push_back(static_cast<uint8_t>(r.p.color));
    out.push_back(static_cast<uint8_t>(r.result));
    putu16(out, r.handvalue);
}

// The label goes last, so the first RECORDSIZE bytes match a plain record and readrecord serves
// both kinds. A record without a label is written with NOLABEL.
void appendlabelledrecord(std::vector<uint8_t>& out, const trainingrecord& r) {
    appendrecord(out, r);
    putu16(out, r.label);
}

bool readtrainingbytes(const std::vector<uint8_t>& bytes, const std::string& name,
                       std::vector<trainingrecord>& records, std::string& why) {
    const bool labelled = haslabelledheader(bytes);
    const size_t first = labelled ? LABELLEDHEADER : 0, size = labelled ? LABELLEDSIZE : RECORDSIZE;
    // A labelled file of 52 bytes holds (52 - 8) / 22 = 2 records. An empty file passes as a plain
    // one with no records.
    if ((bytes.size() - first) % size != 0) {
        why = name + ": " + std::to_string(bytes.size()) + " bytes is no whole number of records";
        return false;
    }
    records.reserve(records.size() + (bytes.size() - first) / size);
    for (size_t at = first; at < bytes.size(); at += size) {
        trainingrecord r = readrecord(bytes.data() + at);
        // In plain files the label keeps its default, NOLABEL.
        if (labelled) r.label = readi16(bytes.data() + at + RECORDSIZE);
        if (!plausible(r)) {
            why = name + ": record " + std::to_string((at - first) / size) + " holds no position";
            // Records before the bad one have already been appended and stay there, so after false
            // the caller cannot take records as unchanged.
            return false;
        }
        records.push_back(r);
    }
    return true;
}

bool readtrainingfile(const std::string& path, std::vector<trainingrecord>& records, std::string& why) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        why = path + ": cannot be read";
        return false;
    }
    // The parentheses around the first argument keep this from being parsed as a function
    // declaration.
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return readtrainingbytes(bytes, path, records, why);
}

// Writes plain records only: labels held in records are dropped.
bool writetrainingfile(const std::string& path, const std::vector<trainingrecord>& records) {
    std::vector<uint8_t> bytes;
    bytes.reserve(records.size() * RECORDSIZE);
    for (const trainingrecord& r : records) appendrecord(bytes, r);
    return writebytes(path, bytes);
}

bool writelabelledfile(const std::string& path, const std::vector<trainingrecord>& records) {
    std::vector<uint8_t> bytes;
    bytes.reserve(LABELLEDHEADER + records.size() * LABELLEDSIZE);
    putheader(bytes);
    for (const trainingrecord& r : records) appendlabelledrecord(bytes, r);
    return writebytes(path, bytes);
}

}  // namespace vorn::learned
