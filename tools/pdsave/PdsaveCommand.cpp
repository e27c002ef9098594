/*
 * Lists, prints, checks and edits save files from a command line. Run parses the arguments into an
 * Options value, picks the command by name and turns the Refused and UsageError exceptions thrown
 * below it into messages and exit statuses. The reading commands go from a target path through
 * ReadStored and, unless raw values are wanted, on through decryption to plain entries. List and
 * Set work through Quillvault instead: each attaches a local FileHost, makes its calls and
 * detaches it before that host is destroyed.
 */
#include "PdsaveCommand.h"

#include "savelib/FileHost.h"
#include "savelib/FileIo.h"
#include "savelib/KeySettings.h"
#include "savelib/Quillvault.h"
#include "savelib/SaveFileCodec.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <optional>

namespace pdsave {
namespace {

namespace fs = std::filesystem;
using savelib::AESKIVPair;
using savelib::Quillvault;
using savelib::SaveFileCodec;

constexpr int kOk = 0, kRefused = 1, kUsage = 2;

const char* const kUsageText =
    "usage: pdsave list|dump|get|set|verify [FILE] [KEY [VALUE]] [options]\n"
    "  list                       save files of the data folder\n"
    "  dump [FILE] [--raw]        entries as JSON (--raw: values as stored, not decrypted)\n"
    "  get [FILE] KEY             one entry's value\n"
    "  set [FILE] KEY VALUE       change one entry and write the file through the store\n"
    "  verify [FILE]              check format, decryption, ownership and version\n"
    "options: --data-dir DIR  --player-id ID  --key-hex HEX  --iv-hex HEX  --keys FILE  --settings FILE\n";

struct Options {
    std::string command;
    // FILE, KEY and VALUE in the order given, not yet told apart; each command does that by their
    // count.
    std::vector<std::string> positional;
    fs::path dataDir = ".";
    std::optional<std::string> playerId, keyHex, ivHex;
    fs::path keysFile = PD_SAVELIB_DEFAULT_KEYS;
    fs::path settingsFile;
    bool raw = false;
};

// Refusal with a reason; becomes exit status 1.
struct Refused {
    std::string reason;
};
// A command line that does not fit the command; exit status 2.
struct UsageError {
    std::string reason;
};

// An empty result means the command line could not be read, and Run answers it with the usage
// text. Options may stand anywhere after the command, and a repeated one takes its last value.
std::optional<Options> Parse(const std::vector<std::string>& args, std::ostream& err) {
    if (args.empty()) return std::nullopt;
    Options o;
    o.command = args[0];
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Advances the loop's own index, so the value is not read again as a positional and may
        // itself start with "--". The reference `a` still names the option afterwards, which the
        // comparisons below rely on.
        auto value = [&]() -> std::optional<std::string> {
            if (i + 1 >= args.size()) {
                err << "pdsave: " << a << " needs a value\n";
                return std::nullopt;
            }
            return args[++i];
        };
        std::optional<std::string> v;
        if (a == "--raw") {
            o.raw = true;
        } else if (a == "--data-dir" || a == "--player-id" || a == "--key-hex" || a == "--iv-hex" || a == "--keys" ||
                   a == "--settings") {
            if (!(v = value())) return std::nullopt;
            if (a == "--data-dir") o.dataDir = *v;
            if (a == "--player-id") o.playerId = *v;
            if (a == "--key-hex") o.keyHex = *v;
            if (a == "--iv-hex") o.ivHex = *v;
            if (a == "--keys") o.keysFile = *v;
            if (a == "--settings") o.settingsFile = *v;
        } else if (a.size() > 2 && a.compare(0, 2, "--") == 0) {
            err << "pdsave: unknown option " << a << "\n";
            return std::nullopt;
        } else {
            o.positional.push_back(a);
        }
    }
    return o;
}

AESKIVPair KeyIv(const Options& o) {
    std::optional<AESKIVPair> fromFile;
    std::string error;
    // The key file is read when either half is missing from the command line. With both given it
    // is never opened, so it need not exist.
    if (!o.keyHex || !o.ivHex) {
        fromFile = savelib::KeySettings::Load(o.keysFile, &error);
        if (!fromFile) throw Refused{"no key and IV: give --key-hex and --iv-hex, or --keys FILE (" + error + ")"};
    }
    AESKIVPair pair = fromFile.value_or(AESKIVPair{});
    if (o.keyHex) {
        auto key = savelib::KeySettings::ParseHex(*o.keyHex);
        if (!key) throw Refused{"--key-hex is not hex text"};
        pair.Key = *key;
    }
    if (o.ivHex) {
        auto iv = savelib::KeySettings::ParseHex(*o.ivHex);
        if (!iv) throw Refused{"--iv-hex is not hex text"};
        pair.IV = *iv;
    }
    return pair;
}

// KeyIv checks only that the text is hex; wrong lengths are refused here, when the cipher is
// created.
savelib::AesCbc Cipher(const Options& o) {
    const AESKIVPair pair = KeyIv(o);
    auto cipher = savelib::AesCbc::Create(pair.GetKey(), pair.GetIV());
    if (!cipher) throw Refused{"the key must be 16, 24 or 32 bytes and the IV 16 bytes"};
    return std::move(*cipher);
}

// The save file the command is about: the first positional when there are `withFile` of them.
fs::path TargetFile(const Options& o, std::size_t withFile) {
    // With withFile 3 for set, three positionals mean FILE KEY VALUE, while two mean KEY VALUE and
    // the path is built from the player id.
    if (o.positional.size() == withFile) return o.positional[0];
    if (!o.playerId) throw Refused{"give a FILE, or --player-id (with --data-dir) for the player's save file"};
    return o.dataDir / (*o.playerId + std::string(Quillvault::FILE_EXTENSION));
}

// Without --player-id, "42.sd" gives "42", but "42.sd.tmp" has the extension ".tmp" and gives no
// id, so Verify then reports ownership as not checked.
std::optional<std::string> OwnerId(const Options& o, const fs::path& file) {
    if (o.playerId) return o.playerId;
    if (file.extension() == Quillvault::FILE_EXTENSION) return file.stem().string();
    return std::nullopt;
}

// Commands call this before they index the positionals or take the last one, which needs at least
// one to be there.
void CheckArity(const Options& o, std::size_t min, std::size_t max) {
    if (o.positional.size() < min || o.positional.size() > max) throw UsageError{"wrong number of arguments for " + o.command};
}

// Needs no key, so a raw dump works without any key settings.
savelib::NrbfEntries ReadStored(const fs::path& file) {
    if (!savelib::FileIo::Exists(file)) throw Refused{"no such file"};
    SaveFileCodec::Failure failure{};
    auto stored = SaveFileCodec::ReadStored(file, &failure);
    if (!stored) throw Refused{"not a save file: " + failure.detail};
    return std::move(*stored);
}

// The file is read before the key is looked up, so a missing or malformed file is reported ahead
// of a key problem.
savelib::EntryMap ReadPlain(const Options& o, const fs::path& file) {
    const auto stored = ReadStored(file);
    auto cipher = Cipher(o);
    SaveFileCodec::Failure failure{};
    auto plain = SaveFileCodec::DecryptEntries(stored, cipher, &failure);
    if (!plain) throw Refused{failure.detail};
    return std::move(*plain);
}

// Bytes that are not valid UTF-8 are replaced in the output; the library's default handler would
// throw instead, and Run does not catch that.
std::string Json(const nlohmann::ordered_json& j) {
    return j.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
}

int List(const Options& o, std::ostream& out) {
    CheckArity(o, 0, 0);
    // The error_code overload turns a file system error into false, and so into a refusal, where
    // the other overload would throw.
    std::error_code ec;
    if (!fs::is_directory(o.dataDir, ec)) throw Refused{"no such folder " + o.dataDir.string()};
    savelib::FileHost::Options hostOptions;
    hostOptions.dataFolder = o.dataDir;
    hostOptions.echoToStderr = false;
    savelib::FileHost host(std::move(hostOptions));
    Quillvault::AttachHost(&host);
    std::vector<std::string> files = Quillvault::ListFiles();
    Quillvault::AttachHost(nullptr);
    auto isSave = [](const std::string& path) {
        const std::string name = fs::path(path).filename().string();
        auto endsWith = [&](std::string_view s) {
            return name.size() >= s.size() && name.compare(name.size() - s.size(), s.size(), s) == 0;
        };
        // Compares name endings because the path extension of "42.sd.tmp" is only ".tmp".
        return endsWith(Quillvault::FILE_EXTENSION) || endsWith(".sd.tmp");
    };
    std::erase_if(files, [&](const std::string& f) { return !isSave(f); });
    std::sort(files.begin(), files.end());
    for (const auto& f : files) out << f << "\n";
    return kOk;
}

int Dump(const Options& o, std::ostream& out) {
    CheckArity(o, 0, 1);
    const fs::path file = TargetFile(o, 1);
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    if (o.raw) {
        for (const auto& [key, value] : ReadStored(file)) {
            // A stored null is printed as JSON null, which keeps it distinct from an empty string.
            j[key] = value ? nlohmann::ordered_json(*value) : nlohmann::ordered_json(nullptr);
        }
    } else {
        for (const auto& [key, value] : ReadPlain(o, file)) j[key] = value;
    }
    out << Json(j) << "\n";
    return kOk;
}

int Get(const Options& o, std::ostream& out) {
    CheckArity(o, 1, 2);
    const fs::path file = TargetFile(o, 2);
    const auto entries = ReadPlain(o, file);
    const std::string* value = entries.Find(o.positional.back());
    // Only an absent key is refused; an entry with an empty value prints an empty line.
    if (value == nullptr) throw Refused{"no entry " + o.positional.back()};
    out << *value << "\n";
    return kOk;
}

int Verify(const Options& o, std::ostream& out) {
    CheckArity(o, 0, 1);
    const fs::path file = TargetFile(o, 1);
    const auto entries = ReadPlain(o, file);
    const std::string* owner = entries.Find(std::string(Quillvault::SAVE_VERIFY_VALUE));
    const auto expectedOwner = OwnerId(o, file);
    // Ownership is refused only when both ids are known and differ.
    if (owner != nullptr && expectedOwner && *owner != *expectedOwner) {
        throw Refused{"belongs to player id " + *owner + ", not " + *expectedOwner};
    }
    const std::string* version = entries.Find(std::string(Quillvault::SAVE_FILE_VERSION));
    if (version == nullptr) throw Refused{"no " + std::string(Quillvault::SAVE_FILE_VERSION) + " entry"};
    if (*version != Quillvault::SAVE_MANAGER_VERSION) {
        throw Refused{"version " + *version + ", expected " + std::string(Quillvault::SAVE_MANAGER_VERSION) +
                      " (its keys would be remapped on loading)"};
    }
    out << "OK " << file.string() << ": " << entries.Size() << " entries, version " << *version;
    if (owner) out << ", player id " << *owner;
    if (!expectedOwner) out << " (ownership not checked: no player id)";
    out << "\n";
    return kOk;
}

int Set(const Options& o) {
    CheckArity(o, 2, 3);
    const fs::path file = TargetFile(o, 3);
    if (file.extension() != Quillvault::FILE_EXTENSION) throw Refused{"set needs a save file named PLAYERID.sd"};
    if (o.playerId && *o.playerId != file.stem().string()) throw Refused{"the file name and --player-id differ"};
    // Counting from the end finds KEY with or without FILE: index 1 of three positionals, index 0
    // of two.
    const std::string key = o.positional[o.positional.size() - 2];
    const std::string value = o.positional.back();

    savelib::FileHost::Options hostOptions;
    // A bare name such as "42.sd" has an empty parent path, which stands for the current folder.
    hostOptions.dataFolder = file.parent_path().empty() ? fs::path(".") : file.parent_path();
    hostOptions.settingsFile = o.settingsFile;
    // May throw Refused, which is harmless here because no host is attached yet.
    hostOptions.defaultKeyIv = KeyIv(o);
    hostOptions.echoToStderr = false;
    savelib::FileHost host(std::move(hostOptions));
    Quillvault::AttachHost(&host);
    // Searches the host's log from the newest line back, since Init and Apply themselves report
    // only success or failure.
    auto lastError = [&host] {
        for (auto it = host.Lines().rbegin(); it != host.Lines().rend(); ++it) {
            if (it->level == savelib::LogLevel::Error) return it->text;
        }
        return std::string("failed");
    };
    const bool loaded = Quillvault::Init(file.stem().string(), 0);
    if (!loaded) {
        // The reason is copied out while the host is still alive and attached; it must be detached
        // before the throw destroys it.
        const std::string reason = lastError();
        Quillvault::AttachHost(nullptr);
        throw Refused{reason};
    }
    // The change reaches the file through Apply, so both calls have to come after a successful
    // Init.
    Quillvault::SetValue(key, value);
    const bool written = Quillvault::Apply();
    const std::string reason = written ? std::string() : lastError();
    Quillvault::AttachHost(nullptr);
    if (!written) throw Refused{reason};
    return kOk;
}

}  // namespace

