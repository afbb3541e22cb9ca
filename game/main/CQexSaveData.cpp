/*
 * Turns the player's progress into a fixed-size big-endian record and back, and looks after the
 * slot metadata, the banner file and the storage messages. A save runs from SaveAsBinary through
 * _writeRecord to the checksum; OnSaveFinished then updates the slot's metadata entry if the write
 * succeeded. LoadAsBinary checks the whole record before it resets the inventory and applies the
 * fields. Writer and reader hold no field tags, so both must walk the fields in the same order.
 * ConstructOrConfirmSaveState prepares the storage once, with the banner written last as the mark
 * that this is done.
 */
#include "game/main/CQexSaveData.h"

#include "engine/core/io/SaveDataManager.h"
#include "engine/core/system/Kernel.h"
#include "engine/core/text/StringTableManager.h"
#include "engine/shell/ShellState.h"
#include "framework/media/ConversationManager.h"
#include "framework/script/Lua.h"
#include "game/hud/CConfirmBox.h"
#include "game/hud/CStarmap.h"
#include "game/hud/PopupHintSystem.h"
#include "game/main/CQexGameOptions.h"
#include "game/missions/CParamBlockInitUnlockState.h"
#include "game/missions/CParamBlockSaveBanner.h"
#include "game/player/CCameraAvatar.h"
#include "game/state/CInventoryManager.h"
#include "game/state/CMapID.h"
#include "game/state/CMissionManager.h"
#include "game/state/QexIni.h"
#include "platform/HostStorage.h"
#include "platform/HostSystem.h"
#include "platform/Log.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <new>

