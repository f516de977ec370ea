#pragma once

#include "engine/GpxTime.h"

#include <cstdint>
#include <optional>

// The rules that cut tracks by their points' times: where two neighbouring
// points fall on different calendar days (days), in the system's local time
// or at a fixed offset from UTC (zoneMinutes), and where they are more than
// gapMinutes apart (0: never).
struct TrackTimes {
    bool days = false;
    std::optional<int> zoneMinutes;
    int64_t gapMinutes = 0;

    bool any() const { return days || gapMinutes > 0; }
};

// The decision for one track: a point is compared with the last earlier
// point of the track that has a readable time.
class TrackClock {
public:
    explicit TrackClock(const TrackTimes& rules) : rules_(rules) {}

    // A new track begins: no earlier point.
    void newTrack() { last_.reset(); }
    // Whether a point of this time starts a new part.
    bool cutsBefore(GpxInstant time) const;
    // The point of this time is in the track now.
    void record(GpxInstant time) { last_ = time; }

    // The calendar day (days since 0001-01-01) of an instant in the rules'
    // time.
    int64_t dayOf(GpxInstant time) const;

private:
    // The local day last found, and the instants it spans where the
    // offset is the same all day.
    struct Day {
        GpxInstant from = 0;
        GpxInstant to = 0;
        int64_t day = 0;
    };

    int64_t offsetAt(GpxInstant time) const;

    TrackTimes rules_;
    std::optional<GpxInstant> last_;
    mutable std::optional<Day> cached_;
};
