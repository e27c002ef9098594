#pragma once
// The entries of a serialised string-to-string dictionary, in stream order. A null value (which
// the platform's dictionary can hold) is an empty optional; keys are never null.

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace savelib {

using NrbfEntry = std::pair<std::string, std::optional<std::string>>;
using NrbfEntries = std::vector<NrbfEntry>;

}  // namespace savelib
