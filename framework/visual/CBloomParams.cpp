/*
 * Exposes the bloom settings as named level properties and hands them to the bloom pass. The
 * property list ties each name to a field by its offset, and _onInit then copies the fields into
 * Bloom's static settings. The fields are read there once, so a later change to a field does not
 * reach the pass by itself.
 */
#include "framework/visual/CBloomParams.h"

#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/PropertyTypeIds.h"
#include "engine/gfx/device/Bloom.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/object/CountCap.h"
#include "framework/object/SharedDefinition.h"
#include "platform/Log.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

QORV_REGISTER_PLACEABLE(CBloomParams, CGameObject)
QORV_SHARED_DEFINITION(CBloomParams)
QORV_REGISTER_PROPERTY_LIST(CBloomParams)

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void CBloomParams::InitPropertyList()
{
    using namespace Qorv;
    PropertyList& l = sPropertyList;
    l.AddNewProperty(kPropertyTypeBool, "Bloom Enabled", offsetof(CBloomParams, mbEnabled));
    // SetRange below refers to this property by name, so the two strings must stay the same.
    l.AddNewProperty(kPropertyTypeEnum, "Technique", offsetof(CBloomParams, miTechnique));
    l.AddNewProperty(kPropertyTypeFloat, "Intensity", offsetof(CBloomParams, mfIntensity));
    l.AddNewProperty(kPropertyTypeInt, "Blur Passes", offsetof(CBloomParams, miBlurPasses));
    l.AddNewProperty(kPropertyTypeVector, "Luminance Coefficients", offsetof(CBloomParams, mvLuminanceCoefficients));
    l.AddNewProperty(kPropertyTypeInt, "Luminance Low Threshold", offsetof(CBloomParams, miLowThreshold));
    l.AddNewProperty(kPropertyTypeInt, "Luminance High Threshold", offsetof(CBloomParams, miHighThreshold));
    l.AddNewProperty(kPropertyTypeColor, "Subtract Color", offsetof(CBloomParams, mSubtractColor));
    // Another technique extracts nothing.
    l.SetRange("Technique", Bloom::kLuminance, Bloom::kSubtraction, Qorv::Property::kTakeOthers);
    // Too many passes are cut to the most there are, with a warning, at init.
    l.SetRange("Blur Passes", 0, INT32_MAX);
}
#pragma GCC diagnostic pop

uint32_t CBloomParams::_onInit()
{
    // The base class goes first: if it fails, its result is returned before any bloom setting is
    // touched.
    const uint32_t result = CGameObject::_onInit();
    if (result != 0)
        return result;
    using Qorv::Bloom;
    // Clamps before narrowing, since the threshold properties have no range: 300 becomes 255,
    // where a bare cast would wrap it to 44.
    const auto byte = [](int32_t value) { return static_cast<unsigned char>(std::clamp(value, 0, 255)); };
    Bloom::SetEnabled(mbEnabled);
    Bloom::SetBloomTechnique(static_cast<Bloom::Technique>(miTechnique));
    Bloom::SetIntensity(mfIntensity);
    // Must come before SetBlurPasses, which takes the field as it then stands.
    CapCount(*this, "Blur Passes", miBlurPasses, kMaxBlurPasses);
    Bloom::SetBlurPasses(miBlurPasses);
    Bloom::SetLuminanceCoefficients(mvLuminanceCoefficients);
    Bloom::SetLuminanceLowThreshold(byte(miLowThreshold));
    Bloom::SetLuminanceHighThreshold(byte(miHighThreshold));
    // Only red, green and blue are passed on; the alpha set in the level has no effect here.
    Bloom::SetSubtractionColor(mSubtractColor.r, mSubtractColor.g, mSubtractColor.b);
    return 0;
}
