/*
 * Runs the on-foot alien from spawn to destruction. _onInit sets health, builds the figure,
 * teleports the alien to its start and then sets up physics and registers it. Each tick
 * PreCollideUpdate copies the alien's position and yaw to the figure and shows it only while the
 * avatar is active. Activation and deactivation switch the physics body on and off, and activation
 * also switches the player's camera.
 */
#include "game/player/CGameOidZeth.h"

#include "engine/collision/maths/MathUtil.h"
#include "engine/core/math/Quat.h"
#include "framework/anim/CAnimObject.h"
#include "framework/object/CLocator.h"
#include "framework/object/CNamedObject.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/visual/CVisual.h"
#include "framework/visual/CVisualArchetype.h"
#include "game/main/CGameModeMain.h"
#include "game/player/CLocalPlayer.h"

QORV_DEFINE_RUNTIME_CLASS(CGameOidZeth)

uint32_t CGameOidZeth::suZethDebugCount = 0;

namespace {

// Until the alien's tuning block is read: its health, collision radius and
// torso height.
constexpr float kZethStandInHealth = 100.0f;
constexpr float kZethStandInCollideRadius = 0.5f;
constexpr float kZethStandInTorsoHeight = 1.0f;

} // namespace

CGameOidZeth::CGameOidZeth() : CGameOidLocalAvatar(true)
{
    ++suZethDebugCount;
}

CGameOidZeth::~CGameOidZeth()
{
    RemoveGameOid(this);
    --suZethDebugCount;
    // mpAnimOb is a view into this visual, not a second object, so it is never destroyed
    // separately and both pointers are cleared together.
    CVisual::DestroyObject(mpVisual);
    mpVisual = nullptr;
    mpAnimOb = nullptr;
}

// A cast to an animated-object class yields the alien's animated object.
void* CGameOidZeth::GetAs(const void* classInfo)
{
    if (classInfo == &s_ClassInfo)
        return this;
    // The avatar's own classes take precedence; the figure is asked only when none of them
    // matches.
    if (void* base = CGameOidLocalAvatar::GetAs(classInfo))
        return base;
    return mpAnimOb ? mpAnimOb->GetAs(classInfo) : nullptr;
}

uint32_t CGameOidZeth::_onInit()
{
    const uint32_t result = CGameOidLocalAvatar::_onInit();
    if (result != 0)
        return result;
    // Both values are needed, as ResetAvatar later refills health from the maximum.
    mfMaxHealth = kZethStandInHealth;
    mfHealth = kZethStandInHealth;
    _initVisual();

    const Qorv::Vector3 still(0.0f, 0.0f, 0.0f);
    Qorv::Vector3 start(0.0f, 0.0f, 0.0f);
    Qorv::Quat facing;
    if (CLocator* locator = CGameModeMain::GetStartLocator())
    {
        locator->GetProvidedPos(start);
        locator->GetProvidedRot(facing);
    }
    ControlTeleport(start, facing, still);
    Qorv::muGetHeadingVecFromYaw(mAimVector, mfYaw);
    // Each live alien stands further along x, so that players do not meet.
    const float offset = kStartSpacing * static_cast<float>(suZethDebugCount);
    // The count already includes this alien, because its constructor ran first. With a spacing of
    // 10, the first one stands 10 units along x from the start and the second 20.
    ControlTeleport(mPosition + Qorv::Vector3(offset, 0.0f, 0.0f), still);

    InitWalkerPhysics(nullptr, kBodyLayer, kZethStandInCollideRadius, kZethStandInTorsoHeight);
    SetGameOidType(kTagZeth);
    SetGameOidFlags(0);
    // Paired with RemoveGameOid in the destructor.
    AddGameOid(this);
    return 0;
}

void CGameOidZeth::_initVisual()
{
    CVisualArchetype* archetype = nullptr;
    if (CGameModeMain::spMain)
        if (CNamedObject* named = CGameModeMain::spMain->GetZethAnimObjectArchetype())
            archetype = static_cast<CVisualArchetype*>(named->GetAs(&CVisualArchetype::s_ClassInfo));
    CVisual* visual = archetype ? archetype->MakeVisual() : nullptr;
    CAnimObject* figure = visual ? static_cast<CAnimObject*>(visual->GetAs(&CAnimObject::s_ClassInfo)) : nullptr;
    // A visual of another kind is destroyed at once, since nothing else would own it. The alien
    // then runs without a figure, which is why later uses check both pointers.
    if (visual && !figure)
    {
        CVisual::DestroyObject(visual); // not an animated figure
        visual = nullptr;
    }
    mpVisual = visual;
    mpAnimOb = figure;
    if (!figure)
        return;
    Qorv::Quat rot;
    Qorv::muBuildQuatFromYaw(rot, mfYaw);
    figure->SetControlPosRot(mPosition, rot);
    figure->RequestAnim("idle", 0.0f);
}

void CGameOidZeth::PreCollideUpdate(float dt)
{
    if (mpVisual)
    {
        // Visibility is polled every tick instead of being set on activation, so it follows
        // whatever IsActive answers.
        if (IsActive())
            mpVisual->Enable();
        else
            mpVisual->Disable();
    }
    if (mpAnimOb)
    {
        Qorv::Quat rot;
        Qorv::muBuildQuatFromYaw(rot, mfYaw);
        mpAnimOb->SetControlPosRot(mPosition, rot);
    }
}

void CGameOidZeth::GetCameraLookAtAndYaw(Qorv::Vector3& lookAt, float& yaw)
{
    lookAt = mPosition + Qorv::Vector3(0.0f, 1.0f, 0.0f);
    yaw = mfYaw;
}

void CGameOidZeth::_onActivate()
{
    Qorv::CallTrace::Record("CGameOidZeth::_onActivate", GetPlayerId());
    EnablePhysicsBody();
    if (CLocalPlayer* player = GetLocalPlayer())
        player->SwitchCam(CLocalPlayer::kCameraZeth, -1.0f, true);
    if (mpAnimOb)
        mpAnimOb->RequestAnim("idle", 0.0f);
}

void CGameOidZeth::_onDeactivate()
{
    Qorv::CallTrace::Record("CGameOidZeth::_onDeactivate", GetPlayerId());
    ClearPKMode(true);
    DisablePhysicsBody();
}

void CGameOidZeth::_takeDamage(float amount, EDamageAction, EDamageType, const Qorv::Vector3&, EInflictorType)
{
    Qorv::CallTrace::Record("CGameOidZeth::_takeDamage", static_cast<int>(amount));
    // Health stops at zero: 30 health and 50 damage leave 0, not -20. This only lowers the number;
    // it does not call Die.
    mfHealth = mfHealth > amount ? mfHealth - amount : 0.0f;
}

void CGameOidZeth::ReleaseBodySnatch()
{
    Qorv::CallTrace::Record("CGameOidZeth::ReleaseBodySnatch");
}

void CGameOidZeth::ClearPKMode(bool immediate)
{
    Qorv::CallTrace::Record("CGameOidZeth::ClearPKMode", immediate ? 1 : 0);
}

void CGameOidZeth::SetGameplaySuspended(bool suspended)
{
    Qorv::CallTrace::Record("CGameOidZeth::SetGameplaySuspended", suspended ? 1 : 0);
    mbGameplaySuspended = suspended;
}
