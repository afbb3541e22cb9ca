#pragma once
// The framework's render world: the registered renderables in five lists,
// one per render phase, culled per view and drawn phase by phase, and the
// engine's effects, which it creates, updates once per rendered frame after
// the renderables and draws in every view after the phases. The render
// system keeps one for the whole run and links it again after every level
// load. Main thread only.
#include <cstdint>

#include "engine/core/memory/Memory.h"
#include "engine/gfx/device/Color.h"
#include "framework/visual/FadeWorldParams.h"

namespace Qorv {
class Camera;
}

class CRenderable;

class CRenderWorld
{
public:
    static constexpr unsigned int kNumPhases = 5;
    static constexpr unsigned int kPhaseCapacity = 4096;

    QORV_TOKEN_NEW(&Qorv::Memory::NewToken)

    CRenderWorld();
    ~CRenderWorld();
    CRenderWorld(const CRenderWorld&) = delete;
    CRenderWorld& operator=(const CRenderWorld&) = delete;

    // Files the renderable in the list of its phase; false (logged) when the
    // phase is out of range or its list is full. Registering twice is ignored.
    bool RegisterObject(CRenderable* renderable);
    void UnRegisterObject(CRenderable* renderable);
    bool IsRegistered(const CRenderable* renderable) const;
    unsigned int GetCount(unsigned int phase) const { return phase < kNumPhases ? mauCount[phase] : 0; }
    // After a level load: the fade system takes this world's fade duration.
    void Link();
    // Height below which falling objects with no ground under them count as lost.
    float GetKillHeight() const { return mfKillHeight; }
    void SetKillHeight(float height) { mfKillHeight = height; }

    // Per frame, with the wall-clock time, even while the game is paused.
    void WallClockUpdate(float dt);
    // Per simulation tick.
    void EarlyUpdate(float dt);
    // Every renderable's, then (dt > 0) the effects'.
    void PreRenderUpdate(float dt);
    // Culls every registered renderable for one view; the first view of a
    // frame clears their visible bit first.
    void Cull(unsigned int view, Qorv::Camera& camera);
    // Every renderable visible in the view gets the camera before drawing.
    void PerCameraPreRender(unsigned int view, Qorv::Camera& camera);
    // Draws the renderables visible in the view, phase by phase.
    void Render(unsigned int view, Qorv::Camera& camera);
    // At a level flush: forgets every registered renderable.
    void PurgeAllObjects(bool full);

    int miMaxPointLights = 2;                 // "Max Point Lights"
    Qorv::Color mBackgroundColor{0, 0, 0, 0}; // "Background color": what each frame is cleared to
    FadeWorldParams mFadeParams;              // the default fade and cull distances and the fade duration

    static CRenderWorld* spCurrent; // the render system's world, or null

private:
    float mfKillHeight = 0.0f;
    template <class Call>
    void _forEach(Call call);
    void _cullOne(CRenderable& renderable, unsigned int view, const Qorv::Camera& camera);

    CRenderable** mapLists[kNumPhases] = {};
    unsigned int mauCount[kNumPhases] = {};
};
