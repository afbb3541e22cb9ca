#pragma once
// Which projected shadows are drawn this frame: at most a fixed number, the
// nearest to a camera first, queued by the shadows themselves after each
// view's cull. Update, once per frame before the views draw, returns the
// resources of shadows that dropped out, lends resources to the queued ones
// and redraws their shadow maps. Also holds the scene's one shadow light
// direction. Main thread only.
#include "engine/core/math/Vector3.h"

class CDynamicShadow;

class DynamicShadowManager
{
public:
    static constexpr unsigned int kMaxListed = 32;
    static constexpr unsigned int kReceiverTriangles = 120;
    static constexpr unsigned int kHighResSize = 256;
    static constexpr unsigned int kLowResSize = 128;

    // Once at start-up: the limits, and the shadow resources (the first
    // maxHighRes of them 256 x 256, the rest 128 x 128).
    static void Initialize(int maxRendered, int maxHighRes);
    static void Shutdown();
    static void Update();
    static int GetMaxShadows() { return static_cast<int>(suMaxRenderedShadows); }
    static int GetMaxHighDetailShadows() { return static_cast<int>(suMaxHighResShadowRes); }
    // Stored normalised; a zero vector gives (0, 0, 1).
    static void SetLightDirection(const Qorv::Vector3& direction);
    static const Qorv::Vector3& GetLightDirection() { return svLightDir; }
    static bool WasLightDirectionUpdated() { return sbLightDirDirty; }
    static float GetMinFadeDistSquared() { return sfMinFadeDistSquared; }
    static float GetMaxFadeDistSquared() { return sfMaxFadeDistSquared; }

    // Into this frame's list by nearest distance; the farthest drops out past the maximum.
    static void Queue(CDynamicShadow* shadow);
    static void RemoveFromRenderLists(CDynamicShadow* shadow);
    static unsigned int GetQueuedCount() { return saCounts[suCurrent]; }
    static CDynamicShadow* GetQueued(unsigned int i)
    {
        return i < saCounts[suCurrent] ? saLists[suCurrent][i] : nullptr;
    }

private:
    static void _remove(unsigned int list, unsigned int index);

    static unsigned int suMaxRenderedShadows;
    static unsigned int suMaxShadowRes;
    static unsigned int suMaxHighResShadowRes;
    static bool sbInitialized;
    static Qorv::Vector3 svLightDir;
    static bool sbLightDirDirty;
    static float sfMinFadeDistSquared;
    static float sfMaxFadeDistSquared;
    static CDynamicShadow* saLists[2][kMaxListed];
    static unsigned int saCounts[2];
    static unsigned int suCurrent; // this frame's list; the other is last frame's
};