// Options are parsed before the command name is looked at, so a bad option is reported ahead of an
// unknown command.
int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    auto options = Parse(args, err);
    if (!options) {
        err << kUsageText;
        return kUsage;
    }
    try {
        const std::string& c = options->command;
        if (c == "list") return List(*options, out);
        if (c == "dump") return Dump(*options, out);
        if (c == "get") return Get(*options, out);
        if (c == "set") return Set(*options);
        if (c == "verify") return Verify(*options, out);
        err << "pdsave: unknown command " << c << "\n" << kUsageText;
        return kUsage;
    } catch (const UsageError& u) {
        err << "pdsave: " << u.reason << "\n" << kUsageText;
        return kUsage;
    } catch (const Refused& r) {
        std::string where;
        // Puts the file's path before the reason, using the same positional counts as the
        // commands. If the refusal was that no file could be determined, TargetFile throws again
        // here and the message goes out without a path. For list the subject is a folder, so no
        // path is added.
        if (options->command != "list") {
            try {
                where = TargetFile(*options, options->command == "get" ? 2 : options->command == "set" ? 3 : 1).string() + ": ";
            } catch (const Refused&) {
            }
        }
        err << "pdsave: " << where << r.reason << "\n";
        return kRefused;
    }
}

}  // namespace pdsave
