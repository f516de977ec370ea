#pragma once

#include "controls/Toolkit.h"
#include "engine/LimitTexts.h"

#include <optional>
#include <string>
#include <vector>

// The program's command line: GNU-style long options ("--name VALUE" or
// "--name=VALUE", before or after the file, a unique abbreviation of a name
// taken for it) among the arguments that keep their old meaning: the file,
// then the size, further ones ignored. Only arguments that begin with "--"
// are options; "--" ends them, and a single-dash argument such as "-reverse"
// is an argument like any other.
//
// Beyond the first meaning: after the first argument (the file, whatever its
// name), every argument whose name ends in ".gpx" or ".zip" (in any case) is
// one more input, wherever it stands; the first other argument is the size,
// and further ones are ignored. So "a.gpx 1000", "a.gpx b.gpx 1000" and
// "a.gpx 1000 b.zip" all split both files into pieces of 1000 KiB.
struct CommandOptions {
    // The arguments that are no options, in order: the file first.
    std::vector<std::string> args;
    // The inputs among them, in order: the first argument, then each that
    // names a ".gpx" or ".zip" file.
    std::vector<std::string> inputs;
    // The size text from --size or the second argument, whichever was given
    // later ("none" given as "0"); nothing when neither was.
    std::optional<std::string> size;
    // The folder for the pieces (--output); empty: beside the input.
    std::string output;
    // At most this many waypoints, routes and tracks in a piece (--count),
    // points in a part of a track (--track-points) and of a route
    // (--route-points); 0: no such limit.
    int count = 0;
    int trackPoints = 0;
    int routePoints = 0;
    // Tracks cut where the day changes (--track-days), in the system's local
    // time or at an offset from UTC in minutes (--time-zone), and at pauses
    // of more than this many minutes (--track-gap; 0: not).
    bool trackDays = false;
    std::optional<int> timeZone;
    int trackGap = 0;
    // Mend the bytes for which a receiver drops a file (--fix).
    bool fix = false;
    // All inputs into one set of pieces (--join), named after joinName
    // (--join-name, ".gpx" added) where given; waypoints whose name came
    // before left out (--skip-duplicates).
    bool join = false;
    std::string joinName;
    bool skipDuplicates = false;
    bool help = false;
    bool version = false;
    // What was wrong with an option or its value; empty when nothing.
    std::string error;
};

// args: the arguments after the program's name.
CommandOptions ParseCommandOptions(const std::vector<std::string>& args);

// Whether an argument names an input by its extension, ".gpx" or ".zip" in
// any case.
bool NamesInput(const std::string& arg);

// What is wrong with options typed into the options dialog or read from the
// stored ones, naming the field; "" when nothing. Empty fields are no limit.
std::string CheckOptionTexts(const OptionTexts& texts);

// The options of a run: those given on the command line over the stored
// ones; counts of 0 are no limit, an empty folder is beside the input.
struct RunOptions {
    int count = 0;
    int trackPoints = 0;
    int routePoints = 0;
    bool trackDays = false;
    std::optional<int> timeZone;
    int trackGap = 0;
    std::string output;
    bool fix = false;
    bool join = false;
    std::string joinName;
    bool skipDuplicates = false;
    // The folder comes from the stored options.
    bool outputStored = false;
};
// stored must pass CheckOptionTexts.
RunOptions Combine(const CommandOptions& given, const OptionTexts& stored);
