/*
 * Drives the save, load, new-game and autosave flows of CSaveData against scratch storage and
 * checks the hooks they call, in order. CRecordingSaveData plays the game's save data: it logs the
 * flow hooks as strings in mCalls and keeps a stream name in a small record. Storage completes by
 * hand, so a test starts a flow, looks at the state while the request is pending, calls Complete()
 * and looks again. The flows share static state in CSaveData, SaveDataManager, MessageDialog and
 * GameState, which the SaveFlows fixture sets up and clears around each test.
 */
#include "framework/main/CSaveData.h"
#include "engine/core/io/SaveDataManager.h"
#include "engine/core/system/MessageDialog.h"
#include "framework/hooks/GameSpecific.h"
#include "framework/main/Game.h"
#include "framework/state/GameState.h"
#include "platform/HostStorage.h"
#include "tests/support/StorageScratch.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using Qorv::MessageDialog;
using Qorv::SaveDataManager;
using namespace Qorv::Platform;

namespace {

constexpr unsigned int kRecordSize = 32;
const unsigned int kNone = static_cast<unsigned int>(CSaveData::kNoSlot);

// A record is "QREC" and the name of the level stream to load, zero-padded.
std::string makeRecord(const char* stream)
{
    std::string record(kRecordSize, '\0');
    std::memcpy(&record[0], "QREC", 4);
    // Copies at most 27 characters into bytes 4 to 30, so byte 31 stays zero and LoadAsBinary can
    // read the name as a C string. "Level3.stream" takes bytes 4 to 16.
    std::strncpy(&record[4], stream, kRecordSize - 5);
    return record;
}

// Save data whose whole game state is one string, mStream. Encoding writes it into a record and
// decoding replaces it, so a test can tell from the slot's bytes or the requested level which
// state was used. Logged strings carry their arguments, as in SaveFinished(2,1) for slot 2 written
// with success.
class CRecordingSaveData : public CSaveData
{
public:
    void OnAutosaveStart() override { mCalls.push_back("AutosaveStart"); }
    void OnAutosaveComplete() override { mCalls.push_back("AutosaveComplete"); }
    void OnAutosaveSettingChanged() override { mCalls.push_back("SettingChanged"); }
    void OnNew() override { mCalls.push_back("New"); }
    void HandleNANDError(int code) override { mCalls.push_back("Error(" + std::to_string(code) + ")"); }
    unsigned int GetSizeOfSaveBuffer() override { return kRecordSize; }
    bool SaveAsBinary(unsigned int slot, unsigned char* buffer, unsigned int& size) override
    {
        mCalls.push_back("Encode(" + std::to_string(static_cast<int>(slot)) + ")");
        const std::string record = makeRecord(mStream.c_str());
        std::memcpy(buffer, record.data(), kRecordSize);
        size = kRecordSize;
        return true;
    }
    bool LoadAsBinary(const unsigned char* buffer) override
    {
        mCalls.push_back("Decode");
        if (std::memcmp(buffer, "QREC", 4) != 0)
            return false;
        mStream.assign(reinterpret_cast<const char*>(buffer) + 4);
        return true;
    }
    bool SaveAsText(const char*) override { return false; }
    bool LoadAsText(const char*) override { return false; }
    void ResetGameData() override
    {
        mCalls.push_back("Reset");
        // Calling an empty std::function throws, so the callback is tested first. It runs inside
        // the flow, after Reset is logged, and lets a test look at the storage at that moment.
        if (mOnReset)
            mOnReset();
    }
    void GetSaveTitle(char* text) override { std::strcpy(text, "Title"); }
    void GetSaveDescription(char* text) override { std::strcpy(text, "Description"); }
    void GetCurrentStream(char* name) override { std::strcpy(name, mStream.c_str()); }
    unsigned int GetNumFileSystemBlocksNeeded() override { return 1; }
    unsigned int GetNumUserBlocksNeeded() override { return 1; }
    unsigned int GetNumINodesNeeded() override { return 1; }
    unsigned int GetMinSlotNumber() override { return 1; }
    unsigned int GetMaxSlotNumber() override { return 4; }
    void OnSaveFinished(unsigned int slot, bool succeeded) override
    {
        mCalls.push_back("SaveFinished(" + std::to_string(static_cast<int>(slot)) + "," + std::to_string(succeeded) +
                         ")");
        if (mOnSaveFinished)
            mOnSaveFinished(slot);
    }

