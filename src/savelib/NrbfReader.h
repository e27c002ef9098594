#pragma once
// Reads a string-to-string dictionary from an MS-NRBF stream. Records are parsed in general form
// and resolved by object id once the whole stream is read; dictionary and pair members are found
// by name. Anything malformed, truncated, inconsistent or of another type is refused with a
// message - the reader never reads outside the buffer and never loops without consuming input.

#include "savelib/NrbfEntries.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace savelib {

class NrbfReader {
public:
    struct Result {
        std::optional<NrbfEntries> entries;  // set on success
        std::string error;                   // set on failure
    };

    static Result ReadStringDictionary(std::span<const std::uint8_t> stream);
};

}  // namespace savelib
