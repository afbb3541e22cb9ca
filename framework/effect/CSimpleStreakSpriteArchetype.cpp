/*
 * Builds an effect definition with one streak sprite component from the properties read for an
 * archetype. The property list writes into the staging record shared by the class, and
 * _onPostStuff() copies that record into the component, so it has to run before the next streak
 * archetype is read. The sprite draws through a texture that the archetype makes once and releases
 * in its destructor.
 */
#include "framework/effect/CSimpleStreakSpriteArchetype.h"

#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/types/AssetProperty.h"
#include "engine/core/property/types/BoolProperty.h"
#include "engine/core/property/types/FloatProperty.h"
#include "engine/core/property/types/IntProperty.h"
#include "engine/core/property/types/VectorProperty.h"
#include "engine/effects/EffectComponent.h"
#include "engine/effects/EffectDefinition.h"
#include "engine/gfx/texture/Texture.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "platform/Log.h"

QORV_REGISTER_PLACEABLE(CSimpleStreakSpriteArchetype, CSimpleEffectArchetype)
QORV_REGISTER_PROPERTY_LIST(CSimpleStreakSpriteArchetype)
CSimpleStreakSpriteArchetype::SStaging CSimpleStreakSpriteArchetype::sStaging;

void CSimpleStreakSpriteArchetype::InitPropertyList()
{
    // Each property is bound to the address of a staging field, not to an offset in the object, so
    // the values are not kept per archetype until _onPostStuff() copies them.
    SStaging& s = sStaging;
    sPropertyList.AddNewAssetPropertyAt("Sprite Texture", &s.mpSpriteTexture, "TEXTUREREF");
    sPropertyList.AddNewPropertyAt(Qorv::IntProperty::kTypeId, "Num Streak Segments", &s.miStreakSegments);
    sPropertyList.AddNewPropertyAt(Qorv::VectorProperty::kTypeId, "Streak Direction", &s.mStreakDirection);
    sPropertyList.AddNewPropertyAt(Qorv::FloatProperty::kTypeId, "Fade Out Time", &s.mfFadeOutTime);
    sPropertyList.AddNewPropertyAt(Qorv::FloatProperty::kTypeId, "Pulse Frequency", &s.mfPulseFrequency);
    sPropertyList.AddNewPropertyAt(Qorv::BoolProperty::kTypeId, "Color Accumulation", &s.mbColorAccumulation);
    sPropertyList.AddNewPropertyAt(Qorv::BoolProperty::kTypeId, "Z Test", &s.mbZTest);
    if (!sPropertyList.AllAdded())
        Qorv::Log::Warning("CSimpleStreakSpriteArchetype", "a property type is not registered or a name repeats; "
                                                           "not all properties are read");
}

CSimpleStreakSpriteArchetype::~CSimpleStreakSpriteArchetype()
{
    if (mpTexture)
        mpTexture->RemoveRef();
}

uint32_t CSimpleStreakSpriteArchetype::_onPostStuff()
{
    if (!_makeSingleComponent(Qorv::kEffectSprite))
        return static_cast<uint32_t>(-1);
    Qorv::EffectComponent* component = mpEffectDefinition->GetComponent(0);
    // Cleared before the common step and not after it, so anything that step writes to the sprite
    // parameters is kept.
    component->mSprite.Clear();
    const uint32_t result = CSimpleEffectArchetype::_onPostStuff();
    if (result != 0)
        return result;
    _nameDefinition();
    const SStaging& s = sStaging;
    if (!s.mpSpriteTexture)
    {
        Qorv::Log::Warning("CSimpleStreakSpriteArchetype", "\"%s\": no \"Sprite Texture\"", GetName());
        return static_cast<uint32_t>(-1);
    }
    // A texture from an earlier run is used again, which keeps the count at the one reference the
    // destructor gives back.
    if (!mpTexture)
        mpTexture = Qorv::Texture::Create();
    if (!mpTexture)
        return static_cast<uint32_t>(-1);
    mpTexture->SetRaster(s.mpSpriteTexture);
    Qorv::SpriteParams& sprite = component->mSprite;
    sprite.mpTexture = mpTexture;
    sprite.miTailSegments = s.miStreakSegments;
    sprite.mStreakDirection = s.mStreakDirection;
    sprite.mfFadeOutTime = s.mfFadeOutTime;
    sprite.mfPulseFrequency = s.mfPulseFrequency;
    sprite.muType = Qorv::SpriteParams::kStreak;
    // The flags are only added here: a property that is false leaves its bit as Clear() and the
    // common step left it.
    if (s.mbColorAccumulation)
        sprite.muFlags |= Qorv::SpriteParams::kFlagColorAccumulate;
    if (s.mbZTest)
        sprite.muFlags |= Qorv::SpriteParams::kFlagDepthTest;
    return 0;
}
