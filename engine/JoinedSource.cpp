/*
 * Joins several GPX inputs into one document, handed out block by block. Opening reads the head of
 * each input, sorts the inputs by time, refuses those that do not fit together and builds the
 * common header. Reading then goes in phases: the header, a pass over the inputs for waypoints,
 * one for routes, one for tracks, and the closing part. In each pass a scanner picks the elements
 * of one kind out of an input and appends them to the output buffer. The first pass also notes
 * which kinds each input holds, so that later passes can skip inputs. A record of output lines by
 * input lets a line number be traced back to its source.
 */
#include "engine/JoinedSource.h"

#include "engine/CheckedSource.h"

#include "runtime/Exceptions.h"
#include "runtime/Language.h"
#include "runtime/Text.h"

#include <algorithm>
#include <cstring>

namespace {

// How much of an input's beginning is held to find its header, and how much
// of a waypoint to find its name, of the closing part.
constexpr size_t maxHeader = size_t{16} << 20;
constexpr size_t maxWaypointHeld = size_t{64} << 10;
constexpr size_t maxClosing = size_t{64} << 10;
// The longest markup looked at after a "<": "<![CDATA[" and one more byte.
constexpr size_t lookahead = 10;
// How many skipped names the log shows.
constexpr size_t namesShown = 5;

// The position in these two arrays is the element's kind: it picks the bit in `kinds`, and a
// pass's kind is its phase less one.
constexpr const char* elementStarts[] = {"<wpt", "<rte", "<trk"};
constexpr const char* elementEnds[] = {"</wpt>", "</rte>", "</trk>"};

// `at` must not lie past the end of text, where substr throws; a text that ends too soon simply
// does not match.
bool startsWith(std::string_view text, size_t at, std::string_view what) {
    return text.substr(at, what.size()) == what;
}

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Whether the byte after a tag's name ends the name.
bool endsName(char c) {
    return isSpace(c) || c == '>' || c == '/';
}

// The text of the first element `name` in bytes ("<name>...</name>"), trimmed;
// nothing while it is not complete.
std::optional<std::string> elementText(std::string_view bytes, std::string_view name) {
    const std::string open = std::string(1, '<').append(name);
    const std::string close = std::string("</").append(name).append(1, '>');
    for (size_t at = bytes.find(open); at != std::string_view::npos;
         at = bytes.find(open, at + 1)) {
        const size_t after = at + open.size();
        // A longer name that begins the same, such as "<names" for "name", is passed over and the
        // search goes on.
        if (after >= bytes.size() || !endsName(bytes[after])) {
            continue;
        }
        const size_t gt = bytes.find('>', after);
        const size_t end = bytes.find(close, gt);
        if (gt == std::string_view::npos || end == std::string_view::npos) {
            return std::nullopt;
        }
        return std::string(TrimXmlSpace(bytes.substr(gt + 1, end - gt - 1)));
    }
    return std::nullopt;
}

// The attributes of a start tag's text after its name, up to its ">".
std::vector<std::pair<std::string, std::string>> attributes(std::string_view tag) {
    std::vector<std::pair<std::string, std::string>> found;
    size_t at = 0;
    while (at < tag.size()) {
        while (at < tag.size() && isSpace(tag[at])) {
            ++at;
        }
        // Each round takes what stands before the next "=" as the name. A trailing "/" has no "="
        // after it and so ends the loop.
        const size_t eq = tag.find('=', at);
        if (eq == std::string_view::npos) {
            break;
        }
        const std::string name(TrimXmlSpace(tag.substr(at, eq - at)));
        size_t quote = eq + 1;
        while (quote < tag.size() && isSpace(tag[quote])) {
            ++quote;
        }
        // A value without quotes ends the reading; the attributes found up to there are kept.
        if (quote >= tag.size() || (tag[quote] != '"' && tag[quote] != '\'')) {
            break;
        }
        const size_t end = tag.find(tag[quote], quote + 1);
        if (end == std::string_view::npos) {
            break;
        }
        // The value is taken as it stands between its quotes, with entities left undecoded.
        found.emplace_back(name, std::string(tag.substr(quote + 1, end - quote - 1)));
        at = end + 1;
    }
    return found;
}

// The ">" that ends the start tag whose text begins at `from`, outside
// quotes; npos where there is none.
size_t tagEnd(std::string_view text, size_t from) {
    char quote = 0;
    for (size_t at = from; at < text.size(); ++at) {
        const char c = text[at];
        // Inside quotes only the same quote character ends them, so a ">" or the other kind of
        // quote in a value is passed over.
        if (quote != 0) {
            quote = c == quote ? 0 : quote;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            return at;
        }
    }
    return std::string_view::npos;
}

InputHead readHead(std::string header) {
    InputHead head;
    // The header is stored first and then viewed, so that gpxTagEnd is an offset into the stored
    // string, where joinedHeader uses it.
    head.header = std::move(header);
    const std::string_view text = head.header;
    head.encoding = "UTF-8";
    // The declaration may begin at offset 0 to 3, which leaves room for a UTF-8 byte order mark.
    // Without one the encoding stays UTF-8.
    if (const size_t decl = text.find("<?xml"); decl != std::string_view::npos && decl < 4) {
        const size_t end = text.find("?>", decl);
        for (const auto& [name, value] : attributes(text.substr(decl + 5, end - decl - 5))) {
            if (name == "encoding") {
                // Upper case makes "utf-8" and "UTF-8" equal when check compares the inputs.
                head.encoding = UpperCase(value);
            }
        }
    }
    for (size_t at = text.find("<gpx"); at != std::string_view::npos;
         at = text.find("<gpx", at + 1)) {
        // The byte after the name tells the root tag from a longer name that begins with "<gpx".
        if (at + 4 < text.size() && endsName(text[at + 4])) {
            head.gpxTagEnd = tagEnd(text, at + 4);
            const size_t end =
                head.gpxTagEnd == std::string_view::npos ? text.size() : head.gpxTagEnd;
            for (auto& [name, value] : attributes(text.substr(at + 4, end - at - 4))) {
                if (name == "version") {
                    head.version = value;
                } else if (name == "xmlns") {
                    head.defaultNamespace = value;
                } else if (name.rfind("xmlns:", 0) == 0) {
                    head.prefixes.emplace_back(name.substr(6), value);
                }
            }
            break;
        }
    }
    if (const auto time = elementText(text, "time")) {
        // A time that cannot be read leaves the head without one, and the input is sorted last.
        head.time = ParseGpxTime(*time);
    }
    return head;
}

} // namespace