namespace {

using Qorv::SaveDataManager;

// Designer types with AI event counts in the record; 4 and 9 are not stored.
constexpr unsigned int kStoredDesignerTypes[] = {1, 2, 3, 5, 6, 7, 8, 10, 11, 12};
// These counts are part of the record's layout: 47 items at 4 bytes take 188 bytes, so changing
// one moves every field after it and breaks the fixed offsets below.
constexpr unsigned int kRecordItems = 47;
constexpr unsigned int kRecordMissionSets = 5;
constexpr unsigned int kRecordMissionData = 5;
constexpr unsigned int kRecordUnlockables = 22;
// Stands in the notice's text where _displayNANDDialog puts the number of blocks.
constexpr char16_t kNumberMark = 0xF204;
constexpr unsigned int kDialogTextSize = 256; // the storage notice's text, with the terminator

// Big-endian, unaligned, one field after the other.
class RecordWriter
{
public:
    // The writer has no end pointer; the caller must make sure that the buffer holds everything
    // written through it.
    explicit RecordWriter(unsigned char* buffer) : mpAt(buffer) {}
    void U8(unsigned int value) { *mpAt++ = static_cast<unsigned char>(value); }
    void U32(uint32_t value)
    {
        // Highest byte first: 0x01020304 goes out as 01 02 03 04. U8 keeps only the low eight bits
        // of each shifted value.
        for (int shift = 24; shift >= 0; shift -= 8)
            U8(value >> shift);
    }
    void U64(uint64_t value)
    {
        U32(static_cast<uint32_t>(value >> 32));
        U32(static_cast<uint32_t>(value));
    }

private:
    unsigned char* mpAt;
};

class RecordReader
{
public:
    explicit RecordReader(const unsigned char* buffer) : mpAt(buffer) {}
    unsigned int U8() { return *mpAt++; }
    uint32_t U32()
    {
        uint32_t value = 0;
        for (int i = 0; i < 4; ++i)
            value = (value << 8) | U8();
        return value;
    }
    uint64_t U64()
    {
        // Read the high half in its own statement: the operands of | have no fixed order of
        // evaluation, so two U32() calls in one expression could swap the halves.
        const uint64_t high = U32();
        return (high << 32) | U32();
    }

private:
    const unsigned char* mpAt;
};

uint32_t wordAt(const unsigned char* buffer, unsigned int offset)
{
    return RecordReader(buffer + offset).U32();
}

// The map chosen for travel when there is one, else the loaded map.
int savedMap()
{
    // With map 1 loaded and map 3 chosen on the starmap, the record stores 3, so a load continues
    // at the destination. An id outside 1..4 is stored as 0.
    const CStarmap* starmap = CStarmap::GetInstance();
    const int destination = starmap ? starmap->GetDestinationMap() : 0;
    const int map = destination != 0 ? destination : CMapID::GetCurrentMapID();
    return map >= 1 && map <= 4 ? map : 0;
}

void requestReturnToMenu()
{
    Qorv::Platform::SystemRequestExit(Qorv::Platform::kHostExitReturnToMenu);
}

// ---- The inventory's bytes 16-896, field by field through its strict queries ----

using Spec = CInventoryManager::InventoryItemSpec;

// The range check uses these offsets directly, while the side missions and all that follows are
// written and read in one sequential run from byte 26. The two views must agree: landing zones at
// 858 plus 4 bytes gives 862, and 885 plus 4 gives 889. Bytes 22 to 25 are not written and stay
// zero.
constexpr unsigned int kOffsetMaps = 16;
constexpr unsigned int kOffsetSaucer = 20;
constexpr unsigned int kOffsetMech = 21;
constexpr unsigned int kOffsetSideMissions = 26;
constexpr unsigned int kOffsetLandingZones = 858;
constexpr unsigned int kOffsetUpgradeables = 862;
constexpr unsigned int kOffsetUnlockables = 885;
constexpr unsigned int kOffsetHints = 889;
constexpr uint32_t kMapBits = 0x1E; // maps 1..4
// 22 unlockables give the mask 0x3FFFFF; any higher bit makes the record fail the range check.
constexpr uint32_t kUnlockableBits = (1u << kRecordUnlockables) - 1;
// The shift is done in 64 bits because the hints fill a 64-bit field; a plain int shift would be
// undefined from bit 32 on.
constexpr uint64_t kHintBits = (uint64_t{1} << CInventoryManager::kGuideHints) - 1;
constexpr uint32_t kLandingZoneBits = (1u << (CInventoryManager::kMaps * CInventoryManager::kLandingZonesPerMap)) - 1;

// The enum casts choose the Spec constructor, so the count is looked up by designer type and event
// and not as a general item.
Spec saveAIEventSpec(unsigned int type, unsigned int event)
{
    return Spec(static_cast<CInventoryManager::EDesignerType>(type),
                static_cast<CInventoryManager::EAIEventType>(event));
}

Spec saveMissionSpec(unsigned int set, unsigned int kind)
{
    return Spec(static_cast<CInventoryManager::EMissionSet>(set), static_cast<CInventoryManager::EMissionData>(kind));
}

void saveWriteInventory(unsigned char* buffer)
{
    // The inventory must exist by now; the pointer is used without a test.
    const CInventoryManager& inventory = *CInventoryManager::Instance();
    uint32_t maps = 0;
    // The bit number is the map's id, so bit 0 stays clear: maps 1 and 3 unlocked give 0x0A.
    for (unsigned int map = 1; map <= CInventoryManager::kMaps; ++map)
        if (inventory.IsMapUnlocked(map, true))
            maps |= 1u << map;
    RecordWriter(buffer + kOffsetMaps).U32(maps);
    RecordWriter(buffer + kOffsetSaucer).U8(inventory.IsSaucerUnlocked(true) ? 1 : 0);
    RecordWriter(buffer + kOffsetMech).U8(inventory.IsGorboUnlocked(true) ? 1 : 0);
    // From here one writer runs on to the end of the hints at byte 896. A field added, dropped or
    // moved here needs the same change in saveReadInventory and in the offsets.
    RecordWriter out(buffer + kOffsetSideMissions);
    // First the unlocked masks of all maps, then the completed masks, one 32-bit word per map with
    // bit n for side mission n.
    for (unsigned int pass = 0; pass < 2; ++pass)
        for (unsigned int map = 1; map <= CInventoryManager::kMaps; ++map)
        {
            uint32_t mask = 0;
            for (unsigned int n = 0; n < CInventoryManager::kSideMissionsPerMap; ++n)
                if (pass == 0 ? inventory.IsSideMissionUnlocked(map, n, true)
                              : inventory.IsSideMissionCompleted(map, n))
                    mask |= 1u << n;
            out.U32(mask);
        }
    for (unsigned int item = 0; item < kRecordItems; ++item)
        out.U32(inventory.GetItemCount(Spec(static_cast<CInventoryManager::EInventoryItemGeneral>(item))));
    // Types 4 and 9 leave no gap in the record: the counts of type 5 follow directly after those
    // of type 3.
    for (unsigned int type : kStoredDesignerTypes)
        for (unsigned int event = 0; event < CInventoryManager::kAIEventTypes; ++event)
            out.U32(inventory.GetItemCount(saveAIEventSpec(type, event)));
    for (unsigned int set = 0; set < kRecordMissionSets; ++set)
        for (unsigned int kind = 0; kind < kRecordMissionData; ++kind)
            out.U32(inventory.GetItemCount(saveMissionSpec(set, kind)));
    uint64_t cells[CInventoryManager::kMaps] = {};
    inventory.GetWhichEnergyCellsHaveBeenCollected(&cells[0], &cells[1], &cells[2], &cells[3]);
    for (uint64_t word : cells)
        out.U64(word);
    out.U32(inventory.GetLandingZoneMask());
    for (unsigned int u = 0; u < CInventoryManager::kUpgradeables; ++u)
        out.U8(inventory.IsUpgradeableUnlocked(u, true) ? 1 : 0);
    uint32_t unlockables = 0;
    for (unsigned int n = 0; n < kRecordUnlockables; ++n)
        if (inventory.IsUnlockableUnlocked(n, true))
            unlockables |= 1u << n;
    out.U32(unlockables);
    uint64_t hints = 0;
    for (unsigned int n = 0; n < CInventoryManager::kGuideHints; ++n)
        if (inventory.IsGuideHintUnlocked(n, true))
            hints |= uint64_t{1} << n;
    out.U64(hints);
}

// A field with bits or values the game never writes: the record is not ours
// to trust, and loading it would half-replace the progress.
bool saveInventoryInRange(const unsigned char* buffer)
{
    // Names the first field that fails, for the log. This only reads the buffer, so LoadAsBinary
    // can still refuse the record with the current progress untouched.
    const char* field = nullptr;
    if (wordAt(buffer, kOffsetMaps) & ~kMapBits)
        field = "maps";
    else if (buffer[kOffsetSaucer] > 1 || buffer[kOffsetMech] > 1)
        field = "saucer or mech";
    else if (wordAt(buffer, kOffsetLandingZones) & ~kLandingZoneBits)
        field = "landing zones";
    else if (wordAt(buffer, kOffsetUnlockables) & ~kUnlockableBits)
        field = "unlockables";
    else if (RecordReader(buffer + kOffsetHints).U64() & ~kHintBits)
        field = "guide hints";
    // Skipped once a field has failed, so the first name found is the one reported. Each
    // upgradeable is a byte that may only be 0 or 1.
    for (unsigned int u = 0; !field && u < CInventoryManager::kUpgradeables; ++u)
        if (buffer[kOffsetUpgradeables + u] > 1)
            field = "upgradeables";
    if (!field)
        return true;
    Qorv::Log::Warning("Save", "the record's %s field holds values the game never writes", field);
    return false;
}

void saveReadInventory(const unsigned char* buffer)
{
    // Expects a record that has passed the checksum and the range check, and an inventory that
    // LoadAsBinary has just reset.
    CInventoryManager& inventory = *CInventoryManager::Instance();
    const uint32_t maps = wordAt(buffer, kOffsetMaps);
    for (unsigned int map = 1; map <= CInventoryManager::kMaps; ++map)
        inventory.SetMapUnlocked(map, (maps & (1u << map)) != 0);
    inventory.SetSaucerUnlocked(buffer[kOffsetSaucer] != 0);
    inventory.SetGorboUnlocked(buffer[kOffsetMech] != 0);
    RecordReader in(buffer + kOffsetSideMissions);
    for (unsigned int pass = 0; pass < 2; ++pass)
        for (unsigned int map = 1; map <= CInventoryManager::kMaps; ++map)
        {
            const uint32_t mask = in.U32();
            // Only set bits are applied, here and for the guide hints; clear bits rely on the
            // reset that came before.
            for (unsigned int n = 0; n < CInventoryManager::kSideMissionsPerMap; ++n)
                if (mask & (1u << n))
                {
                    if (pass == 0)
                        inventory.SetSideMissionUnlocked(map, n, true);
                    else
                        inventory.SetSideMissionCompleted(map, n, true);
                }
        }
    for (unsigned int item = 0; item < kRecordItems; ++item)
        inventory.SetItemCount(Spec(static_cast<CInventoryManager::EInventoryItemGeneral>(item)), in.U32());
    for (unsigned int type : kStoredDesignerTypes)
        for (unsigned int event = 0; event < CInventoryManager::kAIEventTypes; ++event)
            inventory.SetItemCount(saveAIEventSpec(type, event), in.U32());
    for (unsigned int set = 0; set < kRecordMissionSets; ++set)
        for (unsigned int kind = 0; kind < kRecordMissionData; ++kind)
            inventory.SetItemCount(saveMissionSpec(set, kind), in.U32());
    uint64_t cells[CInventoryManager::kMaps];
    for (uint64_t& word : cells)
        word = in.U64();
    inventory.SetWhichEnergyCellsHaveBeenCollected(cells[0], cells[1], cells[2], cells[3]);
    inventory.SetLandingZoneMask(in.U32());
    for (unsigned int u = 0; u < CInventoryManager::kUpgradeables; ++u)
        inventory.SetUpgradeableUnlockState(u, in.U8() != 0, false);
    const uint32_t unlockables = in.U32();
    for (unsigned int n = 0; n < kRecordUnlockables; ++n)
        inventory.SetUnlockState(n, (unlockables & (1u << n)) != 0);
    const uint64_t hints = in.U64();
    for (unsigned int n = 0; n < CInventoryManager::kGuideHints; ++n)
        if (hints & (uint64_t{1} << n))
            inventory.SetGuideHintUnlocked(n, true);
}

} // namespace

