// Helper of the crash test: writes saves of one player in an endless loop until it is killed.
// Every save is generation g: "gen" = g, "k<i>" = "g:i" for 200 entries and a 20,000-character
// "blob" of one letter chosen by g, so a reader can tell a complete save from a mixed one.
// Reports on file descriptor REPORT_FD: 'r' once it is initialised, 's' after every save.
//   pd_savelib_crash_writer DATA_DIR KEYS_FILE REPORT_FD
#include "savelib/FileHost.h"
#include "savelib/KeySettings.h"
#include "savelib/Quillvault.h"

#include <cstdio>
#include <string>

#include <unistd.h>

using savelib::Quillvault;

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: pd_savelib_crash_writer DATA_DIR KEYS_FILE REPORT_FD\n");
        return 2;
    }
    const int report = std::stoi(argv[3]);
    auto tell = [report](char c) {
        if (::write(report, &c, 1) != 1) ::_exit(5);
    };
    auto keyIv = savelib::KeySettings::Load(argv[2]);
    if (!keyIv) return 2;
    savelib::FileHost::Options options;
    options.dataFolder = argv[1];
    options.defaultKeyIv = *keyIv;
    options.echoToStderr = false;
    savelib::FileHost host(std::move(options));
    Quillvault::AttachHost(&host);
    if (!Quillvault::Init("CRASHTST", 0)) return 3;
    tell('r');

    long gen = std::stol(Quillvault::GetValue("gen", "0"));
    for (;;) {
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
        if (gen % 2 == 0) {
            if (!Quillvault::Apply()) return 4;
        } else {
            auto op = Quillvault::ApplyAsync();
            while (!op->IsDone()) Quillvault::Pump();
            Quillvault::WaitForAsyncWrites();
            if (!op->Succeeded()) return 4;
        }
        tell('s');
    }
}
