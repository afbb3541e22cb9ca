/*
 * Builds, places and tears down what a beam weapon shows and sounds, and describes the tuning rows
 * those looks are read from. Create makes the beams and visuals from one look, the Show calls and
 * PlaceBeam then drive them, and Destroy returns the object to its empty state so Create can run
 * again. The sound has its own pair, CreateSound and DestroySound, and outlives a Destroy. Each
 * beam travels with a registered flag, which InitBeam and ReleaseBeam use to keep its entry in the
 * render world single. Missing parts are held as null and skipped when showing.
 */
#include "game/weapons/CBeamVisuals.h"

#include <cstdint>

#include "engine/core/math/Matrix4.h"
#include "engine/core/math/Quat.h"
#include "engine/core/math/Vector3.h"
#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyTypeIds.h"
#include "engine/core/property/types/InstanceProperty.h"
#include "engine/gfx/device/GfxObject.h"
#include "engine/gfx/render/RenderObject.h"
#include "framework/effect/CEffect.h"
#include "framework/effect/CEffectArchetype.h"
#include "framework/effect/CEffectFireBeam.h"
#include "framework/object/ObjectReference.h"
#include "framework/sound/CSound.h"
#include "framework/sound/CSoundArchetype.h"
#include "framework/sound/SoundManager.h"
#include "framework/visual/CRenderWorld.h"
#include "platform/Log.h"

namespace {

// One row index runs through the labels here and the types, fields and classes in
// AddLookProperties, so a new or moved row must change in all four. CheckLookTextures also picks
// its labels by row number.
constexpr int kBeamLookRows = 6;

// By level, in the order of the look's fields; level 1's ground fire carries its odd name in the data.
const char* const kBeamLookLabels[CBeamVisuals::kLookLevels][kBeamLookRows] = {
    {"Base Laser Target Texture", "Base Laser Color", "Base Fire Beam Texture", "Base Fire Beam Color",
     "Base Ground Fire Effect", "Base Beam Sound"},
    {"Level 1 Laser Target Texture", "Level 1 Laser Color", "Level 1 Fire Beam Texture", "Level 1 Fire Beam Color",
     "Level 1 Ground Fire Effect Ref", "Level 1 Beam Sound"},
    {"Level 2 Laser Target Texture", "Level 2 Laser Color", "Level 2 Fire Beam Texture", "Level 2 Fire Beam Color",
     "Level 2 Ground Fire Effect", "Level 2 Beam Sound"},
};

} // namespace

// The look holds its two references as untyped pointers, and these getters turn them into the
// archetype class on each call.
CEffectArchetype* CBeamVisuals::SLook::GetGroundFireEffect() const
{
    return ObjectReferenceAs<CEffectArchetype>(mpGroundFireEffect);
}

CSoundArchetype* CBeamVisuals::SLook::GetBeamSound() const
{
    return ObjectReferenceAs<CSoundArchetype>(mpBeamSound);
}

// ---- tuning ----

void CBeamVisuals::AddLookProperties(Qorv::PropertyList& list, unsigned int level, size_t offset)
{
    // The label table has kLookLevels rows, so a higher level would read past its end.
    if (level >= kLookLevels)
        return;
    using namespace Qorv;
    const uint32_t types[kBeamLookRows] = {kPropertyTypeAsset, kPropertyTypeColor,    kPropertyTypeAsset,
                                           kPropertyTypeColor, kPropertyTypeInstance, kPropertyTypeInstance};
    const size_t fields[kBeamLookRows] = {offsetof(SLook, mpLaserTexture),     offsetof(SLook, mLaserColor),
                                          offsetof(SLook, mpFireBeamTexture),  offsetof(SLook, mFireBeamColor),
                                          offsetof(SLook, mpGroundFireEffect), offsetof(SLook, mpBeamSound)};
    // The classes the two references take: the linker drops an object of another class.
    const char* const classes[kBeamLookRows] = {nullptr,          nullptr, nullptr, nullptr, "CEffectArchetype",
                                                "CSoundArchetype"};
    for (int row = 0; row < kBeamLookRows; ++row)
    {
        // The row's place in the whole block: with offset 64, row 0 lands at 64, because
        // mpLaserTexture is the first field of SLook.
        const unsigned int at = static_cast<unsigned int>(offset + fields[row]);
        if (types[row] == kPropertyTypeAsset)
            list.AddNewAssetProperty(kBeamLookLabels[level][row], at, "TEXTUREREF");
        else
            list.AddNewProperty(types[row], kBeamLookLabels[level][row], at);
        // The row is found again by its label, so this comes after the row has been added.
        if (classes[row])
            Game::InstanceProperty::SetObjectClass(list, kBeamLookLabels[level][row], classes[row]);
    }
}

