#include "engine/core/io/SaveDataManager.h"

#include "engine/core/system/Kernel.h"
#include "platform/HostStorage.h"
#include "tests/support/LogCapture.h"
#include "tests/support/StorageScratch.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using Qorv::SaveDataManager;
using namespace Qorv::Platform;

namespace {

struct SHookLog
{
    int miFinishes = 0;
    std::vector<bool> mSucceeded;   // LastActionSucceeded() seen by each finish
    std::vector<int> mStatesInHook; // GetState() seen by each finish
    std::vector<int> mErrors;
};

SHookLog* gpLog = nullptr;

void onFinish(void* user)
{
    auto* log = static_cast<SHookLog*>(user);
    ++log->miFinishes;
    log->mSucceeded.push_back(SaveDataManager::LastActionSucceeded());
    log->mStatesInHook.push_back(SaveDataManager::GetState());
}

void onError(int code)
{
    gpLog->mErrors.push_back(code);
}

class SaveStorage : public testing::Test
{
protected:
    void SetUp() override
    {
        gpLog = &mLog;
        StorageSetManualCompletion(true);
        SaveDataManager::SetErrorHook(onError);
        SaveDataManager::SetFinishHook(onFinish, &mLog);
        SaveDataManager::InitStruct init = {5, 16, 8};
        SaveDataManager::Init(&init);
    }
    void TearDown() override
    {
        SaveDataManager::Shutdown();
        gpLog = nullptr;
    }

    // Runs the storage worker's part and the next frame's update.
    void Complete()
    {
        StorageRunPending();
        SaveDataManager::Update(0.0f);
    }

    QorvTest::StorageScratch mScratch;
    SHookLog mLog;
    char mRecord[16] = {'r', 'e', 'c', 'o', 'r', 'd', '-', '0', '1', '2', '3', '4', '5', '6', '7', '8'};
};

} // namespace

TEST_F(SaveStorage, AnAsynchronousSaveStaysBusyUntilTheUpdateAfterItsCompletion)
{
    SaveDataManager::SetBusy(false);
    ASSERT_TRUE(SaveDataManager::Save(2, "title", "description", mRecord, 16));
    EXPECT_EQ(2, SaveDataManager::GetState());
    EXPECT_TRUE(SaveDataManager::IsOperationInProgress());
    SaveDataManager::Update(0.0f);
    EXPECT_EQ(0, mLog.miFinishes);
    EXPECT_EQ(2, SaveDataManager::GetLastSaveSlot());

    StorageRunPending();
    EXPECT_FALSE(SaveDataManager::IsOperationInProgress()); // back to the busy flag as soon as the transfer ends
    EXPECT_EQ(2, SaveDataManager::GetState());
    EXPECT_EQ(0, mLog.miFinishes);

    SaveDataManager::Update(0.0f);
    SaveDataManager::Update(0.0f);
    EXPECT_EQ(1, mLog.miFinishes);
    EXPECT_EQ(std::vector<bool>{true}, mLog.mSucceeded);
    EXPECT_EQ(1, SaveDataManager::GetState());
    EXPECT_TRUE(mLog.mErrors.empty());
    EXPECT_EQ(std::string(mRecord, 16), mScratch.Read("Slot2"));
}

TEST_F(SaveStorage, TheOperationFlagFollowsTheBusyFlagAfterATransfer)
{
    SaveDataManager::SetBusy(true);
    EXPECT_TRUE(SaveDataManager::IsOperationInProgress());
    ASSERT_TRUE(SaveDataManager::Save(0, "", "", mRecord, 16));
    Complete();
    EXPECT_TRUE(SaveDataManager::IsOperationInProgress());
    SaveDataManager::SetBusy(false);
    EXPECT_FALSE(SaveDataManager::IsOperationInProgress());

    // Clearing the busy mark during a transfer does not open the window for a
    // reset: the kernel holds reset and power while the save is written.
    ASSERT_TRUE(SaveDataManager::Save(0, "", "", mRecord, 16));
    SaveDataManager::SetBusy(false);
    EXPECT_TRUE(SaveDataManager::IsOperationInProgress());
    EXPECT_TRUE(Qorv::Kernel::IsOperationInProgress());
    Complete();
    EXPECT_FALSE(SaveDataManager::IsOperationInProgress());
    EXPECT_FALSE(Qorv::Kernel::IsOperationInProgress());
}

