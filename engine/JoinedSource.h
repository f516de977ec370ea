#pragma once

#include "engine/GpxTime.h"
#include "runtime/BlockSource.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

// One input of a join: a file, or a member of a zip (path is then the zip's).
struct JoinInput {
    std::string path;
    std::string memberName;
    std::shared_ptr<BlockSource> source;
};

// What the beginning of an input tells, read before the join starts.
struct InputHead {
    // The input up to its first waypoint, route or track (or its "</gpx>").
    std::string header;
    // The first time in the header, its XML declaration's encoding (upper
    // case; "UTF-8" where none is declared), and its <gpx> start tag's
    // version, default namespace and prefixes with their URIs.
    std::optional<GpxInstant> time;
    std::string encoding;
    std::string version;
    std::string defaultNamespace;
    std::vector<std::pair<std::string, std::string>> prefixes;
    // Where the ">" of the <gpx> start tag is in header (npos: none).
    size_t gpxTagEnd = std::string::npos;
};

// The names of the waypoints written, and those left out as duplicates.
struct DuplicateNames {
    std::set<std::string> names;
    int64_t skipped = 0;
    // The first few left out.
    std::vector<std::string> shown;
};

// Several GPX inputs read as one: the header of the first (newest) one, then
// the waypoints of all, then their routes, then their tracks (the order GPX
// requires), then the first one's closing part. The inputs are ordered
// newest first by the first time in their header (those without one last,
// ties as given). Element bytes are unchanged; each is written from its
// line's indentation to its end tag, followed by a line end; whatever stands
// between elements is left out. An input is read once for its waypoints,
// and again only for the kinds it holds. With skipDuplicates, a waypoint
// whose name equals that of one already written is left out (held at most
// 64 KiB to find its name; one whose name comes later is kept).
//
// open() reads the beginning of every input and raises where they cannot be
// joined (another GPX version, default namespace or encoding; a prefix
// bound to another URI), naming both inputs. A prefix that a later input
// declares and the first lacks is added to the <gpx> start tag.
class JoinedSource : public BlockSource {
public:
    JoinedSource(std::vector<JoinInput> inputs, bool skipDuplicates);
    ~JoinedSource() override;

    void open() override;
    int64_t size() const override { return size_; }
    std::string_view nextBlock() override;
    void close() override;

    // After open(): the inputs in the order joined, and their sizes.
    const std::vector<JoinInput>& ordered() const { return inputs_; }
    const std::vector<int64_t>& sizes() const { return sizes_; }
    // After the end: the waypoints left out, and the names of the first few.
    int64_t skipped() const { return duplicates_.skipped; }
    const std::vector<std::string>& skippedNames() const { return duplicates_.shown; }

    // The input a line of the joined stream (from 1) came from, as named in
    // an error; "" before the stream has reached it.
    std::string inputAtLine(int64_t line) const;

    // How an input is named in an error.
    static std::string shown(const JoinInput& input);

    class Scanner;

private:
    void order(std::vector<InputHead>& heads);
    void check(const std::vector<InputHead>& heads) const;
    std::string joinedHeader(const std::vector<InputHead>& heads) const;
    bool advance();

    std::vector<JoinInput> inputs_;
    std::vector<int64_t> sizes_;
    const bool skipDuplicates_;
    int64_t size_ = 0;
    std::string header_;
    std::string closing_;
    // The kinds each input holds (bits of 1 << kind), known after its first
    // reading.
    std::vector<unsigned> kinds_;
    // Where the reading stands: the header, then each kind (0 waypoints, 1
    // routes, 2 tracks) over the inputs, then the closing part.
    int phase_ = 0;
    size_t input_ = 0;
    bool reading_ = false;
    bool done_ = false;
    std::unique_ptr<Scanner> scanner_;
    std::string out_;
    DuplicateNames duplicates_;
    // The input the bytes of out_ come from; the lines of the stream so far,
    // and from which line on each input's bytes come (a change of input).
    size_t current_ = 0;
    int64_t lines_ = 0;
    std::vector<std::pair<int64_t, size_t>> segments_;
};