bool CBeamVisuals::CheckLookTextures(const SLook& look, unsigned int level, const char* weapon)
{
    // Such a level has no labels and gets no tuning rows, so it counts as passed.
    if (level >= kLookLevels)
        return true;
    // Rows 0 and 2 are the two textures. The laser is tested first, so when both are missing the
    // error names just the laser's label. Ground fire and sound are not tested, as Create and
    // CreateSound accept a look without them.
    const char* missing = !look.mpLaserTexture      ? kBeamLookLabels[level][0]
                          : !look.mpFireBeamTexture ? kBeamLookLabels[level][2]
                                                    : nullptr;
    if (missing)
        Qorv::Log::Error("Weapons", "a %s block has no \"%s\"", weapon, missing);
    return !missing;
}

// ---- parts of any beam weapon ----

void CBeamVisuals::InitBeam(CEffectFireBeam& beam, Qorv::Raster* laser, const Qorv::Color& laserColour,
                            Qorv::Raster* fireBeam, const Qorv::Color& fireBeamColour, bool& registered)
{
    beam.Init(laser, fireBeam);
    beam.SetFireBeamWidth(kFireBeamWidth);
    beam.SetLaserWidth(kLaserWidth);
    beam.SetTextureVelocity(kTextureVelocity);
    beam.SetLaserColor(laserColour);
    beam.SetFireBeamColor(fireBeamColour);
    // With no current world the flag stays false, so a later call can still register the beam. A
    // repeat call with the flag set just renews textures, widths and colours.
    if (CRenderWorld::spCurrent && !registered)
    {
        CRenderWorld::spCurrent->RegisterObject(&beam);
        registered = true;
    }
}

void CBeamVisuals::ReleaseBeam(CEffectFireBeam& beam, bool& registered)
{
    if (registered && CRenderWorld::spCurrent)
        CRenderWorld::spCurrent->UnRegisterObject(&beam);
    // Cleared even when there is no world left to unregister from, so the next InitBeam registers
    // afresh.
    registered = false;
}

CEffect* CBeamVisuals::MakeEffect(CEffectArchetype* archetype)
{
    CVisual* visual = archetype ? archetype->MakeVisual() : nullptr;
    CEffect* effect = CEffect::FromVisual(visual);
    // Nothing else here holds the visual at this point, so it would leak if it were merely
    // dropped.
    if (visual && !effect)
        CVisual::DestroyObject(visual);
    return effect;
}

Qorv::GfxObject* CBeamVisuals::MakeModelObject(Qorv::RenderObject* model, Qorv::Matrix4* matrix)
{
    Qorv::RenderObject* copy = model ? Qorv::RenderObject::Clone(model, 1) : nullptr;
    if (!copy)
        return nullptr;
    // Made after the copy has succeeded, so a failed clone leaves nothing to free.
    auto* object = new Qorv::GfxObject();
    object->SetNumLods(1);
    object->SetObjectForLod(0, copy);
    object->SetMatrix(matrix);
    return object;
}

CSound* CBeamVisuals::MakeAttachedSound(CSoundArchetype* archetype, CLocatable* owner)
{
    CSound* sound = archetype ? SoundManager::CreatePersistent(archetype) : nullptr;
    if (sound)
        SoundManager::AttachSound(sound, owner);
    return sound;
}

// ---- one weapon's beams ----

CBeamVisuals::CBeamVisuals(int beams) : miBeams(beams < 1 ? 1 : (beams > kMaxBeams ? kMaxBeams : beams))
{}

CBeamVisuals::~CBeamVisuals()
{
    DestroySound();
    Destroy();
}

