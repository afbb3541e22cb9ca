#pragma once
// The game's save record, 16,384 bytes a slot. A least body: it saves and
// loads nothing yet (every save and load is refused) and names its sizes.
#include "framework/main/CSaveData.h"

class CQexSaveData : public CSaveData
{
public:
    static constexpr unsigned int kSaveBufferSize = 16384;
    static constexpr unsigned int kMinSlot = 1;
    static constexpr unsigned int kMaxSlot = 5;

    unsigned int GetSizeOfSaveBuffer() override { return kSaveBufferSize; }
    bool SaveAsBinary(unsigned int, unsigned char*, unsigned int&) override { return false; }
    bool LoadAsBinary(const unsigned char*) override { return false; }
    bool SaveAsText(const char*) override { return false; }
    bool LoadAsText(const char*) override { return false; }
    void ResetGameData() override {}
    void GetSaveTitle(char* text) override { text[0] = '\0'; }
    void GetSaveDescription(char* text) override { text[0] = '\0'; }
    void GetCurrentStream(char* name) override { name[0] = '\0'; }
    unsigned int GetNumFileSystemBlocksNeeded() override { return 1; }
    unsigned int GetNumUserBlocksNeeded() override { return 1; }
    unsigned int GetNumINodesNeeded() override { return 1; }
    unsigned int GetMinSlotNumber() override { return kMinSlot; }
    unsigned int GetMaxSlotNumber() override { return kMaxSlot; }
};
