#pragma once

#include "engine/Checker.h"
#include "engine/Cutter.h"
#include "engine/PieceWriter.h"

#include <array>
#include <functional>
#include <string>
#include <vector>

// The log lines that end a run that made pieces.

// One line a piece (its name, its size in KiB rounded up, the waypoints,
// routes and tracks in it, and the points of routes and tracks where the
// pieces hold any), then the totals, with the tracks and routes cut where
// their points were limited; aligned in columns.
std::vector<std::string> summaryLines(const std::vector<PieceMade>& pieces, const PartCuts& cuts,
                                      const CutLimits& limits);

// One warning text a kind of flaw found (what, how many, the first one's
// line and what holds it), for "VAROVÁNÍ: ".
// inputAtLine: where several inputs were joined, the one a line came from.
std::vector<std::string>
flawWarnings(const std::array<FlawsOfKind, flawKinds>& flaws,
             const std::function<std::string(int64_t line)>& inputAtLine = nullptr);

// The line that ends a run of several inputs: how many were split, those that
// failed (as the log names them) and the pieces made in all.
std::string inputsLine(int split, const std::vector<std::string>& failed, int pieces);
// The error report after such a run: the inputs that failed.
std::string failedText(const std::vector<std::string>& failed);