// Name of the Lua function to run when the storage notice is declined. It is static because the
// answer arrives after the call that opened the box has returned.
char CQexSaveData::sszContinueCallback[kCallbackNameSize] = {};
// When set, replaces the string tables as the source of texts in _lookup.
const char16_t* (*CQexSaveData::spTextLookup)(const char*) = nullptr;

CQexSaveData::CQexSaveData() = default;

CQexSaveData::~CQexSaveData() = default;

uint32_t CQexSaveData::Checksum(const unsigned char* data, unsigned int size)
{
    // A sum of running sums, so the order of the bytes counts as well as their values: 1, 2, 3
    // gives 1 + 3 + 6 = 10, while 3, 2, 1 gives 3 + 5 + 6 = 14. Both sums wrap at 32 bits.
    uint32_t s1 = 0;
    uint32_t s2 = 0;
    for (unsigned int i = 0; i < size; ++i)
    {
        s1 += data[i];
        s2 += s1;
    }
    return s2;
}

const char* CQexSaveData::StreamForMap(int map)
{
    // An empty record has no stream, so the result can be null. An id without a case of its own,
    // such as 1, gets the first map's stream.
    switch (map)
    {
        case kEmptyMap:
            return nullptr;
        case 2:
            return "MAP03_MidwestTown.stream";
        case 3:
            return "MAP04_Jungle.stream";
        case 4:
            return "MAP05_Island.stream";
        default:
            return "MAP01_EastCoastCity.stream";
    }
}

