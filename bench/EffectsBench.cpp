// The effects' per-frame bookkeeping. Distance fade: CalculateObjectFade and
// UpdateFade for 2,000 renderables in two views, beside a plain loop of the
// same distance maths over flat arrays in the same run (target: at most 2x).
// UpdateEffects with 150 live instances of which no component ends (target:
// at most 1/400 of a 33.4 ms frame, 83 us).
#include "engine/core/math/Vector3.h"
#include "engine/effects/EffectComponent.h"
#include "engine/effects/EffectDefinition.h"
#include "engine/effects/EffectsManager.h"
#include "engine/gfx/render/RenderObject.h"
#include "engine/gfx/render/Sphere.h"
#include "engine/gfx/view/Camera.h"
#include "framework/render/RenderSys.h"
#include "framework/visual/CRenderWorld.h"
#include "framework/visual/CRenderable.h"
#include "framework/visual/FadeObjectParams.h"
#include "framework/visual/FadeState.h"
#include "framework/visual/FadeSystem.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int kRenderables = 2000;
constexpr float kDt = 1.0f / 30.0f;

class FadeBenchRenderable : public CRenderable
{
public:
    FadeBenchRenderable()
    {
        // The base class pointers aim at this object's own members. A copied or moved renderable
        // would still point into the old one, so the vector that holds these is sized once and
        // never grown.
        mpFadeStates = maStates;
        mpFadeParams = &mParams;
        mpBoundingSphere = &mSphere;
    }
    bool GetBoundingSphere(Qorv::Sphere& sphere) const override
    {
        sphere = mSphere;
        return true;
    }
    bool GetFadeData(FadeState** states, const FadeObjectParams** params) override
    {
        *states = maStates;
        *params = &mParams;
        return true;
    }
    Qorv::Sphere mSphere;
    // One state for each of the two views.
    FadeState maStates[2];
    FadeObjectParams mParams;
};

// Renderables spread from 0 to 200 units, either side of the 100-unit fade distance.
Qorv::Vector3 Place(int i)
{
    // A grid of 40 columns, 5 apart from x = -100 to 95, and 50 rows, 4 apart from z = 0 to 196.
    // The row uses integer division: i = 85 is column 5, row 2, at (-75, 0, 8).
    return Qorv::Vector3(float(i % 40) * 5.0f - 100.0f, 0.0f, float(i / 40) * 4.0f);
}

void BM_DistanceFade(benchmark::State& state)
{
    CRenderWorld world;
    CRenderWorld* saved = CRenderWorld::spCurrent;
    // The global points at a local world for the run, so the saved pointer has to be put back
    // before returning.
    CRenderWorld::spCurrent = &world;
    // The plain-loop baseline repeats these three values as literals (100, 180 and a step of 1.0 *
    // kDt). Change them together or the two figures no longer compare.
    world.mFadeParams.mfFadeDistance = 100.0f;
    world.mFadeParams.mfCullDistance = 180.0f;
    world.mFadeParams.mfFadeDuration = 1.0f;
    world.Link();
    std::vector<FadeBenchRenderable> renderables(kRenderables);
    for (int i = 0; i < kRenderables; ++i)
    {
        renderables[i].mSphere.mCenter = Place(i);
        renderables[i].mSphere.mfRadius = 1.0f;
    }
    Qorv::Camera* cameras[2] = {Qorv::Camera::Create(), Qorv::Camera::Create()};
    cameras[1]->SetPosition(Qorv::Vector3(0.0f, 0.0f, 60.0f));
    float swing = 0.0f;
    for (auto _ : state)
    {
        swing = swing > 50.0f ? 0.0f : swing + 1.0f; // the cameras move, so fades change
        cameras[0]->SetPosition(Qorv::Vector3(0.0f, 0.0f, swing));
        float sum = 0.0f;
        for (unsigned int view = 0; view < 2; ++view)
        {
            // CalculateObjectFade takes no view index, so the current view is set through this
            // global before the renderables are visited. It is put back to 0 after the run.
            RenderSys::uCurrentView = view;
            for (FadeBenchRenderable& r : renderables)
                sum += FadeSystem::CalculateObjectFade(&r, *cameras[view]);
        }
        // One call per renderable takes the array with both views' states, after both views have
        // been calculated.
        for (FadeBenchRenderable& r : renderables)
            FadeSystem::UpdateFade(r.maStates, kDt);
        benchmark::DoNotOptimize(sum);
    }
    RenderSys::uCurrentView = 0;
    cameras[0]->RemoveRef();
    cameras[1]->RemoveRef();
    CRenderWorld::spCurrent = saved;
}
BENCHMARK(BM_DistanceFade)->Unit(benchmark::kMicrosecond);

