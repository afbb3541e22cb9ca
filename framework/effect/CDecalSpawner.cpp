/*
 * Sets up one decal effect per spawner and stamps quads into its sprite on request. Properties
 * arrive partly in a shared staging area, and _onPostStuff copies those into the spawner's effect
 * definition; _onInit then starts the effect and looks up the decal sprite it made. AddDecal
 * computes the four corners from a surface point, and AddDecalRayCast finds that point first.
 * Until _onInit has succeeded there is no sprite and AddDecal does nothing.
 */
#include "framework/effect/CDecalSpawner.h"

#include <cmath>
#include <cstddef>

#include "engine/collision/ISect.h"
#include "engine/core/math/Scalar.h"
#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/types/AssetProperty.h"
#include "engine/core/property/types/FloatProperty.h"
#include "engine/core/property/types/IntProperty.h"
#include "engine/effects/DecalSprite.h"
#include "engine/effects/EffectComponent.h"
#include "engine/effects/EffectDefinition.h"
#include "engine/effects/EffectInstance.h"
#include "engine/effects/EffectsManager.h"
#include "engine/gfx/device/ColorProperty.h"
#include "engine/gfx/texture/Texture.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/state/GameRandom.h"
#include "platform/Log.h"

QORV_REGISTER_PLACEABLE(CDecalSpawner, CNamedObject)
QORV_REGISTER_PROPERTY_LIST(CDecalSpawner)
CDecalSpawner::SStaging CDecalSpawner::sStaging;
// One layer for all spawners; AddDecalRayCast switches to it for the length of its cast.
uint32_t CDecalSpawner::suRaycastLayer = 0xFFFFFFFFu;

namespace {
constexpr float kSurfaceLift = 0.005f; // keeps the decal off the surface it lies on

// v normalised; (0, 0, 1) when its length is exactly 0.
Qorv::Vector3 NormalisedOrForward(const Qorv::Vector3& v)
{
    const float length = std::sqrt(Qorv::Dot(v, v));
    if (length == 0.0f)
        return Qorv::Vector3(0.0f, 0.0f, 1.0f);
    return v * (1.0f / length);
}

// v turned by angle radians about the unit axis (Rodrigues).
Qorv::Vector3 RotateAbout(const Qorv::Vector3& v, const Qorv::Vector3& axis, float angle)
{
    // Turning (1, 0, 0) by a quarter turn about (0, 1, 0) has c = 0 and s = 1, which leaves the
    // cross product (0, 0, -1).
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    return v * c + Qorv::Cross(axis, v) * s + axis * (Qorv::Dot(axis, v) * (1.0f - c));
}

} // namespace

// The class has virtual functions but no virtual base: its field offsets are fixed.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void CDecalSpawner::InitPropertyList()
{
    using Qorv::FloatProperty;
    using Qorv::IntProperty;
    // Properties stored here are needed only to build the effect, and each spawner overwrites them
    // in turn. Those stored by offset stay with the spawner, because AddDecal and _onInit use them
    // later.
    SStaging& s = sStaging;
    sPropertyList.AddNewAssetPropertyAt("Decal Sprite", &s.mpDecalSprite, "TEXTUREREF");
    sPropertyList.AddNewPropertyAt(Qorv::ColorProperty::kTypeId, "Decal Color", &s.mDecalColor);
    sPropertyList.AddNewProperty(FloatProperty::kTypeId, "Size Width", offsetof(CDecalSpawner, mfSizeWidth));
    sPropertyList.AddNewProperty(FloatProperty::kTypeId, "Size Length", offsetof(CDecalSpawner, mfSizeLength));
    sPropertyList.AddNewProperty(FloatProperty::kTypeId, "Rand Scale Variance",
                                 offsetof(CDecalSpawner, mfRandScaleVariance));
    sPropertyList.AddNewProperty(FloatProperty::kTypeId, "Angle Variance", offsetof(CDecalSpawner, mfAngleVariance));
    sPropertyList.AddNewProperty(IntProperty::kTypeId, "Num Sprites Horiz", offsetof(CDecalSpawner, miSpritesHoriz));
    sPropertyList.AddNewProperty(IntProperty::kTypeId, "Num Sprites Vert", offsetof(CDecalSpawner, miSpritesVert));
    sPropertyList.AddNewPropertyAt(FloatProperty::kTypeId, "Decal Lifetime", &s.mfDecalLifetime);
    sPropertyList.AddNewPropertyAt(FloatProperty::kTypeId, "Decal Fadout Time", &s.mfDecalFadeOutTime);
    if (!sPropertyList.AllAdded())
        Qorv::Log::Warning("CDecalSpawner", "a property type is not registered or a name repeats; not all "
                                            "properties are read");
}
#pragma GCC diagnostic pop

CDecalSpawner::CDecalSpawner()
{
    if (Qorv::EffectsManager* manager = Qorv::EffectsManager::GetInstance())
        mpEffectDefinition = manager->AllocateEffectDef();
}

