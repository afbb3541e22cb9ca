/*
 * Registers the laser block's properties and, after loading, checks them and converts them to the
 * units the probes use. InitPropertyList maps each label to a member's offset; _onPostStuff then
 * rejects values the sweep cannot work with before it changes any of this class's fields. The
 * conversion is done in place, so it must run just once per load.
 */
#include "game/weapons/CParamBlockLaserSystem.h"

#include <cstddef>

#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/PropertyTypeIds.h"
#include "engine/core/property/types/InstanceProperty.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/object/ObjectReference.h"
#include "game/weapons/projectiles/CProjectileArchetype.h"
#include "platform/Log.h"

QORV_REGISTER_PLACEABLE(CParamBlockLaserSystem, CParamBlockWeapon)
QORV_REGISTER_PROPERTY_LIST(CParamBlockLaserSystem)

namespace {

constexpr float kLaserRadiansPerDegree = 3.14159265358979f / 180.0f;

} // namespace

CParamBlockLaserSystem::~CParamBlockLaserSystem() = default;

CSimpleProjectileArchetype* CParamBlockLaserSystem::GetProjectileArchetype() const
{
    // Row 0 holds an untyped reference, filled by this class's "Projectile Archetype" property, so
    // it is converted on each call.
    return ObjectReferenceAs<CSimpleProjectileArchetype>(maFireRows[0].mpProjectileArchetype);
}

uint32_t CParamBlockLaserSystem::_onPostStuff()
{
    const uint32_t result = CParamBlockWeapon::_onPostStuff();
    if (result != 0)
        return result;
    // The targeter divides 1 by this count to space its probes, so 0 must not get through.
    if (miNumProbes <= 0 || miNumProbes > kMaxProbes)
    {
        Qorv::Log::Error("Weapons", "a laser system block's \"Number of Probes\" is %d; it sweeps 1 to %d", miNumProbes,
                         kMaxProbes);
        return static_cast<uint32_t>(-1);
    }
    // The pitch rate is divided by the limit.
    if (!(mfPitchAngleLimit != 0.0f) || mfPitchAngleLimit != mfPitchAngleLimit)
    {
        // The first half of the test catches 0 and the second NaN, which is the only value that
        // differs from itself.
        Qorv::Log::Error("Weapons", "a laser system block's \"Pitch Angle Limit\" is %g: it has no sweep",
                         static_cast<double>(mfPitchAngleLimit));
        return static_cast<uint32_t>(-1);
    }
    // From degrees to revolutions a second: 36 becomes 0.1, so a probe turns once in 10 seconds.
    mfYawRate /= 360.0f;
    // Has to come before the limit turns into radians, as both are still in degrees here. A rate
    // of 90 with a limit of 45 gives 2; the probe halves it to one phase unit a second, which is a
    // swing of 90 degrees in that second.
    mfPitchRate /= mfPitchAngleLimit;
    mfPitchAngleLimit *= kLaserRadiansPerDegree;
    return 0;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void CParamBlockLaserSystem::InitPropertyList()
{
    using B = CParamBlockLaserSystem;
    // "Projectile Archetype" points into the first element of maFireRows, so its offset is the
    // array's plus the field's within a row.
    const Qorv::PropertyList::SField fields[] = {
        {Qorv::kPropertyTypeFloat, "Deaggro Distance", offsetof(B, mfDeaggroDistance)},
        {Qorv::kPropertyTypeFloat, "Initial Fire Delay", offsetof(B, mfInitialFireDelay)},
        {Qorv::kPropertyTypeInstance, "Projectile Archetype",
         offsetof(B, maFireRows) + offsetof(CParamBlockWeapon::SFireRow, mpProjectileArchetype)},
        {Qorv::kPropertyTypeInt, "Number of Probes", offsetof(B, miNumProbes)},
        {Qorv::kPropertyTypeFloat, "Yaw Rate", offsetof(B, mfYawRate)},
        {Qorv::kPropertyTypeFloat, "Pitch Rate", offsetof(B, mfPitchRate)},
        {Qorv::kPropertyTypeFloat, "Pitch Angle Limit", offsetof(B, mfPitchAngleLimit)},
        {Qorv::kPropertyTypeFloat, "Beam Length", offsetof(B, mfBeamLength)},
    };
    sPropertyList.AddNewProperties(fields);
    if (!sPropertyList.AllAdded())
        Qorv::Log::Warning("CParamBlockLaserSystem", "a property type is not registered or a name repeats; "
                                                     "not all properties are read");
    // The classes its references take: the linker drops an object of another class.
    const Qorv::Game::InstanceProperty::SObjectClass takes[] = {
        {"Projectile Archetype", "CSimpleProjectileArchetype"},
    };
    Qorv::Game::InstanceProperty::SetObjectClasses(sPropertyList, "CParamBlockLaserSystem", takes);
}
#pragma GCC diagnostic pop
