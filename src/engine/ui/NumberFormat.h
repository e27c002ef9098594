#pragma once
// Number and text formatting as the game displays it.
//
//   RoundHalfEven(12.5) == 12, RoundHalfEven(13.5) == 14
//   Format(12.5, "D4") == "0012"   (rounded half to even, then zero-padded to 4 digits)
//   Format(0.7f, "F1") == "0.7"    (fixed decimals)
//   General(150) == "150", General(0.5f) == "0.5"   (shortest form that reads back the same)
//   Substitute("x {0}", {"3"}) == "x 3"
#include <initializer_list>
#include <string>
#include <string_view>

namespace engine {

long long RoundHalfEven(double value);

namespace NumberFormat {
// Zero-padded whole number: at least `digits` digits, a minus sign in front of them.
std::string D(long long value, int digits);
std::string D(double value, int digits);  // rounded half to even first
// Fixed decimals, rounded half to even on the exact value.
std::string F(double value, int decimals);
// The general format: the shortest digits that read back as the same float (or double).
std::string General(float value);
std::string General(double value);
// "D<n>", "F<n>", "G" or "" (general), "N0" is not supported and falls back to general with a warning.
std::string Format(double value, std::string_view format);
// Replaces {0}, {1}, … with the arguments; unknown or malformed placeholders stay as written.
std::string Substitute(std::string_view pattern, std::initializer_list<std::string> args);
}  // namespace NumberFormat

}  // namespace engine
