// A piece's path in the output folder: the folder, one separator, the name.

#include "runtime/Text.h"

#include <gtest/gtest.h>

namespace {

TEST(JoinPathTest, OneSeparatorBetweenFolderAndName) {
    struct Case {
        const char* folder;
        const char* path;
    };
#ifdef _WIN32
    const Case cases[] = {
        {"C:\\mapy", "C:\\mapy\\caches.gpx"},
        {"C:\\mapy\\", "C:\\mapy\\caches.gpx"},
        {"E:/Garmin/GPX/", "E:/Garmin/GPX/caches.gpx"},
        // The current folder of drive E, as the system reads "E:".
        {"E:", "E:caches.gpx"},
        {"\\\\server\\share", "\\\\server\\share\\caches.gpx"},
    };
#else
    const Case cases[] = {
        {"/media/GARMIN/GPX", "/media/GARMIN/GPX/caches.gpx"},
        {"/media/GARMIN/GPX/", "/media/GARMIN/GPX/caches.gpx"},
        {"/", "/caches.gpx"},
        {"out", "out/caches.gpx"},
        // A backslash is a character of a Linux name.
        {"a\\", "a\\/caches.gpx"},
    };
#endif
    for (const Case& c : cases) {
        EXPECT_EQ(JoinPath(c.folder, "caches.gpx"), c.path) << c.folder;
    }
}

} // namespace
