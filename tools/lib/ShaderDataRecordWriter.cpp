/*
 * Builds the property lists of two Lambert variants and writes shader data records. A caller puts
 * such a list into the record source, and WriteShaderDataRecord encodes it between the fixed
 * fields and the closing animation value.
 */
#include "tools/lib/ShaderDataRecordWriter.h"

namespace Qorv {
namespace Tools {

namespace {

const char* const kTextureNames[5] = {"Texture", "Texture1", "Texture2", "Texture3", "Texture4"};

// Passes on all five slots in order, whatever the parameters hold, so both variants begin with the
// same texture properties.
void textures(PropertyListBuilder& list, const SLambertParams& params)
{
    for (unsigned int i = 0; i < 5; ++i)
        list.Texture(kTextureNames[i], params.mauTextures[i]);
}

} // namespace

PropertyListBuilder LambertProperties(const SLambertParams& params)
{
    PropertyListBuilder list;
    textures(list, params);
    list.Float("Alpha", params.mfAlpha)
        .Bool("AlphaBlend", params.mbAlphaBlend)
        .Bool("AlphaTest", params.mbAlphaTest)
        .Float("AlphaTestRef", params.mfAlphaTestRef)
        .Bool("ZWriteWithBlend", params.mbZWriteWithBlend)
        .Bool("UseConstantAlpha", params.mbUseConstantAlpha)
        .Bool("AdditiveBlend", params.mbAdditiveBlend);
    return list;
}

// Takes the same parameters as LambertProperties but uses only the textures and the alpha test
// pair; blending and constant alpha settings have no effect here.
PropertyListBuilder SimpleLambertProperties(const SLambertParams& params)
{
    PropertyListBuilder list;
    textures(list, params);
    list.Bool("AlphaTest", params.mbAlphaTest).Float("AlphaTestRef", params.mfAlphaTestRef);
    return list;
}

// Fields go out in a fixed order, and the texture count is written as given rather than derived
// from the properties.
void WriteShaderDataRecord(BigEndianWriter& out, const SShaderDataSource& source)
{
    out.U32(source.muShaderId);
    out.Bytes(source.mauAmbient, 4).Bytes(source.mauDiffuse, 4).Bytes(source.mauSpecular, 4);
    out.F32(source.mfMaterialValue)
        .U32(source.muAmbientSource)
        .U32(source.muDiffuseSource)
        .U32(source.muSpecularMode)
        .U32(source.muCullingMode)
        .U16(source.muTextureCount);
    DiscBytes properties;
    source.mProperties.Encode(properties);
    out.Bytes(properties.Bytes().data(), properties.Size());
    out.U32(source.muPropertyAnim);
}

} // namespace Tools
} // namespace Qorv