void CQexSaveData::GetCurrentStream(char* name)
{
    // Copies the full kTextSize bytes whatever the length of the name, so the caller's buffer must
    // be at least that large.
    std::memcpy(name, mszCurrentStream, kTextSize);
}

unsigned int CQexSaveData::GetNumFileSystemBlocksNeeded()
{
    // Each slot's record is rounded up to whole blocks of 16384 bytes, then three blocks are added
    // for the total. A record of 16384 bytes takes one block, one of 16385 takes two.
    return (kMaxSlot - kMinSlot + 1) * (((GetSizeOfSaveBuffer() - 1) / 16384) + 1) + 3;
}

unsigned int CQexSaveData::GetNumUserBlocksNeeded()
{
    // Rounds up to groups of eight file system blocks: 8 gives 1, 9 gives 2.
    return ((GetNumFileSystemBlocksNeeded() - 1) / 8) + 1;
}

unsigned int CQexSaveData::GetNumINodesNeeded()
{
    // One for each slot and two more.
    return kMaxSlot - kMinSlot + 3;
}

bool CQexSaveData::SaveAsBinary(unsigned int, unsigned char* buffer, unsigned int& size)
{
    // The request for an empty record is taken and cleared before any check can fail, so a refused
    // save cannot make the next one empty.
    const bool empty = (mucFlags & kFlagCleanSave) != 0;
    mucFlags &= static_cast<unsigned char>(~kFlagCleanSave);
    // On entry size must be exactly the record size; on refusal it is set to 0, so the caller sees
    // that no data was produced.
    if (size != kSaveBufferSize || !buffer || !SaveDataManager::SavingIsEnabled())
    {
        size = 0;
        return false;
    }
    // The tail after the fields is covered by the checksum: zero it so that
    // the same progress always gives the same record.
    std::memset(buffer, 0, kSaveBufferSize);
    _writeRecord(buffer, empty);
    // Taken last, over everything from the size field to the end of the buffer. The checksum's own
    // four bytes lie outside the range, so a load can repeat the same sum.
    const uint32_t checksum = Checksum(buffer + kOffsetSize, kSaveBufferSize - kOffsetSize);
    RecordWriter(buffer).U32(checksum);
    // Kept for OnSaveFinished and UpdateMetadata, which run after the flag has been cleared and
    // could not otherwise tell what kind of record was written.
    mbLastRecordEmpty = empty;
    mbLastRecordQuiet = empty && mbMakingEmptySlots;
    return true;
}

