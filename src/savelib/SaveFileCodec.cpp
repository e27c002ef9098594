/*
 * Turns an entry map into the bytes of a save file and back. Writing encrypts the values, leaves
 * the keys as they are and passes the pairs to the stream writer. Reading has two separate steps,
 * so a caller can parse a file without a cipher and decrypt the pairs later. A refused step
 * returns nothing and tells the reason through the caller's Failure.
 */
#include "savelib/SaveFileCodec.h"

#include "savelib/FileIo.h"
#include "savelib/NrbfReader.h"
#include "savelib/NrbfWriter.h"

namespace savelib {

NrbfEntries SaveFileCodec::EncryptEntries(const EntryMap& entries, AesCbc& cipher) {
    NrbfEntries stored;
    stored.reserve(entries.Size());
    for (const auto& [key, value] : entries) stored.emplace_back(key, cipher.Encrypt(value));
    return stored;
}

// All or nothing: the first bad value ends the call, and the entries decrypted before it are
// dropped with the local map. The failure pointer must not be null.
std::optional<EntryMap> SaveFileCodec::DecryptEntries(const NrbfEntries& stored, AesCbc& cipher, Failure* failure) {
    EntryMap plain;
    for (const auto& [key, value] : stored) {
        if (!value) {
            *failure = {BadFileReason::InvalidValue, "the value of KEY: " + key + " is null"};
            return std::nullopt;
        }
        AesCbc::DecryptError error = AesCbc::DecryptError::None;
        auto text = cipher.Decrypt(*value, &error);
        if (!text) {
            if (error == AesCbc::DecryptError::NotBase64) {
                *failure = {BadFileReason::InvalidValue, "the value of KEY: " + key + " is not valid Base64 text"};
            } else {
                *failure = {BadFileReason::DecryptionFailed,
                            "the value of KEY: " + key + " does not decrypt with the store's key and IV"};
            }
            return std::nullopt;
        }
        plain.Set(key, std::move(*text));
    }
    return plain;
}

std::vector<std::uint8_t> SaveFileCodec::Encode(const EntryMap& entries, AesCbc& cipher) {
    return NrbfWriter::WriteStringDictionary(EncryptEntries(entries, cipher));
}

std::optional<NrbfEntries> SaveFileCodec::ReadStored(const std::filesystem::path& path, Failure* failure) {
    std::string error;
    auto bytes = FileIo::Read(path, &error);
    if (!bytes) {
        *failure = {BadFileReason::Unreadable, error};
        return std::nullopt;
    }
    return Parse(*bytes, failure);
}

std::optional<NrbfEntries> SaveFileCodec::Parse(std::span<const std::uint8_t> bytes, Failure* failure) {
    auto parsed = NrbfReader::ReadStringDictionary(bytes);
    if (!parsed.entries) {
        *failure = {BadFileReason::MalformedStream, parsed.error};
        return std::nullopt;
    }
    // The entries are a member of a local object, so without the move they would be copied.
    return std::move(parsed.entries);
}

}  // namespace savelib
