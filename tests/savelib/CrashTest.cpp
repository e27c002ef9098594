// A writer process is killed at random moments while it saves; after every kill the store must
// start with a complete save - the one before the interrupted write or the one it wrote - and
// never with a mixture or a refusal.
#include "SavelibTestSupport.h"

#include "savelib/Quillvault.h"
#include "savelib/QuillvaultState.h"

#include <chrono>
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
    pid_t StartWriter(int* reportFd) {
        int fds[2];
        if (::pipe(fds) != 0) return -1;
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(fds[0]);
            const std::string dir = dir_.Path().string(), keys = KeySettingsFile().string(), fd = std::to_string(fds[1]);
            ::execl(PD_SAVELIB_CRASH_WRITER, PD_SAVELIB_CRASH_WRITER, dir.c_str(), keys.c_str(), fd.c_str(),
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(fds[1]);
        *reportFd = fds[0];
        return pid;
    }

    static bool Expect(int fd, char wanted) {
        char c = 0;
        return ::read(fd, &c, 1) == 1 && c == wanted;
    }
};

TEST_F(CrashTest, EveryKillLeavesACompleteSave) {
    // Generation 0, complete, before the first kill.
    ASSERT_TRUE(Q::Init("CRASHTST", 0));
    for (int i = 0; i < 200; ++i) Q::SetValue(Numbered("k", i), Numbered("0:", i));
    Q::SetValue("blob", std::string(20000, 'a'));
    Q::SetValue("gen", "0");
    ASSERT_TRUE(Q::Apply());

    // The kill lands at a random point of the save cycle, whatever the machine's speed: after the
    // writer reports 0 to 2 completed saves, within one and a half of its measured save periods.
    using Clock = std::chrono::steady_clock;
    std::mt19937 rng(20261223);
    std::uniform_real_distribution<double> phase(0.0, 1.5);
    Clock::duration period = std::chrono::milliseconds(5);
    const auto start = Clock::now();
    int kills = 0, recoveries = 0;
    long highest = 0;
    for (; kills < 240; ++kills) {
        int report = -1;
        const pid_t pid = StartWriter(&report);
        ASSERT_GT(pid, 0);
        ASSERT_TRUE(Expect(report, 'r'));
        const int saves = static_cast<int>(rng() % 3);
        auto last = Clock::now();
        for (int i = 0; i < saves; ++i) {
            ASSERT_TRUE(Expect(report, 's'));
            const auto now = Clock::now();
            if (i > 0) period = (period * 3 + (now - last)) / 4;
            last = now;
        }
        std::this_thread::sleep_for(std::chrono::duration_cast<Clock::duration>(period * phase(rng)));
        ::kill(pid, SIGKILL);
        ::close(report);
        int status = 0;
        ::waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped on its own, status " << status;

        detail::ResetAllState();
        Restart();
        if (Host().Settings().GetInt("DATA_READ_WRITE_IN_PROGRESS") != 0) ++recoveries;
        ASSERT_TRUE(Q::Init("CRASHTST", 0)) << "after kill " << kills;
        ASSERT_TRUE(Host().BadFiles().empty()) << Host().BadFiles()[0].detail;
        long gen = -1;
        const std::string problem = Inconsistency(&gen);
        ASSERT_EQ(problem, "") << "after kill " << kills;
        highest = std::max(highest, gen);
        if (std::chrono::steady_clock::now() - start > std::chrono::seconds(25) && kills >= 200) break;
    }
    EXPECT_GE(kills, 200);
    // The kills hit writes in progress, and the writers made progress between them.
    EXPECT_GT(recoveries, 10);
    EXPECT_GT(highest, 50);
    std::printf("kills %d, interrupted writes recovered %d, highest generation %ld\n", kills, recoveries, highest);
}

}  // namespace
}  // namespace savelib::test
