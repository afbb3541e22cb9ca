/*
 * Holds a position and rotation, filled from the stuffed matrix once the base class has succeeded;
 * the scale is split off and dropped.
 */
#include "framework/object/CLocator.h"

#include "engine/core/property/PropertyObjectFactory.h"
#include "framework/object/CRuntimeTypeInfo.h"

QORV_REGISTER_PLACEABLE(CLocator, CPlacedLocatable)

CLocator::~CLocator() = default;

uint32_t CLocator::_onPostStuff()
{
    const uint32_t result = CPlacedLocatable::_onPostStuff();
    if (result != 0)
        return result;
    Qorv::Vector3 scale;
    StuffedMatrixBreakdown(mPosition, scale, mRotation);
    return 0;
}
