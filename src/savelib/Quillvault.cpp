// Store core: state, initialisation, value operations, save-file naming and key remapping.
#include "savelib/Quillvault.h"

#include "savelib/FileIo.h"
#include "savelib/PseudoDictionary.h"
#include "savelib/QuillvaultState.h"

#include <algorithm>
#include <cctype>
#include <system_error>

namespace savelib {
namespace detail {

// Built on the first call, so code that runs during static initialisation can already use it.
QuillvaultState& State() {
    static QuillvaultState state;
    return state;
}

// Waiting comes first: a completion changes the snapshot and flags cleared below, and a queued
// follow-up write still needs the cipher. The host and its data folder stay attached, so Init can
// follow directly.
void ResetAllState() {
    Quillvault::WaitForAsyncWrites();
    auto& s = State();
    s.dataLastModified.reset();
    s.data.Clear();
    s.playerID = std::string(Quillvault::DEFAULT_PLAYER_ID);
    s.savePath = s.defaultFilePath + "/" + s.playerID;
    s.isInitialised = false;
    s.isReady = false;
    s.operationQueue = 0;
    s.aes256.reset();
    s.remappedKeys.Clear();
    s.currentSaveFileSlot = 0;
}

void Info(const std::string& line) { Quillvault::LogLine(LogLevel::Info, line); }
void Warning(const std::string& line) { Quillvault::LogLine(LogLevel::Warning, line); }
void Error(const std::string& line) { Quillvault::LogLine(LogLevel::Error, line); }

// The line is logged before the host is told. The last field of the report is true for an invalid
// value or a missing version and false for the other reasons.
void ReportBadFile(const std::string& path, BadFileReason reason, const std::string& line, const std::string& detail) {
    Error(line);
    if (Host* host = State().host) {
        const bool quit = reason == BadFileReason::InvalidValue || reason == BadFileReason::MissingVersion;
        host->OnBadSaveFile(BadSaveFile{path, reason, detail, quit});
    }
}

// Empty text counts as blank. The character is taken as unsigned because isspace is undefined for
// negative values.
bool IsBlank(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c) != 0; });
}

std::string ResolvePath(const std::string& path) {
    return IsBlank(path) ? Quillvault::GetSavePath(State().currentSaveFileSlot) : path;
}

std::string BackupPath(const std::string& path) { return path + std::string(Quillvault::TEMP_FILE_EXTENSION); }

// Works on a copy, one table entry after another, so renames can chain: with A to B listed before
// B to C, a value under A ends up under C.
EntryMap RemapKeys(const EntryMap& entries, const EntryMap& table) {
    EntryMap result = entries;
    for (const auto& [oldKey, newKey] : table) {
        const std::string* value = result.Find(oldKey);
        // An entry that maps a key to itself must stop here, or the test below would find the key
        // and warn of a clash with itself.
        if (value == nullptr || oldKey == newKey) continue;
        if (result.Contains(newKey)) {
            // Both names hold a value; moving one over the other would lose data.
            Warning("REMAPPING SKIPPED. KEY: " + newKey + " ALREADY EXISTS.");
            continue;
        }
        // The value lives inside the entry about to be erased, so it is copied out first.
        std::string moved = *value;
        result.Erase(oldKey);
        result.Set(newKey, std::move(moved));
    }
    return result;
}

}  // namespace detail

using detail::Info;
using detail::State;
using detail::Warning;

// The save path is derived from the folder and the player id, so it is rebuilt whenever either
// changes. Entries and cipher are left as they are.
void Quillvault::AttachHost(Host* host) {
    auto& s = State();
    s.host = host;
    s.defaultFilePath = host ? host->DataFolder() : std::string();
    s.savePath = s.defaultFilePath + "/" + s.playerID;
}

void Quillvault::LogLine(LogLevel level, const std::string& line) {
    if (Host* host = State().host) host->Log(level, line);
}

bool Quillvault::Init(const std::string& id, int slot, const std::optional<AESKIVPair>& customAES) {
    auto& s = State();
    if (s.host == nullptr) return false;
    if (s.isInitialised) {
        Warning("QUILLVAULT ALREADY INITIALISED. PLEASE USE Quillvault.Reset() FIRST BEFORE CALLING THIS METHOD AGAIN.");
        return false;
    }
    // A write still in flight from before a Reset must land before its file is looked at again.
    WaitForAsyncWrites();

    // The cipher is built before the player id, path and slot are assigned, so a refused key pair
    // leaves those as they were.
    const AESKIVPair keyIv = customAES ? *customAES : s.host->DefaultKeyIv();
    auto cipher = AesCbc::Create(keyIv.GetKey(), keyIv.GetIV());
    if (!cipher) {
        detail::Error("INVALID AES KEY OR IV. QUILLVAULT NOT INITIALISED.");
        return false;
    }

    s.playerID = id;
    s.savePath = s.defaultFilePath + "/" + id;
    s.currentSaveFileSlot = slot;
    s.aes256 = std::move(cipher);

    // Has to follow the new save path, from which it derives both file names, and precede the
    // load, which looks only for the unnumbered name.
    UpdateMultiSlotSetting();

    SettingsPort& settings = s.host->Settings();
    const std::string state(DATA_RW_STATE), slotKey(DATA_RW_SLOT);
    if (settings.HasKey(state) && settings.GetInt(state) != 0) {
        const int markedSlot = settings.GetInt(slotKey);
        if (markedSlot == s.currentSaveFileSlot) {
            // The marker stays set until a write completes; the load below already prefers the
            // newest complete save, which is the file unless it is refused.
            Warning("INCOMPLETE SAVING PROCESS DETECTED. POSSIBLE DATA CORRUPTION. TRY LOADING BACKUP.");
        } else {
            // The marker names another slot. This step verifies files with the cipher set above
            // and, when it succeeds, clears the marker.
            RecoverySlot(GetSavePath(markedSlot));
        }
    }
    // Runs before the flags are set, which works because the load checks for a cipher and not for
    // isInitialised. A player without a save file still gets true here.
    const bool loaded = detail::LoadNewestComplete(GetSavePath(s.currentSaveFileSlot));

    s.isReady = true;
    s.isInitialised = true;
    return loaded;
}