void CQexSaveData::_writeRecord(unsigned char* buffer, bool empty)
{
    RecordWriter out(buffer);
    // Holds the place of the checksum, which SaveAsBinary fills in once the rest is complete.
    out.U32(0);
    out.U32(kSaveBufferSize);
    out.U32(kVersion);
    // An empty record ends after the map word, at 16 bytes; the rest stays zero from the caller's
    // memset but still counts for the checksum.
    if (empty)
    {
        out.U32(static_cast<uint32_t>(kEmptyMap));
        return;
    }
    out.U32(static_cast<uint32_t>(savedMap()));
    saveWriteInventory(buffer);
    RecordWriter(buffer + kOffsetStoryMissions).U32(CMissionManager::GetNumStoryMissionsCompleted());
    // Eight words in a row, which LoadAsBinary reads back in this same order.
    RecordWriter options(buffer + kOffsetMusicVolume);
    options.U32(static_cast<uint32_t>(CQexGameOptions::GetMusicVolume()));
    options.U32(static_cast<uint32_t>(CQexGameOptions::GetSFXVolume()));
    options.U32(static_cast<uint32_t>(CQexGameOptions::GetSpeechVolume()));
    options.U32(static_cast<uint32_t>(CQexGameOptions::GetMovieVolume()));
    options.U32(static_cast<uint32_t>(CQexGameOptions::GetRumbleSetting()));
    options.U32(PopupHintSystem::IsEnabled() ? 1 : 0);
    options.U32(ConversationManager::SubtitlesAreEnabled() ? 1 : 0);
    // Taken from the camera itself, as the option variable holds 0 for a mode outside 0..2.
    options.U32(static_cast<uint32_t>(CCameraAvatar::GetCameraControlMode()));
}

bool CQexSaveData::LoadAsBinary(const unsigned char* buffer)
{
    if (!buffer)
        return false;
    // Checksum, size and version must all match. A record of another size or version is therefore
    // treated just like a damaged one.
    const bool intact = Checksum(buffer + kOffsetSize, kSaveBufferSize - kOffsetSize) == wordAt(buffer, 0) &&
                        wordAt(buffer, kOffsetSize) == GetSizeOfSaveBuffer() &&
                        wordAt(buffer, kOffsetVersion) == kVersion;
    if (!intact)
    {
        Qorv::Log::Warning("Save", "the record is damaged");
        HandleNANDError(1);
        return false;
    }
    const int map = static_cast<int>(wordAt(buffer, kOffsetMap));
    // An empty slot is no error: the load is refused without a message and nothing has changed
    // yet.
    if (map == kEmptyMap)
        return false;
    if (!saveInventoryInRange(buffer))
    {
        HandleNANDError(1);
        return false;
    }
    std::snprintf(mszCurrentStream, sizeof mszCurrentStream, "%s", StreamForMap(map));

    // All checks are behind us, and from here the current progress is replaced. The reset must
    // come before saveReadInventory, which does not clear every field itself.
    CInventoryManager& inventory = *CInventoryManager::Instance();
    inventory.Reset();
    // The saved unlocks stand: the next level's initial unlock block must not change them.
    InventoryParams::CParamBlockInitUnlockState::EnableInitialUnlocks(false);
    saveReadInventory(buffer);
    RecordReader in(buffer + kOffsetMusicVolume);
    CQexGameOptions::SetMusicVolume(static_cast<int>(in.U32()));
    CQexGameOptions::SetSFXVolume(static_cast<int>(in.U32()));
    CQexGameOptions::SetSpeechVolume(static_cast<int>(in.U32()));
    CQexGameOptions::SetMovieVolume(static_cast<int>(in.U32()));
    CQexGameOptions::SetRumbleSetting(static_cast<int>(in.U32()));
    // Both words are read whatever their value, which keeps the reader in step for the camera
    // mode. Only a 0 here and a nonzero value in the next word cause a call.
    if (in.U32() == 0)
        PopupHintSystem::DisableHintSystem(true);
    if (in.U32() != 0)
        ConversationManager::EnableSubtitles(true);
    CQexGameOptions::SetCameraControlMode(static_cast<CCameraAvatar::ECameraControlMode>(in.U32()));

    // Called only once every count and unlock is in place, so that it works on the loaded state
    // and not on a half-filled one.
    inventory.PostSaveGameLoad();
    g_szStartMissionName[0] = '\0';
    g_bReallyStartAfterMission = false;
    CMissionManager::SetAutosaveOnCompletion(true);
    // A negative slot means that there is no slot number to report.
    if (SaveDataManager::GetLastSaveSlot() >= 0)
        Qorv::Log::Info("Save", "slot %d loaded", SaveDataManager::GetLastSaveSlot());
    return true;
}

void CQexSaveData::OnSaveFinished(unsigned int slot, bool succeeded)
{
    if (!succeeded)
    {
        const char* reason = SaveDataManager::GetLastSaveError();
        Qorv::Log::Error("Save", "slot %u was not written (%s); the game plays on unsaved", slot,
                         reason[0] ? reason : "the save was refused");
        // The autosave flows tell the player themselves; a corrupt device has its system screen.
        const int code = SaveDataManager::GetLastSaveErrorCode();
        // Three cases stay silent here: an autosave, the making of empty slots at first start, and
        // code -4.
        if (!IsAutosaving() && !mbMakingEmptySlots && code != -4)
            _showSaveError();
        return;
    }
    // Updated only after a successful write, so a failed save leaves the entry describing the
    // record that was there before.
    UpdateMetadata(slot);
    if (!mbLastRecordEmpty)
        Qorv::Log::Info("Save", "slot %u written, map %d", slot, savedMap());
    else if (!mbLastRecordQuiet)
        Qorv::Log::Info("Save", "slot %u written, empty", slot);
}

