/*
 * Keeps a hologram, a fixed base figure plus a replaceable one, hovering near local player 0.
 * _onInit builds the figures, the sound and a ring of offsets around the player; _onEnable shows
 * them and joins the update manager, and PreCollideUpdate then drives the rest. Each tick turns
 * one offset into a target, drifts or jumps towards it, and then hands the final position to the
 * figures, the sound and the collision sphere. Distortion has to follow that placement, because it
 * reworks the hologram figure's matrix.
 */
#include "game/world/CHoloPlosk.h"

#include <cstddef>

#include "engine/collision/ISect.h"
#include "engine/collision/maths/MathUtil.h"
#include "engine/core/math/Matrix4.h"
#include "engine/core/math/QuatMath.h"
#include "engine/core/math/Random.h"
#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/types/FloatProperty.h"
#include "engine/core/property/types/InstanceProperty.h"
#include "framework/anim/CAnimObject.h"
#include "framework/anim/CAnimObjectArchetype.h"
#include "framework/camera/CView.h"
#include "framework/hooks/CGameTimer.h"
#include "framework/object/CObjectArchetype.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/object/ObjectReference.h"
#include "framework/sound/CAmbientSound.h"
#include "framework/sound/SoundManager.h"
#include "framework/update/CUpdateManager.h"
#include "framework/visual/CVisualArchetype.h"
#include "game/actors/CGameOidLocalAvatar.h"
#include "game/state/CLocalPlayer.h"
#include "game/state/CPlayerManager.h"
#include "game/actors/CGameOid.h"
#include "platform/Log.h"

QORV_DEFINE_RUNTIME_CLASS(CHoloPlosk)
QORV_REGISTER_PLACEABLE_FACTORY(CHoloPlosk)
QORV_REGISTER_PROPERTY_LIST(CHoloPlosk)

CHoloPlosk* CHoloPlosk::spInstance = nullptr;

namespace {

constexpr float kTwoPi = 6.2831853f;
constexpr float kISectRadius = 2.0f;
constexpr uint32_t kISectLayer = 4;

float clampTo(float value, float low, float high)
{
    return value < low ? low : (value > high ? high : value);
}

// Where the hologram's player is: its avatar, or (until players have avatars)
// the point the player is centred on. False without a local player 0 or a place.
bool playerPosition(const CLocalPlayer*& player, Qorv::Vector3& out)
{
    player = CPlayerManager::GetLocalPlayer(0);
    if (!player)
        return false;
    if (CGameOid* avatar = player->GetLocalAvatar())
    {
        avatar->GetProvidedPos(out);
        return true;
    }
    return player->GetSpawningCenterPos(out);
}

} // namespace

float CHoloPlosk::SNoiseChannel::Update(float dt)
{
    // Subtracting dt centres the noise on 0. For the alpha channel at dt = 0.01, gain 1000 adds at
    // most 10 either way, and decay 6.9315 then keeps about 93% of the sum.
    const float n = Qorv::frand(2.0f * dt) - dt;
    mfValue = (mfValue + mfGain * n) * (1.0f - mfDecay * dt);
    // The limits belong to the output, so the offset is taken off them first: alpha has min -100,
    // max 556 and offset 200, which holds mfValue in [-300, 356].
    mfValue = clampTo(mfValue, mfMin - mfOffset, mfMax - mfOffset);
    return Output();
}

// Each noise row gives decay, gain, value, offset, min and max, in ENoiseChannel order. The shift
// and shear rows rest at an output of -0.3, and _applyHologramDistortion uses just the part above
// 0, so nothing jerks until the walk climbs past 0.3.
CHoloPlosk::CHoloPlosk()
    : muSpotStart(CGameTimer::suGameTimerLowerOrderMilliseconds - 0x80000000u), // long ago: the first tick moves
      maNoise{{6.9315f, 1000.0f, 0.0f, 200.0f, -100.0f, 556.0f},
              {2.3105f, 4.0f, 0.0f, -0.3f, -3.0f, 3.0f},
              {2.3105f, 4.0f, 0.0f, -0.3f, -3.0f, 3.0f},
              {2.3105f, 6.0f, 0.0f, -0.3f, -1.0f, 1.0f}}
{
    spInstance = this;
}

