/*
 * Draws lit meshes, textured or not, by programming GX texture stages, alpha compare, blending and
 * depth state directly. Init declares a data class's properties and registers the shader with the
 * factory. Setup routes the stages' inputs, SetupPass picks a texture from the shader data, builds
 * one or two stages and chooses the pixel tests, and Cleanup puts shared state back. Setup has to
 * come before SetupPass, because the pass does not program the routing itself.
 */
#include "engine/gfx/shader/LambertShader.h"

#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyTypeIds.h"
#include "engine/gfx/device/RenderContext.h"
#include "engine/gfx/device/RenderInternals.h"
#include "engine/gfx/render/LightManager.h"
#include "engine/gfx/shader/ShaderFactory.h"
#include "engine/gfx/texture/Texture.h"
#include "platform/Log.h"
#include "platform/gx/Gx.h"

#include <cstddef>

namespace Qorv {

PropertyList LambertShaderData::sPropertyList;
PropertyList SimpleLambertShaderData::sPropertyList;

namespace {

PropertyListRegistrant sLambertRegistrant("LambertShaderData", LambertShaderData::InitPropertyList,
                                          &LambertShaderData::sPropertyList);
PropertyListRegistrant sSimpleLambertRegistrant("SimpleLambertShaderData", SimpleLambertShaderData::InitPropertyList,
                                                &SimpleLambertShaderData::sPropertyList);

const char* const kTextureNames[5] = {"Texture", "Texture1", "Texture2", "Texture3", "Texture4"};

// The setter comes in as a pointer because _setTexture is protected: a member function can hand it
// over, while this free function could not name it.
void copyTextures(Texture* (&destination)[5], Texture* const (&source)[5], void (*set)(Texture*&, Texture*))
{
    for (unsigned int i = 0; i < 5; ++i)
        set(destination[i], source[i]);
}

void reportIncomplete(const PropertyList& list, const char* name)
{
    if (!list.AllAdded())
        Log::Error("ShaderData", "%s: not every property could be declared", name);
}

// Both operations compute d + (1 - c) * a + c * b, unbiased and unscaled, into the previous-stage
// register. The true argument clamps the result, so a lit 200 plus an ambient 100 gives 255.
void setStageOps(uint32_t stage)
{
    Gx::SetTevColorOp(stage, Gx::kTevAdd, Gx::kTevBiasZero, Gx::kTevScale1, true, Gx::kTevPrev);
    Gx::SetTevAlphaOp(stage, Gx::kTevAdd, Gx::kTevBiasZero, Gx::kTevScale1, true, Gx::kTevPrev);
}

// Stage 0 works from the vertex colour and samples nothing; stage 1 reads map 0 through coordinate
// 0, the unit on which SetupLitTextureStages dispatches the texture.
void setupStageOrders()
{
    Gx::SetTevOrder(0, 0, Gx::kTexMapNull, Gx::kChannelColor0A0);
    Gx::SetTevOrder(1, 0, 0, Gx::kChannelColor0A0);
}

void setBlend(Gx::EBlendType type, Gx::EBlendFactor destination, Gx::ELogicOp logic)
{
    Gx::SetBlendMode(type, Gx::kFactorSrcAlpha, destination, logic);
}

void finishPass(const ShaderPassInfo* info, const ShaderData* data)
{
    RenderInternals::EnableDepthTest(info->muRenderFlags & ShaderPassInfo::kFlagDepthTest);
    RenderInternals::ForceFogOff(info->muRenderFlags & ShaderPassInfo::kFlagFogOff);
    RenderInternals::SetBackfaceCulling(CullingOfShaderData(data->GetCullingMode()));
}

void cleanupStages()
{
    Gx::SetNumTevStages(1);
    RenderInternals::suNumTevStages = 1;
}

// Gives each stage its own coordinate and map again. These GX calls go around the render context,
// so the states are marked dirty there if a context is current.
void cleanupShared()
{
    Gx::SetTevOp(0, Gx::kTevModulate);
    Gx::SetTevOp(1, Gx::kTevModulate);
    Gx::SetTevOrder(0, 0, 0, Gx::kChannelColor0A0);
    Gx::SetTevOrder(1, 1, 1, Gx::kChannelColor0A0);
    LightManager::EnableLighting(false);
    if (RenderContext* context = RenderContext::GetCurrent())
        context->SetDirtyStates(LambertShader::kCleanupDirtyMask);
}

} // namespace

// Only the two named modes survive the cast; a stray value from a record, say 7, becomes
// kCullingNone rather than an invalid enumerator.
BackfaceCullingMode CullingOfShaderData(uint32_t mode)
{
    if (mode == kCullingAsDefault || mode == kCullingFront)
        return static_cast<BackfaceCullingMode>(mode);
    return kCullingNone;
}

uint8_t AlphaTestReference(float reference)
{
    // The truncated byte goes with a greater-than compare: 0.5 scales to 127.5 and gives 127, so
    // alpha 128 is the lowest that passes, and a reference of 1 gives 255, which no alpha exceeds.
    const float scaled = 255.0f * reference;
    // Written as a negation so that NaN, which is not greater than anything, gives 0 along with
    // zero and negative references; converting NaN to uint8_t would be undefined.
    if (!(scaled > 0.0f))
        return 0;
    return scaled >= 255.0f ? 255 : static_cast<uint8_t>(scaled);
}

void SetupLitTextureStages(ShaderPassInfo* info, ShaderData* data, Texture* texture)
{
    if (info->mpLightList)
    {
        LightManager::EnableLighting(true);
        LightManager::SetupRenderState(info->mpLightList);
    }
    else
        LightManager::EnableLighting(false);

    const uint16_t flags = info->muRenderFlags;
    // When the owner blends, the masked bits of its render flags are themselves the constant
    // alpha; otherwise 255 leaves the vertex alpha unchanged.
    const uint8_t alpha = (flags & ShaderPassInfo::kFlagBlend) ? (flags & ShaderPassInfo::kFlagAlphaMask) : 255;
    Gx::SetTevColor(Gx::kTevReg1, 0, 0, 0, alpha);
    data->DispatchMaterial();

    // Stage 0: lit colour plus the ambient term; vertex alpha times the constant alpha.
    Gx::SetTevColorIn(0, Gx::kCcRasC, Gx::kCcZero, Gx::kCcZero, Gx::kCcC0);
    setStageOps(0);
    uint32_t stages = 1;
    if (texture)
    {
        texture->GetState().Dispatch(0);
        // With vertex alpha 255, constant alpha 128 and texture alpha 128, stage 0 yields about
        // 128 and stage 1 about 64.
        Gx::SetTevAlphaIn(0, Gx::kCaZero, Gx::kCaRasA, Gx::kCaA1, Gx::kCaZero);
        // Stage 1: modulated by the texture.
        Gx::SetTevColorIn(1, Gx::kCcZero, Gx::kCcTexC, Gx::kCcPrev, Gx::kCcZero);
        Gx::SetTevAlphaIn(1, Gx::kCaZero, Gx::kCaPrev, Gx::kCaTexA, Gx::kCaZero);
        setStageOps(1);
        stages = 2;
    }
    else
        Gx::SetTevAlphaIn(0, Gx::kCaZero, Gx::kCaA1, Gx::kCaRasA, Gx::kCaZero);
    Gx::SetNumTevStages(stages);
    RenderInternals::suNumTevStages = stages;
}

// ---------------------------------------------------------------- data

template <class Data, uint32_t Id>
LambertShaderDataBase<Data, Id>::~LambertShaderDataBase()
{
    for (Texture*& texture : mapTextures)
        _setTexture(texture, nullptr);
}

template <class Data, uint32_t Id>
Texture* LambertShaderDataBase<Data, Id>::GetTextureForSelection(unsigned short index)
{
    return index < kTextures ? mapTextures[index] : nullptr;
}

template <class Data, uint32_t Id>
void LambertShaderDataBase<Data, Id>::SetTextureForSelection(unsigned short index, Texture* texture)
{
    if (index < kTextures)
        _setTexture(mapTextures[index], texture);
}

template class LambertShaderDataBase<LambertShaderData, ShaderData::kIdLambert>;
template class LambertShaderDataBase<SimpleLambertShaderData, ShaderData::kIdSimpleLambert>;

// Fields are declared by their offsets in these polymorphic classes.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace {

// Starts Data's property list with its texture slots; false when the list is
// already complete.
template <class Data>
bool beginPropertyList()
{
    PropertyList& list = Data::sPropertyList;
    // InitPropertyList is given to the registrant and also called by Init. A complete list is left
    // as it is; a partly filled one is rebuilt from the start, so no property is declared twice.
    if (list.GetCount() != 0 && list.AllAdded())
        return false;
    list.Clear(); // declared before every property type was registered: again
    for (unsigned int i = 0; i < Data::kTextures; ++i)
        list.AddNewProperty(kPropertyTypeTexture, kTextureNames[i], offsetof(Data, mapTextures) + i * sizeof(Texture*));
    return true;
}

} // namespace