void CQexSaveData::UpdateMetadata(unsigned int slot)
{
    // Slots count from kMinSlot; this also keeps the entry offset computed from slot - 1 inside
    // the metadata.
    if (slot < kMinSlot || slot > kMaxSlot)
        return;
    std::unique_ptr<unsigned char[]> metadata(new (std::nothrow) unsigned char[kMetadataSize]());
    if (!metadata)
        return;
    // A metadata file that cannot be read is not replaced by one that would
    // forget the other slots.
    if (SaveDataManager::LoadOrCreateMetaData(metadata.get(), static_cast<int>(kMetadataSize)) < 0)
    {
        Qorv::Log::Warning("Save", "metadata unreadable, slot %u entry not updated", slot);
        return;
    }
    const CInventoryManager& inventory = *CInventoryManager::Instance();
    const std::time_t now = std::time(nullptr);
    std::tm local = {};
    localtime_r(&now, &local);
    const float progress = mbLastRecordEmpty ? 0.0f
                                             : static_cast<float>(inventory.GetItemCount(
                                                   saveMissionSpec(0, CInventoryManager::kMissionDataPercentComplete)));
    // The float's bits are copied into an integer so that they can be written big-endian like the
    // other words: 50.0f becomes 0x42480000.
    uint32_t progressBits = 0;
    std::memcpy(&progressBits, &progress, sizeof progressBits);
    // Entries lie one after the other from slot 1, so slot 2 starts at kMetadataEntrySize. Only
    // this entry changes; the others go back as they were loaded.
    RecordWriter out(metadata.get() + (slot - 1) * kMetadataEntrySize);
    // Marks the entry as filled in. IsSlotInUse tests this word and the next one, so their
    // positions must stay the same.
    out.U32(1);
    out.U32(mbLastRecordEmpty ? static_cast<uint32_t>(kEmptyMap)
                              : inventory.GetItemCount(saveMissionSpec(0, CInventoryManager::kMissionDataStory)));
    // The C library counts years from 1900 and months from 0, so 124 and 11 are stored as 2024 and
    // 12.
    out.U32(static_cast<uint32_t>(local.tm_year + 1900));
    out.U32(static_cast<uint32_t>(local.tm_mon + 1));
    out.U32(static_cast<uint32_t>(local.tm_mday));
    out.U32(static_cast<uint32_t>(local.tm_hour));
    out.U32(static_cast<uint32_t>(local.tm_min));
    out.U32(progressBits);
    SaveDataManager::SaveMetaData(metadata.get(), static_cast<int>(kMetadataSize));
}

bool CQexSaveData::SaveBannerExists()
{
    return SaveDataManager::BannerExists();
}

bool CQexSaveData::IsSlotInUse(unsigned int slot)
{
    // Without a banner the slots count as unused, and the metadata is not touched.
    if (slot < kMinSlot || slot > kMaxSlot || !SaveDataManager::BannerExists())
        return false;
    std::unique_ptr<unsigned char[]> metadata(new (std::nothrow) unsigned char[kMetadataSize]());
    if (!metadata || SaveDataManager::LoadOrCreateMetaData(metadata.get(), static_cast<int>(kMetadataSize)) < 0)
        return false;
    const unsigned char* entry = metadata.get() + (slot - 1) * kMetadataEntrySize;
    // The casts come before the shifts: a byte would otherwise be promoted to int, and a value
    // from 128 up shifted by 24 would not fit.
    const auto be32 = [entry](unsigned int at) {
        return static_cast<uint32_t>(entry[at]) << 24 | static_cast<uint32_t>(entry[at + 1]) << 16 |
               static_cast<uint32_t>(entry[at + 2]) << 8 | entry[at + 3];
    };
    // A zeroed entry fails the first test, and a slot holding an empty record fails the second;
    // both count as free.
    return be32(0) == 1 && static_cast<int32_t>(be32(4)) != kEmptyMap;
}

void CQexSaveData::CleanSave(unsigned int slot)
{
    // SaveAsBinary reads this flag and clears it. It is cleared again after Save() in case the
    // save ended before reaching that point.
    mucFlags |= kFlagCleanSave;
    Save(slot);
    mucFlags &= static_cast<unsigned char>(~kFlagCleanSave);
}

