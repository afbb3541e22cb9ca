// The saucer's looks and sounds: its hull, pilot, legs and top lights, the
// weapons' animations and drawing, the texture selection of its cloaked model,
// the engine sounds, the upgrade notice and the minimap's blips.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>

#include "engine/gfx/device/GfxObject.h"
#include "framework/anim/CAnimObject.h"
#include "framework/effect/CEffectArchetype.h"
#include "framework/hooks/CGameTimer.h"
#include "framework/media/CCutscene.h"
#include "framework/motion/CForceAttachBoneController.h"
#include "framework/motion/CForceAttachOffsetController.h"
#include "framework/object/CObjectRegistry.h"
#include "framework/object/ObjectReference.h"
#include "framework/render/CEffectShaders.h"
#include "framework/sound/CSoundArchetype.h"
#include "framework/sound/SoundManager.h"
#include "framework/state/GameState.h"
#include "framework/visual/CMesh.h"
#include "framework/visual/CTextureSelector.h"
#include "framework/visual/CVisual.h"
#include "framework/visual/CVisualArchetype.h"
#include "game/hud/CMinimap.h"
#include "game/hud/CQEXHud.h"
#include "game/state/CGameModeMain.h"
#include "framework/object/CGroup.h"
#include "game/state/CInventoryManager.h"
#include "game/state/CLocalPlayer.h"
#include "game/state/CPlayerManager.h"
#include "game/state/CSharedAvatarManager.h"
#include "game/vehicles/CAnimObjectUfo.h"
#include "game/vehicles/CEngineSound.h"
#include "game/vehicles/CGameOidGorbo.h"
#include "game/vehicles/CGameOidUfo.h"
#include "game/vehicles/CParamBlockUfo.h"
#include "platform/Log.h"

namespace {

// The mesh's retract ("in") and extend ("out") animations by weapon type; the abduction ray has none.
const char* const kUfoWeaponAnimNames[CGameOidUfo::kNumWeapons][2] = {{"ufo_deathray_in", "ufo_deathray_out"},
                                                                      {"ufo_sonicboom_in", "ufo_sonicboom_out"},
                                                                      {"ufo_phase_in", "ufo_phase_out"},
                                                                      {"ufo_electrocone_in", "ufo_electrocone_out"},
                                                                      {nullptr, nullptr}};
// Unlockables 8 to 11 map to texture selections 1 to 4, as selection 0 stands for none of them.
// Unlockable 10, for example, is index 2 and gives selection 3.
constexpr unsigned int kUfoFirstTextureUnlockable = 8;
constexpr unsigned int kUfoTextureUnlockables = 4;
const char* const kUfoLandingGroup = "UFOLandingPositions";

// Builds a visual from an archetype reference and hands it to the caller, who must destroy it;
// _destroyVisuals does so for the pilot and the legs. A visual that turns out not to be a
// CAnimObject is destroyed here, since the caller gets null and would have no pointer left to free
// it with.
CAnimObject* ufoAnimatedVisual(void* reference)
{
    auto* archetype = ObjectReferenceAs<CVisualArchetype>(reference);
    CVisual* visual = archetype ? archetype->MakeVisual() : nullptr;
    auto* animated = visual ? static_cast<CAnimObject*>(visual->GetAs(&CAnimObject::s_ClassInfo)) : nullptr;
    if (visual && !animated)
        CVisual::DestroyObject(visual);
    return animated;
}

// Works like ufoAnimatedVisual, but for engine sounds: an object of the wrong class is destroyed
// at once and null comes back. A sound that passes gets its owner set before it is returned, so no
// caller sees one without a parent.
CEngineSound* ufoMakeEngineSound(void* reference, CEngineSoundOwner* owner)
{
    auto* archetype = ObjectReferenceAs<CEngineSoundArchetype>(reference);
    CGameObject* object = archetype ? archetype->MakeObject() : nullptr;
    auto* sound = object ? static_cast<CEngineSound*>(object->GetAs(&CEngineSound::s_ClassInfo)) : nullptr;
    if (object && !sound)
        CGameObject::DestroyObject(object);
    if (sound)
        sound->SetParent(owner);
    return sound;
}

unsigned char ufoChannel(float value)
{
    // The clamp has to come before the cast, because converting a float outside the range of
    // unsigned char is undefined in C++. The cast then drops the fraction: 127.9 becomes 127, 300
    // becomes 255 and -4 becomes 0.
    return static_cast<unsigned char>(std::clamp(value, 0.0f, 255.0f));
}

} // namespace