TEST_F(SaveStorage, ABlockingSaveCallsTheFinishHookBeforeItReturns)
{
    SaveDataManager::SetAsynchronousWrite(false);
    ASSERT_TRUE(SaveDataManager::Save(4, "", "", mRecord, 16));
    EXPECT_EQ(1, mLog.miFinishes);
    EXPECT_EQ(std::vector<bool>{true}, mLog.mSucceeded);
    EXPECT_EQ(std::vector<int>{1}, mLog.mStatesInHook);
    EXPECT_FALSE(SaveDataManager::IsOperationInProgress());
    EXPECT_EQ(std::string(mRecord, 16), mScratch.Read("Slot4"));
    SaveDataManager::Update(0.0f);
    EXPECT_EQ(1, mLog.miFinishes);
}

// A write that fails (at once or on the worker, short, cut before the rename,
// or whose close fails) reports a code, finishes once as failed in the next
// update at the latest, and leaves the slot's previous save whole. A write
// whose directory flush fails has replaced the slot but may not outlive a
// crash, so it too finishes as failed.
TEST_F(SaveStorage, AFailedSaveKeepsThePreviousSaveAndFinishesOnceAsFailed)
{
    const struct
    {
        bool mbAsync;
        EStorageFault meFault;
        bool mbSaveReturns;
        int miError;
    } cases[] = {
        {true, kFaultWriteFails, true, kStorageCorrupt},
        {true, kFaultWriteShort, true, kStorageShortTransfer},
        {true, kFaultCrashBeforeRename, true, kStorageFatal},
        {false, kFaultWriteFails, false, kStorageCorrupt},
        {false, kFaultWriteShort, false, kStorageShortTransfer},
        {false, kFaultCrashBeforeRename, false, kStorageFatal},
        {true, kFaultCloseFails, true, kStorageCorrupt},
        {false, kFaultCloseFails, false, kStorageCorrupt},
        {true, kFaultDirectorySyncFails, true, kStorageCorrupt},
        {false, kFaultDirectorySyncFails, false, kStorageCorrupt},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "async " << c.mbAsync << ", fault " << c.meFault);
        mScratch.Write("Slot1", "previous save");
        mLog = SHookLog();
        SaveDataManager::SetAsynchronousWrite(c.mbAsync);
        StorageSetFault(c.meFault);
        EXPECT_EQ(c.mbSaveReturns, SaveDataManager::Save(1, "", "", mRecord, 16));
        StorageRunPending();
        SaveDataManager::Update(0.0f); // closes the file of an asynchronous write
        SaveDataManager::Update(0.0f);
        StorageSetFault(kFaultNone);
        EXPECT_EQ(1, mLog.miFinishes);
        EXPECT_EQ(std::vector<bool>{false}, mLog.mSucceeded);
        EXPECT_EQ(std::vector<int>{c.miError}, mLog.mErrors);
        EXPECT_EQ(1, SaveDataManager::GetState());
        EXPECT_FALSE(SaveDataManager::IsOperationInProgress());
        if (c.meFault != kFaultDirectorySyncFails)
        {
            EXPECT_EQ("previous save", mScratch.Read("Slot1"));
        }
    }
    // Nor does a failed save of an unused slot leave an empty file to pass for a save.
    StorageSetFault(kFaultWriteFails);
    SaveDataManager::Save(5, "", "", mRecord, 16);
    Complete();
    StorageSetFault(kFaultNone);
    SaveDataManager::Update(0.0f);
    EXPECT_FALSE(SaveDataManager::SlotExists(5));
}

