/*
 * Turns numbers into display text and fills that text into patterns. Format reads a short format
 * string and hands the value to D, F or General; whole-number output of a double goes through
 * RoundHalfEven first, while General rebuilds plain or exponent notation from the shortest
 * scientific digits. NaN and infinities become words in F and General, but 0 in D, because
 * RoundHalfEven maps them to 0. Nothing here throws on a bad format or placeholder: the first
 * falls back to General, the second stays in the text.
 */
#include "engine/ui/NumberFormat.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

#include "engine/core/Log.h"

namespace engine {

long long RoundHalfEven(double v) {
    if (!std::isfinite(v)) return 0;
    // Casting a double outside the range of long long is undefined, so larger magnitudes are
    // clamped to just inside it.
    constexpr double kMax = 9.2e18;
    if (v > kMax) return static_cast<long long>(kMax);
    if (v < -kMax) return static_cast<long long>(-kMax);
    const double f = std::floor(v);
    // Since floor goes downwards, diff lies in [0, 1) for negative values too: -2.5 gives f = -3
    // and diff = 0.5, and as -3 is odd the result is -2.
    const double diff = v - f;
    double r = f;
    if (diff > 0.5) r = f + 1;
    else if (diff == 0.5) r = std::fmod(f, 2.0) == 0.0 ? f : f + 1;
    return static_cast<long long>(r);
}

namespace NumberFormat {

std::string D(long long value, int digits) {
    digits = std::max(0, std::min(digits, 64));
    const bool negative = value < 0;
    // The magnitude of the smallest long long does not fit in a long long.
    const unsigned long long mag = negative ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
    std::string s = std::to_string(mag);
    // Padding counts digits only and the sign is added afterwards, so -5 with 3 digits becomes
    // "-005".
    if (int(s.size()) < digits) s.insert(0, std::size_t(digits) - s.size(), '0');
    if (negative) s.insert(s.begin(), '-');
    return s;
}

std::string D(double value, int digits) { return D(RoundHalfEven(value), digits); }

std::string F(double value, int decimals) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    decimals = std::max(0, std::min(decimals, 30));
    // The longest double has 309 digits before the point; with a sign, the point and at most 30
    // decimals it fits.
    char buf[400];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
    std::string s = buf;
    // "-0.0" reads as zero on screen.
    if (s[0] == '-' && s.find_first_not_of("-0.") == std::string::npos) s.erase(0, 1);
    return s;
}

namespace {

// Writes shortest digits the way the game's number display does: plain decimals for exponents in
// -4 … 14, otherwise "1E+15" / "1E-05".
template <typename T>
std::string Shortest(T value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    // Negative zero compares equal to 0 as well, so it loses its sign here.
    if (value == 0) return "0";
    char buf[64];
#if defined(__cpp_lib_to_chars)
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    if (ec != std::errc()) return "0";
    std::string sci(buf, end);  // d.ddde±XX
#else
    // The browser build's standard library lacks floating-point to_chars: the fewest digits that
    // read back as the same value are the same shortest digits.
    for (int precision = 0; precision < 17; ++precision) {
        // Precision 16 means 17 significant digits, which is enough to identify a double, so the
        // last round reads back exactly even if no shorter one did.
        std::snprintf(buf, sizeof buf, "%.*e", precision, double(value));
        if (T(std::strtod(buf, nullptr)) == value) break;
    }
    std::string sci(buf);
#endif
    const auto e = sci.find('e');
    std::string mantissa = sci.substr(0, e);
    const int exponent = std::stoi(sci.substr(e + 1));
    const bool negative = mantissa[0] == '-';
    if (negative) mantissa.erase(0, 1);
    std::string digits;
    for (char c : mantissa)
        if (c != '.') digits.push_back(c);
    std::string out;
    // The digits carry no point, and the exponent says where it goes. 150 is 1.5e+02: "15" is
    // filled up to three digits. 1234.5 is 1.2345e+03: the point goes after four digits. 0.05 is
    // 5e-02: one zero follows "0.", then the 5.
    if (exponent >= -4 && exponent < 15) {
        if (exponent >= 0) {
            if (int(digits.size()) <= exponent + 1) out = digits + std::string(std::size_t(exponent + 1) - digits.size(), '0');
            else out = digits.substr(0, std::size_t(exponent + 1)) + "." + digits.substr(std::size_t(exponent + 1));
        } else {
            out.assign("0.");
            out.append(std::size_t(-exponent - 1), '0');
            out.append(digits);
        }
    } else {
        out = digits.substr(0, 1);
        if (digits.size() > 1) {
            out.push_back('.');
            out.append(digits, 1);
        }
        char ex[16];
        std::snprintf(ex, sizeof ex, "E%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
        out += ex;
    }
    if (negative) out.insert(out.begin(), '-');
    return out;
}

}  // namespace

std::string General(float value) { return Shortest(value); }
std::string General(double value) { return Shortest(value); }

std::string Format(double value, std::string_view format) {
    if (format.empty() || format == "G" || format == "g") return General(value);
    const char kind = format[0];
    // A bare letter leaves n at 0, which means no padding for D; F tests the length and takes 2
    // decimals instead. Trailing characters, a minus sign or an overflow set n to -1, which skips
    // both kinds.
    int n = 0;
    if (format.size() > 1) {
        auto [p, ec] = std::from_chars(format.data() + 1, format.data() + format.size(), n);
        if (ec != std::errc() || p != format.data() + format.size() || n < 0) n = -1;
    }
    if (n >= 0) {
        if (kind == 'D' || kind == 'd') return D(value, n);
        if (kind == 'F' || kind == 'f') return F(value, format.size() > 1 ? n : 2);
    }
    // The flag is shared by all formats: only the first unsupported one in a run is logged.
    static bool warned = false;
    if (!warned) Log::Warning("Unsupported number format \"" + std::string(format) + "\"; using the general format.");
    warned = true;
    return General(value);
}

std::string Substitute(std::string_view pattern, std::initializer_list<std::string> args) {
    const std::vector<std::string> list(args);
    std::string out;
    out.reserve(pattern.size() + 16);
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '{') {
            const auto close = pattern.find('}', i);
            if (close != std::string_view::npos && close > i + 1) {
                int index = -1;
                auto [p, ec] = std::from_chars(pattern.data() + i + 1, pattern.data() + close, index);
                // The whole text between the braces must be a number within the list. Otherwise
                // just the brace is copied and scanning goes on behind it, so "{{0}" with the
                // argument "3" gives "{3". Inserted arguments are not scanned for placeholders.
                if (ec == std::errc() && p == pattern.data() + close && index >= 0 && std::size_t(index) < list.size()) {
                    out += list[std::size_t(index)];
                    i = close;
                    continue;
                }
            }
        }
        out.push_back(pattern[i]);
    }
    return out;
}

}  // namespace NumberFormat

}  // namespace engine
