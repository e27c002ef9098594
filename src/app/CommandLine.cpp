/*
 * Turns the argument list into Options in one pass from left to right, or into a message about the
 * first argument it cannot accept. Options that take a value pull the next argument through a
 * small helper, then check it with the strict parsers at the top, which accept a text only if all
 * of it is used. Nothing is opened or started here: the result only carries settings, and the
 * caller must look at the error before using them.
 */
#include "app/CommandLine.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace app {

namespace {

// The whole text has to be the number: "12x" fails because from_chars stops at the x, and a value
// too large for T fails through ec. Blanks or a plus sign in front are refused too. With "12x" the
// 12 has already been written to out, so out means nothing after a false return.
template <typename T>
bool ParseNumber(const std::string& text, T& out) {
    if (text.empty()) return false;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end;
}

// stof throws on text that is no number or is out of range, and the catch turns both into false.
// It also reads "inf" and "nan" as numbers, so a caller that needs a finite value has to check for
// that itself.
bool ParseFloat(const std::string& text, float& out) {
    if (text.empty()) return false;
    try {
        std::size_t used = 0;
        out = std::stof(text, &used);
        return used == text.size();
    } catch (...) {
        return false;
    }
}

// Empty pieces are kept, so callers can rely on the count: "1,,3" gives three parts with an empty
// middle one, which the number parsers then refuse. A text without the separator comes back as one
// part.
std::vector<std::string> Split(const std::string& text, char sep) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const auto at = text.find(sep, start);
        parts.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) break;
        start = at + 1;
    }
    return parts;
}

}  // namespace

const char* Usage() {
    return "usage: powderdash [--headless] [--scene NAME|INDEX] [--frames N] [--seed S] [--data-dir DIR]\n"
           "                  [--replay FILE] [--record FILE] [--trace FILE] [--screenshot FRAME:PATH]\n"
           "                  [--size WxH] [--safe-area X,Y,W,H] [--capture-audio PATH] [--autopilot]\n"
           "                  [--autopilot-crash SECONDS] [--autopilot-bad-tricks] [--content DIR] [--uncapped]\n";
}

// A repeated option overwrites its earlier value, except --screenshot, which adds one more picture
// each time. After an error the options hold whatever was read up to that point.
ParseResult ParseCommandLine(const std::vector<std::string>& args) {
    ParseResult result;
    Options& o = result.options;
    auto fail = [&](const std::string& message) {
        result.error = message;
        return result;
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Moves i on to the value, so the loop's own step then passes over it. The next argument
        // is taken whatever it looks like, even with dashes in front. Returns false when the list
        // has ended.
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) return false;
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--headless") o.headless = true;
        else if (a == "--autopilot") o.autopilot = true;
        else if (a == "--autopilot-bad-tricks") o.autopilot = o.autopilotBadTricks = true;
        else if (a == "--autopilot-crash") {
            // The autopilot rides, then crashes into the next hazard once that much play has passed.
            if (!value(v) || !ParseFloat(v, o.autopilotCrashAfter) || !std::isfinite(o.autopilotCrashAfter) || o.autopilotCrashAfter < 0)
                return fail("--autopilot-crash needs the seconds of play before the crash (0 or more)");
            // Giving a crash time switches the autopilot on by itself, without a separate
            // --autopilot.
            o.autopilot = true;
        }
        else if (a == "--uncapped") o.uncapped = true;
        else if (a == "--help" || a == "-h") o.help = true;
        else if (a == "--scene") {
            if (!value(v) || v.empty()) return fail("--scene needs a scene name or index");
            o.scene = v;
            int index = 0;
            // Digits alone mean an index, so "3" sets sceneIndex to 3, while "-1" has a dash and
            // stays a name. Digits too large for an int are an error and are not tried as a name.
            if (v.find_first_not_of("0123456789") == std::string::npos) {
                if (!ParseNumber(v, index)) return fail("--scene needs a scene name or an index of the scene list");
                o.sceneIndex = index;
            }
        } else if (a == "--frames") {
            if (!value(v) || !ParseNumber(v, o.frames) || o.frames < 0) return fail("--frames needs a whole number of frames (0 or more)");
        } else if (a == "--seed") {
            // Read into a local first, so o.seed stays unset unless the number is good. That keeps
            // a given seed of 0 apart from no seed, for which RunApp uses 1.
            unsigned long long s = 0;
            if (!value(v) || !ParseNumber(v, s)) return fail("--seed needs a whole number");
            o.seed = s;
        } else if (a == "--data-dir") {
            if (!value(v) || v.empty()) return fail("--data-dir needs a folder");
            o.dataDir = v;
        } else if (a == "--content") {
            if (!value(v) || v.empty()) return fail("--content needs a folder");
            o.contentDir = v;
        } else if (a == "--replay") {
            if (!value(v) || v.empty()) return fail("--replay needs a file");
            o.replay = v;
        } else if (a == "--record") {
            if (!value(v) || v.empty()) return fail("--record needs a file");
            o.record = v;
        } else if (a == "--trace") {
            if (!value(v) || v.empty()) return fail("--trace needs a file");
            o.trace = v;
        } else if (a == "--capture-audio") {
            if (!value(v) || v.empty()) return fail("--capture-audio needs a file");
            o.captureAudio = v;
        } else if (a == "--screenshot") {
            Screenshot s;
            // Splits at the first colon only, so the path may contain more: "120:C:/a.png" is
            // frame 120 and path "C:/a.png". A missing value counts as a missing colon and gives
            // the same message.
            const auto colon = value(v) ? v.find(':') : std::string::npos;
            if (colon == std::string::npos || !ParseNumber(v.substr(0, colon), s.frame) || s.frame < 1 || colon + 1 >= v.size())
                return fail("--screenshot needs FRAME:PATH with a frame number of 1 or more");
            s.path = v.substr(colon + 1);
            o.screenshots.push_back(s);
        } else if (a == "--size") {
            // A missing value becomes an empty list, which fails the count of two like any
            // malformed size. Both sides must lie between 16 and 16384, limits included.
            const auto parts = value(v) ? Split(v, 'x') : std::vector<std::string>();
            if (parts.size() != 2 || !ParseNumber(parts[0], o.width) || !ParseNumber(parts[1], o.height) || o.width < 16 ||
                o.height < 16 || o.width > 16384 || o.height > 16384)
                return fail("--size needs WIDTHxHEIGHT in pixels, e.g. 540x960");
        } else if (a == "--safe-area") {
            const auto parts = value(v) ? Split(v, ',') : std::vector<std::string>();
            bool ok = parts.size() == 4;
            // Stops at the first part that fails. The >= 0 test also refuses "nan", since no
            // comparison with it is true. Zero passes here for X and Y, but the next line refuses
            // it for width and height.
            for (std::size_t k = 0; ok && k < 4; ++k) ok = ParseFloat(parts[k], o.safeArea[k]) && o.safeArea[k] >= 0;
            if (!ok || o.safeArea[2] <= 0 || o.safeArea[3] <= 0) return fail("--safe-area needs X,Y,WIDTH,HEIGHT in pixels");
            o.hasSafeArea = true;
        } else {
            return fail("unknown option: " + a);
        }
    }
    return result;
}

}  // namespace app