// The error names the file it was about and why it failed, not a code. A
// slot save's failure is kept for the save flow, which tells the player and
// the log in one line of its own: here it is a debug line only. Other
// storage errors stay error lines, and a save that works forgets the reason.
TEST_F(SaveStorage, AFailedSaveNamesItsFileAndTheReason)
{
    for (const bool async : {false, true})
    {
        SCOPED_TRACE(async ? "async" : "blocking");
        SaveDataManager::SetAsynchronousWrite(async);
        StorageSetFault(kFaultWriteFails);
        QorvTest::LogCapture log;
        SaveDataManager::Save(3, "", "", mRecord, 16);
        Complete();
        SaveDataManager::Update(0.0f);
        StorageSetFault(kFaultNone);
        EXPECT_STREQ("\"Slot3\": the device failed to read or write", SaveDataManager::GetLastSaveError());
        EXPECT_EQ(kStorageCorrupt, SaveDataManager::GetLastSaveErrorCode());
        EXPECT_TRUE(log.Texts(Qorv::Log::kError).empty());
        EXPECT_TRUE(log.Texts(Qorv::Log::kWarning).empty());

        ASSERT_TRUE(SaveDataManager::Save(3, "", "", mRecord, 16));
        Complete();
        EXPECT_STREQ("", SaveDataManager::GetLastSaveError());
        EXPECT_EQ(0, SaveDataManager::GetLastSaveErrorCode());
    }
    StorageSetFault(kFaultWriteFails);
    QorvTest::LogCapture log;
    char metadata[16] = {};
    EXPECT_FALSE(SaveDataManager::SaveMetaData(metadata, 16));
    StorageSetFault(kFaultNone);
    EXPECT_EQ(std::vector<std::string>{"SaveDataManager: \"metadata\": the device failed to read or write"},
              log.Texts(Qorv::Log::kError));
}

// The program killed between writing a slot's first save and putting it in
// place: the slot does not exist, loading it is no save rather than an error,
// and the next start clears what the write left behind.
TEST_F(SaveStorage, AKilledFirstSaveLeavesNoSlot)
{
    SaveDataManager::SetAsynchronousWrite(false);
    StorageSetFault(kFaultCrashBeforeRename);
    EXPECT_FALSE(SaveDataManager::Save(3, "", "", mRecord, 16));
    SaveDataManager::Update(0.0f);
    StorageSetFault(kFaultNone);
    EXPECT_FALSE(SaveDataManager::SlotExists(3));
    EXPECT_EQ(std::vector<std::string>{".Slot3.tmp"}, mScratch.Files());

    mLog = SHookLog();
    char buffer[16];
    EXPECT_FALSE(SaveDataManager::Load(3, buffer, 16));
    EXPECT_EQ(std::vector<bool>{false}, mLog.mSucceeded);
    EXPECT_TRUE(mLog.mErrors.empty());

    SaveDataManager::Shutdown();
    SaveDataManager::InitStruct init = {5, 16, 8};
    SaveDataManager::Init(&init);
    EXPECT_TRUE(mScratch.Files().empty());
}

TEST_F(SaveStorage, BusyStorageRefusesASaveWithoutTheFinishHookAndEndsALoadAtOnce)
{
    StorageSetFault(kFaultBusy);
    EXPECT_FALSE(SaveDataManager::Save(1, "", "", mRecord, 16));
    EXPECT_EQ(0, mLog.miFinishes);
    EXPECT_EQ(std::vector<int>{kStorageBusy}, mLog.mErrors);
    EXPECT_EQ(1, SaveDataManager::GetState());

    mScratch.Write("Slot1", "whatever");
    char buffer[16];
    EXPECT_FALSE(SaveDataManager::Load(1, buffer, 16));
    EXPECT_EQ(1, mLog.miFinishes);
    EXPECT_EQ(std::vector<bool>{false}, mLog.mSucceeded);
    EXPECT_EQ((std::vector<int>{kStorageBusy, kStorageBusy}), mLog.mErrors);
    EXPECT_EQ(1, SaveDataManager::GetState());
}

TEST_F(SaveStorage, LoadingAMissingSlotFinishesAsFailedWithoutAnError)
{
    char buffer[16];
    EXPECT_FALSE(SaveDataManager::Load(3, buffer, 16));
    EXPECT_EQ(1, mLog.miFinishes);
    EXPECT_EQ(std::vector<bool>{false}, mLog.mSucceeded);
    EXPECT_TRUE(mLog.mErrors.empty());
    EXPECT_EQ(1, SaveDataManager::GetState());
    EXPECT_FALSE(SaveDataManager::IsOperationInProgress());
}

