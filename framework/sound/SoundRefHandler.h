#pragma once
// Asset handler of type "SOUNDREF": one sample of the bank loaded last. The
// payload is the sample index (u32; its low 16 bits are kept).
#include "engine/core/memory/Memory.h"
#include "engine/sound/SoundRecordFormat.h"

#include <cstdint>

namespace Qorv {
class SerialData;
}

class SoundRefHandler
{
public:
    static constexpr const char* kTypeName = Qorv::Sound::kSoundRefTypeName;
    static constexpr uint16_t kNoBank = 0xFFFF;

    struct SoundRefInfo
    {
        uint16_t muSampleIndex;
        uint16_t muBankSlot; // kNoBank when no bank was loaded, or the last load failed
    };

    static Qorv::Memory::Token SoundToken; // "SoundAssets"

    static void Init(); // registers the handler

    static bool HandleAssetFn(Qorv::SerialData& data, unsigned int size, void*& asset);
    static void DestroyAssetFn(void* asset);
};