bool CQexSaveData::BuildBanner(unsigned char* out)
{
    // Clears the whole file image, so the first four bytes, short texts and missing pictures are
    // all zero.
    std::memset(out, 0, kBannerFileSize);
    RecordWriter header(out + 4);
    header.U32(0); // flags
    const char* const tags[2] = {"MS_GameName", "MS_GameName_Comment"};
    for (unsigned int t = 0; t < 2; ++t)
    {
        const char16_t* text = _lookup(tags[t]);
        // Each text has room for 32 characters of two bytes, 64 bytes in all, so the name at 32
        // ends where the comment begins at 96. A text of full length has no terminator.
        RecordWriter chars(out + (t == 0 ? 32 : 96));
        for (unsigned int i = 0; text && text[i] && i < 32; ++i)
        {
            chars.U8(static_cast<unsigned int>(text[i]) >> 8);
            chars.U8(static_cast<unsigned int>(text[i]) & 0xFF);
        }
    }
    // The header and the texts are already in place when this returns false; only the pictures are
    // left at zero.
    if (!CParamBlockSaveBanner::GetInstance())
        return false;
    // The file holds one icon: frame 1; the animation's other frames are not kept.
    CParamBlockSaveBanner::CopyPixels(CParamBlockSaveBanner::spBannerTexture, out + kBannerHeaderSize,
                                      kBannerImageSize);
    CParamBlockSaveBanner::CopyPixels(CParamBlockSaveBanner::spIconTexture[0],
                                      out + kBannerHeaderSize + kBannerImageSize, kIconImageSize);
    return true;
}

void CQexSaveData::ConstructOrConfirmSaveState()
{
    // The banner is the last thing written below, so its presence means that the set-up ran to its
    // end. If it was cut short, the next start tries again and keeps the slots it finds.
    if (SaveBannerExists())
        return;
    uint32_t answer = 0;
    if (Qorv::Platform::NANDCheck(GetNumFileSystemBlocksNeeded(), GetNumINodesNeeded(), &answer) !=
        Qorv::Platform::kStorageOk)
    {
        Qorv::Log::Warning("Save", "the storage could not be checked");
        return;
    }
    // Too few blocks and too few files have separate messages, and blocks are reported first when
    // both are short. Saving is switched off before the notice opens. The empty callback name
    // means that declining the notice runs no script.
    if (answer & Qorv::Platform::kNANDCheckNoBlocks)
    {
        SaveDataManager::DisableSaving();
        DisplayNAND02("");
        return;
    }
    if (answer & Qorv::Platform::kNANDCheckNoFiles)
    {
        SaveDataManager::DisableSaving();
        DisplayNAND03("");
        return;
    }
    // Writes must finish within the call here, because SlotExists is asked straight after each
    // CleanSave.
    SaveDataManager::SetAsynchronousWrite(false);
    SaveDataManager::SetBusy(true);
    std::unique_ptr<unsigned char[]> metadata(new (std::nothrow) unsigned char[kMetadataSize]());
    if (metadata)
        SaveDataManager::LoadOrCreateMetaData(metadata.get(), static_cast<int>(kMetadataSize));
    unsigned int made = 0;
    unsigned int kept = 0;
    for (unsigned int slot = kMinSlot; slot <= kMaxSlot; ++slot)
    {
        // A slot that exists holds a save the banner never described: keep it.
        if (SaveDataManager::SlotExists(slot))
        {
            ++kept;
            continue;
        }
        // Tells OnSaveFinished to show no error box and to log no line for each slot; the summary
        // at the end covers them all.
        mbMakingEmptySlots = true;
        CleanSave(slot);
        mbMakingEmptySlots = false;
        // Counts only slots that are really there after the save, so a failed write shows up in
        // the summary.
        if (SaveDataManager::SlotExists(slot))
            ++made;
    }
    // Not zeroed here, since BuildBanner clears the full size itself.
    std::unique_ptr<unsigned char[]> banner(new (std::nothrow) unsigned char[kBannerFileSize]);
    bool bannerWritten = false;
    if (banner)
    {
        BuildBanner(banner.get());
        bannerWritten = SaveDataManager::SaveBanner(banner.get(), static_cast<int>(kBannerFileSize));
    }
    // Undoes both settings whether or not the banner was written, so later saves run in the
    // background again.
    SaveDataManager::SetBusy(false);
    SaveDataManager::SetAsynchronousWrite(true);
    if (!bannerWritten)
        Qorv::Log::Warning("Save", "banner.bin could not be written");
    else if (kept == 0 && made == kMaxSlot - kMinSlot + 1)
        Qorv::Log::Info("Save", "banner.bin created, slots %u-%u empty", kMinSlot, kMaxSlot);
    else
        Qorv::Log::Info("Save", "banner.bin created, %u slots made empty, %u kept", made, kept);
}

const char16_t* CQexSaveData::_lookup(const char* tag)
{
    if (spTextLookup)
        return spTextLookup(tag);
    const Qorv::StringTableManager* tables = Qorv::StringTableManager::Instance();
    return tables ? reinterpret_cast<const char16_t*>(tables->Lookup(tag)) : nullptr;
}

