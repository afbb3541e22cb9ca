/*
 * Builds the property lists of the materials and writes the shader-data record that carries one. A
 * caller fills a parameter struct, passes it to the matching ...Properties function and stores the
 * returned list in SShaderDataSource, which WriteShaderDataRecord then serialises. Properties are
 * added in a fixed order under fixed names, so both must be kept when a list is changed.
 */
#include "tools/lib/gfx/ShaderDataRecordWriter.h"

namespace Qorv {
namespace Tools {

namespace {

const char* const kTextureNames[5] = {"Texture", "Texture1", "Texture2", "Texture3", "Texture4"};

void textures(PropertyListBuilder& list, const SLambertParams& params)
{
    // All five textures are added even when their index is 0, so the list has the same entries for
    // every material.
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

PropertyListBuilder SimpleLambertProperties(const SLambertParams& params)
{
    PropertyListBuilder list;
    textures(list, params);
    // The other fields of params, such as the alpha value and the blending flags, are ignored
    // here.
    list.Bool("AlphaTest", params.mbAlphaTest).Float("AlphaTestRef", params.mfAlphaTestRef);
    return list;
}

PropertyListBuilder UVAnimProperties(const SUVAnimParams& params)
{
    PropertyListBuilder list;
    list.Texture("Texture", params.muTexture)
        .Float("Texture.offset.offsetU", params.mfOffsetU)
        .Float("Texture.offset.offsetV", params.mfOffsetV)
        .Float("Texture.repeatUV.repeatU", params.mfRepeatU)
        .Float("Texture.repeatUV.repeatV", params.mfRepeatV)
        .Float("Texture.rotateUV.rotateUV", params.mfRotation)
        .Bool("AdditiveBlend", params.mbAdditiveBlend)
        .Bool("AlphaBlend", params.mbAlphaBlend);
    return list;
}

PropertyListBuilder ShimmerProperties(const SShimmerParams& params)
{
    PropertyListBuilder list;
    list.Float("ScrollSpeedU", params.mfScrollSpeedU)
        .Float("ScrollSpeedV", params.mfScrollSpeedV)
        .Float("WarpStrength", params.mfWarpStrength);
    return list;
}

PropertyListBuilder EnvMapProperties(uint32_t shaderId, const SEnvMapParams& params)
{
    PropertyListBuilder list;
    // Adds the five UV properties under the given texture's name, for example
    // "BaseTexture.offset.offsetU". It captures the list by reference, so they land at the point
    // of the call.
    auto uv = [&](const std::string& prefix) {
        list.Float(prefix + ".offset.offsetU", params.mUV.mfOffsetU)
            .Float(prefix + ".offset.offsetV", params.mUV.mfOffsetV)
            .Float(prefix + ".repeatUV.repeatU", params.mUV.mfRepeatU)
            .Float(prefix + ".repeatUV.repeatV", params.mUV.mfRepeatV)
            .Float(prefix + ".rotateUV.rotateUV", params.mUV.mfRotation);
    };
    // The id picks the texture properties; the alpha and shininess properties below are common to
    // all ids. Any id other than 3 or 4 takes the last branch.
    if (shaderId == 3)
    {
        const char* const names[4] = {"BaseTexture", "BaseTexture1", "BaseTexture2", "BaseTexture3"};
        for (unsigned int i = 0; i < 4; ++i)
            list.Texture(names[i], params.mauBaseTextures[i]);
        list.Texture("EnvMap", params.muEnvMap).Texture("ShininessMask", params.muShininessMask);
    }
    else if (shaderId == 4)
    {
        list.Texture("BaseTexture", params.mauBaseTextures[0]).Texture("EnvMap", params.muEnvMap);
        uv("BaseTexture");
    }
    else
    {
        list.Texture("BaseTexture", params.mauBaseTextures[0])
            .Texture("WashTexture", params.muEnvMap)
            .Float("SpecularPower", params.mfSpecularPower)
            .Float("LinearAttenuation", params.mfLinearAttenuation);
        uv("WashTexture");
    }
    list.Float("Alpha", params.mfAlpha).Float("Shininess", params.mfShininess);
    list.Bool("AlphaBlend", params.mbAlphaBlend)
        .Bool("AlphaTest", params.mbAlphaTest)
        .Float("AlphaTestRef", params.mfAlphaTestRef)
        .Bool("UseConstantAlpha", params.mbUseConstantAlpha);
    // These come after the common properties, so they cannot be moved into the first branch for id
    // 3 without changing the order.
    if (shaderId == 3)
        list.Bool("UseTexAlphaAsShininess", params.mbUseTexAlphaAsShininess)
            .Float("Scale", params.mfScale)
            .Float("WorldTranslateScale", params.mfWorldTranslateScale);
    return list;
}

void WriteShaderDataRecord(BigEndianWriter& out, const SShaderDataSource& source)
{
    out.U32(source.muShaderId);
    out.Bytes(source.mauAmbient, 4).Bytes(source.mauDiffuse, 4).Bytes(source.mauSpecular, 4);
    // The texture count is taken as given and not compared with the property list. Being 16 bits
    // wide, it makes the list start 38 bytes into the record, off a 4-byte boundary.
    out.F32(source.mfMaterialValue)
        .U32(source.muAmbientSource)
        .U32(source.muDiffuseSource)
        .U32(source.muSpecularMode)
        .U32(source.muCullingMode)
        .U16(source.muTextureCount);
    // The list encodes itself into a DiscBytes buffer of its own, whose bytes are then copied
    // unchanged into the record.
    DiscBytes properties;
    source.mProperties.Encode(properties);
    out.Bytes(properties.Bytes().data(), properties.Size());
    out.U32(source.muPropertyAnim);
}

} // namespace Tools
} // namespace Qorv
