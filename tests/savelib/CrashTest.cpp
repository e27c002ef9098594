// A writer process is killed (SIGKILL) in every phase of its write cycle - right after the write
// marker is flushed, halfway through the backup copy, halfway through the new file, before the
// marker is cleared - and at random moments. After every kill the next start must find the newest
// complete save on disk (never a mixture, a refusal or the save before it) and settings at least
// as recent as the last write that completed.
#include "SavelibTestSupport.h"

#include "savelib/FileIo.h"
#include "savelib/Quillvault.h"
#include "savelib/QuillvaultState.h"
#include "savelib/SaveFileCodec.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdio>
#include <map>
#include <random>
#include <thread>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace savelib::test {
namespace {

using Q = Quillvault;

class CrashTest : public StoreTest {
protected:
    // A description of what is wrong with the loaded entries, empty when they are one complete save.
    static std::string Inconsistency(long* genOut) {
        const std::string g = Q::GetValue("gen", "");
        if (g.empty()) return "no gen entry";
        const long gen = std::stol(g);
        *genOut = gen;
        for (int i = 0; i < 200; ++i) {
            const std::string expected = g + ":" + std::to_string(i);
            if (Q::GetValue(Numbered("k", i)) != expected) return Numbered("k", i) + " is not of gen " + g;
        }
        if (Q::GetValue("blob") != std::string(20000, static_cast<char>('a' + gen % 26))) return "blob is not of gen " + g;
        if (Q::Data().Size() != 202 + 3) return "wrong number of entries";
        return {};
    }

    // Starts the writer; `reportFd` receives the read end of its report pipe.
    pid_t StartWriter(int* reportFd, const std::string& phase, int savesBefore) {
        int fds[2];
        if (::pipe(fds) != 0) return -1;
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(fds[0]);
            const std::string dir = dir_.Path().string(), keys = KeySettingsFile().string(), fd = std::to_string(fds[1]);
            const std::string before = std::to_string(savesBefore);
            ::execl(PD_SAVELIB_CRASH_WRITER, PD_SAVELIB_CRASH_WRITER, dir.c_str(), keys.c_str(), fd.c_str(), phase.c_str(),
                    before.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(fds[1]);
        *reportFd = fds[0];
        return pid;
    }

    // The generation of the save at `path` read on its own, or -1 when it would be refused.
    long GenerationOnDisk(const std::string& path) {
        std::string error;
        auto bytes = FileIo::Read(path, &error);
        if (!bytes) return -1;
        SaveFileCodec::Failure failure{};
        auto cipher = AesCbc::Create(FixtureKeyIv().GetKey(), FixtureKeyIv().GetIV());
        auto stored = SaveFileCodec::Parse(*bytes, &failure);
        auto entries = stored ? SaveFileCodec::DecryptEntries(*stored, *cipher, &failure) : std::nullopt;
        const std::string* gen = entries ? entries->Find("gen") : nullptr;
        return gen ? std::stol(*gen) : -1;
    }

    static bool Expect(int fd, char wanted) {
        char c = 0;
        return ::read(fd, &c, 1) == 1 && c == wanted;
    }
};

TEST_F(CrashTest, EveryKillInEveryPhaseLeavesTheNewestCompleteSave) {
    // Generation 0, complete, before the first kill.
    ASSERT_TRUE(Q::Init("CRASHTST", 0));
    for (int i = 0; i < 200; ++i) Q::SetValue(Numbered("k", i), Numbered("0:", i));
    Q::SetValue("blob", std::string(20000, 'a'));
    Q::SetValue("gen", "0");
    ASSERT_TRUE(Q::Apply());

    struct PhaseReport {
        int kills = 0, interrupted = 0, newerThanBackup = 0;
    };
    std::map<std::string, PhaseReport> report;
    const std::vector<std::string> phases = {"marker", "backup", "write", "clear", "random"};
    constexpr int kKillsPerPhase = 64;

    using Clock = std::chrono::steady_clock;
    std::mt19937 rng(20261225);
    std::uniform_real_distribution<double> phase(0.0, 1.5);
    Clock::duration period = std::chrono::milliseconds(5);
    long completed = 0;  // the generation of the last save the writer reported complete
    for (int kill = 0; kill < kKillsPerPhase * static_cast<int>(phases.size()); ++kill) {
        const std::string& target = phases[static_cast<std::size_t>(kill) % phases.size()];
        SCOPED_TRACE("kill " + std::to_string(kill) + " in phase " + target);
        const int savesBefore = static_cast<int>(rng() % 2);
        int pipe = -1;
        const pid_t pid = StartWriter(&pipe, target, target == "random" ? 0 : savesBefore);
        ASSERT_GT(pid, 0);
        ASSERT_TRUE(Expect(pipe, 'r'));
        const long loaded = std::stol(Q::GetValue("gen", "0"));
        completed = loaded;
        auto last = Clock::now();
        for (int i = 0; i < savesBefore; ++i) {
            ASSERT_TRUE(Expect(pipe, 's'));
            ++completed;
            const auto now = Clock::now();
            if (i > 0 || target == "random") period = (period * 3 + (now - last)) / 4;
            last = now;
        }
        if (target == "random") {
            std::this_thread::sleep_for(std::chrono::duration_cast<Clock::duration>(period * phase(rng)));
        } else {
            ASSERT_TRUE(Expect(pipe, 'k')) << "the writer did not reach its stop point";
        }
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped on its own, status " << status;
        for (char c = 0; ::read(pipe, &c, 1) == 1;) completed += c == 's';
        ::close(pipe);

        const std::string file = SavePath("CRASHTST");
        const long newest = std::max(GenerationOnDisk(file), GenerationOnDisk(file + ".tmp"));
        PhaseReport& r = report[target];
        ++r.kills;
        r.newerThanBackup += GenerationOnDisk(file) > GenerationOnDisk(file + ".tmp");

        detail::ResetAllState();
        Restart();
        r.interrupted += Host().Settings().GetInt("DATA_READ_WRITE_IN_PROGRESS") != 0;
        ASSERT_TRUE(nlohmann::json::accept(ReadBytes(dir_.Path() / "savelib-settings.json"))) << "the settings file is whole";
        EXPECT_GE(Host().Settings().GetInt("gen"), completed) << "settings older than the last completed write";
        ASSERT_TRUE(Q::Init("CRASHTST", 0));
        ASSERT_TRUE(Host().BadFiles().empty()) << Host().BadFiles()[0].detail;
        long gen = -1;
        ASSERT_EQ(Inconsistency(&gen), "");
        ASSERT_EQ(gen, newest) << "not the newest complete save on disk";
        ASSERT_GE(gen, completed) << "older than the last completed write";
    }

    for (const auto& [name, r] : report) {
        std::printf("phase %-6s: %d kills, %d interrupted writes, %d with the file newer than its backup\n", name.c_str(),
                    r.kills, r.interrupted, r.newerThanBackup);
        EXPECT_EQ(r.kills, kKillsPerPhase);
        // Every targeted kill lands inside a write.
        if (name != "random") {
            EXPECT_EQ(r.interrupted, r.kills) << name;
        }
    }
    // The phases that used to roll the player back: the file is complete and newer than its backup.
    EXPECT_GT(report["marker"].newerThanBackup, 0);
    EXPECT_EQ(report["clear"].newerThanBackup, kKillsPerPhase);
    EXPECT_GT(report["random"].interrupted, 0);
}

}  // namespace
}  // namespace savelib::test