// ---- initialisation ----

void CGameOidUfo::_initVisuals()
{
    // The hull is built first because the legs and the top lights are attached to its turret bone
    // further down. mpParams must already be set, as it is read here without a test. A missing
    // archetype costs just its own part; the others are still built.
    const Qorv::Vector3 zero(0.0f, 0.0f, 0.0f);
    CNamedObject* named = CGameModeMain::GetUfoAnimObjectArchetype();
    auto* archetype = named ? static_cast<CVisualArchetype*>(named->GetAs(&CVisualArchetype::s_ClassInfo)) : nullptr;
    CVisual* visual = archetype ? archetype->MakeVisual() : nullptr;
    auto* mesh = visual ? static_cast<CAnimObjectUfo*>(visual->GetAs(&CAnimObjectUfo::s_ClassInfo)) : nullptr;
    if (!mesh)
    {
        // The archetype made something, but not a CAnimObjectUfo. None of the members holds it
        // yet, so it has to be destroyed here.
        if (visual)
            CVisual::DestroyObject(visual);
        Qorv::Log::Warning("UFO", "no saucer archetype \"UFOArch\": the saucer has no hull");
    }
    else
    {
        // All three pointers name the same object. Only mpVisual is used to destroy it, and
        // _destroyVisuals must clear the three together.
        mpVisual = visual;
        mpMesh = mesh;
        mpAnimOb = mesh;
        _placeMesh();
        const uint8_t selection = TextureSelectionFromUnlockables();
        if (selection != muTextureSelection)
            _applyTextureSelection(selection);
        // The weapons' changes are timed by their own animations, once through.
        for (const auto& pair : kUfoWeaponAnimNames)
            for (const char* name : pair)
                if (name)
                    mpMesh->SetAnimLooping(name, 0);
        mpMesh->RequestAnim("ufo_idle", 0.0f);
    }
    // The pilot hangs on the saucer itself by an offset and not on a bone of the hull, so it is
    // attached even when the hull is missing. It starts out disabled.
    if ((mpPilot = ufoAnimatedVisual(mpParams->mpZethAnimObject)) != nullptr)
    {
        mpPilot->RequestAnim("pilot_idle", 0.0f);
        (new CForceAttachOffsetController(mpPilot, this, zero, mpParams->mZethOffset, true, zero))
            ->HandleAttachment();
        mpPilot->Disable();
    }
    if ((mpLegs = ufoAnimatedVisual(mpParams->mpLegsAnimObject)) != nullptr)
    {
        // Landing and takeoff each play once through, and their lengths are read from the
        // animations themselves. Without legs the two duration members are not written here and
        // keep the values they had.
        mpLegs->SetAnimLooping("ufo_landing", 0);
        mpLegs->SetAnimLooping("ufo_takingoff", 0);
        mfLandingAnimDuration = mpLegs->GetAnimDuration("ufo_landing");
        mfTakeoffAnimDuration = mpLegs->GetAnimDuration("ufo_takingoff");
        if (mpMesh)
            (new CForceAttachBoneController(mpLegs, mpMesh, kBoneTurret, mpParams->mLegsOffset, zero, zero))
                ->HandleAttachment();
        mpLegs->Disable();
    }
    // The top lights use the legs' offset on the same bone, so a change to mLegsOffset moves both.
    // Unlike the pilot and the legs, they are enabled from the start.
    auto* lights = ObjectReferenceAs<CVisualArchetype>(mpParams->mpTopLights);
    if ((mpTopLights = lights ? lights->MakeVisual() : nullptr) != nullptr)
    {
        if (mpMesh)
            (new CForceAttachBoneController(mpTopLights, mpMesh, kBoneTurret, mpParams->mLegsOffset, zero, zero))
                ->HandleAttachment();
        mpTopLights->Enable();
    }
    // The lights start in the death ray's colour with white as their target. PreRenderUpdate
    // replaces the white as soon as a weapon is current and not retracting.
    mTopLightColor = mpParams->mDeathRayColor;
    mTopLightDesired = Qorv::Color(255, 255, 255, 255);
}

void CGameOidUfo::_initSounds()
{
    // Both sounds are made up front and either may be null. _updateEngineSounds picks one of them
    // each tick by the cloak state.
    mpEngineSound = ufoMakeEngineSound(mpParams->mpEngineSound, this);
    mpCloakedEngineSound = ufoMakeEngineSound(mpParams->mpCloakedEngineSound, this);
}