TEST_F(SaveStorage, LoadsASavedSlotAndReadsAnEmptyOrCutOneAsNoSave)
{
    ASSERT_TRUE(SaveDataManager::Save(6, "", "", mRecord, 16));
    Complete();
    char buffer[16] = {};
    ASSERT_TRUE(SaveDataManager::Load(6, buffer, 16));
    EXPECT_EQ(2, SaveDataManager::GetState());
    EXPECT_TRUE(SaveDataManager::IsOperationInProgress());
    Complete();
    EXPECT_EQ((std::vector<bool>{true, true}), mLog.mSucceeded);
    EXPECT_EQ(0, std::memcmp(buffer, mRecord, 16));
    EXPECT_EQ(6, SaveDataManager::GetLastSaveSlot());

    // What a save cut short leaves behind is no save, not a storage error.
    for (const char* content : {"", "cut"})
    {
        mScratch.Write("Slot7", content);
        mLog.mSucceeded.clear();
        ASSERT_TRUE(SaveDataManager::Load(7, buffer, 16)) << '"' << content << '"';
        Complete();
        EXPECT_EQ(std::vector<bool>{false}, mLog.mSucceeded) << '"' << content << '"';
        EXPECT_TRUE(mLog.mErrors.empty()) << '"' << content << '"';
        EXPECT_EQ(1, SaveDataManager::GetState());
    }
}

TEST_F(SaveStorage, InitDuringASaveKeepsTheSaveAndLeavesTheStorageUsable)
{
    // The storage has written the record; the update that finishes the
    // operation never comes because the game starts over.
    ASSERT_TRUE(SaveDataManager::Save(3, "", "", mRecord, 16));
    StorageRunPending();
    SaveDataManager::InitStruct init = {5, 16, 8};
    SaveDataManager::Init(&init);
    SaveDataManager::Update(0.0f);
    EXPECT_EQ(0, mLog.miFinishes);
    EXPECT_EQ(1, SaveDataManager::GetState());

    char buffer[16] = {};
    ASSERT_TRUE(SaveDataManager::Load(3, buffer, 16));
    Complete();
    EXPECT_EQ(std::vector<bool>{true}, mLog.mSucceeded);
    EXPECT_EQ(0, std::memcmp(buffer, mRecord, 16));
    EXPECT_TRUE(mLog.mErrors.empty());
}

TEST_F(SaveStorage, ChecksSlotIndicesAndRefusesASecondOperation)
{
    char buffer[16];
    EXPECT_FALSE(SaveDataManager::Save(8, "", "", mRecord, 16));
    EXPECT_FALSE(SaveDataManager::Save(static_cast<unsigned int>(-1), "", "", mRecord, 16));
    EXPECT_EQ(0, mLog.miFinishes);
    EXPECT_FALSE(SaveDataManager::Load(8, buffer, 16));
    EXPECT_EQ(1, mLog.miFinishes);
    EXPECT_EQ((std::vector<int>{kStorageInvalid, kStorageInvalid, kStorageInvalid}), mLog.mErrors);
    EXPECT_TRUE(mScratch.Files().empty());

    // Callers must wait for idle; one that does not disturbs nothing.
    ASSERT_TRUE(SaveDataManager::Save(0, "", "", mRecord, 16));
    testing::internal::CaptureStderr();
    EXPECT_FALSE(SaveDataManager::Save(1, "", "", mRecord, 16));
    EXPECT_FALSE(SaveDataManager::Load(0, buffer, 16));
    testing::internal::GetCapturedStderr();
    Complete();
    EXPECT_EQ((std::vector<bool>{false, true}), mLog.mSucceeded);
    EXPECT_EQ(std::string(mRecord, 16), mScratch.Read("Slot0"));
    EXPECT_FALSE(mScratch.Exists("Slot1"));
}

TEST_F(SaveStorage, MetadataIsCreatedFromTheCallersBufferOnFirstUseAndReadBackLater)
{
    char initial[12] = "fresh state";
    EXPECT_EQ(12, SaveDataManager::LoadOrCreateMetaData(initial, 12));
    EXPECT_EQ(std::string(initial, 12), mScratch.Read("metadata"));

    char readBack[32] = {};
    EXPECT_EQ(12, SaveDataManager::LoadOrCreateMetaData(readBack, 32)); // the bytes there are
    EXPECT_STREQ("fresh state", readBack);

    char updated[12] = "next state";
    EXPECT_TRUE(SaveDataManager::SaveMetaData(updated, 12));
    EXPECT_EQ(12, SaveDataManager::LoadOrCreateMetaData(readBack, 12));
    EXPECT_STREQ("next state", readBack);
    EXPECT_EQ(0, mLog.miFinishes); // slot hooks are left alone
    EXPECT_EQ(1, SaveDataManager::GetState());
}

