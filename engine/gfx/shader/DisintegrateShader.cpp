/*
 * Draws a surface that dissolves by a pattern: pixels whose pattern value is not above the
 * threshold in the shader data are dropped, and the rest are drawn opaque. Init registers the
 * shader and its data with the factory, and the property list names the two textures. SetupPass
 * programs two TEV stages, pattern first and base second. It changes GX state that other shaders
 * share, so Cleanup has to follow the draw.
 */
#include "engine/gfx/shader/DisintegrateShader.h"

#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyTypeIds.h"
#include "engine/gfx/device/RenderContext.h"
#include "engine/gfx/device/RenderInternals.h"
#include "engine/gfx/render/Mesh.h"
#include "engine/gfx/shader/LambertShader.h"
#include "engine/gfx/shader/ShaderFactory.h"
#include "engine/gfx/texture/Texture.h"
#include "platform/gx/Gx.h"
#include "platform/gx/GxTexGen.h"

#include <cstddef>

namespace Qorv {

// Defined ahead of the registrant below, so it is constructed first: statics of one source file
// are initialized in order.
PropertyList DisintegrateShaderData::sPropertyList;

namespace {

PropertyListRegistrant sDisintegrate("DisintegrateShaderData", DisintegrateShaderData::InitPropertyList,
                                     &DisintegrateShaderData::sPropertyList);

ShaderData* createData()
{
    return new DisintegrateShaderData();
}

void replaceStage(uint32_t stage, Gx::ETevColorArg colour, Gx::ETevAlphaArg alpha)
{
    // A TEV stage computes d + (1 - c) * a + c * b. With a, b and c zero, the last argument passes
    // unchanged into the previous-stage register.
    Gx::SetTevColorIn(stage, Gx::kCcZero, Gx::kCcZero, Gx::kCcZero, colour);
    Gx::SetTevAlphaIn(stage, Gx::kCaZero, Gx::kCaZero, Gx::kCaZero, alpha);
    Gx::SetTevColorOp(stage, Gx::kTevAdd, Gx::kTevBiasZero, Gx::kTevScale1, true, Gx::kTevPrev);
    Gx::SetTevAlphaOp(stage, Gx::kTevAdd, Gx::kTevBiasZero, Gx::kTevScale1, true, Gx::kTevPrev);
}

} // namespace

DisintegrateShaderData::~DisintegrateShaderData()
{
    _setTexture(mpBaseTexture, nullptr);
    _setTexture(mpAlphaMap, nullptr);
}

void DisintegrateShaderData::InitPropertyList()
{
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    // The registrant and Init both refer to this function, so a complete list is left alone; a
    // partial one is cleared so that no property is added twice.
    if (sPropertyList.GetCount() != 0 && sPropertyList.AllAdded())
        return;
    sPropertyList.Clear();
    sPropertyList.AddNewProperty(kPropertyTypeTexture, "BaseTexture", offsetof(DisintegrateShaderData, mpBaseTexture));
    sPropertyList.AddNewProperty(kPropertyTypeTexture, "AlphaMap", offsetof(DisintegrateShaderData, mpAlphaMap));
#pragma GCC diagnostic pop
}

void DisintegrateShaderData::CopyParamsFromSrc(ShaderData* source)
{
    // The cast is unchecked: source must be a DisintegrateShaderData.
    const auto* src = static_cast<const DisintegrateShaderData*>(source);
    _setTexture(mpBaseTexture, src->mpBaseTexture);
    _setTexture(mpAlphaMap, src->mpAlphaMap);
    mLightPos = src->mLightPos;
    muAlphaRef = src->muAlphaRef;
}

void DisintegrateShader::Init()
{
    DisintegrateShaderData::InitPropertyList();
    ShaderFactory::RegisterShader(kId, Create, Destroy, createData, ShaderFactory::DeleteShaderData);
}

bool DisintegrateShader::SetupPass(unsigned int pass, ShaderPassInfo* info) const
{
    (void)pass;
    auto* data = static_cast<DisintegrateShaderData*>(info->mpShaderData);
    Gx::SetNumTexGens(2);
    Gx::SetNumTevStages(2);
    RenderInternals::suNumTevStages = 2;

    // One coordinate for pattern and base alike, through the mesh's UV scale and offset.
    float rows[2][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}};
    if (info->mpMesh && info->mpMesh->HasTexCoordTransform())
    {
        const float* uv = info->mpMesh->GetTexCoordTransform();
        // uv holds the two scales, then the two offsets: with {2, 2, 0.5, 0} the coordinate (0.25,
        // 0.5) becomes (1, 1).
        rows[0][0] = uv[0];
        rows[0][3] = uv[2];
        rows[1][1] = uv[1];
        rows[1][3] = uv[3];
    }
    Gx::LoadTexMtxImm(rows, Gx::kTexMtx1);
    Gx::SetTexCoordGen2(0, Gx::kTgMtx2x4, Gx::kTgTex0, Gx::kTexMtx1);
    Gx::SetTevOrder(0, 0, 0, Gx::kChannelColor0A0);
    Gx::SetTevOrder(1, 0, 1, Gx::kChannelColor0A0);

