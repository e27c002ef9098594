#pragma once
// The save-file loader as one function over bytes, shared by the libFuzzer target and the test
// that replays the corpus: parse the stream, decrypt every value, and check that whatever parses
// writes back to a stream that reads as the same entries. Aborts on a broken invariant.

#include <cstddef>
#include <cstdint>

namespace savelib::fuzz {

// 1 when the bytes were accepted as a string dictionary, 0 when refused.
int LoadSaveStream(const std::uint8_t* data, std::size_t size);

}  // namespace savelib::fuzz