    std::vector<std::string> mCalls;
    std::string mStream = "Saved.stream";
    std::function<void()> mOnReset;
    std::function<void(unsigned int)> mOnSaveFinished;
};

const char16_t* testText(const char* tag)
{
    if (std::strcmp(tag, "MS_AUTOSAVE_FAIL_RETRY") == 0)
        return u"Autosave failed.";
    if (std::strcmp(tag, "MS_AUTOSAVE_DISABLED") == 0)
        return u"Autosave is off.";
    return nullptr;
}

class SaveFlows : public testing::Test
{
protected:
    void SetUp() override
    {
        // Requests stay pending until StorageRunPending(), which lets a test see the state between
        // the start of a flow and its end. It is set before the manager starts, so no request can
        // complete by itself.
        StorageSetManualCompletion(true);
        SaveDataManager::InitStruct init = {5, static_cast<int>(kRecordSize), 8};
        SaveDataManager::Init(&init);
        mData = std::make_unique<CRecordingSaveData>();
        CSaveData::Init();
        ResetLevelState();
        GameState::SetLevelPresent(true);
    }
    void TearDown() override
    {
        mData.reset();
        CSaveData::Shutdown();
        SaveDataManager::Shutdown();
        // The hook goes before the dismissal, so closing a message that a test left open cannot
        // run the rest of a flow whose save data is already gone.
        MessageDialog::SetFinishHook(nullptr, nullptr);
        MessageDialog::Dismiss(1);
        ResetLevelState();
    }

    static void ResetLevelState()
    {
        ::Game::CancelLevelChangeRequest();
        GameState::SetCurrentStreamFilename("");
        GameState::SetLevelPresent(false);
        GameState::SetSysUtilsActive(false);
    }

    // The storage worker's part, then the next frame's storage update.
    static void Complete()
    {
        StorageRunPending();
        SaveDataManager::Update(0.0f);
    }

    static std::string RequestedStream()
    {
        // The filename alone proves nothing, as it can be set with no load requested. The queue
        // flag decides, and an empty result means that no level change was asked for.
        return ::Game::IsLevelQueuedForLoad() ? GameState::GetCurrentStreamFilename() : "";
    }

    // Autosave on or off with no hook recorded.
    void SetAutosave(bool on, unsigned int slot)
    {
        // With false as the last argument no first save is made, and the setting holds as soon as
        // the call returns. The clear drops a SettingChanged this may have logged.
        mData->EnableAutosave(on, slot, false);
        mData->mCalls.clear();
    }

    QorvTest::StorageScratch mScratch;
    std::unique_ptr<CRecordingSaveData> mData;
};

using Calls = std::vector<std::string>;

} // namespace

TEST_F(SaveFlows, AutosaveThatCannotRunCallsStartAndCompleteAtOnceAndTouchesNoStorage)
{
    const struct
    {
        const char* mpWhy;
        std::function<void()> mSetUp;
        // The flows return 1 for started, 2 for storage busy and 0 for refused or not run.
        int miResult;
    } cases[] = {
        {"autosave off", [this] { SetAutosave(false, kNone); }, 0},
        {"storage writing", [] { SaveDataManager::Save(0, "", "", const_cast<char*>("busy"), 4); }, 2},
        {"saving disabled", [] { SaveDataManager::DisableSaving(); }, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mpWhy);
        SetAutosave(true, 2);
        c.mSetUp();
        mData->mCalls.clear();
        EXPECT_EQ(c.miResult, CSaveData::AutoSave());
        EXPECT_EQ((Calls{"AutosaveStart", "AutosaveComplete"}), mData->mCalls);
        EXPECT_FALSE(CSaveData::IsAutosaving());
        EXPECT_FALSE(mScratch.Exists("Slot2"));
        // Lets the write of the busy case finish before the manager is shut down and started anew,
        // so the next case begins with idle storage.
        Complete();
        SaveDataManager::Shutdown();
        SaveDataManager::InitStruct init = {5, static_cast<int>(kRecordSize), 8};
        SaveDataManager::Init(&init);
    }
}

