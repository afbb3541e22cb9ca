// Loads arbitrary save data: the input holds a slot file and the metadata
// file. The slot is read through the game's load flow (storage, then the
// record's decoder and the level request it makes), and the metadata through
// the storage's metadata reader.
//
// Input: a control byte (slot in the low three bits), a big-endian u16 size
// of the slot file, the slot file, then the metadata.
#include "engine/core/io/SaveDataManager.h"
#include "engine/core/system/MessageDialog.h"
#include "framework/main/CSaveData.h"
#include "framework/main/Game.h"
#include "fuzz/Harnesses.h"
#include "platform/HostStorage.h"
#include "tools/lib/io/DiscBytes.h"
#include "tools/lib/io/DiscWriter.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace QorvFuzz {

namespace {

constexpr unsigned int kRecordSize = 64;
constexpr unsigned int kMetadataSize = 32;

// A record: "QSAV", a u8 length and the name of the level stream to load.
class CFuzzSaveData : public CSaveData
{
public:
    unsigned int GetSizeOfSaveBuffer() override { return kRecordSize; }
    bool SaveAsBinary(unsigned int, unsigned char*, unsigned int&) override { return false; }
    bool LoadAsBinary(const unsigned char* buffer) override
    {
        const unsigned int length = buffer[4];
        if (std::memcmp(buffer, "QSAV", 4) != 0 || length == 0 || length > kRecordSize - 5 || length >= kTextSize)
            return false;
        std::memcpy(maStream, buffer + 5, length);
        maStream[length] = '\0';
        mbDecoded = true;
        return true;
    }
    bool SaveAsText(const char*) override { return false; }
    bool LoadAsText(const char*) override { return false; }
    void ResetGameData() override {}
    void GetSaveTitle(char* text) override { std::strcpy(text, "Fuzz"); }
    void GetSaveDescription(char* text) override { std::strcpy(text, "Fuzz"); }
    void GetCurrentStream(char* name) override { std::strcpy(name, maStream); }
    unsigned int GetNumFileSystemBlocksNeeded() override { return 1; }
    unsigned int GetNumUserBlocksNeeded() override { return 1; }
    unsigned int GetNumINodesNeeded() override { return 1; }
    unsigned int GetMinSlotNumber() override { return 0; }
    unsigned int GetMaxSlotNumber() override { return 7; }

    char maStream[kTextSize] = {};
    bool mbDecoded = false;
};

std::vector<uint8_t> record(const char* stream)
{
    std::vector<uint8_t> bytes(kRecordSize, 0);
    std::memcpy(bytes.data(), "QSAV", 4);
    bytes[4] = static_cast<uint8_t>(std::strlen(stream));
    std::memcpy(bytes.data() + 5, stream, bytes[4]);
    return bytes;
}

} // namespace

bool Save(const uint8_t* data, size_t size)
{
    namespace Platform = Qorv::Platform;
    if (size < 3)
        return false;
    const unsigned int slot = data[0] & 7;
    const size_t slotSize = std::min<size_t>((data[1] << 8) | data[2], size - 3);
    const std::string home = ScratchDirectory("save") + "/title";
    char slotName[8];
    std::snprintf(slotName, sizeof slotName, "Slot%u", slot);
    if (!Qorv::Tools::WriteDiscFile(home, slotName, data + 3, slotSize) ||
        !Qorv::Tools::WriteDiscFile(home, "metadata", data + 3 + slotSize, size - 3 - slotSize))
        std::abort();
    Platform::StorageShutdown();
    Platform::StorageSetManualCompletion(true);
    Platform::StorageSetHomeDirectory(home.c_str(), nullptr);
    Qorv::SaveDataManager::InitStruct init = {8, static_cast<int>(kRecordSize), 1};
    Qorv::SaveDataManager::Init(&init);
    CFuzzSaveData* saveData = new CFuzzSaveData();
    CSaveData::Init();
    CSaveData::Load(slot);
    while (Platform::StorageRunPending())
        Qorv::SaveDataManager::Update(0.0f);
    Qorv::SaveDataManager::Update(0.0f);
    const bool slotRead = saveData->mbDecoded && Qorv::SaveDataManager::LastActionSucceeded();
    uint8_t metadata[kMetadataSize] = {};
    const int metadataRead = Qorv::SaveDataManager::LoadOrCreateMetaData(metadata, sizeof metadata);
    Game::CancelLevelChangeRequest();
    Qorv::MessageDialog::SetFinishHook(nullptr, nullptr);
    Qorv::MessageDialog::Dismiss(1);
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
        bytes.PutU16(static_cast<uint16_t>(slotFile.size()));
        bytes.PutBytes(slotFile);
        bytes.PutBytes(metadata);
        return bytes.Bytes();
    };
    std::vector<uint8_t> metadata(kMetadataSize, 0);
    metadata[0] = 1; // slot 0 in use
    return {{"slot0", seed(0, record("Level2.stream"), metadata)},
            {"slot5", seed(5, record("Startup.stream"), std::vector<uint8_t>(kMetadataSize, 0xA5))}};
}

} // namespace QorvFuzz
