#include "game/vehicles/CParamBlockUfo.h"

#include <cstddef>

#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/PropertyTypeIds.h"
#include "engine/core/property/types/FloatProperty.h"
#include "engine/core/property/types/VectorProperty.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/object/ObjectReference.h"
#include "framework/object/SharedDefinition.h"
#include "framework/physics/CPhysicsParams.h"
#include "framework/sound/CSoundArchetype.h"
#include "game/state/CVibration.h"
#include "game/weapons/CParamBlockWeapon.h"
#include "game/vehicles/ufo/CParamBlockWeaponSplitter.h"
#include "platform/Log.h"

QORV_REGISTER_PLACEABLE(CParamBlockUfo, CNamedObject)
QORV_SHARED_DEFINITION(CParamBlockUfo)
QORV_REGISTER_PROPERTY_LIST(CParamBlockUfo)

namespace {

constexpr float kUfoDegreesToRadians = 0.01745329f;

} // namespace

CParamBlockWeapon* CParamBlockUfo::GetWeaponParams(int type) const
{
    void* const blocks[] = {mpDeathRayParams, mpSonicBoomParams, mpPhaseSplitterParams, mpElectroConeParams,
                            mpAbductionRayParams};
    return type >= 0 && type < 5 ? ObjectReferenceAs<CParamBlockWeapon>(blocks[type]) : nullptr;
}

CPhysicsParams* CParamBlockUfo::GetPhysicsParams() const
{
    return ObjectReferenceAs<CPhysicsParams>(mpPhysicsParams);
}

CSoundArchetype* CParamBlockUfo::GetChangeWeaponSound() const
{
    return ObjectReferenceAs<CSoundArchetype>(mpChangeWeaponSound);
}

CSoundArchetype* CParamBlockUfo::GetEMPWeaponClick() const
{
    return ObjectReferenceAs<CSoundArchetype>(mpEMPWeaponClick);
}

const CVibrationSequence* CParamBlockUfo::GetUnderEMPVibSeq() const
{
    return ObjectReferenceAs<CVibrationSequence>(mpUnderEMPVibSeq);
}

// The default is degrees too: converted once, like a value read.
uint32_t CParamBlockUfo::_onPostStuff()
{
    const uint32_t result = CNamedObject::_onPostStuff();
    if (result != 0)
        return result;
    mfAimPitchDownAngle *= kUfoDegreesToRadians;
    return 0;
}

uint32_t CParamBlockUfo::_onLink()
{
    const uint32_t result = CNamedObject::_onLink();
    if (result != 0)
        return result;
    if (!GetPhysicsParams())
    {
        Qorv::Log::Error("CParamBlockUfo", "%s has no \"Physics Param Block\"", GetName());
        return static_cast<uint32_t>(-1);
    }
    const char* const labels[] = {"Death Ray Params", "Sonic Boom Params", "Phase Splitter Params",
                                  "Electro Cone Params", "Abduction Ray Params"};
    for (int type = 0; type < 5; ++type)
        if (!GetWeaponParams(type))
        {
            Qorv::Log::Error("CParamBlockUfo", "%s has no weapon block in \"%s\"", GetName(), labels[type]);
            return static_cast<uint32_t>(-1);
        }
    // The two splitter weapons are one class: the mark tells the sonic boom's block. Written in this
    // order, a block named in both slots ends as the sonic boom's.
    if (auto* splitter = ObjectReferenceAs<CParamBlockWeaponSplitter>(mpPhaseSplitterParams))
        splitter->SetSonicBoom(false);
    if (auto* sonicBoom = ObjectReferenceAs<CParamBlockWeaponSplitter>(mpSonicBoomParams))
        sonicBoom->SetSonicBoom(true);
    return 0;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void CParamBlockUfo::InitPropertyList()
{
    using B = CParamBlockUfo;
    Qorv::PropertyList& l = sPropertyList;
    l.AddNewProperty(Qorv::FloatProperty::kTypeId, "Entry Zone Radius", offsetof(B, mfEntryZoneRadius));
    l.AddNewProperty(Qorv::VectorProperty::kTypeId, "Entry Zone Offset", offsetof(B, mEntryZoneOffset));
    l.AddNewProperty(Qorv::VectorProperty::kTypeId, "Entry Hatch Offset", offsetof(B, mEntryHatchOffset));
    l.AddNewProperty(Qorv::FloatProperty::kTypeId, "UFO Exit Cam Y Offset", offsetof(B, mfExitCamYOffset));
    l.AddNewProperty(Qorv::FloatProperty::kTypeId, "UFO Exit Cam XZ Offset", offsetof(B, mfExitCamXZOffset));
    l.AddNewProperty(Qorv::kPropertyTypeInstance, "Physics Param Block", offsetof(B, mpPhysicsParams));
    l.AddNewProperty(Qorv::kPropertyTypeInstance, "Death Ray Params", offsetof(B, mpDeathRayParams));
    l.AddNewProperty(Qorv::kPropertyTypeInstance, "Abduction Ray Params", offsetof(B, mpAbductionRayParams));
    l.AddNewProperty(Qorv::kPropertyTypeInstance, "Phase Splitter Params", offsetof(B, mpPhaseSplitterParams));
    l.AddNewProperty(Qorv::kPropertyTypeInstance, "Sonic Boom Params", offsetof(B, mpSonicBoomParams));
    l.AddNewProperty(Qorv::kPropertyTypeInstance, "Electro Cone Params", offsetof(B, mpElectroConeParams));
    l.AddNewProperty(Qorv::FloatProperty::kTypeId, "Aim Pitch Down Angle", offsetof(B, mfAimPitchDownAngle));
    l.AddNewProperty(Qorv::kPropertyTypeInstance, "EMP- Weapon Click", offsetof(B, mpEMPWeaponClick));
    l.AddNewProperty(Qorv::kPropertyTypeInstance, "Change Weapon Sound Arch", offsetof(B, mpChangeWeaponSound));
    l.AddNewProperty(Qorv::kPropertyTypeInstance, "Under EMP Vib. Seq.", offsetof(B, mpUnderEMPVibSeq));
    if (!l.AllAdded())
        Qorv::Log::Warning("CParamBlockUfo", "a property type is not registered or a name repeats; "
                                             "not all properties are read");
}
#pragma GCC diagnostic pop
