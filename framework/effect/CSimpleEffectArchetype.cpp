/*
 * Reads the properties shared by the one-component effect archetypes and copies them into the
 * component's common parameters. The random scale range and the offset are stored in the archetype
 * itself, the rest in the static staging record that the next archetype overwrites. _onPostStuff
 * therefore has to copy them out before another archetype is read. A derived class first calls
 * _makeSingleComponent, then this _onPostStuff, then _nameDefinition.
 */
#include "framework/effect/CSimpleEffectArchetype.h"

#include <cstddef>

#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/types/FloatProperty.h"
#include "engine/core/property/types/VectorProperty.h"
#include "engine/effects/EffectComponent.h"
#include "engine/effects/EffectDefinition.h"
#include "engine/gfx/device/ColorProperty.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "platform/Log.h"

QORV_REGISTER_PLACEABLE(CSimpleEffectArchetype, CEffectArchetype)
QORV_REGISTER_PROPERTY_LIST(CSimpleEffectArchetype)
CSimpleEffectArchetype::SStaging CSimpleEffectArchetype::sStaging;

// The class has virtual functions but no virtual base: its field offsets are fixed.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void CSimpleEffectArchetype::InitPropertyList()
{
    using Qorv::FloatProperty;
    using Qorv::VectorProperty;
    constexpr uint32_t kColor = Qorv::ColorProperty::kTypeId;
    SStaging& s = sStaging;
    // These three are registered by offset and so belong to each archetype. The ones added with
    // AddNewPropertyAt write to one fixed address shared by all archetypes.
    sPropertyList.AddNewProperty(FloatProperty::kTypeId, "Random Scale Range (Low)",
                                 offsetof(CSimpleEffectArchetype, mfRandomScaleLow));
    sPropertyList.AddNewProperty(FloatProperty::kTypeId, "Random Scale Range (High)",
                                 offsetof(CSimpleEffectArchetype, mfRandomScaleHigh));
    sPropertyList.AddNewProperty(VectorProperty::kTypeId, "Offset", offsetof(CSimpleEffectArchetype, mOffset));
    sPropertyList.AddNewPropertyAt(FloatProperty::kTypeId, "Speed", &s.mfSpeed);
    sPropertyList.AddNewPropertyAt(FloatProperty::kTypeId, "Speed Randomness", &s.mfSpeedRandomness);
    sPropertyList.AddNewPropertyAt(FloatProperty::kTypeId, "Rotation Speed", &s.mfRotationSpeed);
    sPropertyList.AddNewPropertyAt(FloatProperty::kTypeId, "Rotation Speed Randomness", &s.mfRotationSpeedRandomness);
    sPropertyList.AddNewPropertyAt(FloatProperty::kTypeId, "Lifetime", &s.mfLifetime);
    // The position of a label is the index of the curve point it fills, so the order of these
    // names matters.
    const char* colors[4] = {"Color Curve 0", "Color Curve 1", "Color Curve 2", "Color Curve 3"};
    for (int i = 0; i < 4; ++i)
        sPropertyList.AddNewPropertyAt(kColor, colors[i], &s.maColorCurve[i]);
    const char* scales[4] = {"Scale Curve Coefficient 0", "Scale Curve Coefficient 1", "Scale Curve Coefficient 2",
                             "Scale Curve Coefficient 3"};
    for (int i = 0; i < 4; ++i)
        sPropertyList.AddNewPropertyAt(VectorProperty::kTypeId, scales[i], &s.maScaleCurve[i]);
    if (!sPropertyList.AllAdded())
        Qorv::Log::Warning("CSimpleEffectArchetype", "a property type is not registered or a name repeats; not all "
                                                     "properties are read");
}
#pragma GCC diagnostic pop

CSimpleEffectArchetype::~CSimpleEffectArchetype() = default;

// Must run before the common _onPostStuff, which fails without a component. The new component goes
// to the definition and no pointer to it is returned; callers fetch it with GetComponent(0).
bool CSimpleEffectArchetype::_makeSingleComponent(Qorv::EffectType type)
{
    if (!mpEffectDefinition || !mpEffectDefinition->SetComponentCount(1))
        return false;
    auto* component = new Qorv::EffectComponent();
    if (!component)
        return false;
    component->SetEffectType(type);
    mpEffectDefinition->SetComponent(0, component);
    return true;
}

void CSimpleEffectArchetype::_nameDefinition()
{
    // Registration comes first so that the id copied to the component is the one in force after
    // it.
    RegisterDefinitionName();
    if (Qorv::EffectComponent* component = mpEffectDefinition ? mpEffectDefinition->GetComponent(0) : nullptr)
        component->miArchetypeId = miEffectId;
}

uint32_t CSimpleEffectArchetype::_onPostStuff()
{
    Qorv::EffectComponent* component = mpEffectDefinition ? mpEffectDefinition->GetComponent(0) : nullptr;
    // This is the case of the class placed by itself, since nothing has called
    // _makeSingleComponent for it.
    if (!component)
    {
        Qorv::Log::Warning("CSimpleEffectArchetype", "\"%s\": builds no effect of its own; it is dropped", GetName());
        return static_cast<uint32_t>(-1);
    }
    Qorv::SfxParams& common = component->mCommon;
    // Cleared before anything is written; a later clear would wipe the values copied below.
    common.Clear();
    // The visual archetype's step is named directly, so an _onPostStuff in CEffectArchetype would
    // not run from here. The staged values are copied only if this step succeeds.
    const uint32_t result = CVisualArchetype::_onPostStuff();
    if (result != 0)
        return result;
    const SStaging& s = sStaging;
    common.mfSpeed = s.mfSpeed;
    // "Speed Randomness" is stored in mfMovementFrequency; the two names differ but carry the same
    // value.
    common.mfMovementFrequency = s.mfSpeedRandomness;
    common.mfRotationSpeed = s.mfRotationSpeed;
    common.mfRotationSpeedRange = s.mfRotationSpeedRandomness;
    common.mfLifetime = s.mfLifetime;
    for (int point = 0; point < 4; ++point)
    {
        const Qorv::Color& c = s.maColorCurve[point];
        // Colour channels go from 0 to 255 down to 0 to 1: 255 gives 1.0 and 51 gives 0.2. The
        // float divisor keeps this from being an integer division.
        common.mafColorCurves[Qorv::SfxParams::kCurveRed][point] = c.r / 255.0f;
        common.mafColorCurves[Qorv::SfxParams::kCurveGreen][point] = c.g / 255.0f;
        common.mafColorCurves[Qorv::SfxParams::kCurveBlue][point] = c.b / 255.0f;
        common.mafColorCurves[Qorv::SfxParams::kCurveAlpha][point] = c.a / 255.0f;
        common.mafScaleCurves[Qorv::SfxParams::kScaleX][point] = s.maScaleCurve[point].x;
        common.mafScaleCurves[Qorv::SfxParams::kScaleY][point] = s.maScaleCurve[point].y;
        common.mafScaleCurves[Qorv::SfxParams::kScaleZ][point] = s.maScaleCurve[point].z;
        // No property feeds the time curve; it is 1 at all four points.
        common.mafScaleCurves[Qorv::SfxParams::kScaleTime][point] = 1.0f;
    }
    // The scale range comes from the archetype's own fields, so an omitted one is not inherited
    // from the archetype read before.
    component->SetVisualScale(mfRandomScaleLow, mfRandomScaleHigh);
    return 0;
}