void LambertShaderData::InitPropertyList()
{
    if (!beginPropertyList<LambertShaderData>())
        return;
    PropertyList& list = sPropertyList;
    list.AddNewProperty(kPropertyTypeFloat, "Alpha", offsetof(LambertShaderData, mfAlpha));
    list.AddNewProperty(kPropertyTypeBool, "AlphaBlend", offsetof(LambertShaderData, mbAlphaBlend));
    list.AddNewProperty(kPropertyTypeBool, "AlphaTest", offsetof(LambertShaderData, mbAlphaTest));
    list.AddNewProperty(kPropertyTypeFloat, "AlphaTestRef", offsetof(LambertShaderData, mfAlphaTestRef));
    list.AddNewProperty(kPropertyTypeBool, "ZWriteWithBlend", offsetof(LambertShaderData, mbZWriteWithBlend));
    list.AddNewProperty(kPropertyTypeBool, "UseConstantAlpha", offsetof(LambertShaderData, mbUseConstantAlpha));
    list.AddNewProperty(kPropertyTypeBool, "AdditiveBlend", offsetof(LambertShaderData, mbAdditiveBlend));
    reportIncomplete(list, "LambertShaderData");
}

// The cast is unchecked, so source must be of this same class; ShaderData::Clone ensures it by
// creating the copy from the source's id. A field added to the class must be added here too, or
// clones keep its default.
void LambertShaderData::CopyParamsFromSrc(ShaderData* source)
{
    const LambertShaderData* src = static_cast<const LambertShaderData*>(source);
    copyTextures(mapTextures, src->mapTextures, _setTexture);
    mfAlpha = src->mfAlpha;
    mfAlphaTestRef = src->mfAlphaTestRef;
    mbAdditiveBlend = src->mbAdditiveBlend;
    mbAlphaBlend = src->mbAlphaBlend;
    mbAlphaTest = src->mbAlphaTest;
    mbZWriteWithBlend = src->mbZWriteWithBlend;
    mbUseConstantAlpha = src->mbUseConstantAlpha;
}