// Scans one input's bytes, block by block, for its waypoints, routes and
// tracks, outside comments, CDATA sections and processing instructions.
// Either it collects the header (everything before the first of them, or
// before "</gpx>") and stops there, or it writes out the elements of one
// kind, each from its indentation to its end tag and a line end, and
// collects what stands from "</gpx>" on.
class JoinedSource::Scanner {
public:
    enum class Mode { Head, Elements };
    using Duplicates = DuplicateNames;

    Scanner(Mode mode, int kind, bool wantClosing, std::string& out, Duplicates* duplicates)
        : mode(mode), kind(kind), wantClosing(wantClosing), out(out), duplicates(duplicates) {}

    // The next block; false once the header is complete (Mode::Head).
    bool feed(std::string_view block) {
        // What the block before left undecided goes in front of this one, so markup split between
        // two blocks is seen whole.
        work.assign(carry);
        work.append(block);
        carry.clear();
        scan(false);
        return !headDone;
    }
    // The input has ended.
    void end() {
        // The carried bytes are scanned once more as final, so nothing is kept back for a block
        // that will not come.
        work.swap(carry);
        carry.clear();
        scan(true);
        if (inElement) {
            // Cut short: what came of the element (written by the scan) is
            // kept as it is.
            emitFrom = work.size();
            finishElement(work.size(), false);
        }
        headDone = true;
    }

