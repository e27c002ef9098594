#pragma once
// The static state of Quillvault, shared by its source files. Main thread only.

#include "savelib/AesCbc.h"
#include "savelib/AsyncWriter.h"
#include "savelib/EntryMap.h"
#include "savelib/Host.h"
#include "savelib/Quillvault.h"
#include "savelib/SaveFileCodec.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace savelib::detail {

struct QuillvaultState {
    std::optional<EntryMap> dataLastModified;
    EntryMap data;
    std::string defaultFilePath;
    std::string savePath;
    std::string playerID{Quillvault::DEFAULT_PLAYER_ID};
    bool isInitialised = false;
    bool isReady = false;
    int operationQueue = 0;
    std::optional<AesCbc> aes256;
    EntryMap remappedKeys;
    int currentSaveFileSlot = 0;

    Host* host = nullptr;
    AsyncWriter writer;
};

QuillvaultState& State();
// Back to the state of a fresh process (after any running write has landed); the host stays.
// For tests and tools that run the store several times in one process.
void ResetAllState();

void Info(const std::string& line);
void Warning(const std::string& line);
void Error(const std::string& line);
// An error line, then the host's bad-file hook.
void ReportBadFile(const std::string& path, BadFileReason reason, const std::string& line, const std::string& detail);

bool IsBlank(const std::string& text);
// The path itself, or the current save file when it is empty or only white space.
std::string ResolvePath(const std::string& path);
std::string BackupPath(const std::string& path);
// The entries of a save file's bytes when a load would accept the file whole: a well-formed
// stream, every value decrypting, the current player id (when it names one) and a version entry.
// Changes nothing and logs nothing; on refusal `failure` says why.
std::optional<EntryMap> VerifiedEntries(std::span<const std::uint8_t> bytes, SaveFileCodec::Failure* failure);
bool FileVerifies(const std::string& path);
// Loads the save file at `path`; when the file is refused, its backup if the backup verifies.
// Save files are only ever replaced whole, so a file that verifies is the newest complete save,
// also after an interrupted write; the backup is the fallback for a file that is refused.
bool LoadNewestComplete(const std::string& path);
// Key remapping by `table` (old key -> new key), in table order.
EntryMap RemapKeys(const EntryMap& entries, const EntryMap& table);

}  // namespace savelib::detail
