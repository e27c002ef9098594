// Helper of the kill test: writes saves of one player in an endless loop until it is killed.
// Every save is generation g: "gen" = g, "k<i>" = "g:i" for 200 entries and a 20,000-character
// "blob" of one letter chosen by g, so a reader can tell a complete save from a mixed one; the
// settings store gets "gen" = g with the write marker. Saves alternate between Apply and ApplyAsync.
// Reports on file descriptor REPORT_FD: 'r' once it is initialised, 's' after every save.
//
// With a PHASE other than "random", the save after SAVES_BEFORE completed ones stops itself at that
// point of its write cycle, after reporting 'k', so that the test's kill lands exactly there:
//   marker  right after the write marker was flushed
//   backup  halfway through writing the backup copy
//   write   halfway through writing the new save file
//   clear   after the save file was replaced, before the marker is cleared
//
//   pd_savelib_crash_writer DATA_DIR KEYS_FILE REPORT_FD [PHASE SAVES_BEFORE]
#include "savelib/FileHost.h"
#include "savelib/FileIo.h"
#include "savelib/KeySettings.h"
#include "savelib/Quillvault.h"

#include <csignal>
#include <cstdio>
#include <string>

#include <unistd.h>

using savelib::Quillvault;

namespace {

int gReport = -1;
std::string gPhase = "random";
bool gArmed = false;  // the current save is the one to stop in

void Tell(char c) {
    if (::write(gReport, &c, 1) != 1) ::_exit(5);
}

[[noreturn]] void StopHere() {
    Tell('k');
    ::raise(SIGSTOP);
    ::_exit(6);  // resumed instead of killed: the test has gone
}

bool EndsWith(const std::string& text, const std::string& suffix) {
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

void OnChunkWritten(const std::filesystem::path& pending, std::size_t written, std::size_t total) {
    if (!gArmed || written * 2 < total) return;
    const std::string p = pending.string();
    if (gPhase == "backup" && EndsWith(p, ".sd.tmp.writing")) StopHere();
    if (gPhase == "write" && EndsWith(p, ".sd.writing")) StopHere();
}

// The host's settings, with the stop points of the two markers.
class StoppingSettings : public savelib::SettingsPort {
public:
    explicit StoppingSettings(savelib::SettingsPort& inner) : inner_(inner) {}
    bool HasKey(const std::string& key) const override { return inner_.HasKey(key); }
    int GetInt(const std::string& key, int defaultValue) const override { return inner_.GetInt(key, defaultValue); }
    void SetInt(const std::string& key, int value) override {
        if (gArmed && gPhase == "clear" && key == Quillvault::DATA_RW_STATE && value == 0) StopHere();
        inner_.SetInt(key, value);
    }
    std::string GetString(const std::string& key, const std::string& defaultValue) const override {
        return inner_.GetString(key, defaultValue);
    }
    void SetString(const std::string& key, const std::string& value) override { inner_.SetString(key, value); }
    bool Flush() override {
        const bool ok = inner_.Flush();
        if (gArmed && gPhase == "marker" && inner_.GetInt(std::string(Quillvault::DATA_RW_STATE), 0) == 1) StopHere();
        return ok;
    }

private:
    savelib::SettingsPort& inner_;
};

class StoppingHost : public savelib::FileHost {
public:
    explicit StoppingHost(Options options) : FileHost(std::move(options)), settings_(FileHost::Settings()) {}
    savelib::SettingsPort& Settings() override { return settings_; }

private:
    StoppingSettings settings_;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4 && argc != 6) {
        std::fprintf(stderr, "usage: pd_savelib_crash_writer DATA_DIR KEYS_FILE REPORT_FD [PHASE SAVES_BEFORE]\n");
        return 2;
    }
    gReport = std::stoi(argv[3]);
    long savesBefore = -1;
    if (argc == 6) {
        gPhase = argv[4];
        savesBefore = std::stol(argv[5]);
    }
    savelib::FileIo::SetWriteObserver(&OnChunkWritten);
    auto keyIv = savelib::KeySettings::Load(argv[2]);
    if (!keyIv) return 2;
    savelib::FileHost::Options options;
    options.dataFolder = argv[1];
    options.defaultKeyIv = *keyIv;
    options.echoToStderr = false;
    StoppingHost host(std::move(options));
    Quillvault::AttachHost(&host);
    if (!Quillvault::Init("CRASHTST", 0)) return 3;
    Tell('r');

    long gen = std::stol(Quillvault::GetValue("gen", "0"));
    for (long done = 0;; ++done) {
        gArmed = gPhase != "random" && done == savesBefore;
        ++gen;
        const std::string g = std::to_string(gen);
        for (int i = 0; i < 200; ++i) {
            std::string key("k"), value(g);
            key += std::to_string(i);
            value += ":";
            value += std::to_string(i);
            Quillvault::SetValue(key, value);
        }
        Quillvault::SetValue("blob", std::string(20000, static_cast<char>('a' + gen % 26)));
        Quillvault::SetValue("gen", g);
        host.Settings().SetInt("gen", static_cast<int>(gen));
        if (gen % 2 == 0) {
            if (!Quillvault::Apply()) return 4;
        } else {
            auto op = Quillvault::ApplyAsync();
            while (!op->IsDone()) Quillvault::Pump();
            Quillvault::WaitForAsyncWrites();
            if (!op->Succeeded()) return 4;
        }
        if (gArmed) return 7;  // the stop point was never reached
        Tell('s');
    }
}