// Visuals first, the hull last: what hangs on its bones lets go of it before it goes.
void CGameOidUfo::_destroyVisuals()
{
    // These three are destroyed and cleared before the hull. Since each pointer is set to null
    // afterwards, a second call finds nothing to do.
    CVisual* owned[] = {mpTopLights, mpLegs, mpPilot};
    for (CVisual* visual : owned)
        if (visual)
            CVisual::DestroyObject(visual);
    mpTopLights = nullptr;
    mpLegs = nullptr;
    mpPilot = nullptr;
    if (mpVisual)
        CVisual::DestroyObject(mpVisual);
    mpVisual = nullptr;
    mpMesh = nullptr;
    mpAnimOb = nullptr;
    // std::ref makes the list refer to the members themselves. With plain pointers in the list,
    // the null assigned below could not reach mpEngineSound and mpCloakedEngineSound, and they
    // would be left dangling.
    for (CEngineSound*& sound : {std::ref(mpEngineSound), std::ref(mpCloakedEngineSound)})
    {
        if (sound)
            CGameObject::DestroyObject(sound);
        sound = nullptr;
    }
}

void CGameOidUfo::_placeMesh()
{
    // Without a hull there is nothing to place. Otherwise the hull takes over the saucer's current
    // position and rotation, so this has to be called again after the saucer has moved.
    if (!mpAnimOb)
        return;
    Qorv::Quat rot;
    GetProvidedRot(rot);
    mpAnimOb->SetControlPosRot(mPosition, rot);
}

uint8_t CGameOidUfo::TextureSelectionFromUnlockables()
{
    // The loop does not stop at the first hit, so the highest selected unlockable wins: with 8 and
    // 10 both selected, the result goes from 1 to 3. With no inventory, or nothing selected, it is
    // 0.
    const CInventoryManager* inventory = CInventoryManager::Instance();
    uint8_t selection = 0;
    for (unsigned int i = 0; inventory && i < kUfoTextureUnlockables; ++i)
        if (inventory->IsUnlockableSelected(kUfoFirstTextureUnlockable + i))
            selection = static_cast<uint8_t>(i + 1);
    return selection;
}

void CGameOidUfo::_applyTextureSelection(uint8_t selection)
{
    // Remembering the selection is what lets PreRenderUpdate compare against it and skip the work
    // on later frames. The texture itself is set just on the cloaked model, not on the normal
    // hull.
    muTextureSelection = selection;
    if (Qorv::GfxObject* cloaked = mpMesh ? mpMesh->GetCloakedGfxObject() : nullptr)
        CTextureSelector::SetTextureSelection(cloaked, selection);
}

// ---- weapons' animations ----

void CGameOidUfo::_playWeaponAnim(EWeaponType type, bool extend, float atFraction)
{
    // The range test must precede the table lookup, since a type such as kWeaponNone has no row in
    // it. The abduction ray does have a row, but its null names end the call a little later.
    if (!mpMesh || type < 0 || type >= kNumWeapons)
        return;
    const char* name = kUfoWeaponAnimNames[type][extend ? 1 : 0];
    if (!name)
        return;
    // The animation has to be requested before its time is set. A negative fraction leaves the
    // time alone, while 0 or more jumps to that point, which _changeWeapon uses to turn an
    // extension around halfway.
    mpMesh->RequestAnim(name, kWeaponAnimBlend);
    if (atFraction >= 0.0f)
        mpMesh->SetAnimTimePercentage(name, atFraction);
}

// ---- per tick ----

float CGameOidUfo::PilotLeanWeight(float roll, float maxRoll)
{
    // Written as a negated comparison so that NaN is turned away along with zero and negative
    // limits, which keeps the division below valid. A roll of -0.2 against a limit of 0.8 gives
    // 0.25; rolls beyond the limit stay at 1.
    if (!(maxRoll > 0.0f))
        return 0.0f;
    return std::min(std::fabs(roll) / maxRoll, 1.0f);
}

void CGameOidUfo::_updatePilotLean()
{
    if (!mpPilot || !mpParams)
        return;
    // The weight carries no sign, so the direction is taken from the roll itself: negative leans
    // left. A roll of exactly zero picks the right lean, but at weight 0.
    const float weight = PilotLeanWeight(mfRoll, mpParams->mfMaxRoll);
    mpPilot->RequestAnimBlend("pilot_idle", mfRoll < 0.0f ? "pilot_lean_left" : "pilot_lean_right", weight);
}

