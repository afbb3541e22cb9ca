/*
 * Defines the shimmer shader's shared buffer pointer, null at first, and a static registrant for
 * its property list.
 */
#include "engine/gfx/render/ShimmerShader.h"

#include "engine/core/property/PropertyListRegistrant.h"

namespace Qorv {

const OffscreenBuffer* ShimmerShader::spOffscreenBuffer = nullptr;

namespace {

PropertyListRegistrant sShimmer("ShimmerShaderData", ShimmerShaderData::InitPropertyList,
                                &ShimmerShaderData::sPropertyList);

} // namespace

} // namespace Qorv