    // The pattern's red is its alpha. Without a pattern nothing dissolves
    // before the threshold reaches 255: the alpha is a konst 255.
    if (data->mpAlphaMap)
    {
        Gx::SetTevSwapMode(0, Gx::kTevSwap1, Gx::kTevSwap1);
        // Swap table 1 outlives this pass, so Cleanup points its alpha back at alpha.
        Gx::SetTevSwapModeTable(Gx::kTevSwap1, Gx::kChRed, Gx::kChGreen, Gx::kChBlue, Gx::kChRed);
        replaceStage(0, Gx::kCcTexC, Gx::kCaTexA);
        data->mpAlphaMap->GetState().Dispatch(0);
    }
    else
    {
        Gx::SetTevSwapMode(0, Gx::kTevSwap0, Gx::kTevSwap0);
        Gx::SetTevKAlphaSel(0, Gx::kKSelOne);
        replaceStage(0, Gx::kCcOne, Gx::kCaKonst);
    }
    // The base texture's colour with the pattern's alpha; white without one.
    if (data->mpBaseTexture)
    {
        data->mpBaseTexture->GetState().Dispatch(1);
        replaceStage(1, Gx::kCcTexC, Gx::kCaPrev);
    }
    else
        replaceStage(1, Gx::kCcOne, Gx::kCaPrev);

    // Only the low 8 bits count. Both tests are alike, so the OR changes nothing: with a reference
    // of 100, alpha 100 is dropped and 101 drawn, while 255 drops everything.
    const auto reference = static_cast<uint8_t>(data->muAlphaRef & 0xFF);
    Gx::SetAlphaCompare(Gx::kCompareGreater, reference, Gx::kAlphaOpOr, Gx::kCompareGreater, reference);
    Gx::SetBlendMode(Gx::kBlendTypeNone, Gx::kFactorSrcAlpha, Gx::kFactorInvSrcAlpha, Gx::kLogicClear);
    // Depth is compared after the alpha test; compared earlier, dropped pixels would still write
    // depth and hide what lies behind them.
    RenderInternals::SetZCompLoc(0);
    RenderInternals::EnableDepthWrite(true);
    RenderInternals::SetBackfaceCulling(CullingOfShaderData(data->GetCullingMode()));
    return true;
}

void DisintegrateShader::Cleanup() const
{
    Gx::SetNumTexGens(1);
    Gx::SetNumTevStages(1);
    RenderInternals::suNumTevStages = 1;
    RenderInternals::SetZCompLoc(1);
    // Undoes replaceStage on both stages, though only one stays active, so that a later shader
    // enabling the second finds it modulating.
    Gx::SetTevOp(0, Gx::kTevModulate);
    Gx::SetTevOp(1, Gx::kTevModulate);
    Gx::SetTevOrder(0, 0, 0, Gx::kChannelColor0A0);
    Gx::SetAlphaCompare(Gx::kCompareAlways, 0, Gx::kAlphaOpOr, Gx::kCompareAlways, 0);
    // Back to the identity matrix, or a later draw could inherit this mesh's UV scale and offset.
    Gx::SetTexCoordGen2(0, Gx::kTgMtx2x4, Gx::kTgTex0, Gx::kIdentityTexMtx);
    Gx::SetTevSwapMode(0, Gx::kTevSwap0, Gx::kTevSwap0);
    Gx::SetTevSwapModeTable(Gx::kTevSwap1, Gx::kChRed, Gx::kChGreen, Gx::kChBlue, Gx::kChAlpha);
    if (RenderContext* context = RenderContext::GetCurrent())
        context->SetDirtyStates(kCleanupDirtyMask);
}

} // namespace Qorv
