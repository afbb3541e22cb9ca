/*
 * Reads a bank record from serial data and passes its path and index table to the sound manager.
 * The sizes are checked against the record before anything is allocated, and the table is a
 * temporary buffer that this handler allocates and frees itself.
 */
#include "framework/sound/SoundBankHandler.h"

#include "engine/core/asset/AssetHandler.h"
#include "engine/core/io/SerialData.h"
#include "engine/sound/Bank.h"
#include "framework/sound/SoundManager.h"
#include "platform/Log.h"

#include <cstring>

Qorv::Memory::Token SoundBankHandler::VBIToken(Qorv::Memory::kScope, "SoundBankHandler", Qorv::Memory::kCategoryNone,
                                               0);

void SoundBankHandler::Init()
{
    Qorv::AssetHandler::HandlerDesc desc;
    desc.mpTypeName = kTypeName;
    desc.mpLoad = HandleAssetFn;
    desc.muFlags = 1;
    Qorv::AssetHandler::RegisterHandler(desc);
}

bool SoundBankHandler::HandleAssetFn(Qorv::SerialData& data, unsigned int size, void*& asset)
{
    asset = nullptr;
    uint32_t nameLength = 0;
    // The 12 bytes are the three u32 fields. Testing size < 12 first keeps the unsigned size - 12
    // from wrapping.
    if (size < 12 || !data.ReadU32(nameLength) || nameLength >= kNameCapacity || nameLength > size - 12)
    {
        Qorv::Log::Error("Sound", "bank record: name of %u bytes does not fit", nameLength);
        return false;
    }
    char name[kNameCapacity];
    uint32_t flag = 0;
    uint32_t indexSize = 0;
    // The index table must fill the rest exactly: a 40-byte record with an 8-byte name leaves 40 -
    // 12 - 8 = 20 bytes.
    if (!data.ReadBytes(name, nameLength) || !data.ReadU32(flag) || !data.ReadU32(indexSize) ||
        indexSize != size - 12 - nameLength)
    {
        Qorv::Log::Error("Sound", "bank record: index table does not match the record");
        return false;
    }
    name[nameLength] = '\0';
    // Room for the folder, a language code and the longest name.
    char path[sizeof("AUDIO/VBK/") + 8 + kNameCapacity];
    // A shorter strlen means a zero byte inside the name, which would cut the path short.
    if (std::strlen(name) != nameLength || !Qorv::Sound::Bank::MakePath(name, path, sizeof(path)))
    {
        Qorv::Log::Error("Sound", "bank record: \"%s\" is not a bank name", name);
        return false;
    }
    void* index = indexSize ? SoundManager::AllocateBankData(indexSize, &VBIToken, 4) : nullptr;
    if (indexSize && !index)
        return false;
    if (indexSize && !data.ReadBytes(index, indexSize))
    {
        SoundManager::FreeBankData(index);
        return false;
    }
    SoundManager::LoadBank(path, index, static_cast<int>(indexSize), flag != 0);
    SoundManager::FreeBankData(index);
    return true;
}
