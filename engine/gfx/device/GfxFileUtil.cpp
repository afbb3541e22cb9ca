#include "engine/gfx/device/GfxFileUtil.h"

#include "engine/core/io/SerialData.h"
#include "engine/gfx/device/GfxMemTokens.h"
#include "engine/gfx/texture/Texture.h"

#include <cstring>
#include <new>

namespace Qorv {

namespace {

GfxLoadingList gaLists[GfxFileUtil::kListCount];
void releaseTexture(void* texture)
{
    static_cast<Texture*>(texture)->RemoveRef();
}

GfxLoadingList::ReleaseFn gaReleases[GfxFileUtil::kListCount] = {nullptr, nullptr, nullptr, nullptr, releaseTexture};

} // namespace

const int32_t GfxFileUtil::saSegmentSizes[kListCount] = {1024, 1024, 256, 1024, 1024, 256, 256, 128, 1024};

bool GfxLoadingList::Create(int32_t segmentSize, ReleaseFn release)
{
    Cleanup();
    void* raw = Memory::Malloc(sizeof(GrowableArraySegmented<void*>), &GfxOsMemTokenLoading, 8);
    if (!raw)
        return false;
    mpArray = new (raw) GrowableArraySegmented<void*>();
    mpArray->Init(&GfxOsMemTokenLoading, 4, segmentSize, kMaxSegments, true, kMaxSegments, kMaxSegments, kGrowDouble,
                  0);
    mpRelease = release;
    return mpArray->_addSegment();
}

bool GfxLoadingList::Append(void* object)
{
    return mpArray && mpArray->PushBack(object);
}

void* GfxLoadingList::Get(uint32_t position)
{
    if (!mpArray || position == 0 || position > GetCount())
        return nullptr;
    return (*mpArray)[static_cast<int32_t>(position - 1)];
}

void GfxLoadingList::Cleanup()
{
    if (!mpArray)
        return;
    const int32_t count = mpArray->GetCount();
    for (int32_t i = 0; i < count; ++i)
        if (mpRelease)
            mpRelease((*mpArray)[i]);
    mpArray->~GrowableArraySegmented<void*>();
    Memory::Free(mpArray);
    mpArray = nullptr;
}

void GfxFileUtil::SetRelease(EList list, GfxLoadingList::ReleaseFn release)
{
    if (list < kListCount)
        gaReleases[list] = release;
}

bool GfxFileUtil::CreateLoadingManagers()
{
    bool created = true;
    for (uint32_t i = 0; i < kListCount; ++i)
        created = gaLists[i].Create(saSegmentSizes[i], gaReleases[i]) && created;
    return created;
}

void GfxFileUtil::DestroyLoadingManagers()
{
    for (uint32_t i = kListCount; i-- > 0;)
        gaLists[i].Cleanup();
}

GfxLoadingList& GfxFileUtil::GetList(EList list)
{
    return gaLists[list < kListCount ? list : 0];
}

bool GfxFileUtil::ReadHeader(SerialData& data, char type[4], uint32_t& version1, uint32_t& version2, bool& magicMatches)
{
    uint32_t magic = 0, kind = 0;
    if (!data.ReadU32(magic) || !data.ReadU32(kind) || !data.ReadU32(version1) || !data.ReadU32(version2))
        return false;
    magicMatches = magic == FourCC(kMagic);
    for (int i = 0; i < 4; ++i)
        type[i] = static_cast<char>(kind >> (24 - 8 * i));
    return true;
}

} // namespace Qorv