CHoloPlosk::~CHoloPlosk()
{
    // A newer hologram may have taken over spInstance in its constructor; it must not be cleared
    // then.
    if (spInstance == this)
        spInstance = nullptr;
    if (CUpdateManager::spCurrent && IsListed())
        CUpdateManager::spCurrent->DeactivateObject(this);
    CVisual::DestroyObject(mpBaseFigure);
    mpBaseFigure = nullptr;
    CVisual::DestroyObject(mpHologramFigure);
    mpHologramFigure = nullptr;
    if (mpAmbientSound)
        CGameObject::DestroyObject(mpAmbientSound);
    mpAmbientSound = nullptr;
}

void* CHoloPlosk::GetAs(const void* classInfo)
{
    // The void pointer is the address of the whole CHoloPlosk and must be cast back to that class;
    // the second and third bases sit at other addresses.
    return classInfo == &s_ClassInfo ? this : CNamedObject::GetAs(classInfo);
}

uint32_t CHoloPlosk::_onInit()
{
    const uint32_t result = CNamedObject::_onInit();
    if (result != 0)
        return result;
    if (CVisualArchetype* base = ObjectReferenceAs<CVisualArchetype>(mpBaseArchetype))
    {
        CVisual* visual = base->MakeVisual();
        mpBaseFigure = visual ? static_cast<CAnimObject*>(visual->GetAs(&CAnimObject::s_ClassInfo)) : nullptr;
        if (visual && !mpBaseFigure)
            CVisual::DestroyObject(visual); // not an animated figure
    }
    if (CAnimObjectArchetype* hologram = ObjectReferenceAs<CAnimObjectArchetype>(mpHologramArchetype))
        ChangeHologram(hologram, "idle", false);
    if (CObjectArchetype* sound = ObjectReferenceAs<CObjectArchetype>(mpAmbientSoundArchetype))
        mpAmbientSound = sound->MakeObject();
    for (unsigned int i = 0; i < kNumSpots; ++i)
    {
        // Five spots lie at 0, 72, 144, 216 and 288 degrees, mfDistFromZeth from the centre. The
        // height is then overwritten, so mfHeightOffset alone decides y.
        Qorv::muFromSphericalToVec(maSpotOffsets[i], kTwoPi * static_cast<float>(i) / kNumSpots, 0.0f, mfDistFromZeth);
        maSpotOffsets[i].y = mfHeightOffset;
    }
    muSpotDuration = static_cast<uint32_t>(1000.0f * mfMaxChangePosTime);
    return 0;
}

// Nothing sets mPosition before the first tick, so the first enable starts at the origin; a later
// one resumes at the last position.
void CHoloPlosk::_onEnable()
{
    CNamedObject::_onEnable();
    for (CAnimObject* figure : {mpBaseFigure, mpHologramFigure})
    {
        if (!figure)
            continue;
        figure->Enable();
        figure->RequestAnim("idle", kAnimBlendTime);
    }
    if (mpAmbientSound)
    {
        mpAmbientSound->Enable();
        if (auto* ambient = static_cast<CAmbientSound*>(mpAmbientSound->GetAs(&CAmbientSound::s_ClassInfo)))
            ambient->Teleport(mPosition);
    }
    mISect.Enable(mPosition, 0.0f, kISectRadius, kISectLayer, 0, this, ISECT_CATEGORY_0, false);
    if (CUpdateManager::spCurrent)
        CUpdateManager::spCurrent->ActivateObject(this);
}

// Updates stop first, so that no tick moves the pieces while they are being switched off; the base
// class goes last.
void CHoloPlosk::_onDisable()
{
    if (CUpdateManager::spCurrent)
        CUpdateManager::spCurrent->DeactivateObject(this);
    mISect.Disable();
    if (mpAmbientSound)
        mpAmbientSound->Disable();
    if (mpHologramFigure)
        mpHologramFigure->Disable();
    if (mpBaseFigure)
        mpBaseFigure->Disable();
    CNamedObject::_onDisable();
}

// Pointers got from GetHologramFigure die here, and a null archetype leaves just the base figure.
// While disabled, a new figure waits for _onEnable, which asks for "idle" whatever name was given.
// The next PreCollideUpdate that finds a player puts it in place.
void CHoloPlosk::ChangeHologram(CAnimObjectArchetype* archetype, const char* animation, bool distortion)
{
    CVisual::DestroyObject(mpHologramFigure);
    mpHologramFigure = nullptr;
    if (archetype)
    {
        CVisual* visual = archetype->MakeVisual();
        mpHologramFigure = visual ? static_cast<CAnimObject*>(visual->GetAs(&CAnimObject::s_ClassInfo)) : nullptr;
        if (visual && !mpHologramFigure)
            CVisual::DestroyObject(visual);
    }
    if (mpHologramFigure && IsEnabled())
        mpHologramFigure->Enable();
    if (animation)
        SetHologramAnimation(animation);
    mbDistortion = distortion;
}

