#pragma once

#include <cstdint>
#include <string>
#include <vector>

// What a split must give, stated on its own terms and independent of the
// program's code, for the property test and the fuzz target.
//
// A line of the input ends at a CR, or at an LF that does not follow a CR; the
// LF of a CR LF pair belongs to no line; bytes after the last line end form a
// last line. The lines of the pieces, without the header line(s) that open
// each later piece and without the empty line and "</gpx>" that close each
// earlier piece, are exactly the input's lines, each ended with CR LF. Each
// earlier piece ends with its first line containing "</wpt>" (looked for
// before the line's first NUL) that brings the piece's counted bytes (line
// length + 2 for each of its input lines) to the limit. Each later piece opens
// with the header, the input lines before the first line that contains "<wpt"
// followed by a blank, a tab or the end of the line, joined with CR LF, its
// time refreshed with `stamp`. An input no larger than the limit gives no
// piece at all.
//
// Returns "" when `pieces` are what the input gives, else a description of
// the first difference.
std::string checkPieces(const std::string& input, int64_t limit, const std::string& stamp,
                        const std::vector<std::string>& pieces);

// Writes input as "in.gpx" into the empty folder, splits it with the engine
// at a limit of kib KiB and the fixed clock, and checks the pieces by checkPieces, the folder
// (nothing in it but the input and its numbered pieces) and the input (unchanged). The pieces are
// removed afterwards. Returns "" or what is wrong.
std::string splitAndCheck(const std::string& folder, const std::string& input, int kib);

// A fuzzer's input: its first byte gives a limit of 1 to 8 KiB, the rest is
// the file to split.
struct FuzzCase {
    int kib;
    std::string input;
};
FuzzCase fuzzCase(const uint8_t* data, size_t size);

// The input's lines by the rule above.
std::vector<std::string> inputLines(const std::string& input);

// The header with its time refreshed: the last "<time>" that starts at or
// before the header's ninth-last byte has its value replaced whole by the
// stamp when "</time>" follows within the stamp's length, and otherwise its
// first bytes overwritten by the stamp, never past the header's end.
std::string refreshedHeader(const std::string& header, const std::string& stamp);

// Bytes made readable for a failure message.
std::string shown(const std::string& bytes, size_t max = 80);
