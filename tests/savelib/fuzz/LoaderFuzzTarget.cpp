// libFuzzer target for the save-file loader; built with clang by tests/savelib/fuzz/run-fuzz.
#include "LoaderFuzzEntry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    savelib::fuzz::LoadSaveStream(data, size);
    return 0;
}
