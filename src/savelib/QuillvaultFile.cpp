// Save files: the extra entries, writing, loading with verification, erasing and the time stamp.
#include "savelib/Quillvault.h"

#include "savelib/FileIo.h"
#include "savelib/QuillvaultState.h"
#include "savelib/SaveFileCodec.h"

#include <chrono>
#include <filesystem>
#include <system_error>

namespace savelib {

using detail::Error;
using detail::Info;
using detail::State;
using detail::Warning;

namespace {

const std::string kVerifyKey(Quillvault::SAVE_VERIFY_VALUE);
const std::string kVersionKey(Quillvault::SAVE_FILE_VERSION);
const std::string kDateKey(Quillvault::SAVE_FILE_DATE_TIME);

// Backup, encrypt, write. The file is replaced in one step, so an interruption leaves the
// previous complete file in place.
bool WriteData(const EntryMap& entries, const std::string& path) {
    auto& s = State();
    // The result is ignored on purpose: a first save has nothing to back up, and a file that does
    // not verify must not stop the new one from being written. The cipher must exist by now, since
    // it is dereferenced below.
    Quillvault::MakeBackup(path);
    std::string error;
    if (!FileIo::WriteAtomic(path, SaveFileCodec::Encode(entries, *s.aes256), &error)) {
        Error("EXCEPTION: " + error);
        return false;
    }
    Info("FILE SAVED");
    return true;
}

// True means the caller has to stop; the error is already logged.
bool NotInitialised() {
    if (State().isInitialised) return false;
    Error("QUILLVAULT NOT INITIALISED.");
    return true;
}

}  // namespace

namespace detail {

// Checks a file's bytes without logging, telling the host or touching the entries; the reason for
// a refusal goes to failure, which must not be null. It is stricter than SecureLoad, which keeps
// the entries of a file that has no version.
std::optional<EntryMap> VerifiedEntries(std::span<const std::uint8_t> bytes, SaveFileCodec::Failure* failure) {
    auto& s = State();
    if (!s.aes256) {
        *failure = {BadFileReason::Unreadable, "the store has no cipher before Init"};
        return std::nullopt;
    }
    auto stored = SaveFileCodec::Parse(bytes, failure);
    if (!stored) return std::nullopt;
    auto entries = SaveFileCodec::DecryptEntries(*stored, *s.aes256, failure);
    if (!entries) return std::nullopt;
    const std::string* owner = entries->Find(kVerifyKey);
    if (owner != nullptr && *owner != s.playerID) {
        *failure = {BadFileReason::ForeignOwner, "the file belongs to another player id"};
        return std::nullopt;
    }
    if (!entries->Contains(kVersionKey)) {
        *failure = {BadFileReason::MissingVersion, "no " + kVersionKey + " entry"};
        return std::nullopt;
    }
    return entries;
}

// A plain yes or no: the reason for a refusal is dropped, and an unreadable file counts as not
// verified.
bool FileVerifies(const std::string& path) {
    if (!FileIo::Exists(path)) return false;
    std::string error;
    auto bytes = FileIo::Read(path, &error);
    SaveFileCodec::Failure failure{};
    return bytes && VerifiedEntries(*bytes, &failure).has_value();
}

bool LoadNewestComplete(const std::string& path) {
    // A missing file counts as success here, so the backup is tried only when a file exists and
    // was refused.
    if (Quillvault::SecureLoad(path)) return true;
    const std::string backup = BackupPath(path);
    // The backup is checked quietly first, so a broken one is neither reported to the host nor
    // loaded over the current entries.
    if (!FileVerifies(backup) || !Quillvault::SecureLoad(backup)) return false;
    Warning("SAVE FILE REFUSED. LOADED THE BACKUP.");
    return true;
}

}  // namespace detail

// Puts the owner, version and time into the store itself, replacing values under those names.
// Later loads check the first two, and GetSaveDateTime reads the third.
void Quillvault::PackExtraInfo() {
    SetValue(kVerifyKey, State().playerID, false);
    SetValue(kVersionKey, std::string(SAVE_MANAGER_VERSION), false);
    SetValue(kDateKey, SaveDateTime::FromUtc(std::chrono::system_clock::now()).ToText(), false);
}

bool Quillvault::Apply(const std::string& filePath) {
    auto& s = State();
    if (!s.aes256) {
        // Without Init there is no cipher to write with.
        Error("QUILLVAULT NOT INITIALISED.");
        return false;
    }
    WaitForAsyncWrites();
    // Must come before the copy, or the file would lack the version entry and fail its own
    // verification.
    PackExtraInfo();
    EntryMap entries = s.data;
    const std::string path = detail::ResolvePath(filePath);
    // The marker has to be stored before the file is touched, so that an interruption in between
    // can be noticed.
    if (!BeginReadWrite()) return false;
    if (!WriteData(entries, path)) return false;  // the markers stay set: the write counts as interrupted
    // Only a completed write becomes the state that Discard returns to.
    s.dataLastModified = std::move(entries);
    CompleteReadWrite();
    return true;
}

// Reads, decrypts and checks the owner before it changes any entries, so a refusal up to that
// point leaves the store as it was. It does not test isInitialised, because Init calls it before
// setting that flag.
bool Quillvault::SecureLoad(const std::string& path) {
    auto& s = State();
    if (!FileIo::Exists(path)) {
        Warning("NO SAVE FILE FOUND.");
        // Nothing to load is not a failure; the entries in memory stay.
        return true;
    }
    if (!s.aes256) {
        Error("QUILLVAULT NOT INITIALISED.");
        return false;
    }

    SaveFileCodec::Failure failure{};
    auto stored = SaveFileCodec::ReadStored(path, &failure);
    if (!stored) {
        const std::string line = failure.reason == BadFileReason::Unreadable
                                     ? "EXCEPTION: " + failure.detail
                                     : "SAVE FILE IS NOT A STRING MAP: " + path + ": " + failure.detail;
        detail::ReportBadFile(path, failure.reason, line, failure.detail);
        return false;
    }
    auto entries = SaveFileCodec::DecryptEntries(*stored, *s.aes256, &failure);
    if (!entries) {
        const std::string line = failure.reason == BadFileReason::InvalidValue
                                     ? "EXCEPTION: " + path + ": " + failure.detail
                                     : "SAVE FILE DOES NOT DECRYPT: " + path + ": " + failure.detail;
        detail::ReportBadFile(path, failure.reason, line, failure.detail);
        return false;
    }

    const std::string* owner = entries->Find(kVerifyKey);
    if (owner != nullptr) {
        if (*owner != s.playerID) {
            // A foreign file neither replaces the entries nor becomes the snapshot that Discard
            // returns to, so its entries can never be written out under this player's id.
            detail::ReportBadFile(path, BadFileReason::ForeignOwner, "SAVE FILE DATA FAILED VERIFICATION.",
                                  "the file belongs to another player id");
            return false;
        }
        Info("SAVE FILE DATA SUCCESSFULLY VERIFIED.");
    }

    // The snapshot keeps the keys as the file has them. Remapping below changes only the live
    // entries, so Discard brings the old names back.
    s.dataLastModified = *entries;
    s.data = *entries;
    Info("FILE LOADED");

    const std::string* version = entries->Find(kVersionKey);
    bool result = true;
    if (version == nullptr) {
        detail::ReportBadFile(path, BadFileReason::MissingVersion, "SAVE FILE HAS NO VERSION ENTRY: " + path,
                              "no " + kVersionKey + " entry");
        // The entries stay loaded although the result is false; during Init this makes the caller
        // try the backup.
        result = false;
    }
    // With the current version "2" the keys are left alone; a file marked "1", or with no version,
    // goes through the table.
    if (version == nullptr || *version != SAVE_MANAGER_VERSION) s.data = detail::RemapKeys(s.data, s.remappedKeys);
    return result;
}

// Unlike the load in Init, this does not fall back to the backup.
bool Quillvault::Open(const std::string& filePath) {
    if (NotInitialised()) return false;
    return SecureLoad(detail::ResolvePath(filePath));
}

// Deletes the file alone: its backup and the entries in memory remain, so a later Apply writes
// them again.
bool Quillvault::Erase(const std::string& filePath) {
    if (NotInitialised()) return false;
    const std::string path = detail::ResolvePath(filePath);
    std::error_code ec;
    const bool exists = std::filesystem::exists(path, ec);
    // An error here means the path could not be examined, which is reported apart from a file that
    // is simply absent.
    if (ec) {
        Error("EXCEPTION: " + ec.message());
        return false;
    }
    if (!exists) {
        Info("NO SAVE FILE FOUND.");
        return false;
    }
    // Removal can also return false without an error code, when the file vanished after the check;
    // the message then has no system text.
    if (!std::filesystem::remove(path, ec) || ec) {
        Error("EXCEPTION: cannot delete " + path + (ec ? ": " + ec.message() : std::string()));
        return false;
    }
    Info("FILE DELETED.");
    return true;
}

// Reads the stamp from the entries in memory, not from the file, and converts it from UTC to local
// time. The minimum value stands for no usable stamp: before Init, without the entry, or when its
// text does not parse.
SaveDateTime Quillvault::GetSaveDateTime() {
    auto& s = State();
    const std::string* text = s.data.Find(kDateKey);
    if (!s.isInitialised || text == nullptr) return SaveDateTime::MinValue();
    auto stamp = SaveDateTime::Parse(*text);
    if (!stamp) return SaveDateTime::MinValue();
    return stamp->UtcToLocal();
}

}  // namespace savelib
