/*
 * Each test saves numbered values under "gen", damages the files or the settings, drops the
 * store's state and calls Init again. The generation that then comes back tells which file was
 * loaded: the save itself or its backup, which has the same path plus ".tmp". ResetAllState has to
 * come before that second Init, otherwise the value could come from memory instead of disk. The
 * later tests apply the same checks to background writes, their queue and their failure.
 */
#include "SavelibTestSupport.h"

#include "savelib/Quillvault.h"
#include "savelib/QuillvaultState.h"

#include <algorithm>
#include <fstream>
#include <functional>

namespace savelib::test {
namespace {

using Q = Quillvault;
namespace fs = std::filesystem;

class RecoveryTest : public StoreTest {
protected:
    // Reads the current host's settings in memory. What reached the disk has to be checked through
    // a second JsonSettingsFile.
    int Marker() { return Host().Settings().GetInt("DATA_READ_WRITE_IN_PROGRESS"); }
    // Everything since the last log clear, in order.
    std::vector<std::string> Texts() {
        std::vector<std::string> out;
        for (const auto& l : Host().Lines()) out.push_back(l.text);
        return out;
    }
    // Each successful call turns the file it replaces into the backup, so after "1" and "2" the
    // save holds 2 and the backup 1. A failed ASSERT leaves only this helper, and the calling test
    // goes on.
    void SaveGeneration(const std::string& value) {
        Q::SetValue("gen", value);
        ASSERT_TRUE(Q::Apply());
    }
    // As if the process had died between the two markers of a write with this slot.
    void SimulateInterruptedWrite(int slot) {
        Host().Settings().SetInt("DATA_READ_WRITE_IN_PROGRESS", 1);
        Host().Settings().SetInt("DATA_READ_WRITE_SLOT", slot);
        // Restart replaces the host along with its in-memory settings, so the markers survive only
        // if they are flushed first. The save and its backup are not touched here; tests that need
        // a damaged file write it themselves.
        ASSERT_TRUE(Host().Settings().Flush());
        detail::ResetAllState();
        Restart();
    }
};

TEST_F(RecoveryTest, WritesAreBracketedByDurableMarkers) {
    Q::Init("MARK", 4);
    SaveGeneration("1");
    EXPECT_EQ(Marker(), 0);
    EXPECT_EQ(Host().Settings().GetInt("DATA_READ_WRITE_SLOT"), 4);
    // The markers were flushed to the settings file, not just set in memory.
    JsonSettingsFile reread(dir_.Path() / "savelib-settings.json");
    // The default of -1 tells a key that is absent from the file apart from a stored 0.
    EXPECT_EQ(reread.GetInt("DATA_READ_WRITE_IN_PROGRESS", -1), 0);
    EXPECT_EQ(reread.GetInt("DATA_READ_WRITE_SLOT", -1), 4);
}

TEST_F(RecoveryTest, BackupHoldsThePreviousSave) {
    Q::Init("BACK", 0);
    SaveGeneration("1");
    EXPECT_FALSE(fs::exists(SavePath("BACK") + ".tmp")) << "the first write has nothing to back up";
    SaveGeneration("2");
    ASSERT_TRUE(fs::exists(SavePath("BACK") + ".tmp"));
    // LoadBackup takes the path of the save, not of the ".tmp" file, and replaces the values in
    // memory with those of the backup.
    ASSERT_TRUE(Q::LoadBackup(SavePath("BACK")));
    EXPECT_EQ(Q::GetValue("gen"), "1");
}

TEST_F(RecoveryTest, InterruptedWriteKeepsTheNewestCompleteSave) {
    // Killed after the marker was flushed, before the backup was replaced (or after the file was
    // replaced, before the marker was cleared): the file is complete and newer than the backup.
    Q::Init("SAME", 0);
    SaveGeneration("1");
    SaveGeneration("2");
    SimulateInterruptedWrite(0);

    EXPECT_TRUE(Q::Init("SAME", 0));
    EXPECT_TRUE(Host().Logged("INCOMPLETE SAVING PROCESS DETECTED. POSSIBLE DATA CORRUPTION. TRY LOADING BACKUP."));
    EXPECT_EQ(Q::GetValue("gen"), "2") << "the save before the last completed one came back";
    SaveGeneration("3");
    EXPECT_EQ(Marker(), 0);
    // Generation 3 is still in memory here, so the state is dropped to make Init read it back from
    // the file.
    detail::ResetAllState();
    Q::Init("SAME", 0);
    EXPECT_EQ(Q::GetValue("gen"), "3");
}

TEST_F(RecoveryTest, InterruptedWriteWithARefusedFileLoadsTheBackupUntilAWriteCompletes) {
    Q::Init("SAME", 0);
    SaveGeneration("1");
    SaveGeneration("2");
    WriteBytes(SavePath("SAME"), {9, 9, 9});
    SimulateInterruptedWrite(0);

    EXPECT_TRUE(Q::Init("SAME", 0));
    EXPECT_EQ(Q::GetValue("gen"), "1");
    // Loading the backup for the same slot does not clear the marker; only the next completed
    // write does.
    EXPECT_EQ(Marker(), 1);
    detail::ResetAllState();
    Restart();
    Q::Init("SAME", 0);
    EXPECT_EQ(Q::GetValue("gen"), "1") << "the marker stays set, so the backup is loaded again";

    // The refused file never becomes the backup: after this write the backup still holds gen 1.
    SaveGeneration("3");
    EXPECT_EQ(Marker(), 0);
    ASSERT_TRUE(Q::LoadBackup(SavePath("SAME")));
    EXPECT_EQ(Q::GetValue("gen"), "1");
    // LoadBackup left generation 1 in memory. Without this reset the last check would not read the
    // save file.
    detail::ResetAllState();
    Q::Init("SAME", 0);
    EXPECT_EQ(Q::GetValue("gen"), "3");
}

TEST_F(RecoveryTest, RefusedSaveFileFallsBackToAVerifiedBackup) {
    // Each way a file can be refused, found at start-up with no write marker set.
    struct Case {
        const char* what;
        std::function<void(const std::string& path)> damage;
    };
    const std::vector<Case> cases = {
        {"garbage", [](const std::string& p) { WriteBytes(p, {1, 2, 3, 4, 5}); }},
        {"empty", [](const std::string& p) { WriteBytes(p, {}); }},
        {"truncated", [](const std::string& p) {
             auto bytes = ReadBytes(p);
             // Half of a valid file keeps a genuine beginning, unlike the garbage case.
             bytes.resize(bytes.size() / 2);
             WriteBytes(p, bytes);
         }},
        {"one flipped byte", [](const std::string& p) {
             auto bytes = ReadBytes(p);
             // XOR with a nonzero value is sure to change the byte. The index needs a save of at
             // least 40 bytes.
             bytes[bytes.size() - 40] ^= 0x5a;
             WriteBytes(p, bytes);
         }},
        {"another player's", [this](const std::string& p) {
             // Builds an intact save under another id and copies it over, so the refusal comes
             // from whose file it is and not from damage. This switches the store to STRANGER,
             // which is why the loop resets the state and calls Init again afterwards.
             detail::ResetAllState();
             Q::Init("STRANGER", 0);
             Q::SetValue("gen", "foreign");
             ASSERT_TRUE(Q::Apply());
             fs::copy_file(SavePath("STRANGER"), p, fs::copy_options::overwrite_existing);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // All cases share one folder and one id. The new host starts with its own list of bad
        // files, and removing both files makes generation 1 a true first write with nothing to
        // back up.
        detail::ResetAllState();
        Restart();
        fs::remove(SavePath("REFUSED"));
        fs::remove(SavePath("REFUSED") + ".tmp");
        Q::Init("REFUSED", 0);
        SaveGeneration("1");
        SaveGeneration("2");
        c.damage(SavePath("REFUSED"));
        detail::ResetAllState();
        Restart();

        EXPECT_TRUE(Q::Init("REFUSED", 0));
        EXPECT_EQ(Q::GetValue("gen"), "1");
        EXPECT_TRUE(Host().Logged("SAVE FILE REFUSED. LOADED THE BACKUP."));
        EXPECT_EQ(Host().BadFiles().size(), 1u);

        // The next write keeps the verified backup instead of copying the refused file over it.
        SaveGeneration("3");
        ASSERT_TRUE(Q::LoadBackup(SavePath("REFUSED")));
        EXPECT_EQ(Q::GetValue("gen"), "1");
        // Before this write the save holds 3 and the backup 1. The save verifies, so it moves to
        // the backup, and the two end up as 4 and 3.
        SaveGeneration("4");
        ASSERT_TRUE(Q::LoadBackup(SavePath("REFUSED")));
        EXPECT_EQ(Q::GetValue("gen"), "3") << "a file that verifies becomes the backup again";
    }
}

TEST_F(RecoveryTest, InterruptedWriteWithoutABackupKeepsTheSaveFile) {
    // The very first write has no backup; the save file on disk is the complete earlier save.
    Q::Init("FIRST", 0);
    SaveGeneration("1");
    SimulateInterruptedWrite(0);
    EXPECT_TRUE(Q::Init("FIRST", 0));
    EXPECT_EQ(Q::GetValue("gen"), "1");

    // Likewise when the backup is there but broken: it is never looked at while the file verifies.
    SaveGeneration("2");
    WriteBytes(SavePath("FIRST") + ".tmp", {1, 2, 3});
    SimulateInterruptedWrite(0);
    EXPECT_TRUE(Q::Init("FIRST", 0));
    EXPECT_EQ(Q::GetValue("gen"), "2");
    EXPECT_TRUE(Host().BadFiles().empty());
}

TEST_F(RecoveryTest, InterruptedWriteOnAnotherSlotKeepsAVerifiedFile) {
    Q::Init("OTHER", 0);
    SaveGeneration("1");
    SaveGeneration("2");
    // The marker names slot 7 while Init below asks for slot 0. That mismatch takes a different
    // path from the same-slot tests: the marker is cleared during Init and the warning is not
    // logged.
    SimulateInterruptedWrite(7);

    EXPECT_TRUE(Q::Init("OTHER", 0));
    // Slot 7 names the same single file, which is complete: it stays, and the marker is cleared.
    EXPECT_EQ(Q::GetValue("gen"), "2");
    EXPECT_EQ(Marker(), 0);
    EXPECT_TRUE(fs::exists(SavePath("OTHER") + ".tmp"));
    EXPECT_FALSE(Host().Logged("INCOMPLETE SAVING PROCESS DETECTED. POSSIBLE DATA CORRUPTION. TRY LOADING BACKUP."));
}

TEST_F(RecoveryTest, InterruptedWriteOnAnotherSlotRestoresTheBackupOfARefusedFile) {
    Q::Init("OTHER", 0);
    SaveGeneration("1");
    SaveGeneration("2");
    WriteBytes(SavePath("OTHER"), {7, 7});
    SimulateInterruptedWrite(7);

    EXPECT_TRUE(Q::Init("OTHER", 0));
    EXPECT_EQ(Q::GetValue("gen"), "1");
    EXPECT_EQ(Marker(), 0);
    // Equal bytes show that the backup was copied over the refused file, not just loaded into
    // memory. That is why the marker can already be 0 here, while the same-slot case keeps it at 1
    // until a write completes.
    EXPECT_EQ(ReadBytes(SavePath("OTHER")), ReadBytes(SavePath("OTHER") + ".tmp")) << "a backup exists once more";
}

TEST_F(RecoveryTest, RecoverySlotNeedsBothFiles) {
    Q::Init("ONLY", 0);
    SaveGeneration("1");
    Host().Settings().SetInt("DATA_READ_WRITE_IN_PROGRESS", 1);
    // One write leaves a save without a backup. The call then refuses and changes neither the
    // marker nor the file.
    EXPECT_FALSE(Q::RecoverySlot(SavePath("ONLY")));
    EXPECT_EQ(Marker(), 1);
    EXPECT_TRUE(fs::exists(SavePath("ONLY")));
    EXPECT_FALSE(Q::RecoverySlot(SavePath("NOBODY")));
}

TEST_F(RecoveryTest, ListFilesListsTheFolder) {
    TempDir empty;
    EXPECT_TRUE(Q::ListFiles(empty.Path().string()).empty());
    EXPECT_TRUE(Host().Logged("Found 0 in total."));

    Q::Init("LIST", 0);
    SaveGeneration("1");
    SaveGeneration("2");
    fs::create_directories(dir_.Path() / "sub");
    Host().ClearLines();
    auto files = Q::ListFiles("");
    // Directory order is unspecified, so the result is sorted to match the expected list, where
    // "LIST" precedes "savelib" because capitals sort first. The folder "sub" is missing from that
    // list because only files are reported.
    std::sort(files.begin(), files.end());
    const std::vector<std::string> expected = {SavePath("LIST"), SavePath("LIST") + ".tmp",
                                               (dir_.Path() / "savelib-settings.json").string()};
    EXPECT_EQ(files, expected);
    EXPECT_TRUE(Host().Logged("File Found:" + SavePath("LIST")));
    EXPECT_TRUE(Host().Logged("Found 3 in total."));
}

TEST_F(RecoveryTest, AsyncWriteBeforeInitWritesNothing) {
    auto op = Q::ApplyAsync();
    EXPECT_TRUE(op->IsDone());
    EXPECT_TRUE(op->Succeeded());
    // The operation reports success although nothing was written, not even a settings file.
    EXPECT_TRUE(fs::is_empty(dir_.Path()));
}

TEST_F(RecoveryTest, AsyncRequestsDuringAWriteFoldIntoOneFollowUp) {
    Q::Init("ASYNC", 0);
    Q::SetValue("gen", "1");
    Host().ClearLines();
    auto first = Q::ApplyAsync();
    EXPECT_FALSE(Q::IsReady());
    // The marker is set as soon as the write is requested, before any Pump.
    EXPECT_EQ(Marker(), 1);
    Q::SetValue("gen", "2");
    for (int i = 0; i < 3; ++i) {
        auto queued = Q::ApplyAsync("ignored-path.sd");
        // A request made during a write returns an operation that is already done. It is only
        // counted, and its path is dropped.
        EXPECT_TRUE(queued->IsDone());
    }
    EXPECT_EQ(Q::OperationQueue(), 3);
    Q::SetValue("gen", "3");

    while (!first->IsDone()) Q::Pump();
    EXPECT_TRUE(first->Succeeded());
    EXPECT_EQ(Q::OperationQueue(), 0);
    EXPECT_FALSE(Q::IsReady()) << "the follow-up write is running";
    Q::WaitForAsyncWrites();
    EXPECT_TRUE(Q::IsReady());
    EXPECT_EQ(Marker(), 0);

    // Three queued requests give one extra write: the count drops from 3 to 0 and "FILE SAVED"
    // appears twice. The follow-up stores the values as they are when it starts, so it includes
    // the "3" set after the last request.
    const std::vector<std::string> expected = {
        "Current Queued Save Request: 1", "Current Queued Save Request: 2", "Current Queued Save Request: 3",
        "FILE SAVED", "Queued Save Request Found!", "Queued OLD: 3", "Queued NEW: 0", "FILE SAVED"};
    EXPECT_EQ(Texts(), expected);
    EXPECT_FALSE(fs::exists(dir_.Path() / "ignored-path.sd"));
    EXPECT_EQ(Q::DataLastModified()->Find("gen") ? *Q::DataLastModified()->Find("gen") : "", "3");

    detail::ResetAllState();
    Q::Init("ASYNC", 0);
    EXPECT_EQ(Q::GetValue("gen"), "3");
}

TEST_F(RecoveryTest, SynchronousApplyWaitsForTheAsyncWrite) {
    Q::Init("MIXED", 0);
    Q::SetValue("gen", "1");
    auto op = Q::ApplyAsync();
    Q::ApplyAsync();  // counted
    Q::SetValue("gen", "2");
    // Apply returns only after the running write is finished, so the older value cannot land on
    // top of the newer one.
    ASSERT_TRUE(Q::Apply());
    EXPECT_TRUE(op->IsDone());
    EXPECT_TRUE(Q::IsReady());
    detail::ResetAllState();
    Q::Init("MIXED", 0);
    EXPECT_EQ(Q::GetValue("gen"), "2");
}

TEST_F(RecoveryTest, FailedAsyncWriteLeavesTheStoreNotReady) {
    Q::Init("AFAIL", 0);
    // A directory standing at the path of the temporary file makes the write fail.
    fs::create_directories(SavePath("AFAIL") + ".writing");
    auto op = Q::ApplyAsync();
    Q::WaitForAsyncWrites();
    EXPECT_TRUE(op->IsDone());
    EXPECT_FALSE(op->Succeeded());
    EXPECT_FALSE(op->Error().empty());
    EXPECT_FALSE(Q::IsReady());
    EXPECT_EQ(Marker(), 1);
    EXPECT_TRUE(Q::ApplyAsync()->IsDone());  // only counted
    // After a failure the store stays not ready, so further async requests are counted without
    // starting a write. The synchronous Apply below is what brings it back and clears the marker.
    EXPECT_EQ(Q::OperationQueue(), 1);

    fs::remove(SavePath("AFAIL") + ".writing");
    EXPECT_TRUE(Q::Apply());
    EXPECT_TRUE(Q::IsReady());
    EXPECT_EQ(Marker(), 0);
}

}  // namespace
}  // namespace savelib::test