    std::string header;
    std::string closing;
    // Bit k is set once an element of kind k has started, whether or not that kind is written out.
    unsigned kinds = 0;
    bool headDone = false;

private:
    enum class State { Outside, Comment, CData, Instruction, ElementTag, ElementBody };

    void scan(bool final) {
        const std::string_view text = work;
        size_t at = 0;
        // These offsets point into `work`, which is new for each scan. An element or closing part
        // still open from the last block goes on at 0.
        emitFrom = 0;
        headerFrom = 0;
        closingFrom = 0;
        // Where this scan stops: the bytes from here on are carried over to the next one, and are
        // neither written nor collected yet.
        size_t stop = text.size();
        while (at < stop && !headDone) {
            switch (state) {
            case State::Outside:
            case State::ElementBody: {
                const void* lt = std::memchr(text.data() + at, '<', text.size() - at);
                if (!lt) {
                    at = text.size();
                    break;
                }
                at = static_cast<size_t>(static_cast<const char*>(lt) - text.data());
                // Too few bytes to tell what the "<" opens: "<!" could still become a comment or a
                // CDATA section. It waits for the next block.
                if (!final && text.size() - at < lookahead) {
                    stop = at;
                    break;
                }
                at = state == State::Outside ? outside(text, at) : inside(text, at);
                break;
            }
            case State::Comment:
                at = sectionEnd(text, at, "-->", final, stop);
                break;
            case State::CData:
                at = sectionEnd(text, at, "]]>", final, stop);
                break;
            case State::Instruction:
                at = sectionEnd(text, at, "?>", final, stop);
                break;
            case State::ElementTag:
                at = elementTag(text, at);
                break;
            }
        }
        // headerEnds has already added the bytes up to the element; adding the rest below would
        // put element bytes into the header.
        if (headDone) {
            return;
        }
        stop = std::min(stop, text.size());
        // An element that runs on into the next block is written out piecewise, up to `stop`, so a
        // long track is not held in memory.
        if (inElement && emitting) {
            emit(text.substr(emitFrom, stop - emitFrom));
        }
        if (mode == Mode::Head) {
            addHeader(text.substr(headerFrom, stop - headerFrom));
        }
        if (collectingClosing) {
            addClosing(text.substr(closingFrom, stop - closingFrom));
        }
        carry.assign(text.substr(stop));
    }

    // A "<" between elements.
    size_t outside(std::string_view text, size_t at) {
        if (const size_t opened = opens(text, at); opened > 0) {
            // Where the section returns to once its closer is found; `opens` sets only the new
            // state.
            after = State::Outside;
            return at + opened;
        }
        for (int k = 0; k < 3; ++k) {
            // The byte after the name is needed to tell "<trk" from "<trkseg" and "<rte" from
            // "<rtept".
            if (startsWith(text, at, elementStarts[k]) && at + 4 < text.size() &&
                endsName(text[at + 4])) {
                elementStarted(text, at, k);
                return at + 4;
            }
        }
        if (startsWith(text, at, "</gpx") && at + 5 < text.size() &&
            (text[at + 5] == '>' || isSpace(text[at + 5]))) {
            const size_t from = indentStart(text, at);
            // An input without waypoints, routes or tracks ends its header here, before the end
            // tag.
            if (mode == Mode::Head) {
                headerEnds(text, from);
            } else if (wantClosing && !collectingClosing) {
                collectingClosing = true;
                closingFrom = from;
            }
        }
        return at + 1;
    }

    // A "<" inside an element.
    size_t inside(std::string_view text, size_t at) {
        if (const size_t opened = opens(text, at); opened > 0) {
            after = State::ElementBody;
            return at + opened;
        }
        const std::string_view end = elementEnds[elementKind];
        // Only the end tag of the element's own kind ends it. One inside a comment or CDATA
        // section is never compared, as `opens` has changed the state.
        if (startsWith(text, at, end)) {
            finishElement(at + end.size(), true);
            return at + end.size();
        }
        return at + 1;
    }