CDecalSpawner::~CDecalSpawner()
{
    // The order matters: the running instance goes first, then the definition it was made from,
    // and last the texture that the definition's component points to.
    Qorv::EffectsManager* manager = Qorv::EffectsManager::GetInstance();
    if (manager && muInstanceId != 0)
        manager->RemoveEffect(muInstanceId);
    if (manager && mpEffectDefinition)
        manager->FreeEffectDef(mpEffectDefinition);
    if (mpTexture)
        mpTexture->RemoveRef();
}

uint32_t CDecalSpawner::_onPostStuff()
{
    const uint32_t result = CNamedObject::_onPostStuff();
    if (result != 0)
        return result;
    // Level data gives degrees; from here on the field holds radians, as RotateAbout expects. A
    // value of 90 becomes about 1.571.
    mfAngleVariance *= Qorv::kRadiansPerDegree;
    Qorv::EffectsManager* manager = Qorv::EffectsManager::GetInstance();
    if (!manager || !mpEffectDefinition || !mpEffectDefinition->SetComponentCount(1))
        return static_cast<uint32_t>(-1);
    mpEffectDefinition->SetName(GetName());
    // The id is looked up by name, so the definition must be named first. _onInit starts the
    // effect through this id.
    miEffectId = manager->GetEffectID(mpEffectDefinition->GetName());
    auto* component = new Qorv::EffectComponent();
    if (!component)
        return static_cast<uint32_t>(-1);
    component->SetEffectType(Qorv::kEffectSprite);
    component->miArchetypeId = miEffectId;
    mpEffectDefinition->SetComponent(0, component);
    // The staging values belong to this spawner only until the next one's properties are read, so
    // everything needed is copied now.
    const SStaging& s = sStaging;
    Qorv::SfxParams& common = component->mCommon;
    common.mfLifetime = s.mfDecalLifetime;
    // Colour bytes become fractions in the first entry of each curve: 255 gives 1.0 and 51 gives
    // 0.2.
    common.mafColorCurves[Qorv::SfxParams::kCurveRed][0] = s.mDecalColor.r / 255.0f;
    common.mafColorCurves[Qorv::SfxParams::kCurveGreen][0] = s.mDecalColor.g / 255.0f;
    common.mafColorCurves[Qorv::SfxParams::kCurveBlue][0] = s.mDecalColor.b / 255.0f;
    common.mafColorCurves[Qorv::SfxParams::kCurveAlpha][0] = s.mDecalColor.a / 255.0f;
    Qorv::SpriteParams& sprite = component->mSprite;
    // Clear comes before the fields are set, or it would wipe the type and the fade-out time.
    sprite.Clear();
    sprite.muType = Qorv::SpriteParams::kDecal;
    sprite.mfFadeOutTime = s.mfDecalFadeOutTime;
    // A decal without a raster would draw untextured: the spawner is dropped instead.
    if (!s.mpDecalSprite)
    {
        Qorv::Log::Warning("CDecalSpawner", "\"%s\": no \"Decal Sprite\"", GetName());
        return static_cast<uint32_t>(-1);
    }
    // The texture is created once and its reference kept until the destructor; a later pass only
    // gives it the new raster.
    if (!mpTexture)
        mpTexture = Qorv::Texture::Create();
    if (!mpTexture)
        return static_cast<uint32_t>(-1);
    mpTexture->SetRaster(s.mpDecalSprite);
    sprite.mpTexture = mpTexture;
    return 0;
}

uint32_t CDecalSpawner::_onInit()
{
    const uint32_t result = CNamedObject::_onInit();
    if (result != 0)
        return result;
    Qorv::EffectsManager* manager = Qorv::EffectsManager::GetInstance();
    if (!manager)
        return static_cast<uint32_t>(-1);
    if (muInstanceId != 0)
        manager->RemoveEffect(muInstanceId); // initialised again: one instance only
    // Cleared before the steps that can fail, so a failed start leaves AddDecal with no sprite and
    // not with one from the removed instance.
    mpDecalSprite = nullptr;
    // The instance sits at the origin because the corners handed over by AddDecal already carry
    // the position. An id of 0 means no instance, which the destructor relies on as well.
    muInstanceId = manager->AddEffect(miEffectId, Qorv::Vector3::ZERO);
    if (muInstanceId == 0)
        return static_cast<uint32_t>(-1);
    Qorv::EffectInstance* instance = manager->mEffectMap.GetEffectInstance(muInstanceId);
    if (!instance)
        return static_cast<uint32_t>(-1);
    mpDecalSprite = nullptr;
    // The type is tested before the cast, since static_cast does no check of its own.
    if (instance->GetSpriteCount() > 0 && instance->GetSprite(0)->GetType() == Qorv::SpriteParams::kDecal)
        mpDecalSprite = static_cast<Qorv::DecalSprite*>(instance->GetSprite(0));
    // Every decal goes to this sprite: without it the spawner has nothing to stamp with.
    if (!mpDecalSprite)
    {
        Qorv::Log::Warning("CDecalSpawner", "\"%s\": its effect made no decal sprite", GetName());
        return static_cast<uint32_t>(-1);
    }
    // The sprite takes a zero or negative count as 1, so a frame column never divides by 0.
    mpDecalSprite->SetUFrames(miSpritesHoriz);
    mpDecalSprite->SetVFrames(miSpritesVert);
    return 0;
}