void CGameOidUfo::_updateEngineSounds(float dt)
{
    // Position and velocity are passed on before the update, so that this tick's values are in
    // place when the sound runs. The sound not in use gets no update.
    SetEngineSoundState(mPosition, mVelocity);
    if (CEngineSound* sound = IsCloaked() ? mpCloakedEngineSound : mpEngineSound)
        sound->Update(dt);
}

// ---- drawing ----

Qorv::Color CGameOidUfo::TopLightStep(const Qorv::Color& current, const Qorv::Color& desired, float extension,
                                      bool retracting)
{
    // On a retract the current colour is ignored and the target is scaled by the extension: at
    // 0.25 a red of 200 becomes 50, and at 0 the colour is black with alpha 255. Otherwise current
    // and target are mixed. The caller feeds the result back in, so from red 0 towards 200, steps
    // at 0.25 and 0.5 give 50 and then 125. At 1 the target is reached.
    const float f = std::clamp(extension, 0.0f, 1.0f);
    if (retracting)
        return Qorv::Color(ufoChannel(f * desired.r), ufoChannel(f * desired.g), ufoChannel(f * desired.b),
                           ufoChannel((1.0f - f) * 255.0f + f * desired.a));
    return Qorv::Color(ufoChannel((1.0f - f) * current.r + f * desired.r),
                       ufoChannel((1.0f - f) * current.g + f * desired.g),
                       ufoChannel((1.0f - f) * current.b + f * desired.b),
                       ufoChannel((1.0f - f) * current.a + f * desired.a));
}

void CGameOidUfo::PreRenderUpdate(float dt)
{
    // The ray can be at work without being the current weapon, because abduction mode leaves the
    // held weapon in place. Hence both conditions; PerCameraPreRender uses the same pair, and the
    // two should stay in step.
    if (mbAbductionMode || meCurrentWeapon == kWeaponAbductionRay)
        mAbductionRay.PreRenderUpdate(dt);
    // The cast relies on both members being CWeaponPhaseSplitter objects or derived from that
    // class. A further weapon may be added to this test only if that holds for it too.
    if (mpCurrentWeapon == &mSonicBoom || mpCurrentWeapon == &mPhaseSplitter)
        static_cast<CWeaponPhaseSplitter*>(mpCurrentWeapon)->PreRenderUpdate(dt);
    if (!mpParams)
        return;
    // During a retract the target stays the colour of the weapon being put away, and the lights
    // fade with it to black. The next weapon's colour is taken up once the retract flag is gone.
    // With no weapon and an extension of 0, the mix returns the current colour, so dark lights
    // stay dark.
    if (muUfoFlags & kUfoFlagRetracting)
    {
        mTopLightColor = TopLightStep(mTopLightColor, mTopLightDesired, mfWeaponExtension, true);
    }
    else
    {
        if (meCurrentWeapon != kWeaponNone)
            mTopLightDesired = mpParams->GetWeaponColor(meCurrentWeapon);
        mTopLightColor = TopLightStep(mTopLightColor, mTopLightDesired, mfWeaponExtension, false);
    }
    CMesh* lights = mpTopLights ? static_cast<CMesh*>(mpTopLights->GetAs(&CMesh::s_ClassInfo)) : nullptr;
    if (Qorv::GfxObject* gfx = lights ? lights->GetGfxObject() : nullptr)
    {
        gfx->SetEffectShader(&CConstantColorShader::GetInstance(), &mTopLightColor);
        // Lights faded out to black are off: drawn, they would be flat black
        // boxes on the rim. Only the hiding done here is undone here.
        const bool dark = mTopLightColor.r == 0 && mTopLightColor.g == 0 && mTopLightColor.b == 0;
        // Alpha cannot tell whether the lights are out, since a full retract leaves it at 255; the
        // three colour channels decide. The flag is touched only when that state flips.
        if (dark != mbTopLightsDark)
        {
            if (dark)
                gfx->SetFlags(Qorv::GfxObject::kFlagHidden);
            else
                gfx->ClearFlags(Qorv::GfxObject::kFlagHidden);
            mbTopLightsDark = dark;
        }
    }
    // A selection changed in the inventory while the saucer is in play is picked up here, on the
    // next frame.
    if (IsActive())
    {
        const uint8_t selection = TextureSelectionFromUnlockables();
        if (selection != muTextureSelection)
            _applyTextureSelection(selection);
    }
}

