// The pdsave program, run as a player-support maintainer would run it.
#include "SavelibTestSupport.h"

#include "savelib/Quillvault.h"
#include "savelib/QuillvaultState.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/wait.h>

namespace savelib::test {
namespace {

using Q = Quillvault;

// status is the program's exit code, or -1 when the shell did not end normally; out and err hold
// everything the run printed.
struct RunResult {
    int status;
    std::string out, err;
};

class PdsaveTest : public StoreTest {
protected:
    // The shell splits args into words, so one string carries a command with its options. --keys
    // is appended to every run, even those that pass a key of their own.
    RunResult Pdsave(const std::string& args) {
        const std::string out = dir_ / "out.txt", err = dir_ / "err.txt";
        const std::string command = std::string(PD_PDSAVE) + " " + args + " --keys " + KeySettingsFile().string() +
                                    " >" + out + " 2>" + err;
        // std::system returns a wait status, not the exit code, so it has to be unpacked before it
        // can be compared with 0, 1 or 2.
        const int raw = std::system(command.c_str());
        auto slurp = [](const std::string& p) {
            std::ifstream in(p);
            std::stringstream s;
            s << in.rdbuf();
            return s.str();
        };
        RunResult r{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, slurp(out), slurp(err)};
        std::filesystem::remove(out);
        std::filesystem::remove(err);
        return r;
    }
    std::string Quote(const std::string& s) { return "'" + s + "'"; }

    // Leaves one real save on disk and clears the in-process state, so later reads through Q must
    // come from the file.
    void SetUp() override {
        StoreTest::SetUp();
        Q::Init("SUPPORT1", 0);
        Q::SetValue("coins", "120");
        Q::SetValue("name", "Grüße");
        ASSERT_TRUE(Q::Apply());
        detail::ResetAllState();
    }
};

TEST_F(PdsaveTest, ListDumpGet) {
    const std::string file = SavePath("SUPPORT1");
    // The shell creates out.txt and err.txt in this same directory before the program starts, so
    // list must also pass over files that are not saves.
    auto r = Pdsave("list --data-dir " + dir_.Path().string());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, file + "\n");

    r = Pdsave("dump " + file);
    ASSERT_EQ(r.status, 0) << r.err;
    // ordered_json keeps the file's order. The plain json type sorts its keys and would put the
    // SAVE_ entries before coins.
    const auto j = nlohmann::ordered_json::parse(r.out);
    EXPECT_EQ(j.begin().key(), "coins");
    EXPECT_EQ(j["coins"], "120");
    EXPECT_EQ(j["name"], "Grüße");
    EXPECT_EQ(j["SAVE_VERIFY_VALUE"], "SUPPORT1");

    // With --raw the values stay as stored, still encrypted, so coins must not read as 120.
    r = Pdsave("dump --raw " + file);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(nlohmann::json::parse(r.out)["coins"], "120");

    r = Pdsave("dump --raw " + (VectorDir() / "null_value.bin").string());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(nlohmann::json::parse(r.out)["k"].is_null());

    r = Pdsave("get --data-dir " + dir_.Path().string() + " --player-id SUPPORT1 coins");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "120\n");
    r = Pdsave("get " + file + " nothing");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("no entry nothing"), std::string::npos);
}

TEST_F(PdsaveTest, SetWritesThroughTheStore) {
    const std::string file = SavePath("SUPPORT1");
    auto r = Pdsave("set " + file + " coins 999");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(std::filesystem::exists(file + ".tmp")) << "the previous save is kept as the backup";
    EXPECT_EQ(Pdsave("get " + file + " coins").out, "999\n");
    EXPECT_EQ(Pdsave("get " + file + " name").out, "Grüße\n");
    ASSERT_TRUE(Q::Init("SUPPORT1", 0));
    EXPECT_EQ(Q::GetValue("coins"), "999");
}

TEST_F(PdsaveTest, VerifyExplainsRefusals) {
    const std::string file = SavePath("SUPPORT1");
    auto r = Pdsave("verify " + file);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.rfind("OK ", 0), 0u) << r.out;

    std::filesystem::copy_file(file, SavePath("SOMEONE"));
    r = Pdsave("verify " + SavePath("SOMEONE"));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("belongs to player id SUPPORT1"), std::string::npos) << r.err;

    // 64 and 32 hex digits make a 32-byte key and a 16-byte IV, both well formed but wrong. They
    // must win over the --keys file, or the save would verify.
    r = Pdsave("verify " + file + " --key-hex " + std::string(64, '1') + " --iv-hex " + std::string(32, '2'));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("does not decrypt"), std::string::npos) << r.err;

    // This vector is a readable dictionary with plain text values, so it passes the stream check
    // and fails at the values.
    r = Pdsave("verify " + (VectorDir() / "one.bin").string());
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("not valid Base64"), std::string::npos) << r.err;

    auto bytes = ReadBytes(file);
    bytes.resize(bytes.size() - 10);
    WriteBytes(dir_ / "cut.sd", bytes);
    r = Pdsave("verify " + (dir_ / "cut.sd"));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("not a save file"), std::string::npos) << r.err;

    EXPECT_EQ(Pdsave("verify " + (dir_ / "absent.sd")).status, 1);
    // Exit code 2 means the command line was not understood; 1 means the command ran and failed.
    EXPECT_EQ(Pdsave("frobnicate").status, 2);
    EXPECT_EQ(Pdsave("dump --bogus").status, 2);
}

}  // namespace
}  // namespace savelib::test
