/*
 * Turns placed objects into water data for the two managers. A pool works out its flat shape from
 * its placement matrix after loading, joins the height manager at init and is then asked through
 * Contains and GetSurfaceHeight. A water locator hands over its position once, at link. Either
 * manager may be absent, in which case the object loads normally but is not listed.
 */
#include "framework/physics/CWaterPoolLocatable.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "engine/core/math/Matrix4.h"
#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/types/EnumProperty.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/physics/CWaterHeightManager.h"
#include "platform/Log.h"

QORV_REGISTER_PLACEABLE(CWaterPoolLocatable, CPlacedLocatable)
QORV_REGISTER_PROPERTY_LIST(CWaterPoolLocatable)
QORV_REGISTER_PLACEABLE(CWaterLocator, CLocator)

namespace {

Qorv::Vector3 Row(const Qorv::Matrix4& m, int row)
{
    return Qorv::Vector3(m(row, 0), m(row, 1), m(row, 2));
}

float Length(const Qorv::Vector3& v)
{
    return std::sqrt(Qorv::Dot(v, v));
}

// The length test keeps a placement scaled to zero along an axis from dividing by zero.
Qorv::Vector3 UnitOr(const Qorv::Vector3& v, const Qorv::Vector3& fallback)
{
    const float length = Length(v);
    return length > 0.0f ? v * (1.0f / length) : fallback;
}

} // namespace

// The manager holds a plain pointer to this pool, so it has to go before the memory does. After
// the manager's Shutdown the instance is null and there is nothing to leave.
CWaterPoolLocatable::~CWaterPoolLocatable()
{
    if (CWaterHeightManager* manager = CWaterHeightManager::Instance())
        manager->Remove(this);
}

void CWaterPoolLocatable::SetUpFromPlacement(const Qorv::Matrix4& placement)
{
    mCentre = Row(placement, 3);
    // The length of a matrix row is the scale along that axis. Rows of length 10 and 6 give a
    // rectangle half lengths of 5 and 3, or a circle a radius of 5, stored as 25.
    const float scaleX = Length(Row(placement, 0));
    const float scaleY = Length(Row(placement, 1));
    if (miShape == kRectangle)
    {
        mfHalfLengthX = 0.5f * scaleX;
        mfHalfLengthZ = 0.5f * scaleY;
        mXAxis = UnitOr(Row(placement, 0), Qorv::Vector3(0.0f, 0.0f, 1.0f));
        mZAxis = UnitOr(Row(placement, 2), Qorv::Vector3(0.0f, 0.0f, 1.0f));
    }
    else if (miShape == kCircle)
    {
        const float radius = 0.5f * std::max(scaleX, scaleY);
        mfRadiusSquared = radius * radius;
    }
}

bool CWaterPoolLocatable::Contains(float x, float z) const
{
    // The height difference is set to zero, so only the horizontal position counts and a point far
    // above or below the pool can still be inside.
    const Qorv::Vector3 d(x - mCentre.x, 0.0f, z - mCentre.z);
    if (miShape == kRectangle)
        return std::fabs(Qorv::Dot(d, mXAxis)) < mfHalfLengthX && std::fabs(Qorv::Dot(d, mZAxis)) < mfHalfLengthZ;
    if (miShape == kCircle)
        return Qorv::Dot(d, d) < mfRadiusSquared;
    return false;
}

// If the base class fails, the sizes keep their zero defaults, and with the strict comparisons in
// Contains such a pool holds no point.
uint32_t CWaterPoolLocatable::_onPostStuff()
{
    const uint32_t result = CPlacedLocatable::_onPostStuff();
    if (result != 0)
        return result;
    Qorv::Matrix4 placement;
    StuffedMatrixCopy(placement);
    SetUpFromPlacement(placement);
    return 0;
}

uint32_t CWaterPoolLocatable::_onInit()
{
    const uint32_t result = CPlacedLocatable::_onInit();
    if (result != 0)
        return result;
    if (CWaterHeightManager* manager = CWaterHeightManager::Instance())
        manager->Add(this);
    return 0;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void CWaterPoolLocatable::InitPropertyList()
{
    sPropertyList.AddNewProperty(Qorv::EnumProperty::kTypeId, "Shape", offsetof(CWaterPoolLocatable, miShape));
    // Another shape makes a pool that holds no point.
    sPropertyList.SetRange("Shape", kRectangle, kCircle, Qorv::Property::kTakeOthers);
    if (!sPropertyList.AllAdded())
        Qorv::Log::Warning("CWaterPoolLocatable", "a property type is not registered; not all properties are read");
}
#pragma GCC diagnostic pop

CWaterLocator::~CWaterLocator() = default;

uint32_t CWaterLocator::_onLink()
{
    const uint32_t result = CLocator::_onLink();
    if (result != 0)
        return result;
    if (CWaterLocatorManager* manager = CWaterLocatorManager::Instance())
    {
        Qorv::Vector3 position;
        GetProvidedPos(position);
        // The manager stores the three coordinates, not this object, so a locator moved later
        // keeps its old entry.
        manager->AddWaterLocator(position);
    }
    return 0;
}