    // The bytes "<!--", "<![CDATA[" or "<?" open a section: its length.
    size_t opens(std::string_view text, size_t at) {
        if (startsWith(text, at, "<!--")) {
            state = State::Comment;
            return 4;
        }
        if (startsWith(text, at, "<![CDATA[")) {
            state = State::CData;
            return 9;
        }
        if (startsWith(text, at, "<?")) {
            state = State::Instruction;
            return 2;
        }
        return 0;
    }

    size_t sectionEnd(std::string_view text, size_t at, std::string_view closer, bool final,
                      size_t& stop) {
        const size_t found = text.find(closer, at);
        if (found != std::string_view::npos) {
            state = after;
            return found + closer.size();
        }
        // The closer may be split between two blocks.
        if (!final) {
            // Keeps the last bytes that could begin the closer, such as "--" of "-->". Not going
            // back before `at` keeps the dashes of "<!--" itself from counting as part of the
            // closer.
            stop = std::max(at, text.size() - (closer.size() - 1));
        }
        return text.size();
    }

    // Inside an element's start tag: its ">" (outside quotes) ends it, and
    // the element too where "/" comes before it.
    size_t elementTag(std::string_view text, size_t at) {
        // The quote and the last byte are members, so a start tag may be split between blocks
        // anywhere, even inside a value.
        for (; at < text.size(); ++at) {
            const char c = text[at];
            if (quote != 0) {
                quote = c == quote ? 0 : quote;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '>') {
                // A "/" right before the ">" makes the element empty: there is no end tag to wait
                // for.
                if (lastByte == '/') {
                    finishElement(at + 1, true);
                } else {
                    state = State::ElementBody;
                }
                return at + 1;
            }
            lastByte = c;
        }
        return at;
    }

    // From where an element (or "</gpx>") at `at` is taken: the start of its
    // line where only blanks stand before it there.
    static size_t indentStart(std::string_view text, size_t at) {
        size_t from = at;
        while (from > 0 && (text[from - 1] == ' ' || text[from - 1] == '\t')) {
            --from;
        }
        // At the start of the buffer it can't be told whether a line begins there, so the element
        // is taken from its "<". After "</wpt> " on the same line it is too.
        return from > 0 && (text[from - 1] == '\n' || text[from - 1] == '\r') ? from : at;
    }

    void elementStarted(std::string_view text, size_t at, int k) {
        // Noted before anything else, since the first pass relies on seeing the kinds it does not
        // write as well.
        kinds |= 1u << k;
        const size_t from = indentStart(text, at);
        if (mode == Mode::Head) {
            headerEnds(text, from);
            return;
        }
        inElement = true;
        elementKind = k;
        // Elements of other kinds are still followed to their end, so that their content is not
        // taken for what stands between elements.
        emitting = k == kind;
        // Only waypoints are held, and only where duplicates are skipped; the rest goes straight
        // to the output.
        holding = emitting && k == 0 && duplicates != nullptr;
        held.clear();
        emitFrom = from;
        state = State::ElementTag;
        quote = 0;
        lastByte = 0;
    }

    void finishElement(size_t end, bool whole) {
        if (emitting) {
            emit(std::string_view(work).substr(emitFrom, end - emitFrom));
            bool keep = true;
            if (holding) {
                keep = decide(true);
            }
            if (keep && whole) {
                out.push_back('\n');
            }
        }
        inElement = false;
        emitting = false;
        holding = false;
        state = State::Outside;
    }

    void emit(std::string_view bytes) {
        if (!holding) {
            out.append(bytes);
            return;
        }
        held.append(bytes);
        // The start of a waypoint waits in `held` until its name is complete or the limit is
        // passed, because bytes already written could not be taken back.
        if (held.size() > maxWaypointHeld || elementText(held, "name")) {
            decide(false);
        }
    }