void CQexSaveData::HandleNANDError(int code)
{
    // Code -4 goes to the system screen instead of the box. Codes of 1 and above, -5 and -15 show
    // the message; 0 and the other negative codes are ignored. LoadAsBinary passes 1 for a bad
    // record.
    if (code == -4)
    {
        Qorv::Kernel::FlagNANDCorruptSystemMemory();
        return;
    }
    if (code < 1 && code != -5 && code != -15)
        return;
    _showSaveError();
}

// The game's save-error message ("WII_NAND_07") on the confirm box's message
// page; without a confirm box nothing is shown.
void CQexSaveData::_showSaveError()
{
    CConfirmBox* box = CConfirmBox::GetInstance();
    if (!box)
        return;
    // The box is shared, so it is closed before it is set up again, and callbacks left by its last
    // user are removed; otherwise confirming this message could run them.
    box->SetActive(false);
    box->SetPageKind(CConfirmBox::PAGE_MESSAGE);
    box->SetConfirmLuaCallback(nullptr);
    box->SetConfirmCallback(nullptr, nullptr);
    box->SetMessageStringTextTag("WII_NAND_07");
    box->SetController(0);
    box->SetActive(true);
}

void CQexSaveData::DisplayNAND02(const char* continueCallback)
{
    _displayNANDDialog("WII_NAND_02", continueCallback, true);
}

void CQexSaveData::DisplayNAND03(const char* continueCallback)
{
    _displayNANDDialog("WII_NAND_03", continueCallback, false);
}

void CQexSaveData::_displayNANDDialog(const char* tag, const char* continueCallback, bool withBlocks)
{
    CConfirmBox* box = CConfirmBox::GetInstance();
    if (!box)
        return;
    // Copied because the caller's string may be gone by the time the player answers. Null becomes
    // an empty name, which means no callback.
    std::snprintf(sszContinueCallback, sizeof sszContinueCallback, "%s", continueCallback ? continueCallback : "");
    box->SetActive(false);
    box->SetPageKind(CConfirmBox::PAGE_OUT_OF_SLOTS);
    char16_t text[kDialogTextSize] = {};
    const char16_t* source = _lookup(tag);
    unsigned int length = 0;
    // Starts as done for the notice without a block count, so a mark in that text would be copied
    // like any other character.
    bool numbered = !withBlocks;
    // Stops one short of the buffer size, so the zeroed array always keeps its terminator and a
    // longer text is cut.
    for (unsigned int i = 0; source && source[i] && length + 1 < kDialogTextSize; ++i)
    {
        if (!numbered && source[i] == kNumberMark)
        {
            // Only the first mark is replaced. With 12 blocks needed, "Free <mark> blocks" becomes
            // "Free 12 blocks".
            numbered = true;
            char digits[16];
            CQexSaveData* current = static_cast<CQexSaveData*>(GetCurrent());
            const unsigned int blocks = current ? current->GetNumUserBlocksNeeded() : 1;
            std::snprintf(digits, sizeof digits, "%u", blocks);
            for (unsigned int d = 0; digits[d] && length + 1 < kDialogTextSize; ++d)
                text[length++] = static_cast<char16_t>(digits[d]);
            continue;
        }
        text[length++] = source[i];
    }
    box->SetConfirmStringText(reinterpret_cast<const unsigned short*>(text));
    box->SetConfirmLuaCallback(nullptr);
    box->SetConfirmCallback(_onDialogAnswered, nullptr);
    box->SetController(0);
    // Remembers which shell chunk is current now, because another may be current when the answer
    // comes and the Lua callback has to run in this one.
    box->SetConfirmCallbackChunk(Qorv::Shell::ShellState::GetCurrentChunk());
    box->SetActive(true);
}

void CQexSaveData::_onDialogAnswered(void*, bool confirmed)
{
    // Confirming leaves for the menu and drops the callback unrun; declining runs it and the game
    // goes on.
    if (confirmed)
    {
        sszContinueCallback[0] = '\0';
        requestReturnToMenu();
        return;
    }
    if (sszContinueCallback[0])
    {
        CConfirmBox* box = CConfirmBox::GetInstance();
        Qorv::Shell::Chunk* chunk = box ? box->GetConfirmCallbackChunk() : nullptr;
        // Saved before the switch and restored after the call, so the shell code that delivered
        // the answer finds its own chunk again.
        Qorv::Shell::Chunk* previous = Qorv::Shell::ShellState::GetCurrentChunk();
        if (chunk)
            Qorv::Shell::ShellState::SetCurrentChunk(chunk);
        Lua::CallFunction(sszContinueCallback);
        Lua::CollectGarbage();
        Qorv::Shell::ShellState::SetCurrentChunk(previous);
    }
    sszContinueCallback[0] = '\0';
}
