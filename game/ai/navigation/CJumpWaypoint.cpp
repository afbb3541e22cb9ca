/*
 * Registers the jump waypoint as a placeable class built on CWaypoint.
 */
#include "game/ai/navigation/CJumpWaypoint.h"

#include "engine/core/property/PropertyObjectFactory.h"
#include "framework/object/CRuntimeTypeInfo.h"

QORV_REGISTER_PLACEABLE(CJumpWaypoint, CWaypoint)

CJumpWaypoint::~CJumpWaypoint() = default;