    // Whether the held waypoint is kept (written out) or left out as a
    // duplicate; atEnd: it is whole.
    bool decide(bool atEnd) {
        if (!holding) {
            return true;
        }
        holding = false;
        // A waypoint whose name does not come within the limit counts as nameless: it is kept and
        // its name is not recorded.
        const std::optional<std::string> name =
            held.size() > maxWaypointHeld ? std::nullopt : elementText(held, "name");
        if (!name && !atEnd && held.size() <= maxWaypointHeld) {
            holding = true;
            return true;
        }
        // insert reports whether the name is new. The set serves all the inputs, so the first
        // waypoint read with a name is kept, and that is the newest input's where the name is in
        // several.
        if (name && !duplicates->names.insert(*name).second) {
            ++duplicates->skipped;
            // Every duplicate is counted, but only the first few names are remembered for showing.
            if (duplicates->shown.size() < namesShown) {
                duplicates->shown.push_back(*name);
            }
            // The rest of the element is not written either.
            emitting = false;
            held.clear();
            return false;
        }
        out.append(held);
        held.clear();
        return true;
    }

    void headerEnds(std::string_view text, size_t at) {
        addHeader(text.substr(headerFrom, at - headerFrom));
        headDone = true;
    }

    void addHeader(std::string_view bytes) {
        // Tested before the bytes are added, so the header never grows past the limit. open puts
        // the input's name in front of the message.
        if (header.size() + bytes.size() > maxHeader) {
            throw Exception(_("Hlavička je delší než 16 MiB"));
        }
        header.append(bytes);
    }

    void addClosing(std::string_view bytes) {
        // Takes only what still fits: with 60 KiB collected, 4 KiB more. Once full, it drops the
        // rest without an error.
        closing.append(bytes.substr(0, maxClosing - std::min(maxClosing, closing.size())));
    }

    const Mode mode;
    const int kind;
    const bool wantClosing;
    // The caller's output buffer, which must outlive the scanner. The caller may empty it between
    // two blocks, as nothing here keeps a position in it.
    std::string& out;
    Duplicates* const duplicates;

    // The bytes being scanned. Views and offsets point into it, so it must not change during a
    // scan.
    std::string work;
    std::string carry;
    State state = State::Outside;
    // The state a comment, CDATA section or instruction returns to.
    State after = State::Outside;
    bool inElement = false;
    int elementKind = 0;
    bool emitting = false;
    bool holding = false;
    std::string held;
    // The quote character that is open in the start tag, or 0 outside quotes.
    char quote = 0;
    char lastByte = 0;
    size_t emitFrom = 0;
    size_t headerFrom = 0;
    bool collectingClosing = false;
    size_t closingFrom = 0;
};

JoinedSource::JoinedSource(std::vector<JoinInput> inputs, bool skipDuplicates)
    : inputs_(std::move(inputs)), skipDuplicates_(skipDuplicates) {
    // Each input is read in UTF-8, and refused where it is no GPX document.
    for (JoinInput& input : inputs_) {
        input.source = std::make_shared<CheckedSource>(input.source, shown(input));
    }
}

// Defined here, where Scanner is a complete type, as deleting the scanner requires.
JoinedSource::~JoinedSource() = default;

std::string JoinedSource::shown(const JoinInput& input) {
    return input.memberName.empty() ? PathToText(input.path)
                                    : PathToText(input.path) + " » " + input.memberName;
}

void JoinedSource::open() {
    // Opening again starts from the beginning, so an input still being read is closed first.
    close();
    std::vector<InputHead> heads;
    sizes_.clear();
    size_ = 0;
    for (const JoinInput& input : inputs_) {
        input.source->open();
        sizes_.push_back(input.source->size());
        size_ += sizes_.back();
        // In this mode no element is written; the scanner only needs a buffer to refer to.
        std::string ignored;
        Scanner scanner(Scanner::Mode::Head, 0, false, ignored, nullptr);
        try {
            for (std::string_view block; !(block = input.source->nextBlock()).empty();) {
                // The reading stops at the first element, so just the beginning of a large input
                // is read here.
                if (!scanner.feed(block)) {
                    break;
                }
            }
            // The input ended before any element or "</gpx>" was met: all of it is the header,
            // including the bytes still carried.
            if (!scanner.headDone) {
                scanner.end();
            }
        } catch (const Exception& error) {
            input.source->close();
            throw Exception(shown(input) + ": " + error.what());
        }
        input.source->close();
        heads.push_back(readHead(std::move(scanner.header)));
    }
    // Must come before the next two calls, which take the front entry as the leading input and
    // count on heads and inputs_ having the same order.
    order(heads);
    check(heads);
    header_ = joinedHeader(heads);
    kinds_.assign(inputs_.size(), 0);
    duplicates_ = {};
    segments_.clear();
    lines_ = 0;
    phase_ = 0;
    input_ = 0;
    done_ = false;
}

