// Loads arbitrary save data: the input holds a slot file and the metadata
// file. The slot is read through the game's load flow (storage, then the
// game's record decoder and the level request it makes), and the metadata is
// listed as the front end lists it, then given the slot's entry as after a
// written slot.
//
// Input: a control byte (slot in the low three bits), a big-endian u16 size
// of the slot file, the slot file, then the metadata.
#include "engine/core/io/SaveDataManager.h"
#include "engine/core/system/MessageDialog.h"
#include "engine/shell/Variable.h"
#include "framework/main/CSaveData.h"
#include "framework/main/Game.h"
#include "framework/media/ConversationManager.h"
#include "fuzz/Harnesses.h"
#include "game/main/CQexGameOptions.h"
#include "game/main/CQexSaveData.h"
#include "game/state/QexIni.h"
#include "game/hud/PopupHintSystem.h"
#include "game/state/CInventoryManager.h"
#include "game/state/CMapID.h"
#include "game/state/CMissionManager.h"
#include "game/script/LuaLibQex.h"
#include "game/player/CCameraAvatar.h"
#include "game/state/ProtoControls.h"
#include "platform/HostStorage.h"
#include "tools/lib/io/DiscBytes.h"
#include "tools/lib/io/DiscWriter.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace QorvFuzz {

