// libFuzzer target for the content, settings and replay readers; built with clang by
// tests/app/fuzz/run-fuzz.
#include <unistd.h>

#include <filesystem>
#include <string>

#include "ReaderFuzzEntry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string scratch =
        (std::filesystem::temp_directory_path() / ("pd_fuzz_readers_" + std::to_string(::getpid()))).string();
    readerfuzz::ReadOne(data, size, scratch);
    return 0;
}
