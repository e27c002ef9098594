/*
 * Feeds bytes to the reader and aborts when a promise of the loader fails. Refused input and
 * undecryptable values are normal results, as long as each carries a message.
 */
#include "LoaderFuzzEntry.h"

#include "savelib/AesCbc.h"
#include "savelib/NrbfReader.h"
#include "savelib/NrbfWriter.h"
#include "savelib/SaveFileCodec.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace savelib::fuzz {
namespace {

AesCbc& Cipher() {
    // The fixed key and IV make a replayed input behave the same in every run.
    static AesCbc cipher = *AesCbc::Create(std::vector<std::uint8_t>(32, 0x5a), std::vector<std::uint8_t>(16, 0xa5));
    return cipher;
}

[[noreturn]] void Broken(const char* what) {
    std::fprintf(stderr, "loader invariant broken: %s\n", what);
    std::abort();
}

}  // namespace

int LoadSaveStream(const std::uint8_t* data, std::size_t size) {
    auto result = NrbfReader::ReadStringDictionary(std::span(data, size));
    if (!result.entries) {
        if (result.error.empty()) Broken("refusal without a message");
        return 0;
    }
    SaveFileCodec::Failure failure{};
    auto plain = SaveFileCodec::DecryptEntries(*result.entries, Cipher(), &failure);
    if (!plain && failure.detail.empty()) Broken("decryption failure without a message");

    // Entries are compared, not bytes, so the input may be encoded differently from what the
    // writer produces.
    auto again = NrbfReader::ReadStringDictionary(NrbfWriter::WriteStringDictionary(*result.entries));
    if (!again.entries || *again.entries != *result.entries) Broken("accepted entries do not round-trip");
    return 1;
}

}  // namespace savelib::fuzz