// Lifts the guard in Init and nothing more: entries, cipher and a running write stay, which is why
// Init waits for writes itself.
void Quillvault::Reset() { State().isInitialised = false; }

// Changes memory only; nothing reaches the file until the next write.
void Quillvault::SetValue(const std::string& key, const std::string& value, bool log) {
    const bool added = State().data.Set(key, value);
    if (log) Info(std::string(added ? "Added a new KEY: " : "Modified the KEY: ") + key + " with VALUE: " + value);
}

// The default covers a missing key only; a stored empty string is returned as it is.
std::string Quillvault::GetValue(const std::string& key, const std::string& defaultValue) {
    const std::string* value = State().data.Find(key);
    return value ? *value : defaultValue;
}

bool Quillvault::ExistKey(const std::string& key) { return State().data.Contains(key); }

void Quillvault::DeleteKey(const std::string& key) {
    if (!State().data.Erase(key)) {
        Info("KEY: " + key + " does not exist.");
        return;
    }
    Info("Removed the KEY: " + key);
}

void Quillvault::Discard() {
    auto& s = State();
    if (s.dataLastModified) {
        // Copied, not moved, so the snapshot is still there for a later Discard.
        s.data = *s.dataLastModified;
    } else {
        s.data.Clear();
    }
}

// Loads nothing. The slot number is what a later write records in its marker.
void Quillvault::SetSaveFileSlot(int index) { State().currentSaveFileSlot = index; }

std::string Quillvault::GetSavePath(int slot) {
    // With a single file per player id the slot never enters the name; -1 names the numbered file
    // that older saves used, so that it can be converted.
    const std::string& savePath = State().savePath;
    // For the save path "data/p1" this gives "data/p1_0.sd", while any other slot gives
    // "data/p1.sd".
    if (slot == -1) return savePath + "_0" + std::string(FILE_EXTENSION);
    return savePath + std::string(FILE_EXTENSION);
}

void Quillvault::UpdateMultiSlotSetting() {
    const std::string numbered = GetSavePath(-1);
    const std::string single = GetSavePath(0);
    if (!FileIo::Exists(numbered)) {
        Info("No conversion required.");
        return;
    }
    if (FileIo::Exists(single)) {
        // Renaming would overwrite the save that the current scheme wrote; keep that one.
        Warning("BOTH " + numbered + " AND " + single + " EXIST. KEEPING " + single + ".");
        return;
    }
    std::string error;
    // Once this succeeds the numbered name is gone, so the next call leaves at the first check.
    if (!FileIo::Replace(numbered, single, &error)) {
        detail::Error("EXCEPTION: " + error);
        return;
    }
    Info("Convert between ID.sav and ID-0.sav.");
}

bool Quillvault::SetupRemappingKeysExternal(const std::string& remappingString) {
    std::string error;
    auto pseudo = PseudoDictionary::FromJson(remappingString, &error);
    // Stays empty when parsing failed, so one error exit serves both steps and the previous table
    // is replaced only by a complete new one.
    std::optional<EntryMap> table;
    if (pseudo) table = PseudoDictionary::ConvertToDictionary(*pseudo, &error);
    if (!table) {
        detail::Error("INVALID KEY REMAPPING: " + error);
        return false;
    }
    State().remappedKeys = std::move(*table);
    return true;
}

bool Quillvault::UpdateEntryKeys() {
    auto& s = State();
    // The renamed keys stay in memory even when the write that follows fails.
    s.data = detail::RemapKeys(s.data, s.remappedKeys);
    return Apply();
}

// These accessors return references into the live state; copy what must survive a later call.
const EntryMap& Quillvault::Data() { return State().data; }
const std::optional<EntryMap>& Quillvault::DataLastModified() { return State().dataLastModified; }
const EntryMap& Quillvault::RemappedKeys() { return State().remappedKeys; }
const std::string& Quillvault::PlayerID() { return State().playerID; }
const std::string& Quillvault::DefaultFilePath() { return State().defaultFilePath; }
int Quillvault::CurrentSaveFileSlot() { return State().currentSaveFileSlot; }
bool Quillvault::IsInitialised() { return State().isInitialised; }
bool Quillvault::IsReady() { return State().isReady; }
int Quillvault::OperationQueue() { return State().operationQueue; }

}  // namespace savelib