TEST_F(SaveFlows, FlowsStartedWhileTheStorageWritesReturnTheBusyStateAndStartNothing)
{
    // Sent straight to the manager for slot 0, outside the 1 to 4 that the save data offers, this
    // request hangs until Complete() and keeps the storage busy. The size of 4 leaves out the
    // terminating zero.
    SaveDataManager::Save(0, "", "", const_cast<char*>("busy"), 4);
    EXPECT_EQ(2, CSaveData::Save(1));
    EXPECT_EQ(2, CSaveData::Load(1));
    EXPECT_EQ(2, CSaveData::New());
    EXPECT_TRUE(mData->mCalls.empty());
    EXPECT_FALSE(CSaveData::IsBufferHeld());
    EXPECT_EQ("", RequestedStream());
}

TEST_F(SaveFlows, ASuccessfulLoadTakesTheSlotForAutosaveAndRequestsTheSavedStream)
{
    SetAutosave(true, 1);
    mScratch.Write("Slot3", makeRecord("Level3.stream"));
    EXPECT_EQ(1, CSaveData::Load(3));
    EXPECT_TRUE(CSaveData::IsBufferHeld());
    Complete();
    EXPECT_EQ(3, CSaveData::GetAutosaveSlot());
    EXPECT_EQ("Level3.stream", RequestedStream());
    EXPECT_EQ(Calls{"Decode"}, mData->mCalls);
    EXPECT_FALSE(CSaveData::IsBufferHeld());

    // Clears the level request of the first load, which would otherwise still show in
    // RequestedStream(). With stream loading off, the second load decodes the record but asks for
    // no level; mCalls is not cleared, hence two Decodes.
    ResetLevelState();
    GameState::SetLevelPresent(true);
    CSaveData::SetAutoLoadStream(false);
    EXPECT_EQ(1, CSaveData::Load(3));
    Complete();
    EXPECT_EQ(Calls({"Decode", "Decode"}), mData->mCalls);
    EXPECT_EQ("", RequestedStream());
}

TEST_F(SaveFlows, AFailedLoadLeavesTheGameAloneAndReleasesTheBuffer)
{
    SetAutosave(true, 1);
    mScratch.Write("Slot3", std::string(kRecordSize, 'x')); // not a record
    EXPECT_EQ(1, CSaveData::Load(3));
    Complete();
    EXPECT_EQ(Calls{"Decode"}, mData->mCalls);
    EXPECT_EQ("", RequestedStream());
    EXPECT_FALSE(CSaveData::IsBufferHeld());

    mData->mCalls.clear();
    EXPECT_EQ(0, CSaveData::Load(4)); // no such slot: not an error
    EXPECT_TRUE(mData->mCalls.empty());
    // The slot was 1 before the two loads. The load of slot 3 moved it even though the record was
    // rejected, and the refused load of slot 4 left it there.
    EXPECT_EQ(3, CSaveData::GetAutosaveSlot());
    EXPECT_FALSE(CSaveData::IsBufferHeld());
    EXPECT_EQ("", RequestedStream());
}