float CDecalSpawner::GetLifetime() const
{
    // Reads the lifetime back from the component, so the answer is 0 until _onPostStuff has
    // installed one.
    const Qorv::EffectComponent* component = mpEffectDefinition ? mpEffectDefinition->GetComponent(0) : nullptr;
    return component ? component->mCommon.mfLifetime : 0.0f;
}

void CDecalSpawner::AddDecal(const Qorv::Vector3& position, const Qorv::Vector3& normal, const Qorv::Vector3& direction)
{
    if (!mpDecalSprite)
        return;
    float scale = 1.0f;
    // The random part is centred on 1. With a variance of 0.4, a draw of 0 gives a scale of 0.8
    // and a draw of 0.4 gives 1.2.
    if (mfRandScaleVariance > 0.0f)
        scale = 1.0f + gLclRandom.frand(mfRandScaleVariance) - 0.5f * mfRandScaleVariance;
    const Qorv::Vector3 p = position + normal * kSurfaceLift;
    Qorv::Vector3 dir = direction;
    // Shifts the draw so that it is centred on the given direction: a draw of 0 turns by minus the
    // variance, a draw of twice the variance by plus the variance. Turning about the normal keeps
    // the decal's tilt to the surface unchanged.
    if (mfAngleVariance > 0.0f)
        dir = RotateAbout(direction, normal, gLclRandom.frand(2.0f * mfAngleVariance) - mfAngleVariance);
    // Two cross products give axes at right angles to the normal, so direction need not lie in the
    // surface. For normal (0, 1, 0) and direction (0, 0, 1), side is (1, 0, 0) and length is (0,
    // 0, 1). A direction along the normal gives a zero product, and the helper's fallback avoids
    // dividing by it.
    const Qorv::Vector3 side = NormalisedOrForward(Qorv::Cross(normal, dir));
    const Qorv::Vector3 length = NormalisedOrForward(Qorv::Cross(side, normal));
    // The size properties are half extents, hence the factor 2.
    const Qorv::Vector3 S = side * (2.0f * mfSizeWidth * scale);
    const Qorv::Vector3 L = length * (2.0f * mfSizeLength * scale);
    // The corners run around the quad, starting at plus side, minus length. With the axes above,
    // width 0.5, length 1, scale 1 and p at the origin, they are (0.5, 0, -1), (0.5, 0, 1), (-0.5,
    // 0, 1) and (-0.5, 0, -1).
    const Qorv::Vector3 c0 = p + S * 0.5f - L * 0.5f;
    const Qorv::Vector3 c1 = c0 + L;
    const Qorv::Vector3 c2 = c1 - S;
    const Qorv::Vector3 c3 = c2 - L;
    // A grid with no frames (or a negative count) uses frame 0 and draws no number.
    const int64_t frames = static_cast<int64_t>(miSpritesHoriz) * miSpritesVert;
    // A grid of 4 by 2 asks for one of 8 frames. The product is formed in 64 bits, so large counts
    // cannot overflow before the range test, and a count of 2^24 or more also falls back to frame
    // 0.
    int frame = 0;
    if (frames > 0 && frames < (1 << 24))
        frame = static_cast<int>(gLclRandom.urand(static_cast<uint32_t>(frames)));
    mpDecalSprite->AddDecal(c0, c1, c2, c3, frame);
}

void CDecalSpawner::AddDecalRayCast(const Qorv::Vector3& start, const Qorv::Vector3& ray,
                                    const Qorv::Vector3& direction)
{
    // The current layer is a global setting of the collision code, so it is saved here and put
    // back after the cast, whether or not something was hit.
    const uint32_t previous = ISect::GetCurrentRaycastLayer();
    ISect::SetCurrentRaycastLayer(suRaycastLayer);
    Qorv::Vector3 hit;
    Qorv::Vector3 normal;
    // The ray vector is added to the start to get the end point, so its length sets how far the
    // cast reaches.
    const bool found = ISect::DoRayISectWorld(start, start + ray, hit, normal, nullptr, 0);
    // Other callers' ray casts must not inherit the decal layer.
    ISect::SetCurrentRaycastLayer(previous);
    // hit and normal are used only after a hit; a miss places no decal.
    if (found)
        AddDecal(hit, normal, direction);
}
