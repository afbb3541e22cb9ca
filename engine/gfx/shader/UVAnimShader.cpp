/*
 * Programs a lit pass whose single texture is looked up through a matrix made from the material's
 * values. Init declares those values as properties and registers the shader; a draw then needs
 * Setup, SetupPass and Cleanup in that order, since Cleanup undoes the stage inputs Setup chose.
 * The matrix is worked out anew in each pass, so an animated value takes effect at the next draw
 * with no cache to refresh.
 */
#include "engine/gfx/shader/UVAnimShader.h"

#include "engine/core/math/MatrixMath.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyTypeIds.h"
#include "engine/gfx/device/RenderContext.h"
#include "engine/gfx/device/RenderInternals.h"
#include "engine/gfx/render/LightManager.h"
#include "engine/gfx/render/Mesh.h"
#include "engine/gfx/shader/LambertShader.h"
#include "engine/gfx/shader/ShaderFactory.h"
#include "platform/Log.h"
#include "platform/gx/Gx.h"
#include "platform/gx/GxTexGen.h"

#include <cstddef>

namespace Qorv {

PropertyList SingleTextureUVAnimShaderData::sPropertyList;

namespace {

PropertyListRegistrant sRegistrant("SingleTextureUVAnimShaderData", SingleTextureUVAnimShaderData::InitPropertyList,
                                   &SingleTextureUVAnimShaderData::sPropertyList);

ShaderData* createData()
{
    return new SingleTextureUVAnimShaderData();
}

} // namespace

SingleTextureUVAnimShaderData::~SingleTextureUVAnimShaderData()
{
    _setTexture(mpTexture, nullptr);
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void SingleTextureUVAnimShaderData::InitPropertyList()
{
    PropertyList& list = sPropertyList;
    // A complete list is left as it is, so a repeated call adds no duplicates; a partly filled one
    // is cleared and rebuilt.
    if (list.GetCount() != 0 && list.AllAdded())
        return;
    list.Clear();
    using D = SingleTextureUVAnimShaderData;
    list.AddNewProperty(kPropertyTypeTexture, "Texture", offsetof(D, mpTexture));
    list.AddNewProperty(kPropertyTypeFloat, "Texture.offset.offsetU", offsetof(D, mfOffsetU));
    list.AddNewProperty(kPropertyTypeFloat, "Texture.offset.offsetV", offsetof(D, mfOffsetV));
    list.AddNewProperty(kPropertyTypeFloat, "Texture.repeatUV.repeatU", offsetof(D, mfRepeatU));
    list.AddNewProperty(kPropertyTypeFloat, "Texture.repeatUV.repeatV", offsetof(D, mfRepeatV));
    list.AddNewProperty(kPropertyTypeFloat, "Texture.rotateUV.rotateUV", offsetof(D, mfRotation));
    list.AddNewProperty(kPropertyTypeBool, "AdditiveBlend", offsetof(D, mbAdditiveBlend));
    list.AddNewProperty(kPropertyTypeBool, "AlphaBlend", offsetof(D, mbAlphaBlend));
    // Failure is only logged. AllAdded stays false, so the next call clears the list and tries
    // again.
    if (!list.AllAdded())
        Log::Error("ShaderData", "SingleTextureUVAnimShaderData: not every property could be declared");
}
#pragma GCC diagnostic pop

void SingleTextureUVAnimShaderData::CopyParamsFromSrc(ShaderData* source)
{
    // The cast is unchecked: source must be data of this same shader.
    const auto* src = static_cast<const SingleTextureUVAnimShaderData*>(source);
    _setTexture(mpTexture, src->mpTexture);
    mfOffsetU = src->mfOffsetU;
    mfOffsetV = src->mfOffsetV;
    mfRepeatU = src->mfRepeatU;
    mfRepeatV = src->mfRepeatV;
    mfRotation = src->mfRotation;
    mbAdditiveBlend = src->mbAdditiveBlend;
    mbAlphaBlend = src->mbAlphaBlend;
}

void SingleTextureUVAnimShader::Init()
{
    // Filled first, so that data the factory creates can already hand out the list.
    SingleTextureUVAnimShaderData::InitPropertyList();
    ShaderFactory::RegisterShader(kId, Create, Destroy, createData, ShaderFactory::DeleteShaderData);
}

void SingleTextureUVAnimShader::Setup() const
{
    // Stage 0 is given the channel colour alone; texture 0 comes in at stage 1.
    Gx::SetTevOrder(0, 0, Gx::kTexMapNull, Gx::kChannelColor0A0);
    Gx::SetTevOrder(1, 0, 0, Gx::kChannelColor0A0);
}

Matrix4 SingleTextureUVAnimShader::TexCoordMatrix(const SingleTextureUVAnimShaderData& data, const Mesh* mesh)
{
    // Row vectors meet the left factor first, so the products below read in the order they apply.
    Matrix4 m = Matrix4::IDENTITY;
    Matrix4 step;
    if (mesh && mesh->HasTexCoordTransform())
    {
        const float* uv = mesh->GetTexCoordTransform();
        MatrixScale(m, uv[0], uv[1], 1.0f);
        MatrixTranslate(step, uv[2], uv[3], 0.0f);
        m = MatrixProduct(m, step);
    }
    // At the defaults the shifts of -1, 0.5 and 0.5 cancel and a coordinate comes out unchanged.
    // Repeat 2 takes 0.75 to -0.25, then -0.5, then with no offset to 0, the point the rotation
    // turns about; the last step puts that point at 0.5. Coordinate 1 is the one the repeat leaves
    // in place.
    MatrixTranslate(step, -1.0f, -1.0f, 0.0f);
    m = MatrixProduct(m, step);
    MatrixScale(step, data.mfRepeatU, data.mfRepeatV, 1.0f);
    m = MatrixProduct(m, step);
    // Added after the repeat, so an offset of 0.25 is a quarter of the texture whatever the
    // repeat, but before the rotation, which turns its direction too.
    MatrixTranslate(step, data.mfOffsetU + 0.5f, data.mfOffsetV + 0.5f, 0.0f);
    m = MatrixProduct(m, step);
    MatrixRotateZ(step, data.mfRotation);
    m = MatrixProduct(m, step);
    MatrixTranslate(step, 0.5f, 0.5f, 0.0f);
    return MatrixProduct(m, step);
}

bool SingleTextureUVAnimShader::SetupPass(unsigned int pass, ShaderPassInfo* info) const
{
    (void)pass;
    auto* data = static_cast<SingleTextureUVAnimShaderData*>(info->mpShaderData);
    SetupLitTextureStages(info, data, data->mpTexture);

    const uint16_t flags = info->muRenderFlags;
    // Additive wins when both flags are set. The alpha compare lets every pixel through, so depth
    // can be tested before texturing.
    if (data->mbAdditiveBlend)
    {
        Gx::SetAlphaCompare(Gx::kCompareAlways, 0);
        Gx::SetBlendMode(Gx::kBlendTypeBlend, Gx::kFactorSrcAlpha, Gx::kFactorOne, Gx::kLogicCopy);
        RenderInternals::SetZCompLoc(1);
    }
    else if (data->mbAlphaBlend || (flags & ShaderPassInfo::kFlagBlend))
    {
        // Pixels of alpha 0 are dropped, and depth is compared after texturing so that a dropped
        // pixel writes no depth. This matters when only the owner's blend flag is set, since depth
        // writes then stay on.
        Gx::SetAlphaCompare(Gx::kCompareGreater, 0);
        Gx::SetBlendMode(Gx::kBlendTypeBlend, Gx::kFactorSrcAlpha, Gx::kFactorInvSrcAlpha, Gx::kLogicClear);
        RenderInternals::SetZCompLoc(0);
    }
    else
    {
        Gx::SetAlphaCompare(Gx::kCompareAlways, 0);
        Gx::SetBlendMode(Gx::kBlendTypeNone, Gx::kFactorSrcAlpha, Gx::kFactorInvSrcAlpha, Gx::kLogicClear);
        RenderInternals::SetZCompLoc(1);
    }
    // The material decides depth writes, not its owner.
    RenderInternals::EnableDepthWrite(!data->mbAlphaBlend && !data->mbAdditiveBlend);
    RenderInternals::EnableDepthTest(flags & ShaderPassInfo::kFlagDepthTest);
    RenderInternals::ForceFogOff(flags & ShaderPassInfo::kFlagFogOff);

    // The hardware takes the column-vector form: the transpose's first two rows.
    const Matrix4 m = TexCoordMatrix(*data, info->mpMesh);
    float rows[2][4];
    // The shift in u sits in m[12] and ends up in rows[0][3].
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 4; ++c)
            rows[r][c] = m.m[c * 4 + r];
    Gx::LoadTexMtxImm(rows, Gx::kTexMtx0);
    Gx::SetNumTexGens(1);
    Gx::SetTexCoordGen(0, Gx::kTexMtx0);

    RenderInternals::SetBackfaceCulling(CullingOfShaderData(data->GetCullingMode()));
    return true;
}

void SingleTextureUVAnimShader::Cleanup() const
{
    Gx::SetAlphaCompare(Gx::kCompareAlways, 0, Gx::kAlphaOpOr, Gx::kCompareAlways, 0);
    Gx::SetBlendMode(Gx::kBlendTypeNone, Gx::kFactorSrcAlpha, Gx::kFactorInvSrcAlpha, Gx::kLogicClear);
    RenderInternals::SetZCompLoc(1);
    Gx::SetTevOp(0, Gx::kTevModulate);
    Gx::SetTevOp(1, Gx::kTevModulate);
    // Without this the next mesh would inherit the material's scroll and rotation.
    Gx::SetTexCoordGen(0, Gx::kIdentityTexMtx);
    Gx::SetNumTevStages(1);
    RenderInternals::suNumTevStages = 1;
    // Stage 0 reads texture 0 again and stage 1 goes to unit 1, so Setup must run before another
    // pass.
    Gx::SetTevOrder(0, 0, 0, Gx::kChannelColor0A0);
    Gx::SetTevOrder(1, 1, 1, Gx::kChannelColor0A0);
    LightManager::EnableLighting(false);
    if (RenderContext* context = RenderContext::GetCurrent())
        context->SetDirtyStates(kCleanupDirtyMask);
}

} // namespace Qorv
