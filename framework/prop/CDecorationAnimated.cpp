#include "framework/prop/CDecorationAnimated.h"

#include <cstdint>

#include "engine/core/asset/AssetManager.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/gfx/anim/AnimNode.h"
#include "engine/gfx/anim/AnimTree.h"
#include "engine/gfx/anim/Animation.h"
#include "framework/anim/CAnimEventHandler.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/prop/CDecorationArchetype.h"
#include "framework/state/GameState.h"
#include "framework/update/CUpdateManager.h"
#include "framework/visual/CMesh.h"
#include "framework/visual/CVisual.h"
#include "platform/Log.h"

QORV_REGISTER_PLACEABLE(CDecorationAnimated, CDecoration)

namespace {

// Read with the "CDecoration" property list: the records carry that list.

constexpr unsigned int kWorkingPoses = 2;

} // namespace

CDecorationAnimated::CDecorationAnimated() = default;

CDecorationAnimated::~CDecorationAnimated()
{
    if (mpTree)
        CAnimEventHandler::ReleaseInstanceId(static_cast<uint32_t>(mpTree->muInstanceId));
}

uint32_t CDecorationAnimated::_onInit()
{
    const uint32_t result = CDecoration::_onInit();
    if (result != 0)
        return result;
    CMesh* mesh = static_cast<CMesh*>(GetVisual() ? GetVisual()->GetAs(&CMesh::s_ClassInfo) : nullptr);
    if (!mesh)
    {
        Qorv::Log::Warning("CDecorationAnimated", "\"%s\": its visual is no mesh", GetName());
        return static_cast<uint32_t>(-1);
    }
    const auto* animation = static_cast<const Qorv::Animation*>(GetArchetype()->GetAnimation());
    if (!animation)
        return 0;
    // The archetype's reader takes animations only; one set in code is checked
    // the same way (animations made in code are not registered and pass).
    if (!Qorv::AssetManager::Instance()->IsOfType(animation, "ANIM"))
    {
        Qorv::Log::Warning("CDecorationAnimated", "\"%s\": its \"Animation\" is no animation; it stays still",
                           GetName());
        return 0;
    }
    if (mpTree)
        CAnimEventHandler::ReleaseInstanceId(static_cast<uint32_t>(mpTree->muInstanceId));
    mpTree.reset(new Qorv::AnimTree(mesh->GetGfxObject(), kWorkingPoses));
    if (!mpTree)
        return 0;
    mpTree->SetRootNode(mpTree->CreateStandardLeafNode(animation, Qorv::AnimNode::FLAG_LOOP));
    // The events of its animation sound and show at the decoration.
    mpTree->muInstanceId = CAnimEventHandler::AcquireInstanceId(this);
    return 0;
}

void CDecorationAnimated::_onEnable()
{
    const bool wasActive = CDecoration::IsActive();
    CDecoration::_onEnable();
    if (!wasActive && CUpdateManager::spCurrent)
        CUpdateManager::spCurrent->ActivateObject(this);
}

void CDecorationAnimated::_onDisable()
{
    const bool wasActive = CDecoration::IsActive();
    CDecoration::_onDisable();
    if (wasActive && CUpdateManager::spCurrent)
        CUpdateManager::spCurrent->DeactivateObject(this);
}

void CDecorationAnimated::PreRenderUpdate(float dt)
{
    if (GameState::IsPaused() || GameState::IsSimPaused() || !mpTree)
        return;
    mpTree->AddTime(dt);
    mpTree->Update();
    // Posed here too, or a skinned decoration would never move.
    mpTree->Pose();
}
