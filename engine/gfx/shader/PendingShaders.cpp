/*
 * Hands the disintegrating shader data's property list and its initialiser to a registrant
 * constructed during static initialisation.
 */
#include "engine/gfx/shader/PendingShaders.h"

#include "engine/core/property/PropertyListRegistrant.h"

namespace Qorv {

namespace {

PropertyListRegistrant sDisintegrate("DisintegrateShaderData", DisintegrateShaderData::InitPropertyList,
                                     &DisintegrateShaderData::sPropertyList);

} // namespace

} // namespace Qorv
