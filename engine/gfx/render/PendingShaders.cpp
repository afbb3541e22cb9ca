/*
 * Ties five shader-data classes to their property lists through one static registrant each, built
 * from the class name, the function that sets the list up and the address of the list. No function
 * here uses the registrants; constructing them during static initialization is their whole use.
 */
#include "engine/gfx/render/PendingShaders.h"

#include "engine/core/property/PropertyListRegistrant.h"

namespace Qorv {

namespace {

// Both members are inherited, as the class body is empty.
PropertyListRegistrant sUVAnim("SingleTextureUVAnimShaderData", SingleTextureUVAnimShaderData::InitPropertyList,
                               &SingleTextureUVAnimShaderData::sPropertyList);
PropertyListRegistrant sEnvMap("DualTextureEnvMapShaderData", DualTextureEnvMapShaderData::InitPropertyList,
                               &DualTextureEnvMapShaderData::sPropertyList);
PropertyListRegistrant sUVAnimEnvMap("DualTextureUVAnimEnvMapShaderData",
                                     DualTextureUVAnimEnvMapShaderData::InitPropertyList,
                                     &DualTextureUVAnimEnvMapShaderData::sPropertyList);
PropertyListRegistrant sDisintegrate("DisintegrateShaderData", DisintegrateShaderData::InitPropertyList,
                                     &DisintegrateShaderData::sPropertyList);
PropertyListRegistrant sSpecularWash("DualTextureSpecularWashShaderData",
                                     DualTextureSpecularWashShaderData::InitPropertyList,
                                     &DualTextureSpecularWashShaderData::sPropertyList);

} // namespace

} // namespace Qorv