TEST_F(SaveStorage, AFailedFirstMetadataWriteLeavesNoFileBehind)
{
    char initial[8] = "initial";
    StorageSetFault(kFaultWriteFails);
    EXPECT_EQ(-1, SaveDataManager::LoadOrCreateMetaData(initial, 8));
    StorageSetFault(kFaultNone);
    EXPECT_FALSE(mScratch.Exists("metadata"));
    EXPECT_EQ(std::vector<int>{kStorageCorrupt}, mLog.mErrors);
    EXPECT_EQ(8, SaveDataManager::LoadOrCreateMetaData(initial, 8));
}

TEST_F(SaveStorage, DisablingSavingMakesTheMetadataCallFail)
{
    char buffer[8] = {};
    SaveDataManager::DisableSaving();
    EXPECT_FALSE(SaveDataManager::SavingIsEnabled());
    EXPECT_EQ(-1, SaveDataManager::LoadOrCreateMetaData(buffer, 8));
    EXPECT_FALSE(mScratch.Exists("metadata"));
    EXPECT_TRUE(mLog.mErrors.empty());
}

TEST_F(SaveStorage, TellsWhichSlotsAndBannerExist)
{
    EXPECT_FALSE(SaveDataManager::BannerExists());
    EXPECT_FALSE(SaveDataManager::SlotExists(0));
    EXPECT_TRUE(SaveDataManager::SaveBanner("banner", 6));
    mScratch.Write("Slot0", "x");
    EXPECT_TRUE(SaveDataManager::BannerExists());
    EXPECT_TRUE(SaveDataManager::SlotExists(0));
    EXPECT_FALSE(SaveDataManager::SlotExists(99));
    EXPECT_EQ("banner", mScratch.Read("banner.bin"));
}

TEST(SaveStorageLifecycle, RefusesSlotOperationsBeforeInitAndReportsAnUnusableDirectory)
{
    QorvTest::StorageScratch scratch;
    SHookLog log;
    gpLog = &log;
    char record[4] = {};
    EXPECT_EQ(0, SaveDataManager::GetState());
    testing::internal::CaptureStderr();
    EXPECT_FALSE(SaveDataManager::Save(0, "", "", record, 4));
    SaveDataManager::SetErrorHook(onError);
    scratch.Write("file", "");
    Qorv::Platform::StorageSetHomeDirectory((scratch.Home() + "/file").c_str(), nullptr); // not a directory
    SaveDataManager::InitStruct init = {5, 4, 8};
    SaveDataManager::Init(&init);
    EXPECT_EQ(1, log.mErrors.size());
    EXPECT_FALSE(SaveDataManager::Save(0, "", "", record, 4));
    EXPECT_EQ((std::vector<int>{log.mErrors[0], kStorageNotReady}), log.mErrors);
    testing::internal::GetCapturedStderr();
    SaveDataManager::Shutdown();
    gpLog = nullptr;
}

TEST_F(SaveStorage, TheStorageWorkerThreadCompletesASaveForTheNextUpdate)
{
    StorageSetManualCompletion(false);
    ASSERT_TRUE(SaveDataManager::Save(3, "", "", mRecord, 16));
    StorageWaitIdle();
    EXPECT_EQ(0, mLog.miFinishes); // only the main thread's update finishes it
    EXPECT_FALSE(SaveDataManager::IsOperationInProgress());
    SaveDataManager::Update(0.0f);
    EXPECT_EQ(std::vector<bool>{true}, mLog.mSucceeded);
    EXPECT_EQ(std::string(mRecord, 16), mScratch.Read("Slot3"));
}

// The file of a failed blocking write is closed at once; finishing the
// operation in the next update must not close whatever reuses its descriptor.
TEST_F(SaveStorage, AFailedBlockingWriteClosesItsFileOnlyOnce)
{
    SaveDataManager::SetAsynchronousWrite(false);
    mScratch.Write("Slot1", "previous save");
    StorageSetFault(kFaultWriteShort);
    EXPECT_FALSE(SaveDataManager::Save(1, "", "", mRecord, 16));
    StorageSetFault(kFaultNone);
    SStorageFile other;
    ASSERT_EQ(kStorageOk, StorageOpen("Slot1", kStorageOpenRead, &other));
    SaveDataManager::Update(0.0f);
    char buffer[13];
    EXPECT_EQ(13, StorageRead(&other, buffer, sizeof(buffer)));
    EXPECT_EQ(kStorageOk, StorageClose(&other));
}
