#pragma once
// What a save file holds: the entry map as an MS-NRBF string dictionary whose keys are plain text
// and whose values are the Base64 text of each value's AES-CBC ciphertext.

#include "savelib/AesCbc.h"
#include "savelib/EntryMap.h"
#include "savelib/Host.h"
#include "savelib/NrbfEntries.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace savelib {

class SaveFileCodec {
public:
    struct Failure {
        BadFileReason reason;
        std::string detail;
    };

    static NrbfEntries EncryptEntries(const EntryMap& entries, AesCbc& cipher);
    // Values that are null or not Base64 give InvalidValue; values that do not decrypt give
    // DecryptionFailed. On failure `failure` is filled and nothing is returned.
    static std::optional<EntryMap> DecryptEntries(const NrbfEntries& stored, AesCbc& cipher, Failure* failure);

    static std::vector<std::uint8_t> Encode(const EntryMap& entries, AesCbc& cipher);

    // Reads and parses a file without decrypting it. On failure `failure` is filled.
    static std::optional<NrbfEntries> ReadStored(const std::filesystem::path& path, Failure* failure);
    // Parses the bytes of a file without decrypting them. On failure `failure` is filled.
    static std::optional<NrbfEntries> Parse(std::span<const std::uint8_t> bytes, Failure* failure);
};

}  // namespace savelib
