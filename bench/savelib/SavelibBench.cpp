// Apply and Open of 1,000 entries through the whole store (markers, backup, encryption, stream,
// durable write), and the stream and cipher steps on their own. The data folder is a fresh
// folder under the system's temporary directory (PD_BENCH_DATA_DIR overrides it, to measure a
// particular device).
#include "savelib/AesCbc.h"
#include "savelib/FileHost.h"
#include "savelib/NrbfReader.h"
#include "savelib/NrbfWriter.h"
#include "savelib/Quillvault.h"
#include "savelib/SaveFileCodec.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

namespace fs = std::filesystem;
using savelib::Quillvault;

// A 32-byte key with a 16-byte IV, the sizes AES-256 in CBC mode takes. The store's host and the
// codec benchmarks both call this, so the two work with the same cipher settings.
savelib::AESKIVPair BenchKeyIv() {
    return {std::vector<std::uint8_t>(32, 0x42), std::vector<std::uint8_t>(16, 0x24)};
}

// Sets up the process-wide Quillvault for one benchmark and takes it down again. The store is
// reached through static calls, so two of these must not be alive at once: the second would
// replace the first one's host and delete its folder.
class BenchStore {
public:
    BenchStore() {
        const char* base = std::getenv("PD_BENCH_DATA_DIR");
        dir_ = fs::path(base ? base : fs::temp_directory_path().string()) / "pd_bench_savelib";
        // Only the pd_bench_savelib subfolder is deleted, so other files in a folder named by
        // PD_BENCH_DATA_DIR stay.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        savelib::FileHost::Options o;
        o.dataFolder = dir_;
        o.defaultKeyIv = BenchKeyIv();
        o.echoToStderr = false;
        host_ = std::make_unique<savelib::FileHost>(std::move(o));
        // The store gets a plain pointer while host_ keeps the ownership, which is why the
        // destructor has to detach it.
        Quillvault::AttachHost(host_.get());
        Quillvault::Reset();
        Quillvault::Init("BENCH001", 0);
        for (int i = 0; i < 1000; ++i) {
            std::string key("entry"), value("value of entry ");
            key += std::to_string(i);
            // The largest product is 999 * 7919 = 7,911,081, well inside an int. Entry 3 gets
            // "value of entry 23757".
            value += std::to_string(i * 7919);
            Quillvault::SetValue(key, value);
        }
        // Applied once outside the timed loops, so that BM_Open1000 has something to open.
        Quillvault::Apply();
    }
    ~BenchStore() {
        Quillvault::Reset();
        // Detached in the destructor's body, before host_ is destroyed as a member, so the store
        // is not left pointing at a dead host.
        Quillvault::AttachHost(nullptr);
        fs::remove_all(dir_);
    }
    // Keeps the host's log from growing without bound over millions of iterations.
    void TrimLog() { host_->ClearLines(); }

private:
    fs::path dir_;
    std::unique_ptr<savelib::FileHost> host_;
};

void BM_Apply1000(benchmark::State& state) {
    BenchStore store;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Quillvault::Apply());
        store.TrimLog();
    }
}
BENCHMARK(BM_Apply1000)->Unit(benchmark::kMillisecond);

void BM_Open1000(benchmark::State& state) {
    BenchStore store;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Quillvault::Open());
        store.TrimLog();
    }
}
BENCHMARK(BM_Open1000)->Unit(benchmark::kMillisecond);

void BM_ApplyThenOpen1000(benchmark::State& state) {
    BenchStore store;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Quillvault::Apply());
        benchmark::DoNotOptimize(Quillvault::Open());
        store.TrimLog();
    }
}
BENCHMARK(BM_ApplyThenOpen1000)->Unit(benchmark::kMillisecond);

// The in-memory halves, without the file system.
void BM_Encode1000(benchmark::State& state) {
    BenchStore store;
    auto keyIv = BenchKeyIv();
    auto cipher = savelib::AesCbc::Create(keyIv.GetKey(), keyIv.GetIV());
    for (auto _ : state) benchmark::DoNotOptimize(savelib::SaveFileCodec::Encode(Quillvault::Data(), *cipher));
}
BENCHMARK(BM_Encode1000)->Unit(benchmark::kMicrosecond);

void BM_Decode1000(benchmark::State& state) {
    BenchStore store;
    auto keyIv = BenchKeyIv();
    auto cipher = savelib::AesCbc::Create(keyIv.GetKey(), keyIv.GetIV());
    // Encoded once before the loop, so the timing covers only reading the stream and decrypting
    // its entries.
    const auto bytes = savelib::SaveFileCodec::Encode(Quillvault::Data(), *cipher);
    savelib::SaveFileCodec::Failure failure{};
    for (auto _ : state) {
        auto stored = savelib::NrbfReader::ReadStringDictionary(bytes);
        benchmark::DoNotOptimize(savelib::SaveFileCodec::DecryptEntries(*stored.entries, *cipher, &failure));
    }
}
BENCHMARK(BM_Decode1000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