void CHoloPlosk::SetHologramAnimation(const char* animation)
{
    if (mpHologramFigure)
        mpHologramFigure->RequestAnim(animation, kAnimBlendTime);
}

void CHoloPlosk::Speak(CSoundArchetype* archetype)
{
    SoundManager::PlayFireAndForget(archetype, mPosition, 1.0f);
}

void CHoloPlosk::_teleport(const Qorv::Vector3& position)
{
    mPosition = position;
    mVelocity = Qorv::Vector3(0.0f, 0.0f, 0.0f);
    mISect.Teleport(mPosition, 0.0f);
}

void CHoloPlosk::PreCollideUpdate(float dt)
{
    const CLocalPlayer* player = nullptr;
    Qorv::Vector3 avatar;
    if (!playerPosition(player, avatar))
        return; // nobody to follow this tick
    // Uses the spot chosen on an earlier tick; a change made below counts from the next one.
    const Qorv::Vector3 wanted = avatar + maSpotOffsets[miSpotIndex];

    const uint32_t now = CGameTimer::suGameTimerLowerOrderMilliseconds;
    // Unsigned subtraction keeps the elapsed time right when the 32-bit timer wraps: a start of
    // 0xFFFFFF00 and a now of 0x100 give 512 ms.
    if (now - muSpotStart >= muSpotDuration)
    {
        muSpotDuration = static_cast<uint32_t>(
            1000.0f * (mfMinChangePosTime + Qorv::frand(mfMaxChangePosTime - mfMinChangePosTime)));
        muSpotStart = now;
        const float r = Qorv::frand(1.0f);
        // One spot forward or one back, with equal chance. Adding kNumSpots before taking 1 away
        // avoids a negative remainder: from spot 0, (0 + 5 - 1) % 5 = 4.
        miSpotIndex = r < 0.5f ? (miSpotIndex + 1) % static_cast<int>(kNumSpots)
                               : (miSpotIndex + static_cast<int>(kNumSpots) - 1) % static_cast<int>(kNumSpots);
    }

    const Qorv::Vector3 d = wanted - mPosition;
    if (Qorv::Dot(d, d) > mfDistanceForTeleport * mfDistanceForTeleport)
    {
        // Behind the camera by as much as the avatar is in front of it; without a
        // camera there is nowhere to jump to this tick.
        if (const CView* view = player->GetView())
        {
            Qorv::Vector3 camera;
            view->GetPosition(camera);
            Qorv::Vector3 back = camera - avatar;
            // With the camera lower than the avatar, the jump stays at the avatar's height instead
            // of going below it.
            if (back.y < 0.0f)
                back.y = 0.0f;
            // Doubling the vector lands as far past the camera as the camera is from the avatar:
            // avatar at x = 0 and camera at x = 5 give x = 10.
            _teleport(avatar + back * 2.0f);
        }
    }
    else
    {
        mVelocity = d; // closes the gap at 1.0 per second
        Qorv::Vector3 candidate = mPosition + mVelocity * dt;
        const uint32_t resolved = mISect.ResolveSphereCollisionPSS(candidate, mPosition, 1u);
        // A blocked move is dropped whole; the hologram holds its place and tries again next tick.
        if (!(resolved & ISect::kResolveBlocked))
            mPosition = candidate;
    }

    // Taken after the move, so the figures face the avatar from where they now stand. Using yaw
    // alone keeps them upright however high the avatar is.
    Qorv::muBuildQuatFromYaw(mFacing, Qorv::muGetYawFromHeadingVec(avatar - mPosition));
    for (CAnimObject* figure : {mpBaseFigure, mpHologramFigure})
    {
        if (figure)
            figure->SetControlPosRot(mPosition, mFacing);
    }
    if (mbDistortion)
        _applyHologramDistortion(dt, mFacing);
    if (mpAmbientSound)
    {
        if (auto* ambient = static_cast<CLocatable*>(mpAmbientSound->GetAs(&CLocatable::s_ClassInfo)))
            ambient->SetControlPos(mPosition);
    }
    if (dt > 0.0f && mISect.GetBody())
        mISect.UpdateCollisionSpherePos(mPosition, 0.0f, dt);
}

