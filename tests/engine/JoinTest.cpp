// Several exports joined into one set of pieces, newest first, the kinds in
// GPX's order, duplicates left out where asked.

#include "engine/SplitEngine.h"
#include "runtime/Files.h"
#include "support/EngineTest.h"
#include "support/Guarantee.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>

namespace {

// A GPX 1.1 export: its header time (none where empty), the prefixes it
// declares, and its body.
std::string gpx(const std::string& time, const std::string& prefixes, const std::string& body,
                const std::string& encoding = "UTF-8") {
    return "<?xml version=\"1.0\" encoding=\"" + encoding +
           "\"?>\n<gpx version=\"1.1\" creator=\"test\" "
           "xmlns=\"http://www.topografix.com/GPX/1/1\"" +
           prefixes + ">\n  <metadata>" + (time.empty() ? "" : "<time>" + time + "</time>") +
           "</metadata>\n" + body + "</gpx>\n";
}

std::string wpt(const std::string& name, const std::string& from, const std::string& extra = "") {
    // Puts `extra` before the name, so that a test can move the name far from the start of the
    // waypoint. The description tells from which input a copy came. One waypoint is one line.
    return "  <wpt lat=\"50.0\" lon=\"14.0\">" + extra + "<name>" + name + "</name><desc>" + from +
           "</desc></wpt>\n";
}

std::string wpts(int first, int last, const std::string& from) {
    std::string body;
    // Both ends are included: 3 to 4 gives GC3 and GC4.
    for (int i = first; i <= last; ++i) {
        body += wpt("GC" + std::to_string(i), from);
    }
    return body;
}

const std::string route =
    "  <rte><name>R</name><rtept lat=\"1\" lon=\"2\"/><rtept lat=\"1\" lon=\"3\"/></rte>\n";
const std::string track =
    "  <trk><name>T</name><trkseg><trkpt lat=\"1\" lon=\"2\"/></trkseg></trk>\n";

// The elements of the pieces in order: "wpt NAME/DESC", "rte", "trk".
std::vector<std::string> elementsOf(const std::vector<std::string>& pieces) {
    std::vector<std::string> found;
    for (const std::string& piece : pieces) {
        // Parses each piece as a document of its own, so one that does not stand alone shows up as
        // a marker in the result instead of going missing. No encoding is passed, which leaves it
        // to the declaration, and nothing is fetched from the network.
        xmlDocPtr doc = xmlReadMemory(piece.data(), static_cast<int>(piece.size()), "piece.gpx",
                                      nullptr, XML_PARSE_NONET);
        if (!doc) {
            found.push_back("(not well-formed)");
            continue;
        }
        // Looks at the direct children of the root; elements of other names, such as the metadata,
        // are passed over.
        for (xmlNodePtr node = xmlDocGetRootElement(doc)->children; node; node = node->next) {
            if (node->type != XML_ELEMENT_NODE) {
                continue;
            }
            const std::string name = reinterpret_cast<const char*>(node->name);
            if (name == "wpt") {
                std::string text = "wpt";
                // The texts of the children are joined, the first after a space and the rest after
                // slashes, as in "wpt GC3/new". With an `extra` element its text comes first, and
                // the name second.
                for (xmlNodePtr child = node->children; child; child = child->next) {
                    xmlChar* content = xmlNodeGetContent(child);
                    text +=
                        (text == "wpt" ? " " : "/") + std::string(reinterpret_cast<char*>(content));
                    // xmlNodeGetContent() returns a copy that belongs to the caller.
                    xmlFree(content);
                }
                found.push_back(text);
            } else if (name == "rte" || name == "trk") {
                found.push_back(name);
            }
        }
        xmlFreeDoc(doc);
    }
    return found;
}

// How many elements of each of the names the document holds, anywhere in it;
// nothing where it is not well-formed.
std::optional<std::vector<int>> countElements(const std::string& xml,
                                              const std::vector<std::string>& names) {
    // Whole real files are parsed here, hence the option that lifts the parser's built-in size
    // limits.
    xmlDocPtr doc = xmlReadMemory(xml.data(), static_cast<int>(xml.size()), "in.gpx", nullptr,
                                  XML_PARSE_NONET | XML_PARSE_HUGE);
    if (!doc) {
        // Two results of nothing compare equal, so an input that is not well-formed matches a
        // piece that is not either.
        return std::nullopt;
    }
    std::vector<int> counts(names.size());
    // Walks the tree without recursion: the stack holds the first child of each list of siblings
    // still to be visited. The order of the visits does not matter for counting.
    std::vector<xmlNodePtr> stack = {xmlDocGetRootElement(doc)};
    while (!stack.empty()) {
        xmlNodePtr node = stack.back();
        stack.pop_back();
        for (; node; node = node->next) {
            if (node->type != XML_ELEMENT_NODE) {
                continue;
            }
            for (size_t i = 0; i < names.size(); ++i) {
                // The parser keeps the prefix apart from the name, so an element counts under its
                // local name.
                counts[i] += names[i] == reinterpret_cast<const char*>(node->name) ? 1 : 0;
            }
            if (node->children) {
                stack.push_back(node->children);
            }
        }
    }
    xmlFreeDoc(doc);
    return counts;
}

class JoinTest : public EngineTest {
protected:
    // Joins the files (written from `inputs` as a.gpx, b.gpx, ...) at the
    // size; returns the pieces of "joined.gpx".
    std::vector<std::string> join(const std::vector<std::string>& inputs, bool skipDuplicates,
                                  const std::string& size = "1") {
        std::vector<JoinInput> sources;
        for (size_t i = 0; i < inputs.size(); ++i) {
            // The letter follows the position in `inputs`, not the age: the first is a.gpx however
            // old it is. Tests rely on this when they look for a file name in the log or in an
            // error. There are letters for 26 inputs.
            const std::string file = path(std::string(1, static_cast<char>('a' + i)) + ".gpx");
            writeFile(file, inputs[i]);
            sources.push_back({file, "", std::make_shared<FileSource>(file)});
        }
        SplitRequest request{path("a.gpx"), size, fixedClock};
        request.join = std::make_shared<JoinedSource>(std::move(sources), skipDuplicates);
        request.skipDuplicates = skipDuplicates;
        // The pieces take their names from this path and not from a.gpx, so it must be the same
        // one that is listed at the end.
        request.pieceBase = path("joined.gpx");
        try {
            ::splitFile(request, report);
        } catch (const std::exception& e) {
            // The text of the error is kept rather than thrown on. The pieces are listed even
            // then, so a test can see that a refused join left none.
            error = e.what();
        }
        return listPieces(path("joined.gpx"));
    }
};

TEST_F(JoinTest, NewestFirstKindsInOrderAndTheNewestHeader) {
    const std::string older = gpx("2024-01-01T10:00:00Z", "", wpts(1, 3, "old") + track);
    const std::string newer =
        gpx("2024-03-01T10:00:00+02:00", "", wpts(3, 4, "new") + route + track);
    const std::string undated = gpx("", "", wpts(9, 9, "undated"));
    // The inputs are given in the order old, undated, new, so neither keeping this order nor
    // reversing it would give the right result.
    const auto pieces = join({older, undated, newer}, false, "5000");
    ASSERT_EQ(errorText(), "");
    ASSERT_EQ(pieces.size(), 1u);
    // All waypoints come first, then the route, then both tracks, although each input holds its
    // own kinds together. Within a kind the newest input leads and the one without a time is last.
    // GC3 appears twice, as duplicates were not to be left out.
    EXPECT_EQ(elementsOf(pieces),
              (std::vector<std::string>{"wpt GC3/new", "wpt GC4/new", "wpt GC1/old", "wpt GC2/old",
                                        "wpt GC3/old", "wpt GC9/undated", "rte", "trk", "trk"}));
    // The newest input's header, and the log lists the inputs as joined.
    std::string first = pieces[0];
    // The expected header is written with bare line feeds, so carriage returns are removed before
    // comparing.
    first.erase(std::remove(first.begin(), first.end(), '\r'), first.end());
    // Everything before the first waypoint of the newest input must open the piece: the
    // declaration, the gpx tag and the metadata with its time.
    EXPECT_EQ(first.rfind(newer.substr(0, newer.find("  <wpt")), 0), 0u) << first;
    // The inputs stand two log lines apart, hence 0, 2 and 4: c.gpx is the newest, a.gpx the
    // older, and b.gpx has no time.
    EXPECT_EQ(runLog()[0], "Zvolen soubor : " + path("c.gpx"));
    EXPECT_EQ(runLog()[2], "Zvolen soubor : " + path("a.gpx"));
    EXPECT_EQ(runLog()[4], "Zvolen soubor : " + path("b.gpx"));
}

TEST_F(JoinTest, DuplicatesAreLeftOutAfterTheFreshestCopy) {
    const std::string older = gpx("2024-01-01T10:00:00Z", "", wpts(1, 6, "old"));
    const std::string newer =
        gpx("2024-02-01T10:00:00Z", "", wpts(4, 8, "new") + wpts(8, 8, "again"));
    // A waypoint whose name comes after 64 KiB is kept, duplicate or not.
    const std::string late =
        gpx("", "", wpt("GC1", "late", "<cmt>" + std::string(70000, 'x') + "</cmt>"));
    // The late copy repeats GC1 of the older input, but 70000 characters stand before its name,
    // more than the 65536 within which a name is looked for. Having no time, it is also read last.
    const auto pieces = join({older, newer, late}, true);
    ASSERT_EQ(errorText(), "");
    ASSERT_FALSE(pieces.empty());
    std::vector<std::string> expected = {"wpt GC4/new", "wpt GC5/new", "wpt GC6/new",
                                         "wpt GC7/new", "wpt GC8/new", "wpt GC1/old",
                                         "wpt GC2/old", "wpt GC3/old"};
    auto got = elementsOf(pieces);
    // One element more than the list: the late waypoint. It is checked by the end of its text and
    // taken off, so that the rest can be compared as a whole.
    ASSERT_EQ(got.size(), expected.size() + 1);
    EXPECT_NE(got.back().find("/GC1/late"), std::string::npos);
    got.pop_back();
    EXPECT_EQ(got, expected);
    // The names come in the order in which they were left out. GC8 is first, repeated within the
    // newest input itself; GC4 to GC6 follow when the older input is read. The line must be in the
    // log exactly once.
    EXPECT_EQ(std::count(runLog().begin(), runLog().end(),
                         "Vynecháno duplicitních bodů : 4 (GC8, GC4, GC5, GC6)"),
              1);
}

TEST_F(JoinTest, PrefixesAreMergedAndConflictsRefusedBeforeAnythingIsWritten) {
    const std::string gs = " xmlns:gs=\"http://www.groundspeak.com/cache/1/0\"";
    const std::string first = gpx("2024-05-01T00:00:00Z", "", wpts(1, 1, "a"));
    const std::string second = gpx("2024-04-01T00:00:00Z", gs, wpts(2, 2, "b"));
    auto pieces = join({first, second}, false);
    ASSERT_EQ(errorText(), "");
    ASSERT_EQ(pieces.size(), 1u);
    // The header is that of the newest input, which does not declare gs. The prefix has to be
    // added from the older one, as its elements may use it.
    EXPECT_NE(pieces[0].find("xmlns=\"http://www.topografix.com/GPX/1/1\"" + gs + ">"),
              std::string::npos)
        << pieces[0];

    struct Case {
        std::string other;
        std::string error;
    };
    // Each of these is joined with `second`, which declares gs, UTF-8 and version 1.1, and each
    // differs from it in one respect that no common header could express. The value from `second`
    // comes first in the message, as the other input has no time and is read after it.
    const std::vector<Case> cases = {
        {gpx("", " xmlns:gs=\"http://example.com/other\"", wpts(3, 3, "c")),
         "prefix gs má různé URI (http://www.groundspeak.com/cache/1/0 a "
         "http://example.com/other)"},
        {gpx("", "", wpts(3, 3, "c"), "windows-1250"), "jiné kódování (UTF-8 a WINDOWS-1250)"},
        {"<?xml version=\"1.0\"?>\n<gpx version=\"1.0\" "
         "xmlns=\"http://www.topografix.com/GPX/1/0\">\n" +
             wpts(3, 3, "c") + "</gpx>\n",
         "jiná verze GPX (1.1 a 1.0)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        removePieces(path("joined.gpx"));
        reset();
        pieces = join({second, c.other}, false);
        EXPECT_NE(errorText().find("nelze spojit"), std::string::npos) << errorText();
        EXPECT_NE(errorText().find(c.error), std::string::npos) << errorText();
        // The message must name the input that does not fit, here the second one, b.gpx.
        EXPECT_NE(errorText().find(path("b.gpx")), std::string::npos) << errorText();
        EXPECT_TRUE(pieces.empty());
        // Just the two inputs are there: the conflict was found before any piece or temporary file
        // was begun.
        EXPECT_EQ(filesInDir(), 2u);
    }
}

TEST_F(JoinTest, AWarningNamesTheInputItsLineCameFrom) {
    const std::string clean = gpx("2024-05-01T00:00:00Z", "", wpts(1, 3, "a"));
    const std::string flawed = gpx("2024-04-01T00:00:00Z", "", wpts(4, 5, "b") + wpt("GC6", "R&D"));
    join({flawed, clean}, false, "5000");
    ASSERT_EQ(errorText(), "");
    // The newest first: three waypoints of b.gpx, then those of a.gpx, the
    // flawed one on the stream's line 4 + 5 + 1.
    const std::string warning = "VAROVÁNÍ: znaky & mimo entitu : 1×, poprvé na řádku 9 v „GC6“ "
                                "(soubor " +
                                path("a.gpx") + ")";
    EXPECT_EQ(std::count(runLog().begin(), runLog().end(), warning), 1)
        << ::testing::PrintToString(runLog());
}

TEST_F(JoinTest, EveryRealFileReadAsAJoinOfOneKeepsItsElementsAndPoints) {
    const std::vector<std::string> names = {"wpt", "rte", "trk", "trkpt", "rtept"};
    for (const auto& entry : std::filesystem::directory_iterator(REALWORLD_DIR)) {
        const std::string extension = entry.path().extension().string();
        if (extension != ".gpx" && extension != ".GPX") {
            continue;
        }
        SCOPED_TRACE(entry.path().filename().string());
        const std::string input = readFile(entry.path().string());
        removePieces(path("joined.gpx"));
        reset();
        // The size is large enough for one piece, so the counts of input and output can be
        // compared directly.
        const auto pieces = join({input}, false, "100000");
        ASSERT_EQ(errorText(), "");
        ASSERT_EQ(pieces.size(), 1u);
        EXPECT_EQ(countElements(pieces[0], names), countElements(input, names));
    }
}

TEST_F(JoinTest, AnInputCutShortKeepsWhatCameOfItsLastElementOnce) {
    const std::string whole = gpx("", "", wpts(1, 2, "a") + wpt("GC3", "unique-text-here"));
    for (const std::string through : {"unique-text", "<desc>", "<name>GC3"}) {
        SCOPED_TRACE(through);
        // Cuts right behind the last place where the text occurs, which lies in GC3: within its
        // description, just inside it, and within the name, before the end tag that would complete
        // it.
        const size_t cut = whole.rfind(through) + through.size();
        removePieces(path("joined.gpx"));
        reset();
        const auto pieces = join({whole.substr(0, cut)}, true, "100000");
        ASSERT_EQ(errorText(), "");
        ASSERT_EQ(pieces.size(), 1u);
        std::string piece = pieces[0];
        piece.erase(std::remove(piece.begin(), piece.end(), '\r'), piece.end());
        // What came of GC3: from its indentation up to the cut.
        const std::string tail = whole.substr(whole.rfind("  <wpt"), cut - whole.rfind("  <wpt"));
        EXPECT_NE(piece.find(tail), std::string::npos) << piece;
        // The first and the last place found are the same, so the unfinished waypoint was not
        // written a second time when the input ended.
        EXPECT_EQ(piece.find(tail), piece.rfind(tail)) << piece;
    }
}

TEST_F(JoinTest, TheRealPocketQueryPairJoinsIntoWellFormedPieces) {
    const std::string caches = readFile(REALWORLD_DIR "/6004539_HomeZone.gpx");
    const std::string extra = readFile(REALWORLD_DIR "/6004539_HomeZone-wpts.gpx");
    // The additional waypoints are passed first, so their file becomes a.gpx. The size is small
    // enough to make more than three pieces, each parsed separately below.
    const auto pieces = join({extra, caches}, false, "700");
    ASSERT_EQ(errorText(), "");
    ASSERT_GT(pieces.size(), 3u);
    const auto got = elementsOf(pieces);
    EXPECT_EQ(std::count(got.begin(), got.end(), "(not well-formed)"), 0);
    // Every waypoint of both, each once.
    const auto count = [](const std::string& text) {
        // Counts start tags in the plain text. The space after the name keeps longer names out,
        // and an end tag has a slash before it, so it does not match.
        size_t n = 0;
        for (size_t at = text.find("<wpt "); at != std::string::npos;
             at = text.find("<wpt ", at + 1)) {
            ++n;
        }
        return n;
    };
    // Routes and tracks would be counted in `got` as well, so the sum holds because this pair
    // yields waypoints alone.
    EXPECT_EQ(got.size(), count(caches) + count(extra));
}

} // namespace
