#include "engine/TrackTimes.h"

#include "runtime/Clock.h"

namespace {

constexpr int64_t ticksPerDay = 86400 * ticksPerSecond;

int64_t floorDiv(int64_t a, int64_t b) {
    return a / b - (a % b != 0 && (a < 0) != (b < 0) ? 1 : 0);
}

// 1970-01-01T00:00:00Z in ticks.
const GpxInstant unixEpoch = DaysFromCivil(1970, 1, 1) * ticksPerDay;

} // namespace

bool TrackClock::cutsBefore(GpxInstant time) const {
    if (!last_) {
        return false;
    }
    const GpxInstant apart = time > *last_ ? time - *last_ : *last_ - time;
    if (rules_.gapMinutes > 0 && apart > rules_.gapMinutes * 60 * ticksPerSecond) {
        return true;
    }
    return rules_.days && dayOf(time) != dayOf(*last_);
}

// The offset of the rules' time from UTC at an instant, in ticks.
int64_t TrackClock::offsetAt(GpxInstant time) const {
    if (rules_.zoneMinutes) {
        return int64_t{*rules_.zoneMinutes} * 60 * ticksPerSecond;
    }
    return LocalOffsetSeconds(floorDiv(time - unixEpoch, ticksPerSecond)) * ticksPerSecond;
}

int64_t TrackClock::dayOf(GpxInstant time) const {
    if (cached_ && time >= cached_->from && time < cached_->to) {
        return cached_->day;
    }
    const int64_t offset = offsetAt(time);
    const int64_t day = floorDiv(time + offset, ticksPerDay);
    // The day's instants, where the offset does not change within it (a
    // change of summer time is looked for at both ends).
    const GpxInstant from = day * ticksPerDay - offset;
    const GpxInstant to = from + ticksPerDay;
    if (offsetAt(from) == offset && offsetAt(to - ticksPerSecond) == offset) {
        cached_ = Day{from, to, day};
    } else {
        cached_.reset();
    }
    return day;
}
