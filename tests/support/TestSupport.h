#pragma once

// What the tests share, without any toolkit: files and folders, the pieces a
// run made, GPX fixtures and the fixed clock.

#include "runtime/Clock.h"

#include <cstdint>
#include <string>
#include <vector>

std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& bytes);
bool fileExists(const std::string& path);
// How many entries the folder holds.
size_t filesIn(const std::string& folder);

// A new empty folder, removed with all it holds when the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    // A path in the folder.
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// The stamp every refreshed header gets from fixedClock.
inline constexpr const char* fixedStamp = "2024-03-07T09:05:01.042";
DateTime fixedClock();

// The names of the pieces made of the input at path ("x.gpx": x000.gpx,
// x001.gpx, ...), in order, as long as they exist.
std::vector<std::string> pieceNames(const std::string& input);
// What they hold.
std::vector<std::string> listPieces(const std::string& input);
// Removes them.
void removePieces(const std::string& input);
// The pieces made by a process with its own clock: the header time of every
// piece after the first is set to fixedStamp, as if the clock had been the
// tests' fixed one.
std::vector<std::string> listPiecesAtFixedTime(const std::string& input);
// A piece after the first with its header time set to fixedStamp.
std::string withFixedTime(std::string piece);

// GPX fixtures with CR LF line ends: a three-line header (declaration,
// <gpx>, a time element), waypoints of four lines each, named GCn from
// `first` on, whose description holds descBytes letters, and a whole file of
// both closed with </gpx>.
std::string gpxHeader();
std::string gpxWaypoints(int count, size_t descBytes, int first = 0);
std::string gpxFixture(int waypoints, size_t descBytes = 200);

// The last line of a text, without its line end.
std::string lastLine(const std::string& text);
