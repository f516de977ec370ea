#pragma once

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

// The system's time zone (TZ) set for a while, and set back after it.
class ZoneSet {
public:
    explicit ZoneSet(const std::string& zone) {
        if (const char* was = std::getenv("TZ")) {
            before_ = was;
        }
        setenv("TZ", zone.c_str(), 1);
        tzset();
    }
    ~ZoneSet() {
        if (before_) {
            setenv("TZ", before_->c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }
    ZoneSet(const ZoneSet&) = delete;
    ZoneSet& operator=(const ZoneSet&) = delete;

private:
    std::optional<std::string> before_;
};