TEST_F(SaveFlows, ANewGameWithAutosaveOnWritesTheAutosaveSlotBeforeResettingAndLoading)
{
    SetAutosave(true, 2);
    mData->mStream = "Start.stream";
    std::string slotAtReset = "(not reset)";
    // Reads the slot at the moment of the reset, which proves the order: a reset before the write
    // would not find the Start.stream record, and one that did not run would leave the placeholder
    // text.
    mData->mOnReset = [&] { slotAtReset = mScratch.Read("Slot2"); };
    EXPECT_EQ(1, CSaveData::New());
    EXPECT_TRUE(CSaveData::IsAutosaving());
    EXPECT_EQ(Calls{"Encode(2)"}, mData->mCalls);

    Complete();
    EXPECT_EQ((Calls{"Encode(2)", "SaveFinished(2,1)", "Reset", "New"}), mData->mCalls);
    EXPECT_EQ(makeRecord("Start.stream"), slotAtReset);
    EXPECT_EQ("Start.stream", RequestedStream());
    EXPECT_EQ(2, CSaveData::GetAutosaveSlot());
    EXPECT_FALSE(CSaveData::IsAutosaving());
    EXPECT_FALSE(CSaveData::IsBufferHeld());
}

TEST_F(SaveFlows, ANewGameWithAutosaveOffStartsAtOnceWithoutSaving)
{
    SetAutosave(false, kNone);
    EXPECT_EQ(1, CSaveData::New());
    EXPECT_EQ((Calls{"Reset", "New"}), mData->mCalls);
    EXPECT_EQ("Saved.stream", RequestedStream());
    EXPECT_TRUE(mScratch.Files().empty());
}

TEST_F(SaveFlows, EnablingAutosaveThatIsAlreadyOnOnlyChangesTheSlot)
{
    SetAutosave(true, 1);
    mData->EnableAutosave(true, 2, false);
    // The last argument asks for a first save, but that belongs to turning autosave on. As it is
    // on already, nothing is encoded or written.
    mData->EnableAutosave(true, 3, true);
    EXPECT_TRUE(mData->mCalls.empty());
    EXPECT_EQ(3, CSaveData::GetAutosaveSlot());
    EXPECT_TRUE(CSaveData::IsAutosaveEnabled());
    EXPECT_TRUE(mScratch.Files().empty());
}

