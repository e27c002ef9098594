// A short, deterministic run of the loader's fuzz entry point: the seed corpus, and the shared
// vectors cut short, with bytes flipped and with chunks repeated. No input may crash, hang or
// trip a sanitizer; every refusal carries a message (checked inside the entry point).
#include "SavelibTestSupport.h"

#include "fuzz/LoaderFuzzEntry.h"

#include <random>

namespace savelib::test {
namespace {

int Feed(const std::vector<std::uint8_t>& bytes) { return fuzz::LoadSaveStream(bytes.data(), bytes.size()); }

TEST(FuzzCorpus, SeedCorpusLoads) {
    int accepted = 0, files = 0;
    for (const auto& e : std::filesystem::directory_iterator(PD_SAVELIB_FUZZ_CORPUS)) {
        ++files;
        accepted += Feed(ReadBytes(e.path()));
    }
    EXPECT_GT(files, 10);
    EXPECT_EQ(accepted, files) << "the seeds are all valid streams";
}

TEST(FuzzCorpus, MutatedVectorsNeverCrash) {
    std::mt19937 rng(8);
    int accepted = 0, runs = 0;
    for (const std::string& name : VectorNames()) {
        const auto original = ReadBytes(VectorDir() / (name + ".bin"));
        if (original.size() > 40000) continue;
        std::uniform_int_distribution<std::size_t> at(0, original.size() - 1);
        for (int i = 0; i < 400; ++i) {
            auto bytes = original;
            switch (i % 4) {
                case 0: bytes[at(rng)] ^= static_cast<std::uint8_t>(1u << (rng() % 8)); break;
                case 1: bytes[at(rng)] = static_cast<std::uint8_t>(rng()); break;
                case 2: bytes.resize(at(rng)); break;
                case 3: {
                    const std::size_t from = at(rng), n = std::min<std::size_t>(rng() % 64, bytes.size() - from);
                    bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(at(rng)), original.begin() + static_cast<std::ptrdiff_t>(from),
                                 original.begin() + static_cast<std::ptrdiff_t>(from + n));
                    break;
                }
            }
            // Big counts in the length fields, where a reader that trusts them would allocate or loop.
            if (i % 50 == 7 && bytes.size() > 0x365) {
                for (std::size_t p : {std::size_t{0xfa}, std::size_t{0x361}}) {
                    bytes[p] = 0xff; bytes[p + 1] = 0xff; bytes[p + 2] = 0xff; bytes[p + 3] = 0x7f;
                }
            }
            accepted += Feed(bytes);
            ++runs;
        }
    }
    EXPECT_GT(runs, 4000);
    EXPECT_LT(accepted, runs);
}

}  // namespace
}  // namespace savelib::test
