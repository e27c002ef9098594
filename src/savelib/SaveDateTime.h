#pragma once
// A calendar date and time to the second, as stamped into every save under "SAVE_DATE_TIME".
// The text form is the invariant general form "MM/dd/yyyy HH:mm:ss" (UTC when written).

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace savelib {

struct SaveDateTime {
    int year = 1, month = 1, day = 1, hour = 0, minute = 0, second = 0;

    // Year 1, January 1, 00:00:00 - what GetSaveDateTime returns when there is no time stamp.
    static SaveDateTime MinValue() { return {}; }
    static SaveDateTime FromUtc(std::chrono::system_clock::time_point t);
    static std::optional<SaveDateTime> Parse(std::string_view text);

    std::string ToText() const;
    std::chrono::sys_seconds AsSysSeconds() const;  // read as UTC
    SaveDateTime UtcToLocal() const;

    bool operator==(const SaveDateTime&) const = default;
};

}  // namespace savelib