void SimpleLambertShaderData::InitPropertyList()
{
    if (!beginPropertyList<SimpleLambertShaderData>())
        return;
    PropertyList& list = sPropertyList;
    list.AddNewProperty(kPropertyTypeBool, "AlphaTest", offsetof(SimpleLambertShaderData, mbAlphaTest));
    list.AddNewProperty(kPropertyTypeFloat, "AlphaTestRef", offsetof(SimpleLambertShaderData, mfAlphaTestRef));
    reportIncomplete(list, "SimpleLambertShaderData");
}

#pragma GCC diagnostic pop

void SimpleLambertShaderData::CopyParamsFromSrc(ShaderData* source)
{
    const SimpleLambertShaderData* src = static_cast<const SimpleLambertShaderData*>(source);
    copyTextures(mapTextures, src->mapTextures, _setTexture);
    mbAlphaTest = src->mbAlphaTest;
    mfAlphaTestRef = src->mfAlphaTestRef;
}

// ---------------------------------------------------------------- shaders

template <class Shader, class Data>
void LambertShaderBase<Shader, Data>::Init()
{
    // The list is made ready before the factory can create data of this class, which also
    // completes one the registrant left unfinished.
    Data::InitPropertyList();
    ShaderFactory::RegisterShader(kId, Create, Destroy, Data::Create, Data::Destroy);
}

template <class Shader, class Data>
void LambertShaderBase<Shader, Data>::Setup() const
{
    setupStageOrders();
}

template class LambertShaderBase<LambertShader, LambertShaderData>;
template class LambertShaderBase<SimpleLambertShader, SimpleLambertShaderData>;