// Newest first by the header's time; those without one last, ties as given.
void JoinedSource::order(std::vector<InputHead>& heads) {
    std::vector<size_t> index(inputs_.size());
    for (size_t i = 0; i < index.size(); ++i) {
        index[i] = i;
    }
    std::stable_sort(index.begin(), index.end(), [&](size_t a, size_t b) {
        const auto& ta = heads[a].time;
        const auto& tb = heads[b].time;
        // With times 2023, none and 2024 the order becomes 2024, 2023, none. Two inputs without a
        // time compare as equal, and the stable sort keeps them as given.
        return ta && (!tb || *ta > *tb);
    });
    std::vector<JoinInput> inputs;
    std::vector<int64_t> sizes;
    std::vector<InputHead> ordered;
    for (const size_t i : index) {
        inputs.push_back(inputs_[i]);
        sizes.push_back(sizes_[i]);
        // Moving is fine here, since each position stands in the index just once.
        ordered.push_back(std::move(heads[i]));
    }
    inputs_ = std::move(inputs);
    sizes_ = std::move(sizes);
    heads = std::move(ordered);
}

void JoinedSource::check(const std::vector<InputHead>& heads) const {
    // There must be at least one input, here and in joinedHeader.
    const InputHead& first = heads.front();
    for (size_t i = 1; i < heads.size(); ++i) {
        const InputHead& other = heads[i];
        // Throws, so the first mismatch found is the one reported.
        const auto refuse = [&](const std::string& what) {
            throw Exception(Format(_("Soubory %s a %s nelze spojit: %s"),
                                   {shown(inputs_.front()), shown(inputs_[i]), what}));
        };
        if (other.version != first.version) {
            refuse(Format(_("jiná verze GPX (%s a %s)"), {first.version, other.version}));
        }
        if (other.defaultNamespace != first.defaultNamespace) {
            refuse(Format(_("jiný výchozí jmenný prostor (%s a %s)"),
                          {first.defaultNamespace, other.defaultNamespace}));
        }
        if (other.encoding != first.encoding) {
            refuse(Format(_("jiné kódování (%s a %s)"), {first.encoding, other.encoding}));
        }
        for (const auto& [prefix, uri] : other.prefixes) {
            // Compared with all earlier inputs, not just the first: a prefix may be declared in
            // the second and third only, with different URIs.
            for (size_t j = 0; j < i; ++j) {
                for (const auto& [known, knownUri] : heads[j].prefixes) {
                    if (known == prefix && knownUri != uri) {
                        throw Exception(Format(
                            _("Soubory %s a %s nelze spojit: prefix %s má různé URI (%s a %s)"),
                            {shown(inputs_[j]), shown(inputs_[i]), prefix, knownUri, uri}));
                    }
                }
            }
        }
    }
}

// The first input's header, with the prefixes that only later inputs declare
// added to its <gpx> start tag.
std::string JoinedSource::joinedHeader(const std::vector<InputHead>& heads) const {
    const InputHead& first = heads.front();
    std::string added;
    std::set<std::string> known;
    for (const auto& [prefix, uri] : first.prefixes) {
        known.insert(prefix);
    }
    for (const InputHead& head : heads) {
        for (const auto& [prefix, uri] : head.prefixes) {
            // Adds a prefix once, however many inputs declare it. check has already made sure that
            // they all give it the same URI.
            if (known.insert(prefix).second) {
                added += " xmlns:" + prefix + "=\"" + uri + "\"";
            }
        }
    }
    std::string header = first.header;
    if (!added.empty() && first.gpxTagEnd != std::string::npos) {
        // In an empty root tag the declarations go before its "/", otherwise before the ">".
        const size_t at =
            header[first.gpxTagEnd - 1] == '/' ? first.gpxTagEnd - 1 : first.gpxTagEnd;
        header.insert(at, added);
    }
    // The first element then begins on a line of its own. An empty header stays empty.
    if (!header.empty() && header.back() != '\n' && header.back() != '\r') {
        header.push_back('\n');
    }
    return header;
}