void CGameOidUfo::Render()
{
    if (IsAvatarDead())
        return;
    if (mpCurrentWeapon)
        mpCurrentWeapon->Render();
    // In abduction mode the ray is drawn on top of the held weapon. The second test keeps it from
    // being drawn twice when it is itself the current weapon.
    if (mbAbductionMode && mpCurrentWeapon != &mAbductionRay)
        mAbductionRay.Render();
}

void CGameOidUfo::PerCameraPreRender(Qorv::Camera& camera)
{
    if (mbAbductionMode || meCurrentWeapon == kWeaponAbductionRay)
        mAbductionRay.PerCameraPreRender(camera);
    if (mpCurrentWeapon == &mSonicBoom || mpCurrentWeapon == &mPhaseSplitter)
        static_cast<CWeaponPhaseSplitter*>(mpCurrentWeapon)->PerCameraPreRender(camera);
}

// ---- notices and blips ----

void CGameOidUfo::_doUpgradeNotification()
{
    Qorv::CallTrace::Record("CGameOidUfo::_doUpgradeNotification");
    // The start time is stamped only after these tests pass. A cutscene or a pause therefore does
    // not use up the interval: if it has run out meanwhile, the notice comes with the first call
    // after the block ends.
    if (!IsActive() || !mpParams ||
        CGameTimer::GetMilliseconds() - muUpgradeNoticeStart < muUpgradeNoticeInterval ||
        CCutscene::GetActiveCutscene() || !CInventoryManager::Instance()->GetNotifyOnUpgrade() ||
        (GameState::GetPauseFlags() & (GameState::kPauseFlagPaused | GameState::kPauseFlagSimPaused)) != 0)
        return;
    auto* effect = ObjectReferenceAs<CEffectArchetype>(mpParams->mpUpgradeNotificationEffect);
    if (CVisual* visual = effect ? effect->MakeVisual() : nullptr)
    {
        visual->SetControlPos(mPosition);
        visual->DoFireAndForget();
    }
    if (auto* sound = ObjectReferenceAs<CSoundArchetype>(mpParams->mpUpgradeNotificationSound))
        SoundManager::PlayFireAndForget(sound, mPosition, 1.0f);
    Qorv::Log::Info("UFO", "upgrade notice");
    muUpgradeNoticeStart = CGameTimer::GetMilliseconds();
}

void CGameOidUfo::_setupMinimap()
{
    CQEXHud* hud = CQEXHud::Instance();
    // The blips are managed only with a single player and a HUD; otherwise the map is left as it
    // is.
    if (CPlayerManager::smiNumPlayers != 1 || !hud)
        return;
    const CLocalPlayer* player = GetLocalPlayer();
    const bool padsShown = player && player->IsSwitchToZethAllowed();
    CNamedObject* named =
        CObjectRegistry::spCurrentManager ? CObjectRegistry::spCurrentManager->GetObjectByName(kUfoLandingGroup) : nullptr;
    // A missing group, or an object of that name that is not a CGroup, leaves this null. The loop
    // then runs zero times and the blips after it are still handled.
    const auto* group = named ? static_cast<CGroup*>(named->GetAs(&CGroup::s_ClassInfo)) : nullptr;
    for (const CGroup::MemberList::Node* node = group ? group->GetMembers().GetHead() : nullptr; node;
         node = CGroup::MemberList::GetNext(node))
    {
        // Members that are not locatable or are disabled are passed over, for adding and removing
        // alike. For the rest, the right to switch to Zeth decides between the two.
        auto* pad = static_cast<CLocatable*>(node->data->GetAs(&CLocatable::s_ClassInfo));
        if (!pad || !node->data->IsEnabled())
            continue;
        if (padsShown)
            hud->AddBlip(CMapBlip::LANDING_ZONE, pad, false);
        else
            hud->RemoveBlip(CMapBlip::LANDING_ZONE, pad);
    }
    // The saucer's own blip is taken off whatever happened with the pads. Gorbo's blip follows the
    // right to switch to him, and is left alone if there is no Gorbo.
    hud->RemoveBlip(CMapBlip::SAUCER, this);
    const CSharedAvatarManager* shared = CSharedAvatarManager::Instance();
    if (CGameOidGorbo* gorbo = shared->GetGorbo())
    {
        if (shared->IsSwitchToGorboAllowed())
            hud->AddBlip(CMapBlip::GORBO, gorbo, false);
        else
            hud->RemoveBlip(CMapBlip::GORBO, gorbo);
    }
}