// Turning autosave on with a first save: on only once that save succeeded; a
// request without a slot saves to the first usable slot, never to "none".
TEST_F(SaveFlows, AutosaveTurnsOnAfterItsFirstSaveSucceeded)
{
    // A failed first save leaves autosave off but still moves the slot to 3 and reports
    // SettingChanged. Error -4 comes from a write that fails, -3 from a request the storage
    // refuses as busy.
    const struct
    {
        unsigned int muSlot;
        EStorageFault meFault;
        bool mbOn;
        int miSlotAfter;
        Calls mCalls;
    } cases[] = {
        {3, kFaultNone, true, 3, {"Encode(3)", "SaveFinished(3,1)", "SettingChanged"}},
        {kNone, kFaultNone, true, 1, {"Encode(1)", "SaveFinished(1,1)", "SettingChanged"}},
        {3, kFaultWriteFails, false, 3, {"Encode(3)", "Error(-4)", "SaveFinished(3,0)", "SettingChanged"}},
        {3, kFaultBusy, false, 3, {"Encode(3)", "Error(-3)", "SaveFinished(3,0)", "SettingChanged"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(static_cast<int>(c.muSlot));
        SetAutosave(false, kNone);
        StorageSetFault(c.meFault);
        mData->EnableAutosave(true, c.muSlot, true);
        EXPECT_FALSE(CSaveData::IsAutosaveEnabled());
        Complete();
        StorageSetFault(kFaultNone);
        EXPECT_EQ(c.mbOn, CSaveData::IsAutosaveEnabled());
        EXPECT_EQ(c.miSlotAfter, CSaveData::GetAutosaveSlot());
        EXPECT_EQ(c.mCalls, mData->mCalls);
        EXPECT_FALSE(CSaveData::IsBufferHeld());
    }
}

TEST_F(SaveFlows, ASaveRefusedAtOnceReleasesItsBufferAndEndsAsFailed)
{
    StorageSetFault(kFaultBusy);
    EXPECT_EQ(0, CSaveData::Save(1));
    // Encoding comes before the storage is asked, so Encode is logged even for a refused save. The
    // whole failure runs inside Save(), and no Complete() is needed.
    EXPECT_EQ((Calls{"Encode(1)", "Error(-3)", "SaveFinished(1,0)"}), mData->mCalls);
    EXPECT_FALSE(CSaveData::IsBufferHeld());
    EXPECT_EQ(1, SaveDataManager::GetState());

    mData->mCalls.clear();
    EXPECT_EQ(0, CSaveData::Save(9)); // no such slot
    EXPECT_EQ((Calls{"Encode(9)", "Error(-8)", "SaveFinished(9,0)"}), mData->mCalls);
    EXPECT_FALSE(CSaveData::IsBufferHeld());
}

// Whether the storage refuses the autosave at once or its write fails later,
// the previous save stays, the player is told, and the autosave completes
// once the message is dismissed.
TEST_F(SaveFlows, AFailedAutosaveKeepsTheOldSaveAndCompletesWhenTheMessageIsDismissed)
{
    CSaveData::SetTextSource(testText);
    for (EStorageFault fault : {kFaultBusy, kFaultWriteFails})
    {
        SCOPED_TRACE(fault);
        SetAutosave(true, 2);
        mScratch.Write("Slot2", "old save");
        StorageSetFault(fault);
        // kFaultBusy fails inside this call, kFaultWriteFails in Complete(). The result is left
        // unchecked and both steps run for each fault.
        CSaveData::AutoSave();
        Complete();
        StorageSetFault(kFaultNone);
        EXPECT_FALSE(CSaveData::IsAutosaving());
        EXPECT_FALSE(CSaveData::IsBufferHeld());
        EXPECT_EQ("old save", mScratch.Read("Slot2"));
        ASSERT_TRUE(MessageDialog::IsMessageShown());
        EXPECT_STREQ("Autosave failed.\n\nAutosave is off.", MessageDialog::GetShownMessage());
        EXPECT_EQ("AutosaveStart", mData->mCalls.front());
        EXPECT_NE("AutosaveComplete", mData->mCalls.back());
        MessageDialog::Dismiss(1);
        EXPECT_EQ("AutosaveComplete", mData->mCalls.back());
        // A failed autosave keeps the setting on, whereas a failed save at the start of a new game
        // turns it off.
        EXPECT_TRUE(CSaveData::IsAutosaveEnabled());
    }
}

TEST_F(SaveFlows, ANewGameWhoseAutosaveFailsTurnsAutosaveOffAndStartsOnceTheMessageIsDismissed)
{
    SetAutosave(true, 2);
    StorageSetFault(kFaultBusy);
    EXPECT_EQ(0, CSaveData::New());
    StorageSetFault(kFaultNone);
    EXPECT_EQ((Calls{"Encode(2)", "Error(-3)", "SaveFinished(2,0)", "SettingChanged"}), mData->mCalls);
    EXPECT_FALSE(CSaveData::IsAutosaveEnabled());
    EXPECT_EQ(CSaveData::kNoSlot, CSaveData::GetAutosaveSlot());
    EXPECT_STREQ("Autosave Disabled (NOT LOCALIZED)", MessageDialog::GetShownMessage());
    EXPECT_EQ("", RequestedStream());

    // The new game waits for this call: the reset, New and the level request follow from the
    // dismissal. The value 0 continues it just as 1 does for an autosave.
    MessageDialog::Dismiss(0);
    EXPECT_EQ("New", mData->mCalls.back());
    EXPECT_EQ("Saved.stream", RequestedStream());
    EXPECT_FALSE(CSaveData::IsBufferHeld());
}

TEST_F(SaveFlows, TheGameHearsOfASavedSlotOnlyAfterItIsWritten)
{
    std::string atFinish;
    mData->mOnSaveFinished = [&](unsigned int slot) {
        atFinish = mScratch.Read(("Slot" + std::to_string(slot)).c_str());
    };
    // An earlier record in the slot tells a late report from an early one: called before the
    // write, the hook would read "previous".
    mScratch.Write("Slot4", "previous");
    EXPECT_EQ(1, CSaveData::Save(4));
    EXPECT_EQ("", atFinish);
    Complete();
    EXPECT_EQ(makeRecord("Saved.stream"), atFinish);
}

TEST_F(SaveFlows, SavingDisabledRefusesSavesBeforeAnyEncoding)
{
    SaveDataManager::DisableSaving();
    EXPECT_FALSE(GameSpecific::IsSavingEnabled());
    // Unlike a save that the storage refuses, this one stops before Encode, so no hook is called.
    EXPECT_EQ(0, CSaveData::Save(1));
    EXPECT_TRUE(mData->mCalls.empty());
    EXPECT_TRUE(mScratch.Files().empty());
}

TEST_F(SaveFlows, LosingTheMediaWhileTheGameIsBusyDisablesAutosaveOnceItIsNot)
{
    SetAutosave(true, 2);
    GameState::SetLevelPresent(false); // loading
    CSaveData::InternalDisableAutosave();
    EXPECT_EQ(CSaveData::kQueuedDisableAutosave, CSaveData::GetQueuedAction());
    EXPECT_TRUE(CSaveData::IsAutosaveEnabled());
    // The request stays queued while no level is present. This Update() finds the game still
    // loading and keeps it; the one after the level arrives carries it out.
    CSaveData::Update();
    EXPECT_TRUE(CSaveData::IsAutosaveEnabled());

    GameState::SetLevelPresent(true);
    CSaveData::Update();
    EXPECT_FALSE(CSaveData::IsAutosaveEnabled());
    EXPECT_EQ(CSaveData::kQueuedNone, CSaveData::GetQueuedAction());
    EXPECT_EQ(Calls{"SettingChanged"}, mData->mCalls);
    EXPECT_FALSE(MessageDialog::IsMessageShown()); // no warning before the first-run flow asked for one
}

TEST_F(SaveFlows, FlowsWithoutACurrentSaveDataDoNothing)
{
    mData.reset();
    EXPECT_EQ(nullptr, CSaveData::GetCurrent());
    EXPECT_EQ(0, CSaveData::New());
    EXPECT_EQ(0, CSaveData::Save(1));
    EXPECT_EQ(0, CSaveData::Load(1));
    EXPECT_EQ(0, CSaveData::AutoSave());
    EXPECT_TRUE(mScratch.Files().empty());
}

// This storage answers the free-space question at once: the flow encodes the
// autosave slot's record, writes nothing and keeps nothing.
TEST_F(SaveFlows, TheFirstRunAutosaveFlowEndsWithTheFreeSpaceQuestion)
{
    SetAutosave(true, 2);
    CSaveData::InitialAutosaveFlow();
    EXPECT_EQ(Calls{"Encode(2)"}, mData->mCalls);
    EXPECT_FALSE(CSaveData::IsBufferHeld());
    EXPECT_TRUE(mScratch.Files().empty());
    EXPECT_FALSE(MessageDialog::IsMessageShown());
    EXPECT_EQ(1, SaveDataManager::GetState());
}

TEST_F(SaveFlows, AFirstSaveThatCouldNotStartDoesNotTurnAutosaveOnWithALaterSave)
{
    SetAutosave(false, kNone);
    SaveDataManager::Save(0, "", "", const_cast<char*>("busy"), 4);
    // The storage is still writing, so this first save cannot start. The wish to turn autosave on
    // has to be dropped with it; if it stayed, the success of Save(1) below would complete it and
    // log SettingChanged.
    mData->EnableAutosave(true, 3, true);
    Complete();
    EXPECT_EQ(1, CSaveData::Save(1));
    Complete();
    EXPECT_FALSE(CSaveData::IsAutosaveEnabled());
    EXPECT_EQ((Calls{"Encode(1)", "SaveFinished(1,1)"}), mData->mCalls);
}