void BM_DistanceFadePlainLoop(benchmark::State& state)
{
    std::vector<Qorv::Vector3> centres(kRenderables);
    // Two entries per renderable, at i * 2 + view. A current fade of -1 means not yet set.
    std::vector<float> current(kRenderables * 2, -1.0f), target(kRenderables * 2, 1.0f);
    for (int i = 0; i < kRenderables; ++i)
        centres[i] = Place(i);
    Qorv::Vector3 eyes[2] = {Qorv::Vector3(), Qorv::Vector3(0.0f, 0.0f, 60.0f)};
    // The fade change per frame, 1/30, so a full fade takes 30 frames, or one second.
    const float step = 1.0f * kDt;
    float swing = 0.0f;
    for (auto _ : state)
    {
        swing = swing > 50.0f ? 0.0f : swing + 1.0f;
        eyes[0] = Qorv::Vector3(0.0f, 0.0f, swing);
        float sum = 0.0f;
        for (int view = 0; view < 2; ++view)
            for (int i = 0; i < kRenderables; ++i)
            {
                const Qorv::Vector3 offset = centres[i] - eyes[view];
                const float d2 = Qorv::Dot(offset, offset); // compared squared, as the fade system does
                float& c = current[size_t(i) * 2 + view];
                float& t = target[size_t(i) * 2 + view];
                // Past the cull distance only the target changes: nothing is added to the sum, and
                // a fade not yet set stays at -1. Between 100 and 180 units the target is also 0,
                // but the current fade still counts, so at 120 units (14,400 squared) an object
                // fades out gradually.
                if (d2 > 180.0f * 180.0f)
                {
                    t = 0.0f;
                    continue;
                }
                t = d2 > 100.0f * 100.0f ? 0.0f : 1.0f;
                // The first time in range the fade takes its target at once, so nothing fades in
                // from the marker value.
                if (c == -1.0f)
                    c = t;
                sum += c;
            }
        for (int i = 0; i < kRenderables * 2; ++i)
        {
            float& c = current[size_t(i)];
            const float gap = target[size_t(i)] - c;
            if (c == -1.0f)
                continue;
            // Lands exactly on the target when the gap is within one step, so the fade cannot
            // overshoot and swing about it. With target 0, 0.5 becomes about 0.467, while 0.02
            // becomes 0.
            c = (gap <= step && gap >= -step) ? target[size_t(i)] : c + (gap > 0.0f ? step : -step);
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_DistanceFadePlainLoop)->Unit(benchmark::kMicrosecond);

// Registers an effect with a single component and returns the id found by its name, so the name
// must be set before the lookup and differ between effects. model may be null for a type that
// draws no geometry.
int Define(Qorv::EffectsManager& manager, const char* name, Qorv::EffectType type, Qorv::RenderObject* model)
{
    Qorv::EffectDefinition* definition = manager.AllocateEffectDef();
    definition->SetComponentCount(1);
    auto* component = new Qorv::EffectComponent();
    component->SetEffectType(type);
    component->mCommon.mfLifetime = -1.0f; // nothing ends
    component->mGeometry.mpGeometry = model;
    definition->SetComponent(0, component);
    definition->SetName(name);
    return manager.GetEffectID(name);
}

void BM_UpdateEffects(benchmark::State& state)
{
    // The manager is a single global instance; dropping an existing one first keeps its effects
    // out of this count.
    Qorv::EffectsManager::DestroyInstance();
    Qorv::EffectsManager* manager = Qorv::EffectsManager::CreateInstance(2);
    // The ring's component keeps a pointer to this local, so the manager is destroyed at the end,
    // before model goes out of scope.
    Qorv::RenderObject model;
    const int sprite = Define(*manager, "Bench Spark", Qorv::kEffectSprite, nullptr);
    const int ring = Define(*manager, "Bench Ring", Qorv::kEffectGeometry, &model);
    // 100 sprites and 50 rings.
    for (int i = 0; i < 150; ++i)
    {
        const uint32_t id = manager->AddEffect(i < 100 ? sprite : ring, Qorv::Vector3(float(i), 0.0f, 0.0f));
        manager->EnableEffect(id);
    }
    for (auto _ : state)
        manager->UpdateEffects(kDt);
    // Read after the loop, so a figure below 150 would show that some instances ended and the time
    // covers fewer.
    state.counters["instances"] = manager->GetActiveCount();
    Qorv::EffectsManager::DestroyInstance();
}
BENCHMARK(BM_UpdateEffects)->Unit(benchmark::kMicrosecond);

} // namespace
