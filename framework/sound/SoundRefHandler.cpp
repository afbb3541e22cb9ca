#include "framework/sound/SoundRefHandler.h"

#include "engine/core/asset/AssetHandler.h"
#include "engine/core/io/SerialData.h"
#include "framework/sound/SoundManager.h"

Qorv::Memory::Token SoundRefHandler::SoundToken(Qorv::Memory::kScope, "SoundAssets", Qorv::Memory::kCategoryNone, 0);

void SoundRefHandler::Init()
{
    Qorv::AssetHandler::HandlerDesc desc;
    desc.mpTypeName = kTypeName;
    desc.mpLoad = HandleAssetFn;
    desc.mpDestroy = DestroyAssetFn;
    desc.muFlags = 1;
    Qorv::AssetHandler::RegisterHandler(desc);
}

// A reference after a failed bank load gets no bank: the slot the failed load
// chose is free again, and a later bank there is not this one.
bool SoundRefHandler::HandleAssetFn(Qorv::SerialData& data, unsigned int size, void*& asset)
{
    asset = nullptr;
    uint32_t sample = 0;
    if (size != 4 || !data.ReadU32(sample))
        return false;
    auto* info = static_cast<SoundRefInfo*>(
        Qorv::Memory::Malloc(sizeof(SoundRefInfo), &SoundToken, Qorv::Memory::ObjectAlignment<SoundRefInfo>()));
    if (!info)
        return false;
    info->muSampleIndex = static_cast<uint16_t>(sample);
    const int slot = SoundManager::GetLastBankIndex();
    info->muBankSlot = SoundManager::LastBankLoadSucceeded() ? static_cast<uint16_t>(slot) : kNoBank;
    asset = info;
    return true;
}

void SoundRefHandler::DestroyAssetFn(void* asset)
{
    Qorv::Memory::Free(asset);
}
