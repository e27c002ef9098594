#pragma once
// Writes a string-to-string dictionary as an MS-NRBF stream, record for record as the platform's
// binary formatter writes a Dictionary<string,string> that was filled by adding the entries in
// order: the same type names, object ids, version counter and bucket count. Every string is its
// own object (no sharing between equal texts); null values are ObjectNull records.

#include "savelib/NrbfEntries.h"

#include <cstdint>
#include <vector>

namespace savelib {

class NrbfWriter {
public:
    static std::vector<std::uint8_t> WriteStringDictionary(const NrbfEntries& entries);
    // The runtime's bucket count after `count` sequential adds to a new dictionary (0 when empty).
    static std::int32_t HashSizeAfterAdds(std::size_t count);
};

}  // namespace savelib
