/*
 * Loads a marker table into one object with three parallel arrays, and frees it again. Init
 * registers the load and destroy functions with the asset system. HandleAssetFn hands out the
 * table only after every marker has been read, and sends each failure after construction through
 * DestroyAssetFn.
 */
#include "framework/sound/AudioMarkerHandler.h"

#include "engine/core/asset/AssetHandler.h"
#include "engine/core/io/SerialData.h"
#include "engine/core/memory/Memory.h"

#include <new>

void AudioMarkerHandler::Init()
{
    Qorv::AssetHandler::HandlerDesc desc;
    desc.mpTypeName = kTypeName;
    desc.mpLoad = HandleAssetFn;
    desc.mpDestroy = DestroyAssetFn;
    desc.muSizeUnit = kMarkerSize;
    Qorv::AssetHandler::RegisterHandler(desc);
}

bool AudioMarkerHandler::HandleAssetFn(Qorv::SerialData& data, unsigned int size, void*& asset)
{
    asset = nullptr;
    // The count is stored in 16 bits, so 65535 markers are the limit; testing first also keeps the
    // size products below from overflowing.
    if (size > UINT16_MAX)
        return false;
    void* raw =
        Qorv::Memory::Malloc(sizeof(AudioMarkerHandler), &Qorv::Memory::DefaultToken, alignof(AudioMarkerHandler));
    if (!raw)
        return false;
    // Constructed before the arrays are allocated, so each pointer is null until its allocation
    // and DestroyAssetFn never reads an unset one.
    auto* table = new (raw) AudioMarkerHandler();
    if (size > 0)
    {
        table->mpUpIndices = static_cast<uint16_t*>(Qorv::Memory::Malloc(size * 2u, &Qorv::Memory::DefaultToken, 4));
        table->mpDownIndices = static_cast<uint16_t*>(Qorv::Memory::Malloc(size * 2u, &Qorv::Memory::DefaultToken, 4));
        table->mpPositions = static_cast<uint32_t*>(Qorv::Memory::Malloc(size * 4u, &Qorv::Memory::DefaultToken, 4));
        if (!table->mpUpIndices || !table->mpDownIndices || !table->mpPositions)
        {
            DestroyAssetFn(table);
            return false;
        }
    }
    table->muCount = static_cast<uint16_t>(size);
    for (unsigned int i = 0; i < size; ++i)
    {
        uint32_t up = 0, down = 0, position = 0;
        if (!data.ReadU32(up) || !data.ReadU32(down) || !data.ReadU32(position))
        {
            DestroyAssetFn(table);
            return false;
        }
        // Each index takes 32 bits in the data, but only its low 16 bits are kept.
        table->mpUpIndices[i] = static_cast<uint16_t>(up);
        table->mpDownIndices[i] = static_cast<uint16_t>(down);
        table->mpPositions[i] = position;
    }
    asset = table;
    return true;
}

void AudioMarkerHandler::DestroyAssetFn(void* asset)
{
    auto* table = static_cast<AudioMarkerHandler*>(asset);
    if (!table)
        return;
    Qorv::Memory::Free(table->mpPositions);
    Qorv::Memory::Free(table->mpUpIndices);
    Qorv::Memory::Free(table->mpDownIndices);
    // The object came from placement new, so its destructor is called by hand before its memory is
    // freed.
    table->~AudioMarkerHandler();
    Qorv::Memory::Free(table);
}