namespace {

// Turns the input into a slot file and a metadata file in a scratch directory, then runs the save
// manager over them with storage that completes only when told to. SGameState snapshots the
// globals that a load or an encode overwrites and restores them when its scope ends, so runs don't
// affect each other. The seeds come from the game's own encoder: record and fullRecord fill the
// shared inventory, encode it and leave the restoring to SGameState.
constexpr unsigned int kRecordSize = CQexSaveData::kSaveBufferSize;
constexpr unsigned int kMetadataSize = CQexSaveData::kMetadataSize;
const char* const kOptionNames[] = {CQexGameOptions::kMusicVolume,  CQexGameOptions::kSFXVolume,
                                    CQexGameOptions::kSpeechVolume, CQexGameOptions::kMovieVolume,
                                    CQexGameOptions::kCameraMode,   CQexGameOptions::kRumble};

// What a record's load changes outside the save data, put back afterwards.
class SGameState
{
public:
    SGameState()
        : mInventory(*CInventoryManager::Instance()), mbPopups(PopupHintSystem::IsEnabled()),
          mbSubtitles(ConversationManager::SubtitlesAreEnabled()), meCamera(CCameraAvatar::GetCameraControlMode()),
          mbVibration(ProtoControls::IsVibrationEnabled()), mbAutosave(CMissionManager::GetAutosaveOnCompletion()),
          mbStartAfter(g_bReallyStartAfterMission)
    {
        std::memcpy(mszStartMission, g_szStartMissionName, sizeof mszStartMission);
        // GetIntegerValue reports whether the variable could be read. The result is kept per
        // option, so that the destructor writes back only values that were really fetched.
        for (unsigned int i = 0; i < std::size(kOptionNames); ++i)
            mabOption[i] = Qorv::Shell::Variable::GetIntegerValue(kOptionNames[i], maiOption[i]);
    }
    ~SGameState()
    {
        *CInventoryManager::Instance() = mInventory;
        // The argument is negated because this call takes "disable" while the saved flag means
        // "enabled".
        PopupHintSystem::DisableHintSystem(!mbPopups);
        ConversationManager::EnableSubtitles(mbSubtitles);
        CCameraAvatar::SetCameraControlMode(meCamera);
        ProtoControls::EnableVibration(mbVibration);
        CMissionManager::SetAutosaveOnCompletion(mbAutosave);
        g_bReallyStartAfterMission = mbStartAfter;
        std::memcpy(g_szStartMissionName, mszStartMission, sizeof mszStartMission);
        for (unsigned int i = 0; i < std::size(kOptionNames); ++i)
            if (mabOption[i])
                Qorv::Shell::Variable::SetIntegerValue(kOptionNames[i], maiOption[i]);
    }
    // A copy would restore the same globals a second time when it was destroyed, possibly over
    // newer values.
    SGameState(const SGameState&) = delete;
    SGameState& operator=(const SGameState&) = delete;

private:
    CInventoryManager mInventory;
    bool mbPopups;
    bool mbSubtitles;
    CCameraAvatar::ECameraControlMode meCamera;
    bool mbVibration;
    bool mbAutosave;
    bool mbStartAfter;
    char mszStartMission[sizeof g_szStartMissionName];
    int maiOption[std::size(kOptionNames)] = {};
    bool mabOption[std::size(kOptionNames)] = {};
};

// The record the game writes for some progress on a map, or for a new game's.
std::vector<uint8_t> record(int map, bool progress = true)
{
    // Declared first so that it is destroyed last, after the encoder has read the inventory
    // changed below.
    SGameState keep;
    CInventoryManager& inventory = *CInventoryManager::Instance();
    inventory.Reset();
    if (progress)
    {
        inventory.SetMapUnlocked(2, true);
        inventory.SetItemCount(CInventoryManager::InventoryItemSpec(CInventoryManager::kMissionSetAll,
                                                                    CInventoryManager::kMissionDataStory),
                               3);
        inventory.SetWhichEnergyCellsHaveBeenCollected(0x0F, 0, 0, 0);
    }
    // The current map is not part of SGameState, so it is saved and put back by hand around the
    // encoding.
    const int previousMap = CMapID::GetCurrentMapID();
    CMapID::SetCurrentMapID(map);
    std::vector<uint8_t> bytes(kRecordSize, 0);
    // Passed to the encoder as the buffer's capacity. The returned vector keeps its full
    // kRecordSize length, with zeros wherever the encoder wrote nothing.
    unsigned int size = kRecordSize;
    {
        CQexSaveData encoder;
        encoder.SaveAsBinary(1, bytes.data(), size);
    }
    CMapID::SetCurrentMapID(previousMap);
    return bytes;
}

// The record the game writes with every inventory field at its largest:
// all maps, avatars, side missions, zones, upgradeables, unlockables and
// hints, and every counter and cell word full.
std::vector<uint8_t> fullRecord()
{
    SGameState keep;
    using Inv = CInventoryManager;
    Inv& inventory = *Inv::Instance();
    inventory.Reset();
    // Maps are numbered from 1, hence the inclusive bound; side missions, zones and the other
    // indices below start at 0.
    for (unsigned int map = 1; map <= Inv::kMaps; ++map)
    {
        inventory.SetMapUnlocked(map, true);
        for (unsigned int n = 0; n < Inv::kSideMissionsPerMap; ++n)
        {
            inventory.SetSideMissionUnlocked(map, n, true);
            inventory.SetSideMissionCompleted(map, n, true);
        }
        for (unsigned int zone = 0; zone < Inv::kLandingZonesPerMap; ++zone)
            inventory.SetLandingZoneUnlocked(map, zone, true);
    }
    inventory.SetSaucerUnlocked(true);
    inventory.SetGorboUnlocked(true);
    for (unsigned int item = 0; item < Inv::kGeneralItems; ++item)
        inventory.SetItemCount(Inv::InventoryItemSpec(static_cast<Inv::EInventoryItemGeneral>(item)), 0xFFFFFFFFu);
    for (unsigned int type = 0; type < Inv::kDesignerTypes; ++type)
        for (unsigned int event = 0; event < Inv::kAIEventTypes; ++event)
            inventory.SetItemCount(
                Inv::InventoryItemSpec(static_cast<Inv::EDesignerType>(type), static_cast<Inv::EAIEventType>(event)),
                0xFFFFFFFFu);
    for (unsigned int set = 0; set < Inv::kMissionSets; ++set)
        for (unsigned int kind = 0; kind < Inv::kMissionData; ++kind)
            inventory.SetItemCount(
                Inv::InventoryItemSpec(static_cast<Inv::EMissionSet>(set), static_cast<Inv::EMissionData>(kind)),
                0xFFFFFFFFu);
    // Four words of 64 set bits each, 256 cell flags in all.
    inventory.SetWhichEnergyCellsHaveBeenCollected(~uint64_t{0}, ~uint64_t{0}, ~uint64_t{0}, ~uint64_t{0});
    for (unsigned int u = 0; u < Inv::kUpgradeables; ++u)
        inventory.SetUpgradeableUnlockState(u, true, false);
    for (unsigned int n = 0; n < Inv::kUnlockables; ++n)
        inventory.SetUnlockState(n, true);
    for (unsigned int n = 0; n < Inv::kGuideHints; ++n)
        inventory.SetGuideHintUnlocked(n, true);
    inventory.SetUpgradeLevel(Inv::kUpgradeableDeepProbe, 2, 1, false); // guide hint 2 follows it
    const int previousMap = CMapID::GetCurrentMapID();
    CMapID::SetCurrentMapID(4);
    std::vector<uint8_t> bytes(kRecordSize, 0);
    unsigned int size = kRecordSize;
    {
        CQexSaveData encoder;
        encoder.SaveAsBinary(1, bytes.data(), size);
    }
    CMapID::SetCurrentMapID(previousMap);
    return bytes;
}

} // namespace