// Affects the hologram figure alone; the base stays steady. The channels stand still while
// distortion is off or there is no figure, so the walk later goes on from where it stopped.
void CHoloPlosk::_applyHologramDistortion(float dt, const Qorv::Quat& facing)
{
    if (!mpHologramFigure)
        return;
    float out[kNumNoiseChannels];
    for (int i = 0; i < kNumNoiseChannels; ++i)
        out[i] = maNoise[i].Update(dt);

    // The channel's range is wider than a byte, so it is clamped before the cast: 300 becomes 255
    // and -20 becomes 0.
    mpHologramFigure->SetAlpha(static_cast<unsigned char>(clampTo(out[kNoiseAlpha], 0.0f, 255.0f)));

    const float shear = out[kNoiseShear] > 0.0f ? out[kNoiseShear] : 0.0f;
    // Right and left are separate walks that can partly cancel. The shear moves a point at height
    // h by shear * h, so shear * mfSkewHeight is taken off beforehand: shear 0.5 and height 2 give
    // -1 here and +1 from the matrix.
    const float shift = (out[kNoiseShiftRight] > 0.0f ? out[kNoiseShiftRight] : 0.0f) -
                        (out[kNoiseShiftLeft] > 0.0f ? out[kNoiseShiftLeft] : 0.0f) - shear * mfSkewHeight;
    Qorv::Vector3 turned;
    Qorv::QuatTransformVector(turned, Qorv::Vector3(shift, 0.0f, 0.0f), facing);
    mpHologramFigure->SetControlPosRot(mPosition + turned, facing);

    // Lean the y axis along x: the point at "Skew Height" stays where the shift put it back.
    Qorv::Matrix4 m;
    // Read after SetControlPosRot, so that the shear is added to this tick's placement and does
    // not build up over ticks.
    mpHologramFigure->GetMatrix(m);
    for (int c = 0; c < 3; ++c)
        m(1, c) += shear * m(0, c);
    mpHologramFigure->SetMatrix(m);
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
// Each offset must point at a field of the type its property writes, such as a float for
// FloatProperty. _onInit copies the height and the distance into maSpotOffsets, so changing those
// two fields afterwards moves no spot.
void CHoloPlosk::InitPropertyList()
{
    using Qorv::FloatProperty;
    using Qorv::Game::InstanceProperty;
    Qorv::PropertyList& l = sPropertyList;
    l.AddNewProperty(InstanceProperty::kTypeId, "Base Anim Object Archetype", offsetof(CHoloPlosk, mpBaseArchetype));
    l.AddNewProperty(InstanceProperty::kTypeId, "Plosk Anim Object Archetype",
                     offsetof(CHoloPlosk, mpHologramArchetype));
    l.AddNewProperty(FloatProperty::kTypeId, "Height Offset", offsetof(CHoloPlosk, mfHeightOffset));
    l.AddNewProperty(FloatProperty::kTypeId, "Dist From Zeth", offsetof(CHoloPlosk, mfDistFromZeth));
    l.AddNewProperty(FloatProperty::kTypeId, "Min Change Pos Time", offsetof(CHoloPlosk, mfMinChangePosTime));
    l.AddNewProperty(FloatProperty::kTypeId, "Max Change Pos Time", offsetof(CHoloPlosk, mfMaxChangePosTime));
    l.AddNewProperty(FloatProperty::kTypeId, "Distance For Teleport", offsetof(CHoloPlosk, mfDistanceForTeleport));
    l.AddNewProperty(FloatProperty::kTypeId, "Skew Height", offsetof(CHoloPlosk, mfSkewHeight));
    l.AddNewProperty(InstanceProperty::kTypeId, "Ambient Sound Arch", offsetof(CHoloPlosk, mpAmbientSoundArchetype));
    if (!l.AllAdded())
        Qorv::Log::Warning("CHoloPlosk", "a property type is not registered or a name repeats; not all properties "
                                         "are read");
    // The classes its references take: the linker drops an object of another class.
    const Qorv::Game::InstanceProperty::SObjectClass takes[] = {
        {"Base Anim Object Archetype", "CVisualArchetype"},
        {"Plosk Anim Object Archetype", "CAnimObjectArchetype"},
        {"Ambient Sound Arch", "CObjectArchetype"},
    };
    Qorv::Game::InstanceProperty::SetObjectClasses(sPropertyList, "CHoloPlosk", takes);
}
#pragma GCC diagnostic pop
