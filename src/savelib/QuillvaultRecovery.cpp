// Write markers, backups, recovery, the queued asynchronous write and file listing.
#include "savelib/Quillvault.h"

#include "savelib/FileIo.h"
#include "savelib/QuillvaultState.h"
#include "savelib/SaveFileCodec.h"

#include <filesystem>
#include <system_error>

namespace savelib {

using detail::Error;
using detail::Info;
using detail::State;
using detail::Warning;

namespace {

const std::string kStateKey(Quillvault::DATA_RW_STATE);
const std::string kSlotKey(Quillvault::DATA_RW_SLOT);

// Runs the main-thread half of a finished asynchronous write.
void CompleteAsyncWrite(AsyncWriter::Completion done) {
    auto& s = State();
    if (!done.ok) {
        // Not ready and the marker set, as after an interrupted write: the next Init recovers.
        Error("EXCEPTION: " + done.error);
        done.job.operation->Fail(done.error);
        return;
    }
    Info("FILE SAVED");
    s.dataLastModified = std::move(done.job.entries);
    if (s.operationQueue <= 0) {
        Quillvault::CompleteReadWrite();
    } else {
        Info("Queued Save Request Found!");
        Info("Queued OLD: " + std::to_string(s.operationQueue));
        s.operationQueue = 0;
        Info("Queued NEW: " + std::to_string(s.operationQueue));
        Quillvault::CompleteReadWrite();
        Quillvault::ApplyAsync(done.job.path);
    }
    done.job.operation->Finish();
}

}  // namespace

bool Quillvault::BeginReadWrite() {
    auto& s = State();
    s.isReady = false;
    if (s.host == nullptr) return false;
    SettingsPort& settings = s.host->Settings();
    settings.SetInt(kStateKey, 1);
    settings.SetInt(kSlotKey, s.currentSaveFileSlot);
    if (!settings.Flush()) {
        // Without a durable marker an interruption could not be noticed; leave the file alone.
        Error("SETTINGS STORE FLUSH FAILED. SAVE FILE NOT WRITTEN.");
        return false;
    }
    return true;
}

void Quillvault::CompleteReadWrite() {
    auto& s = State();
    s.isReady = true;
    if (s.host == nullptr) return;
    SettingsPort& settings = s.host->Settings();
    settings.SetInt(kStateKey, 0);
    if (!settings.Flush()) Warning("SETTINGS STORE FLUSH FAILED.");
}

bool Quillvault::MakeBackup(const std::string& path) {
    if (!FileIo::Exists(path)) return false;
    std::string error;
    auto bytes = FileIo::Read(path, &error);
    if (!bytes) {
        Error("EXCEPTION: " + error);
        return false;
    }
    SaveFileCodec::Failure failure{};
    if (!detail::VerifiedEntries(*bytes, &failure)) {
        // The backup is what a refused file falls back to: only a file that verifies may replace it.
        Warning("SAVE FILE DOES NOT VERIFY. BACKUP KEPT: " + failure.detail);
        return false;
    }
    if (!FileIo::WriteAtomic(detail::BackupPath(path), *bytes, &error)) {
        Error("EXCEPTION: " + error);
        return false;
    }
    return true;
}

bool Quillvault::LoadBackup(const std::string& path) { return SecureLoad(detail::BackupPath(path)); }

bool Quillvault::RecoverySlot(const std::string& path) {
    const std::string backup = detail::BackupPath(path);
    if (State().host == nullptr || !FileIo::Exists(path) || !FileIo::Exists(backup)) return false;
    // A file that verifies is complete and newer than its backup: restoring the backup over it
    // would roll the player back one save.
    if (!detail::FileVerifies(path)) {
        if (!detail::FileVerifies(backup)) return false;
        std::string error;
        // The backup replaces the file in one rename: there is no moment without a save file.
        if (!FileIo::Replace(backup, path, &error) || !FileIo::CopyAtomic(path, backup, &error)) {
            Error("EXCEPTION: " + error);
            return false;
        }
    }
    SettingsPort& settings = State().host->Settings();
    settings.SetInt(kStateKey, 0);
    if (!settings.Flush()) Warning("SETTINGS STORE FLUSH FAILED.");
    return true;
}

std::shared_ptr<AsyncOperation> Quillvault::ApplyAsync(const std::string& filePath) {
    auto& s = State();
    auto operation = std::make_shared<AsyncOperation>();
    if (!s.isInitialised) {
        operation->Finish();
        return operation;
    }
    if (!s.isReady) {
        ++s.operationQueue;
        Info("Current Queued Save Request: " + std::to_string(s.operationQueue));
        operation->Finish();
        return operation;
    }
    if (!BeginReadWrite()) {
        operation->Fail("settings store flush failed");
        return operation;
    }

    PackExtraInfo();
    EntryMap entries = s.data;
    const std::string path = detail::ResolvePath(filePath);
    MakeBackup(path);
    NrbfEntries encrypted = SaveFileCodec::EncryptEntries(entries, *s.aes256);
    s.writer.Start(AsyncWriter::Job{operation, std::move(entries), path}, std::move(encrypted));
    return operation;
}

void Quillvault::Pump() {
    if (auto done = State().writer.Poll(/*wait=*/false)) CompleteAsyncWrite(std::move(*done));
}

void Quillvault::WaitForAsyncWrites() {
    // A completion may start the queued follow-up write; keep going until nothing runs.
    while (auto done = State().writer.Poll(/*wait=*/true)) CompleteAsyncWrite(std::move(*done));
}

std::vector<std::string> Quillvault::ListFiles(const std::string& directoryPath) {
    const std::string folder = detail::IsBlank(directoryPath) ? State().defaultFilePath : directoryPath;
    std::vector<std::string> files;
    std::error_code ec;
    std::filesystem::directory_iterator it(folder, ec), end;
    if (ec) Error("EXCEPTION: cannot list " + folder + ": " + ec.message());
    for (; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        if (!it->is_regular_file(typeError)) continue;
        std::string path = (std::filesystem::path(folder) / it->path().filename()).string();
        Info("File Found:" + path);
        files.push_back(std::move(path));
    }
    Info("Found " + std::to_string(files.size()) + " in total.");
    return files;
}

}  // namespace savelib
