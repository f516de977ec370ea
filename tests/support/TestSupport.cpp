/*
 * Supports tests that run a split on real files: a TempDir gives each test a private folder, the
 * file helpers move raw bytes in and out of it, and the piece helpers collect the output by
 * probing numbered names beside the input. Listing, removing and time-fixing all go through
 * pieceNames, so they agree on which files count as pieces. The fixture builders return text and
 * touch no files.
 */
#include "support/TestSupport.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#ifdef _WIN32
#include <process.h>
#endif

namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty string, so a test that must tell missing from
// empty asks fileExists.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

bool fileExists(const std::string& path) {
    return fs::exists(path);
}

size_t filesIn(const std::string& folder) {
    return static_cast<size_t>(
        std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

TempDir::TempDir() {
#ifdef _WIN32
    // A name no other folder has: the process, a clock tick and a count.
    static unsigned count = 0;
    for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
        const fs::path candidate =
            fs::temp_directory_path() /
            ("dortelgpx-test-" + std::to_string(_getpid()) + "-" +
             std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()) + "-" +
             std::to_string(++count));
        std::error_code ec;
        // False for a name already taken, which sends the loop on to another candidate.
        if (fs::create_directory(candidate, ec)) {
            // Forward slashes, as the tests join names with them.
            path_ = candidate.generic_string();
        }
    }
    if (path_.empty()) {
        throw std::runtime_error("no temporary folder in " + fs::temp_directory_path().string());
    }
#else
    std::string pattern = (fs::temp_directory_path() / "dortelgpx-test-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
        throw std::runtime_error("no temporary folder in " + fs::temp_directory_path().string());
    }
    // mkdtemp has replaced the X's in place, so pattern now holds the real name.
    path_ = pattern;
#endif
}

TempDir::~TempDir() {
    std::error_code ignored;
    // A test may have closed a folder to its owner.
    for (const auto& entry : fs::recursive_directory_iterator(path_, ignored)) {
        if (entry.is_directory(ignored)) {
            // Done while the iterator still stands on the folder, before its next step enters it;
            // a closed folder could be neither listed nor emptied.
            fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
        }
    }
    fs::remove_all(path_, ignored);
}

// The same moment as fixedStamp, milliseconds included; change both together.
DateTime fixedClock() {
    return {2024, 3, 7, 9, 5, 1, 42};
}

std::vector<std::string> pieceNames(const std::string& input) {
    const std::string extension = fs::path(input).extension().string();
    const std::string base = input.substr(0, input.size() - extension.size());
    std::vector<std::string> names;
    // Stops at the first missing number: with x000, x001 and x003 present, x003 is not listed.
    // Past 999 the number just grows to four digits.
    for (;;) {
        char number[32];
        std::snprintf(number, sizeof number, "%03zu", names.size());
        const std::string name = base + number + extension;
        if (!fs::is_regular_file(name)) {
            return names;
        }
        names.push_back(name);
    }
}

std::vector<std::string> listPieces(const std::string& input) {
    std::vector<std::string> pieces;
    for (const std::string& name : pieceNames(input)) {
        pieces.push_back(readFile(name));
    }
    return pieces;
}

void removePieces(const std::string& input) {
    for (const std::string& name : pieceNames(input)) {
        fs::remove(name);
    }
}

std::string withFixedTime(std::string piece) {
    const std::string stamp = fixedStamp;
    const size_t time = piece.find("<time>");
    // 6 is the length of "<time>". The 23 characters after it are overwritten in place, so the old
    // stamp must be as long; a 20-character one would lose the start of its closing tag.
    if (time != std::string::npos && piece.size() >= time + 6 + stamp.size()) {
        piece.replace(time + 6, stamp.size(), stamp);
    }
    return piece;
}

std::vector<std::string> listPiecesAtFixedTime(const std::string& input) {
    std::vector<std::string> pieces = listPieces(input);
    // Starts at 1 because the first piece keeps its own header time.
    for (size_t k = 1; k < pieces.size(); ++k) {
        pieces[k] = withFixedTime(std::move(pieces[k]));
    }
    return pieces;
}

std::string gpxHeader() {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
           "<gpx version=\"1.0\" creator=\"test\">\r\n"
           "<time>2020-01-01T00:00:00Z</time>\r\n";
}

std::string gpxWaypoints(int count, size_t descBytes, int first) {
    std::string out;
    for (int i = first; i < first + count; ++i) {
        out += "<wpt lat=\"49." + std::to_string(i) + "\" lon=\"16.6\">\r\n<name>GC" +
               std::to_string(i) + "</name>\r\n<desc>" +
               std::string(descBytes, static_cast<char>('a' + i % 26)) + "</desc>\r\n</wpt>\r\n";
    }
    return out;
}

std::string gpxFixture(int waypoints, size_t descBytes) {
    return gpxHeader() + gpxWaypoints(waypoints, descBytes) + "</gpx>\r\n";
}

std::string lastLine(const std::string& text) {
    const size_t end = text.find_last_not_of('\n');
    const size_t start = text.rfind('\n', end);
    // With no line break found, end - start wraps round to end + 1, the whole line: "ab\n" has end
    // 1 and gives 2 characters.
    return text.substr(start == std::string::npos ? 0 : start + 1, end - start);
}
