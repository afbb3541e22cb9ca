#pragma once
// Writes shader-data records as render-object files carry them: the u32
// shader id, the lighting material, culling mode, texture count, the shader
// data class's property list and the property-animation reference.
#include "tools/lib/io/BigEndianWriter.h"
#include "tools/lib/stream/PropertyListBuilder.h"

#include <cstdint>

namespace Qorv {
namespace Tools {

struct SShaderDataSource
{
    uint32_t muShaderId = 1;
    uint8_t mauAmbient[4] = {0, 0, 0, 255};
    uint8_t mauDiffuse[4] = {255, 255, 255, 255};
    uint8_t mauSpecular[4] = {0, 0, 0, 255};
    float mfMaterialValue = 0.0f;
    uint32_t muAmbientSource = 0;
    uint32_t muDiffuseSource = 0; // 0 the diffuse colour, otherwise the vertex colour
    uint32_t muSpecularMode = 0;
    uint32_t muCullingMode = 0;
    uint16_t muTextureCount = 0;
    PropertyListBuilder mProperties;
    uint32_t muPropertyAnim = 0; // 1-based over the file's property animations, 0 = none
};

// The Lambert material's parameters; texture indices are 1-based over the
// file's textures, 0 for none.
struct SLambertParams
{
    uint32_t mauTextures[5] = {};
    float mfAlpha = 1.0f;
    bool mbAlphaBlend = false;
    bool mbAlphaTest = false;
    float mfAlphaTestRef = 0.0f;
    bool mbZWriteWithBlend = false;
    bool mbUseConstantAlpha = false;
    bool mbAdditiveBlend = false;
};

// Every Lambert property by name and type, in the class's order.
PropertyListBuilder LambertProperties(const SLambertParams& params);
// The SimpleLambert properties: the textures, "AlphaTest" and "AlphaTestRef".
PropertyListBuilder SimpleLambertProperties(const SLambertParams& params);

// The UV-animated single-texture material (id 2).
struct SUVAnimParams
{
    uint32_t muTexture = 0;
    float mfOffsetU = 0.0f;
    float mfOffsetV = 0.0f;
    float mfRepeatU = 1.0f;
    float mfRepeatV = 1.0f;
    float mfRotation = 0.0f; // radians
    bool mbAdditiveBlend = false;
    bool mbAlphaBlend = false;
};
PropertyListBuilder UVAnimProperties(const SUVAnimParams& params);

// The environment-mapped materials: id 3 uses every field; id 4 its base
// texture, environment map, the base's UV fields and the blending fields;
// id 7 names the environment map "WashTexture" and adds the wash fields.
struct SEnvMapParams
{
    uint32_t mauBaseTextures[4] = {};
    uint32_t muEnvMap = 0;
    uint32_t muShininessMask = 0;
    float mfAlpha = 1.0f;
    float mfShininess = 0.0f;
    float mfScale = 1.0f;
    float mfWorldTranslateScale = 1.0f;
    float mfAlphaTestRef = 0.0f;
    bool mbAlphaBlend = false;
    bool mbAlphaTest = false;
    bool mbUseConstantAlpha = false;
    bool mbUseTexAlphaAsShininess = false;
    SUVAnimParams mUV; // ids 4 and 7: the base's or the wash's UV fields
    float mfSpecularPower = 20.0f;
    float mfLinearAttenuation = 0.2f;
};
PropertyListBuilder EnvMapProperties(uint32_t shaderId, const SEnvMapParams& params);

// The shimmer material (id 8): warp scroll speeds per second and strength.
struct SShimmerParams
{
    float mfScrollSpeedU = 0.2f;
    float mfScrollSpeedV = -0.7f;
    float mfWarpStrength = 0.5f;
};
PropertyListBuilder ShimmerProperties(const SShimmerParams& params);

// The record with its shader id in front.
void WriteShaderDataRecord(BigEndianWriter& out, const SShaderDataSource& source);

} // namespace Tools
} // namespace Qorv
