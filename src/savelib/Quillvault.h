#pragma once
// Quillvault: one process-wide store of string entries, saved to encrypted, verified save files
// (one per player id, "<data folder>/<player id>.sd"), with write markers in the settings store,
// a backup ("<save file>.tmp") and recovery of an interrupted write.
//
// Ownership and threading: all state is static and belongs to the main thread; every operation
// must be called from it. The only other thread is the worker that writes the file of ApplyAsync;
// it works on its own encrypted copy and never touches the store. Its completion, and every state
// change that follows, happens inside Pump(), which the host calls once per frame.
//
// Failures are reported by bool results and log lines; nothing is thrown and the library never
// ends its host. A refused or broken save file is also reported to Host::OnBadSaveFile.

#include "savelib/AESKIVPair.h"
#include "savelib/AsyncOperation.h"
#include "savelib/EntryMap.h"
#include "savelib/Host.h"
#include "savelib/SaveDateTime.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace savelib {

class Quillvault {
public:
    static constexpr std::string_view FILE_EXTENSION = ".sd";
    static constexpr std::string_view TEMP_FILE_EXTENSION = ".tmp";
    static constexpr std::string_view DEFAULT_PLAYER_ID = "PDPLAYER";
    static constexpr std::string_view SAVE_MANAGER_VERSION = "2";
    static constexpr std::string_view SAVE_FILE_DATE_TIME = "SAVE_DATE_TIME";
    static constexpr std::string_view SAVE_FILE_VERSION = "SAVE_VERSION";
    static constexpr std::string_view SAVE_VERIFY_VALUE = "SAVE_VERIFY_VALUE";
    static constexpr std::string_view DATA_RW_STATE = "DATA_READ_WRITE_IN_PROGRESS";
    static constexpr std::string_view DATA_RW_SLOT = "DATA_READ_WRITE_SLOT";
    static constexpr bool USE_ENCRYPTION = true;
    static constexpr bool USE_MULTIPLE_SLOTS = false;

    // Connects the store to its application; takes the persistent data folder from it. Must come
    // before Init and the file operations; the host must outlive its use. Null detaches.
    static void AttachHost(Host* host);

    // --- store core ---------------------------------------------------------------------------
    // Initialises the cipher (the caller's key pair, else the host's default) and loads the
    // current save file with recovery of an interrupted write. The store is initialised and ready
    // afterwards even when the load failed; the result tells whether it succeeded. False without
    // initialising when there is no host or the key pair is not a valid AES key and IV.
    static bool Init(const std::string& id, int slot, const std::optional<AESKIVPair>& customAES = std::nullopt);
    static void Reset();

    static void SetValue(const std::string& key, const std::string& value, bool log = false);
    static std::string GetValue(const std::string& key, const std::string& defaultValue = {});
    static bool ExistKey(const std::string& key);
    static void DeleteKey(const std::string& key);
    // Back to the entries last read or written; to no entries when nothing was read or written yet.
    static void Discard();

    static void SetSaveFileSlot(int index);
    static std::string GetSavePath(int slot);
    static void UpdateMultiSlotSetting();

    static bool SetupRemappingKeysExternal(const std::string& remappingString);
    static bool UpdateEntryKeys();

    // --- files ---------------------------------------------------------------------------------
    // An empty or all-blank path stands for the current save file.
    // Apply waits for a running asynchronous write first, so two writes never overlap.
    static bool Apply(const std::string& filePath = {});
    static bool Open(const std::string& filePath = {});
    static bool Erase(const std::string& filePath = {});
    static SaveDateTime GetSaveDateTime();

    static std::shared_ptr<AsyncOperation> ApplyAsync(const std::string& filePath = {});
    static std::vector<std::string> ListFiles(const std::string& directoryPath = {});

    // Main-thread completion pump: finishes an asynchronous write whose worker is done. Cheap when
    // there is nothing to do; call it once per frame.
    static void Pump();
    // Blocks until no asynchronous write (or queued follow-up) is left, pumping meanwhile.
    static void WaitForAsyncWrites();

    // --- inner steps, public for tools and tests -------------------------------------------------
    static void PackExtraInfo();
    static bool SecureLoad(const std::string& path);
    static bool BeginReadWrite();
    static void CompleteReadWrite();
    static bool MakeBackup(const std::string& path);
    static bool LoadBackup(const std::string& path);
    static bool RecoverySlot(const std::string& path);

    // --- state -----------------------------------------------------------------------------------
    static const EntryMap& Data();
    static const std::optional<EntryMap>& DataLastModified();
    static const EntryMap& RemappedKeys();
    static const std::string& PlayerID();
    static const std::string& DefaultFilePath();
    static int CurrentSaveFileSlot();
    static bool IsInitialised();
    static bool IsReady();
    static int OperationQueue();

    // Writes a line to the host's log (dropped when no host is attached).
    static void LogLine(LogLevel level, const std::string& line);
};

}  // namespace savelib
