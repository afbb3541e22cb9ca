#pragma once
// Asset handler of type "AUDIOMARKERDATA": the marker table of a piece of
// streamed music. The record's size word counts markers (kMarkerSize bytes
// each: u32 up index, u32 down index, u32 position), so the handler declares
// that unit to the chunk reader.
#include "engine/sound/SoundRecordFormat.h"

#include <cstdint>

namespace Qorv {
class SerialData;
}

class AudioMarkerHandler
{
public:
    static constexpr const char* kTypeName = Qorv::Sound::kAudioMarkerTypeName;
    static constexpr unsigned int kMarkerSize = Qorv::Sound::kAudioMarkerSize;

    uint32_t* mpPositions = nullptr;
    uint16_t* mpUpIndices = nullptr;
    uint16_t* mpDownIndices = nullptr;
    uint16_t muCount = 0;

    static void Init(); // registers the handler

    // size: the number of markers. Fails for more markers than a table holds.
    static bool HandleAssetFn(Qorv::SerialData& data, unsigned int size, void*& asset);
    static void DestroyAssetFn(void* asset);
};