// The branches stand in order of precedence: additive blending, alpha test, alpha blending,
// opaque. Each sets the same four states, so none carries over from an earlier pass.
bool LambertShader::SetupPass(unsigned int pass, ShaderPassInfo* info) const
{
    (void)pass;
    LambertShaderData* data = static_cast<LambertShaderData*>(info->mpShaderData);
    SetupLitTextureStages(info, data, data->GetTextureForSelection(info->muSelectedTexture));

    const uint16_t flags = info->muRenderFlags;
    const bool ownerBlends = flags & ShaderPassInfo::kFlagBlend;
    const bool depthWrite = flags & ShaderPassInfo::kFlagDepthWrite;
    // Owner blending turns the test off, because the faded alpha would fail it: with a reference
    // of 0.5 and an owner alpha of 64, an opaque texel ends at about 64, not above 127, and the
    // whole mesh would vanish.
    const bool test = data->mbAlphaTest && !ownerBlends;
    const bool blend = data->mbAlphaBlend || ownerBlends;
    if (data->mbAdditiveBlend)
    {
        Gx::SetAlphaCompare(Gx::kCompareAlways, 0);
        // Source alpha scales what is added, and a destination factor of one keeps the full
        // background: 100 at alpha 128 over 60 gives about 110.
        setBlend(Gx::kBlendTypeBlend, Gx::kFactorOne, Gx::kLogicCopy);
        RenderInternals::SetZCompLoc(0);
        RenderInternals::EnableDepthWrite(data->mbZWriteWithBlend && depthWrite);
    }
    else if (test)
    {
        Gx::SetAlphaCompare(Gx::kCompareGreater, AlphaTestReference(data->mfAlphaTestRef));
        setBlend(Gx::kBlendTypeNone, Gx::kFactorInvSrcAlpha, Gx::kLogicClear);
        // Depth is compared after texturing here; compared before, a pixel the alpha test rejects
        // would already have written its depth and left a hole.
        RenderInternals::SetZCompLoc(0);
        RenderInternals::EnableDepthWrite(depthWrite);
    }
    else if (blend)
    {
        Gx::SetAlphaCompare(Gx::kCompareGreater, 0);
        setBlend(Gx::kBlendTypeBlend, Gx::kFactorInvSrcAlpha, Gx::kLogicClear);
        RenderInternals::SetZCompLoc(0);
        // Depth is written only when the data itself blends and asks for it and the pass allows
        // it. A mesh blended just by its owner therefore writes none, even with mbZWriteWithBlend
        // set.
        RenderInternals::EnableDepthWrite(data->mbAlphaBlend && data->mbZWriteWithBlend && depthWrite);
    }
    else
    {
        Gx::SetAlphaCompare(Gx::kCompareAlways, 0);
        setBlend(Gx::kBlendTypeNone, Gx::kFactorInvSrcAlpha, Gx::kLogicClear);
        RenderInternals::SetZCompLoc(1);
        RenderInternals::EnableDepthWrite(depthWrite);
    }
    finishPass(info, data);
    return false;
}

void LambertShader::Cleanup() const
{
    cleanupStages();
    RenderInternals::SetZCompLoc(1);
    Gx::SetAlphaCompare(Gx::kCompareAlways, 0);
    setBlend(Gx::kBlendTypeNone, Gx::kFactorInvSrcAlpha, Gx::kLogicClear);
    cleanupShared();
}

bool SimpleLambertShader::SetupPass(unsigned int pass, ShaderPassInfo* info) const
{
    (void)pass;
    SimpleLambertShaderData* data = static_cast<SimpleLambertShaderData*>(info->mpShaderData);
    SetupLitTextureStages(info, data, data->GetTextureForSelection(info->muSelectedTexture));

    const uint16_t flags = info->muRenderFlags;
    const bool ownerBlends = flags & ShaderPassInfo::kFlagBlend;
    if (data->mbAlphaTest && !ownerBlends)
    {
        Gx::SetAlphaCompare(Gx::kCompareGreater, AlphaTestReference(data->mfAlphaTestRef));
        setBlend(Gx::kBlendTypeNone, Gx::kFactorInvSrcAlpha, Gx::kLogicClear);
        RenderInternals::SetZCompLoc(0);
    }
    else if (ownerBlends)
    {
        Gx::SetAlphaCompare(Gx::kCompareGreater, 0);
        setBlend(Gx::kBlendTypeBlend, Gx::kFactorInvSrcAlpha, Gx::kLogicClear);
        RenderInternals::SetZCompLoc(0);
    }
    else
    {
        Gx::SetAlphaCompare(Gx::kCompareAlways, 0);
        setBlend(Gx::kBlendTypeNone, Gx::kFactorInvSrcAlpha, Gx::kLogicClear);
        RenderInternals::SetZCompLoc(1);
    }
    // Unlike in LambertShader, depth writing follows the render flag in all three cases, the
    // blended one included.
    RenderInternals::EnableDepthWrite(flags & ShaderPassInfo::kFlagDepthWrite);
    finishPass(info, data);
    return false;
}

void SimpleLambertShader::Cleanup() const
{
    cleanupStages();
    cleanupShared();
}

} // namespace Qorv
