#pragma once
// Asset handler of type "SOUNDBANK": loads a sound bank into the sound manager.
//
// Payload: u32 name length, the name (no terminator; at most 255 bytes, no
// separators or ".."), u32 flag, u32 index size, the bank's index table. The
// bank file is "AUDIO/VBK/<language>/<name>.vbk". A bank that fails to load
// still reads as a good record (the manager counts the failure); a record
// whose name or sizes do not fit fails.
#include "engine/core/memory/Memory.h"
#include "engine/sound/SoundRecordFormat.h"

namespace Qorv {
class SerialData;
}

class SoundBankHandler
{
public:
    static constexpr const char* kTypeName = Qorv::Sound::kSoundBankTypeName;
    static constexpr unsigned int kNameCapacity = Qorv::Sound::kBankNameCapacity;

    static Qorv::Memory::Token VBIToken; // "SoundBankHandler"

    static void Init(); // registers the handler

    static bool HandleAssetFn(Qorv::SerialData& data, unsigned int size, void*& asset);
};
