#pragma once
// The game's save record: one 16,384-byte record of version 12 per slot
// (slots 1 to 5), big-endian and unaligned, with a running-sum checksum over
// everything after the checksum word; a 32-byte entry per slot in the shared
// "metadata" file; and the "banner.bin" the storage shows for the title.
//
// Nothing the player has is lost to a bad file or a failed write: a record is
// validated before progress is reset, the metadata changes only after a slot
// was written, and a missing banner is made without emptying existing slots.
#include "framework/main/CSaveData.h"

#include <cstdint>

class CQexSaveData : public CSaveData
{
public:
    static constexpr unsigned int kSaveBufferSize = 16384;
    static constexpr unsigned int kMinSlot = 1;
    static constexpr unsigned int kMaxSlot = 5;
    static constexpr unsigned int kVersion = 12;
    static constexpr unsigned int kDataEnd = 929; // bytes the record writes
    static constexpr unsigned int kMetadataSize = 16384;
    static constexpr unsigned int kMetadataEntrySize = 32;
    static constexpr int kEmptyMap = -1;
    static constexpr unsigned int kCallbackNameSize = 64;

    // Record offsets of the fields the tests and tools look at.
    enum EOffset : unsigned int
    {
        kOffsetChecksum = 0,
        kOffsetSize = 4,
        kOffsetVersion = 8,
        kOffsetMap = 12,
        kOffsetStoryMissions = 22,
        kOffsetAIEvents = 246,
        kOffsetMissionCounts = 726,
        kOffsetEnergyCells = 826,
        kOffsetGuideHints = 889,
        kOffsetMusicVolume = 897,
        kOffsetCameraMode = 925,
    };

    CQexSaveData();
    ~CQexSaveData() override;

    void HandleNANDError(int code) override;
    unsigned int GetSizeOfSaveBuffer() override { return kSaveBufferSize; }
    // The clean flag makes an empty record (map -1). Size must be 16,384.
    bool SaveAsBinary(unsigned int slot, unsigned char* buffer, unsigned int& size) override;
    // Refuses a damaged record ("WII_NAND_07") or an empty one (silent),
    // leaving the progress as it was; otherwise replaces the progress.
    bool LoadAsBinary(const unsigned char* buffer) override;
    bool SaveAsText(const char*) override { return false; }
    bool LoadAsText(const char*) override { return false; }
    void ResetGameData() override {}
    void GetSaveTitle(char* text) override { text[0] = '\0'; }
    void GetSaveDescription(char* text) override { text[0] = '\0'; }
    void GetCurrentStream(char* name) override;
    unsigned int GetNumFileSystemBlocksNeeded() override;
    unsigned int GetNumUserBlocksNeeded() override;
    unsigned int GetNumINodesNeeded() override;
    unsigned int GetMinSlotNumber() override { return kMinSlot; }
    unsigned int GetMaxSlotNumber() override { return kMaxSlot; }
    // A written slot gets its metadata entry; a failed write leaves it as it was.
    void OnSaveFinished(unsigned int slot, bool succeeded) override;

    // First run: when "banner.bin" is missing and the storage has room, every
    // slot that does not exist yet is written empty, then the banner.
    void ConstructOrConfirmSaveState();
    static bool SaveBannerExists();
    // Whether the slot's metadata entry holds a saved game. Before the save
    // files are set up (no banner) nothing is read or made: false.
    static bool IsSlotInUse(unsigned int slot);
    // Writes an empty record to the slot.
    void CleanSave(unsigned int slot);
    // The storage dialogs; the continue call-back (a script function, at most
    // 63 characters) runs when the player declines to leave for the system menu.
    static void DisplayNAND02(const char* continueCallback);
    static void DisplayNAND03(const char* continueCallback);
    // Rewrites the slot's metadata entry from the progress; the metadata file
    // is left alone when it cannot be read.
    void UpdateMetadata(unsigned int slot);

    // s2 of the two running sums over the bytes.
    static uint32_t Checksum(const unsigned char* data, unsigned int size);
    // The stream a record's map starts in; null for the empty record.
    static const char* StreamForMap(int map);
    // The banner file's bytes: header, banner image, icon image.
    static constexpr unsigned int kBannerHeaderSize = 160;
    static constexpr unsigned int kBannerImageSize = 24576;
    static constexpr unsigned int kIconImageSize = 4608;
    static constexpr unsigned int kBannerFileSize = kBannerHeaderSize + kBannerImageSize + kIconImageSize;
    static bool BuildBanner(unsigned char* out);
    // Where dialog texts come from (tests); null: the string tables.
    static void SetTextLookup(const char16_t* (*lookup)(const char* tag)) { spTextLookup = lookup; }
    static const char* GetContinueCallback() { return sszContinueCallback; }

private:
    static constexpr unsigned char kFlagCleanSave = 0x80;

    static void _showSaveError();
    static void _displayNANDDialog(const char* tag, const char* continueCallback, bool withBlocks);
    static void _onDialogAnswered(void* context, bool confirmed);
    static const char16_t* _lookup(const char* tag);
    void _writeRecord(unsigned char* buffer, bool empty);

    char mszCurrentStream[kTextSize] = {};
    unsigned char mucFlags = 0;
    bool mbLastRecordEmpty = false; // what the last record encoded held, for its metadata entry
    // The first run's empty slots are announced by the banner's one line.
    bool mbMakingEmptySlots = false;
    bool mbLastRecordQuiet = false;
    static char sszContinueCallback[kCallbackNameSize];
    static const char16_t* (*spTextLookup)(const char*);
};
