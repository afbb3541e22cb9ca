#pragma once
// A decoration whose mesh plays one looping animation (the archetype's
// "Animation"). The tree is advanced once per drawn frame: the decoration is
// an update object, active while it is enabled, whose per-frame update is
// PreRenderUpdate. Nothing moves while the game or its simulation is paused.
#include <cstdint>
#include <memory>

#include "framework/object/PlaceableClass.h"
#include "framework/prop/CDecoration.h"
#include "framework/update/CUpdateObject.h"

namespace Qorv {
class AnimTree;
}

class CDecorationAnimated : public CDecoration, public CUpdateObject
{
public:
    CDecorationAnimated();
    QORV_PLACEABLE_CLASS(CDecorationAnimated)
    ~CDecorationAnimated() override;

    // Advances the tree by dt and updates it, unless the game or its simulation is paused.
    void PreRenderUpdate(float dt);
    void PerFrameUpdate(float runTime) override { PreRenderUpdate(runTime); }

    Qorv::AnimTree* GetAnimTree() const { return mpTree.get(); }

protected:
    void _onEnable() override;
    void _onDisable() override;
    uint32_t _onInit() override;

private:
    std::unique_ptr<Qorv::AnimTree> mpTree;
};