bool Save(const uint8_t* data, size_t size)
{
    namespace Platform = Qorv::Platform;
    if (size < 3)
        return false;
    const unsigned int slot = data[0] & 7;
    // The declared size is cut to what the input holds, and the check above keeps size - 3 from
    // wrapping. A 10-byte input declaring 256 gives a 7-byte slot file and empty metadata.
    const size_t slotSize = std::min<size_t>((data[1] << 8) | data[2], size - 3);
    const std::string home = ScratchDirectory("save") + "/title";
    char slotName[8];
    std::snprintf(slotName, sizeof slotName, "Slot%u", slot);
    // Failing to write the scratch files is a fault of the environment, not a property of the
    // input, so it aborts instead of rejecting.
    if (!Qorv::Tools::WriteDiscFile(home, slotName, data + 3, slotSize) ||
        !Qorv::Tools::WriteDiscFile(home, "metadata", data + 3 + slotSize, size - 3 - slotSize))
        std::abort();
    // Taken before the load can change anything. Its destructor runs on return, after the save
    // system below has been shut down.
    SGameState keep;
    Platform::StorageShutdown();
    // With manual completion, storage operations finish only inside StorageRunPending, which lets
    // the loop below play the asynchronous load to its end within this call.
    Platform::StorageSetManualCompletion(true);
    Platform::StorageSetHomeDirectory(home.c_str(), nullptr);
    // Eight slots match the three-bit slot number above, so every value from 0 to 7 is in range.
    Qorv::SaveDataManager::InitStruct init = {8, static_cast<int>(kRecordSize), 1};
    Qorv::SaveDataManager::Init(&init);
    CQexSaveData* saveData = new CQexSaveData();
    CSaveData::Init();
    CSaveData::Load(slot);
    // Each turn completes pending storage work and then lets the manager react, which may queue
    // more. The extra Update after the loop makes sure the manager runs at least once even if
    // nothing was pending.
    while (Platform::StorageRunPending())
        Qorv::SaveDataManager::Update(0.0f);
    Qorv::SaveDataManager::Update(0.0f);
    // Zeroed so that an untouched buffer reads as an empty stream, which counts as a slot not
    // read.
    char stream[CSaveData::kTextSize] = {};
    saveData->GetCurrentStream(stream);
    // Evaluated before the metadata is loaded, because LastActionSucceeded reports on the latest
    // action and would then no longer describe the slot.
    const bool slotRead = stream[0] != '\0' && Qorv::SaveDataManager::LastActionSucceeded();
    uint8_t metadata[kMetadataSize] = {};
    const int metadataRead = Qorv::SaveDataManager::LoadOrCreateMetaData(metadata, sizeof metadata);
    LuaLibQex::ListSaveSlots(); // the front end's listing of the same file
    // Listed before UpdateMetadata, so the listing meets the input's metadata as it came, without
    // the entry added for this slot.
    saveData->UpdateMetadata(slot);
    // A decoded record may have requested a level change or opened a dialog. Both are dropped
    // here, and the finish hook is cleared before the dismissal so that closing the dialog calls
    // nothing.
    Game::CancelLevelChangeRequest();
    Qorv::MessageDialog::SetFinishHook(nullptr, nullptr);
    Qorv::MessageDialog::Dismiss(1);
    // Teardown runs opposite to the set-up for the managers and storage, so each layer stops while
    // the one below it still exists. Manual completion is switched off last, for later users of
    // storage in the process.
    delete saveData;
    CSaveData::Shutdown();
    Qorv::SaveDataManager::Shutdown();
    Platform::StorageShutdown();
    Platform::StorageSetManualCompletion(false);
    return slotRead && metadataRead >= 0;
}

std::vector<SSeed> SaveSeeds()
{
    auto seed = [](uint8_t slot, const std::vector<uint8_t>& slotFile, const std::vector<uint8_t>& metadata) {
        Qorv::Tools::DiscBytes bytes;
        bytes.PutU8(slot);
        // Save reads this size as 16 bits, so the slot file must stay below 65536 bytes; the cast
        // would drop the higher bits.
        bytes.PutU16(static_cast<uint16_t>(slotFile.size()));
        bytes.PutBytes(slotFile);
        bytes.PutBytes(metadata);
        return bytes.Bytes();
    };
    std::vector<uint8_t> metadata(kMetadataSize, 0);
    metadata[3] = 1; // slot 1 in use
    // The seeds vary slot, map and metadata: slot1 matches its metadata, slot5 pairs a valid
    // record with metadata of one repeated byte, and the last two load a slot other than the one
    // marked in use.
    return {{"slot1", seed(1, record(0), metadata)},
            {"slot5", seed(5, record(4), std::vector<uint8_t>(kMetadataSize, 0xA5))},
            {"inventory-full", seed(2, fullRecord(), metadata)},
            {"inventory-new-game", seed(3, record(1, false), metadata)}};
}

} // namespace QorvFuzz
