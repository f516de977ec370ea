// How a piece ends, read back from its bytes: what is open at its end, and
// where it can be closed instead, whatever the blocks it is read in.

#include "engine/PieceEnd.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string joined(const std::vector<std::string>& parts) {
    std::string text;
    for (const std::string& part : parts) {
        text += (text.empty() ? "" : ",") + part;
    }
    return text;
}

TEST(PieceEndTest, TheOpenElementsAndTheLastWholePlaceAreFoundInAnyBlocks) {
    struct Case {
        // "|" marks where the piece can be closed (and is left out).
        std::string bytes;
        bool complete;
        std::string open;
        std::string closing;
        bool keepsPart;
        int64_t trackPointsLeftOut;
    };
    const std::vector<Case> cases = {
        {"<gpx><wpt/><wpt a=\"1\"></wpt>|</gpx>\r\n", true, "", "</gpx>", false, 0},
        // A ">" in a quoted value, a start tag cut short.
        {"<gpx><wpt a='>'></wpt>|<wpt a=\"x>y\"><name>A", false, "wpt,name", "</gpx>", false, 0},
        {"<gpx><wpt/>|<wpt lat=\"4", false, "wpt", "</gpx>", false, 0},
        // Tags in comments, CDATA sections and a DOCTYPE are no tags.
        {"<?xml version='1.0'?><!DOCTYPE gpx [<!ENTITY a '<wpt>'>]><g:gpx>|<!-- </g:gpx> -->"
         "<![CDATA[ <wpt> ]]>",
         false, "", "</g:gpx>", false, 0},
        // In a track, after its last whole point or segment.
        {"<gpx><trk><name>T</name><trkseg><trkpt/><trkpt></trkpt>|<trkpt lat=", false,
         "trk,trkseg,trkpt", "</trkseg></trk></gpx>", true, 1},
        {"<gpx><trk><trkseg><trkpt/></trkseg>|<extensions><x>", false, "trk,extensions,x",
         "</trk></gpx>", true, 0},
        {"<gpx><rte><rtept/>|<rtept><name>x</name>", false, "rte,rtept", "</rte></gpx>", true, 0},
        // Cut short in the header, and in a comment.
        {"<gpx>|<metadata><name>x</name>", false, "metadata", "</gpx>", false, 0},
        {"<gpx><wpt/>|<!-- <trk> ", false, "", "</gpx>", false, 0},
    };
    for (const Case& c : cases) {
        const size_t mark = c.bytes.find('|');
        const std::string bytes = c.bytes.substr(0, mark) + c.bytes.substr(mark + 1);
        for (const size_t block : {bytes.size(), size_t{1}, size_t{3}}) {
            SCOPED_TRACE(c.bytes + ", blocks of " + std::to_string(block));
            PieceEndReader reader;
            for (size_t at = 0; at < bytes.size(); at += block) {
                reader.take(std::string_view(bytes).substr(at, block));
            }
            const PieceEnd end = reader.end();
            EXPECT_EQ(end.complete, c.complete);
            EXPECT_EQ(joined(end.open), c.open);
            EXPECT_EQ(end.wholeTo, static_cast<int64_t>(mark));
            std::string closing;
            for (const std::string& tag : end.closing) {
                closing += tag;
            }
            EXPECT_EQ(closing, c.closing);
            EXPECT_EQ(end.keepsPart, c.keepsPart);
            EXPECT_EQ(end.leftOut.trackPoints, c.trackPointsLeftOut);
        }
    }
}

TEST(PieceEndTest, ThePlainEndIsToldFromTheLastBytes) {
    EXPECT_TRUE(EndsWithGpxEnd("</wpt>\r\n</gpx>\r\n"));
    EXPECT_TRUE(EndsWithGpxEnd("</wpt></g:gpx >  "));
    EXPECT_FALSE(EndsWithGpxEnd("</gpx>\r\n<!-- x -->"));
    EXPECT_FALSE(EndsWithGpxEnd("</wpt>\r\n"));
    EXPECT_FALSE(EndsWithGpxEnd("</gp"));
    EXPECT_FALSE(EndsWithGpxEnd(""));
}

} // namespace
