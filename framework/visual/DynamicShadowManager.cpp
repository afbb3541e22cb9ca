/*
 * Chooses the nearest shadows of each frame and gives them the limited shadow resources. Two
 * arrays take turns: Queue keeps the current one sorted by distance, while the other holds the
 * shadows served by the last Update. The next Update uses mbQueued to find those that were not
 * queued again, releases them, serves the current list and swaps the two. Until Initialize sets a
 * maximum above 0, Queue accepts nothing.
 */
#include "framework/visual/DynamicShadowManager.h"

#include <cmath>

#include "engine/gfx/render/DynamicShadow.h"
#include "framework/visual/CDynamicShadow.h"
#include "platform/Log.h"

unsigned int DynamicShadowManager::suMaxRenderedShadows = 0;
unsigned int DynamicShadowManager::suMaxShadowRes = 0;
unsigned int DynamicShadowManager::suMaxHighResShadowRes = 0;
bool DynamicShadowManager::sbInitialized = false;
Qorv::Vector3 DynamicShadowManager::svLightDir(0.0f, -0.70710677f, 0.70710677f);
bool DynamicShadowManager::sbLightDirDirty = false;
// The squares of 25 and 35, so they compare with squared distances without a root.
float DynamicShadowManager::sfMinFadeDistSquared = 625.0f;
float DynamicShadowManager::sfMaxFadeDistSquared = 1225.0f;
CDynamicShadow* DynamicShadowManager::saLists[2][kMaxListed] = {};
unsigned int DynamicShadowManager::saCounts[2] = {};
unsigned int DynamicShadowManager::suCurrent = 0;

void DynamicShadowManager::Initialize(int maxRendered, int maxHighRes)
{
    // Negative counts become 0 before the cast, which would turn -1 into a huge number. A request
    // for 40 is then cut to 32.
    const unsigned int rendered = maxRendered < 0 ? 0u : static_cast<unsigned int>(maxRendered);
    suMaxRenderedShadows = rendered < kMaxListed ? rendered : kMaxListed;
    if (suMaxRenderedShadows != rendered)
        Qorv::Log::Warning("Render", "dynamic shadows limited to %u", kMaxListed);
    suMaxShadowRes = suMaxRenderedShadows;
    suMaxHighResShadowRes = maxHighRes < 0 ? 0u : static_cast<unsigned int>(maxHighRes);
    saCounts[0] = saCounts[1] = 0;
    suCurrent = 0;
    sbInitialized = true;
    Qorv::DynamicShadowResManager::Initialize();
    if (suMaxShadowRes == 0 || !Qorv::DynamicShadowResManager::Allocate(suMaxShadowRes))
        return;
    // With 8 shadows and 2 of high resolution, resources 0 and 1 get size 256 and resources 2 to 7
    // get 128.
    for (unsigned int i = 0; i < suMaxShadowRes; ++i)
        if (!Qorv::DynamicShadowResManager::InitializeRes(i, i < suMaxHighResShadowRes ? kHighResSize : kLowResSize,
                                                          kReceiverTriangles))
            Qorv::Log::Error("Render", "no memory for dynamic shadow resource %u", i);
}

void DynamicShadowManager::Shutdown()
{
    saCounts[0] = saCounts[1] = 0;
    Qorv::DynamicShadowResManager::Shutdown();
    sbInitialized = false;
}

void DynamicShadowManager::SetLightDirection(const Qorv::Vector3& direction)
{
    const float length = std::sqrt(Dot(direction, direction));
    // The zero test avoids a division by zero. As an example, (0, 3, 4) has length 5 and is stored
    // as (0, 0.6, 0.8).
    svLightDir = length == 0.0f ? Qorv::Vector3(0.0f, 0.0f, 1.0f) : direction * (1.0f / length);
    sbLightDirDirty = true;
}

void DynamicShadowManager::_remove(unsigned int list, unsigned int index)
{
    // Shifts the later entries down instead of swapping in the last one, because Queue relies on
    // the distance order.
    for (unsigned int i = index + 1; i < saCounts[list]; ++i)
        saLists[list][i - 1] = saLists[list][i];
    --saCounts[list];
}

void DynamicShadowManager::Queue(CDynamicShadow* shadow)
{
    CDynamicShadow** list = saLists[suCurrent];
    unsigned int& count = saCounts[suCurrent];
    // A shadow queued again in the same frame is taken out first, so it is listed once and at its
    // latest distance.
    if (shadow->mbQueued)
        for (unsigned int i = 0; i < count; ++i)
            if (list[i] == shadow)
            {
                _remove(suCurrent, i);
                shadow->mbQueued = false;
                break;
            }
    const float d2 = shadow->mfNearestDistSquared;
    unsigned int at = 0;
    // Stops at the first entry that is strictly farther, so equal distances keep their order of
    // arrival: 9 put into 4, 9, 16 lands at index 2.
    while (at < count && !(list[at]->mfNearestDistSquared > d2))
        ++at;
    if (at == count)
    {
        // After every entry: only while there is room.
        if (count < suMaxRenderedShadows)
        {
            list[count++] = shadow;
            shadow->mbQueued = true;
        }
        return;
    }
    if (count == suMaxRenderedShadows)
    {
        // With a maximum of 3, adding 2 to 1, 4, 9 drops the 9 and leaves 1, 2, 4. The cleared
        // flag lets Update release the dropped shadow's resource if it was served last frame.
        list[count - 1]->mbQueued = false; // the farthest drops out
        --count;
    }
    for (unsigned int i = count; i > at; --i)
        list[i] = list[i - 1];
    list[at] = shadow;
    ++count;
    shadow->mbQueued = true;
}

void DynamicShadowManager::RemoveFromRenderLists(CDynamicShadow* shadow)
{
    const unsigned int previous = suCurrent ^ 1u;
    for (unsigned int i = 0; i < saCounts[previous]; ++i)
        if (saLists[previous][i] == shadow)
        {
            _remove(previous, i);
            return;
        }
}

void DynamicShadowManager::Update()
{
    const unsigned int previous = suCurrent ^ 1u;
    // Releases come before the loop that acquires, so resources given up here are free for
    // newcomers. The flags must still be set at this point, as the second loop clears them.
    for (unsigned int i = 0; i < saCounts[previous]; ++i)
        if (!saLists[previous][i]->mbQueued)
            saLists[previous][i]->ReleaseResource();
    for (unsigned int i = 0; i < saCounts[suCurrent]; ++i)
    {
        CDynamicShadow* shadow = saLists[suCurrent][i];
        shadow->AcquireResource();
        shadow->UpdateShadowMap();
        shadow->mbQueued = false;
    }
    suCurrent = previous;
    saCounts[suCurrent] = 0;
    // Cleared last, so a changed light direction is still reported while the shadow maps above are
    // updated.
    sbLightDirDirty = false;
}