// A false return can leave things half built: the beams exist, and the ground fire may too, until
// the next Destroy. A null archetype is no failure.
bool CBeamVisuals::Create(const SLook& look, CEffectArchetype* muzzleFlash)
{
    Destroy();
    for (int i = 0; i < miBeams; ++i)
    {
        mapBeams[i] = new CEffectFireBeam();
        InitBeam(*mapBeams[i], look.mpLaserTexture, look.mLaserColor, look.mpFireBeamTexture, look.mFireBeamColor,
                 mabRegistered[i]);
    }
    if (CEffectArchetype* groundFire = look.GetGroundFireEffect())
    {
        mpGroundFire = groundFire->MakeVisual();
        if (!mpGroundFire)
            return false;
    }
    if (muzzleFlash)
    {
        mpMuzzleFlash = muzzleFlash->MakeVisual();
        return mpMuzzleFlash != nullptr;
    }
    return true;
}

void CBeamVisuals::Destroy()
{
    for (int i = 0; i < kMaxBeams; ++i)
    {
        // Unregistered before the delete, or the world would keep a pointer to a freed beam.
        if (mapBeams[i])
            ReleaseBeam(*mapBeams[i], mabRegistered[i]);
        mabRegistered[i] = false;
        delete mapBeams[i];
        mapBeams[i] = nullptr;
    }
    CVisual::DestroyObject(mpGroundFire);
    CVisual::DestroyObject(mpMuzzleFlash);
    // Nulled because Destroy runs repeatedly, from Create and from the destructor, and must not
    // destroy the same visual twice.
    mpGroundFire = nullptr;
    mpMuzzleFlash = nullptr;
}

void CBeamVisuals::CreateSound(const SLook& look, CLocatable* owner)
{
    DestroySound();
    mpSound = MakeAttachedSound(look.GetBeamSound(), owner);
}

void CBeamVisuals::DestroySound()
{
    SoundManager::DestroySound(mpSound);
    mpSound = nullptr;
}

void CBeamVisuals::SetSoundPlaying(bool on)
{
    if (!mpSound)
        return;
    if (on)
        mpSound->Play();
    else
        mpSound->Stop();
}

// ---- showing ----

void CBeamVisuals::ShowBeams(bool on)
{
    for (CEffectFireBeam* beam : mapBeams)
        if (beam)
        {
            if (on)
                beam->Enable();
            else
                beam->Disable();
        }
}

void CBeamVisuals::Hide()
{
    // Switches everything off at once, unlike ShowIdle, which leaves the beams alone and lets the
    // ground fire fade. The sound is not touched.
    ShowBeams(false);
    CVisual::SetEnabled(mpGroundFire, false);
    CVisual::SetEnabled(mpMuzzleFlash, false);
}

void CBeamVisuals::ShowIdle()
{
    // The ternary covers the whole condition: a null or disabled ground fire gives null, and
    // nothing is stopped.
    if (CEffect* groundFire = mpGroundFire && mpGroundFire->IsEnabled() ? CEffect::FromVisual(mpGroundFire) : nullptr)
        groundFire->StopEmission();
    CVisual::SetEnabled(mpMuzzleFlash, false);
}

void CBeamVisuals::ShowFiring(const Qorv::Vector3& end, const Qorv::Vector3& muzzle, const Qorv::Quat& rotation)
{
    if (mpGroundFire)
    {
        // Enabling undoes Hide and resuming emission undoes ShowIdle. Either may have come before,
        // so both are done.
        CVisual::SetEnabled(mpGroundFire, true);
        if (CEffect* effect = CEffect::FromVisual(mpGroundFire))
            effect->ResumeEmission();
        mpGroundFire->SetControlPos(end);
    }
    if (mpMuzzleFlash)
    {
        CVisual::SetEnabled(mpMuzzleFlash, true);
        mpMuzzleFlash->SetControlPosRot(muzzle, rotation);
    }
}

void CBeamVisuals::PlaceBeam(int beam, bool fire, const Qorv::Vector3& start, const Qorv::Vector3& end, float dt)
{
    // With one emitter, beam 1 gives null and the call does nothing. Placing a beam does not
    // enable it; that is left to ShowBeams.
    CEffectFireBeam* effect = GetBeam(beam);
    if (!effect)
        return;
    effect->SetDrawFireBeam(fire);
    effect->SetPosition(start, end);
    // Advanced last, so the update works with this call's mode and end points.
    effect->Update(dt);
}
