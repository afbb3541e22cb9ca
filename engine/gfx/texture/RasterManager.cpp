#include "engine/gfx/texture/RasterManager.h"

#include "engine/core/io/SerialData.h"
#include "engine/core/io/SerialText.h"
#include "engine/core/memory/Memory.h"
#include "engine/core/system/Status.h"
#include "engine/gfx/texture/Raster.h"

#include <cstring>
#include <new>

namespace Qorv {

RasterManager* RasterManager::spInstance = nullptr;

namespace {

Memory::Token* RasterToken()
{
    static Memory::Token token(Memory::kScope, "RasterManager", Memory::kCategoryGraphics, 0);
    return &token;
}

} // namespace

struct RasterManager::SDictionary
{
    unsigned int muHandle;
    uint32_t muCount;
    char** mpNames;
    Raster* mpRasters;
    SDictionary* mpNext;
};

RasterManager* RasterManager::GetInstance()
{
    if (!spInstance)
    {
        void* raw = Memory::Malloc(sizeof(RasterManager), RasterToken(), alignof(RasterManager));
        spInstance = raw ? new (raw) RasterManager() : nullptr;
    }
    return spInstance;
}

void RasterManager::DestroyInstance()
{
    if (!spInstance)
        return;
    spInstance->~RasterManager();
    Memory::Free(spInstance);
    spInstance = nullptr;
}

RasterManager::~RasterManager()
{
    while (SDictionary* dictionary = mpDictionaries)
    {
        mpDictionaries = dictionary->mpNext;
        _freeDictionary(dictionary);
    }
}

void RasterManager::_freeDictionary(SDictionary* dictionary)
{
    for (uint32_t i = 0; i < dictionary->muCount; ++i)
        Memory::Free(dictionary->mpNames[i]);
    Memory::Free(dictionary->mpNames);
    Memory::Free(dictionary->mpRasters);
    Memory::Free(dictionary);
}

unsigned int RasterManager::ReadDictionary(SerialData& data, Status* status)
{
    Status(Status::kFailure, 0).CopyTo(status);
    uint32_t count = 0;
    if (!data.ReadU32(count))
        return 0;
    auto* dictionary = static_cast<SDictionary*>(Memory::Malloc(sizeof(SDictionary), RasterToken(), 8));
    if (!dictionary)
        return 0;
    *dictionary = SDictionary{muNextHandle, 0, nullptr, nullptr, nullptr};
    for (uint32_t i = 0; i < count; ++i)
    {
        uint32_t length = 0;
        char* name = nullptr;
        if (data.ReadU32(length))
            name = static_cast<char*>(SerialText::ReadTerminated(data, length, 1, RasterToken()));
        void* names = nullptr;
        if (name)
            names = Memory::Realloc(dictionary->mpNames, sizeof(char*) * (i + 1), RasterToken(), 8);
        if (!names)
        {
            Memory::Free(name);
            _freeDictionary(dictionary);
            return 0;
        }
        dictionary->mpNames = static_cast<char**>(names);
        dictionary->mpNames[dictionary->muCount++] = name;
    }
    dictionary->mpRasters = static_cast<Raster*>(Memory::Malloc(sizeof(Raster) * (count + 1), RasterToken(), 8));
    if (!dictionary->mpRasters)
    {
        _freeDictionary(dictionary);
        return 0;
    }
    for (uint32_t i = 0; i < count; ++i)
        new (&dictionary->mpRasters[i]) Raster(dictionary->mpNames[i]);
    dictionary->mpNext = mpDictionaries;
    mpDictionaries = dictionary;
    ++muNextHandle;
    Status(Status::kSuccess, 0).CopyTo(status);
    return dictionary->muHandle;
}

void RasterManager::RemoveRef(unsigned int handle, Status* status)
{
    for (SDictionary** link = &mpDictionaries; *link; link = &(*link)->mpNext)
    {
        if ((*link)->muHandle == handle)
        {
            SDictionary* dictionary = *link;
            *link = dictionary->mpNext;
            _freeDictionary(dictionary);
            Status(Status::kSuccess, 0).CopyTo(status);
            return;
        }
    }
    Status(Status::kFailure, 0).CopyTo(status);
}

Raster* RasterManager::FindRaster(const char* name, Status* status)
{
    for (SDictionary* dictionary = mpDictionaries; name && dictionary; dictionary = dictionary->mpNext)
    {
        for (uint32_t i = 0; i < dictionary->muCount; ++i)
        {
            if (std::strcmp(dictionary->mpNames[i], name) == 0)
            {
                Status(Status::kSuccess, 0).CopyTo(status);
                return &dictionary->mpRasters[i];
            }
        }
    }
    Status(Status::kFailure, 0).CopyTo(status);
    return nullptr;
}

unsigned int RasterManager::GetDictionaryCount() const
{
    unsigned int count = 0;
    for (SDictionary* dictionary = mpDictionaries; dictionary; dictionary = dictionary->mpNext)
        ++count;
    return count;
}

} // namespace Qorv
