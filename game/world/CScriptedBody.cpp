#include "game/world/CScriptedBody.h"

#include <cstddef>
#include <cstdint>

#include "engine/core/math/Quat.h"
#include "engine/core/math/Vector3.h"
#include "engine/core/property/Property.h"
#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/types/FloatProperty.h"
#include "engine/core/property/types/IntProperty.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/physics/CPhysicsBody.h"
#include "framework/physics/CPhysicsParams.h"
#include "platform/Log.h"

QORV_REGISTER_PLACEABLE(CScriptedBody, CPlacedLocatable)
QORV_REGISTER_PROPERTY_LIST(CScriptedBody)

namespace {

constexpr int32_t kLayerCount = 32;

} // namespace

CScriptedBody::CScriptedBody() = default;

CScriptedBody::~CScriptedBody()
{
    mpBody.reset(); // leaves the world first
}

uint32_t CScriptedBody::_onInit()
{
    const uint32_t result = CPlacedLocatable::_onInit();
    if (result != 0)
        return result;
    if (miLayer < 0 || miLayer >= kLayerCount || !(mfRadius > 0.0f))
    {
        Qorv::Log::Warning("CScriptedBody", "\"%s\": layer %d or radius %g is out of range", GetName(),
                           static_cast<int>(miLayer), static_cast<double>(mfRadius));
        return static_cast<uint32_t>(-1);
    }
    CPhysicsParams params;
    params.muShapeKind = CPhysicsParams::kShapeSphere;
    params.mDimensions = Qorv::Vector3(mfRadius, 0.0f, 0.0f);
    params.muFlags = CPhysicsParams::kFlagSolid;
    mpBody.reset(new CPhysicsBody());
    if (!mpBody ||
        !mpBody->SetupPhysicsBody(&params, static_cast<uint32_t>(miLayer), 0, this, CPhysicsBody::kOptionKeyframedOnly))
        return static_cast<uint32_t>(-1);
    Qorv::Vector3 position;
    Qorv::Vector3 scale;
    Qorv::Quat rotation;
    StuffedMatrixBreakdown(position, scale, rotation); // the identity for objects made at run time
    mpBody->SetPosRot(position, rotation);
    return 0;
}

void CScriptedBody::_onEnable()
{
    CPlacedLocatable::_onEnable();
    if (mpBody)
        mpBody->Add();
}

void CScriptedBody::_onDisable()
{
    CPlacedLocatable::_onDisable();
    if (mpBody)
        mpBody->Remove();
}

void CScriptedBody::GetProvidedPos(Qorv::Vector3& pos) const
{
    if (mpBody)
        mpBody->GetPos(pos);
}

void CScriptedBody::GetProvidedRot(Qorv::Quat& rot) const
{
    if (mpBody)
        mpBody->GetRot(rot);
}

void CScriptedBody::SetControlPos(const Qorv::Vector3& pos)
{
    if (mpBody)
        mpBody->SetPos(pos);
}

void CScriptedBody::SetControlRot(const Qorv::Quat& rot)
{
    if (mpBody)
        mpBody->SetRot(rot);
}

void CScriptedBody::SetControlPosRot(const Qorv::Vector3& pos, const Qorv::Quat& rot)
{
    if (mpBody)
        mpBody->SetPosRot(pos, rot);
}

// The class has virtual functions but no virtual base: its field offsets are fixed.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void CScriptedBody::InitPropertyList()
{
    sPropertyList.AddNewProperty(Qorv::FloatProperty::kTypeId, "Radius", offsetof(CScriptedBody, mfRadius));
    sPropertyList.AddNewProperty(Qorv::IntProperty::kTypeId, "Collision Layer", offsetof(CScriptedBody, miLayer));
}
#pragma GCC diagnostic pop
