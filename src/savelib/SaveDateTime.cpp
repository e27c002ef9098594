/*
 * Converts between clock time, calendar fields and the fixed text form. Parse refuses a text that
 * does not name a real date and time, whereas AsSysSeconds and UtcToLocal check nothing and take
 * the fields as they stand. UtcToLocal goes through AsSysSeconds, so it reads its own fields as
 * UTC.
 */
#include "savelib/SaveDateTime.h"

#include <cstdio>
#include <ctime>

namespace savelib {
namespace chr = std::chrono;

SaveDateTime SaveDateTime::FromUtc(chr::system_clock::time_point t) {
    // Floor rounds toward the past, so a time before 1970 still gets the right day and a time of
    // day that is not negative.
    const auto seconds = chr::floor<chr::seconds>(t);
    const auto days = chr::floor<chr::days>(seconds);
    const chr::year_month_day ymd{days};
    const chr::hh_mm_ss hms{seconds - days};
    return {int(ymd.year()), int(unsigned(ymd.month())), int(unsigned(ymd.day())),
            int(hms.hours().count()), int(hms.minutes().count()), int(hms.seconds().count())};
}

std::optional<SaveDateTime> SaveDateTime::Parse(std::string_view text) {
    SaveDateTime t;
    char tail = 0;
    const std::string s(text);
    // The seventh conversion only catches trailing text: "01/02/2024 03:04:05" gives 6, the same
    // text with an "x" after it gives 7 and is refused.
    if (std::sscanf(s.c_str(), "%2d/%2d/%4d %2d:%2d:%2d%c", &t.month, &t.day, &t.year, &t.hour, &t.minute,
                    &t.second, &tail) != 6) {
        return std::nullopt;
    }
    const chr::year_month_day ymd{chr::year{t.year}, chr::month{unsigned(t.month)}, chr::day{unsigned(t.day)}};
    if (t.year < 1 || t.year > 9999 || !ymd.ok() || t.hour > 23 || t.minute > 59 || t.second > 59 || t.hour < 0 ||
        t.minute < 0 || t.second < 0) {
        return std::nullopt;
    }
    return t;
}

std::string SaveDateTime::ToText() const {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%02d/%02d/%04d %02d:%02d:%02d", month, day, year, hour, minute, second);
    return buffer;
}

chr::sys_seconds SaveDateTime::AsSysSeconds() const {
    const chr::sys_days days{chr::year{year} / chr::month{unsigned(month)} / chr::day{unsigned(day)}};
    return days + chr::hours{hour} + chr::minutes{minute} + chr::seconds{second};
}

SaveDateTime SaveDateTime::UtcToLocal() const {
    const std::time_t utc = static_cast<std::time_t>(AsSysSeconds().time_since_epoch().count());
    // The C library's converter: main thread only, like every caller of this library.
    const std::tm* local = std::localtime(&utc);
    // A time that the C library cannot convert is returned unchanged, still in UTC.
    if (local == nullptr) return *this;
    return {local->tm_year + 1900, local->tm_mon + 1, local->tm_mday, local->tm_hour, local->tm_min, local->tm_sec};
}

}  // namespace savelib