std::string_view JoinedSource::nextBlock() {
    out_.clear();
    // A step may yield no bytes, such as a block without elements of the kind or a change of pass.
    // It goes on until there is some output, as an empty result means the end. The view returned
    // holds until the next call.
    while (out_.empty() && advance()) {
    }
    if (!out_.empty()) {
        // Records the first output line where the input changes. With a header of 3 lines and 10
        // lines of waypoints from input 0, then input 1, the entries are (1, 0) and (14, 1).
        if (segments_.empty() || segments_.back().second != current_) {
            segments_.emplace_back(lines_ + 1, current_);
        }
        lines_ += std::count(out_.begin(), out_.end(), '\n');
    }
    return out_;
}

std::string JoinedSource::inputAtLine(int64_t line) const {
    const auto after = std::upper_bound(
        segments_.begin(), segments_.end(), line,
        [](int64_t at, const std::pair<int64_t, size_t>& segment) { return at < segment.first; });
    return after == segments_.begin() ? std::string() : shown(inputs_[std::prev(after)->second]);
}

// One step of the reading: false at the end.
bool JoinedSource::advance() {
    // Phase 0 gives the header, 1 to 3 the waypoints, routes and tracks, and 4 the closing part.
    if (phase_ == 0) {
        current_ = 0;
        out_ = header_;
        phase_ = 1;
        return true;
    }
    if (phase_ > 3) {
        // The closing part is given once; the next call reports the end. It comes from the first
        // input, or is a plain end tag where that has none.
        if (!done_) {
            done_ = true;
            current_ = 0;
            out_ = closing_.empty() ? std::string("</gpx>\n") : closing_;
            return true;
        }
        return false;
    }
    const int kind = phase_ - 1;
    if (!reading_) {
        // The first pass skips nothing, because it is what fills kinds_. An input with bits 101
        // has waypoints and tracks, and is not opened for routes.
        while (input_ < inputs_.size() && phase_ > 1 && (kinds_[input_] & (1u << kind)) == 0) {
            ++input_;
        }
        if (input_ == inputs_.size()) {
            ++phase_;
            input_ = 0;
            // Nothing was written, but the reading is not over: nextBlock calls again for the next
            // phase.
            return true;
        }
        scanner_ =
            std::make_unique<Scanner>(Scanner::Mode::Elements, kind, phase_ == 1 && input_ == 0,
                                      out_, skipDuplicates_ ? &duplicates_ : nullptr);
        inputs_[input_].source->open();
        // Set only once the input is open, so close does not touch one whose opening failed.
        reading_ = true;
    }
    const JoinInput& input = inputs_[input_];
    current_ = input_;
    try {
        const std::string_view block = input.source->nextBlock();
        if (!block.empty()) {
            scanner_->feed(block);
            return true;
        }
        scanner_->end();
    } catch (const Exception&) {
        // Closed here and marked as not being read, so that a later close does not close it a
        // second time.
        input.source->close();
        reading_ = false;
        throw;
    }
    if (phase_ == 1) {
        // Complete only now, after the whole input has been scanned.
        kinds_[input_] = scanner_->kinds;
        if (input_ == 0) {
            closing_ = scanner_->closing;
        }
    }
    input.source->close();
    reading_ = false;
    ++input_;
    return true;
}

void JoinedSource::close() {
    // At most one input is open between calls: the one at input_, while reading_ is set.
    if (reading_) {
        inputs_[input_].source->close();
        reading_ = false;
    }
}
