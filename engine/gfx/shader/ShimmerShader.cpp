/*
 * Makes a tiling offset texture at start-up and programs a pass that reads the frame copy at the
 * mesh's own screen position, shifted by that texture. CalcWarp draws the tables and calls
 * CalcWarpTexel for each texel; passes only read the result. Update moves the offsets in the
 * material data, which SetupPass turns into the warp's texture matrix. Cleanup has to follow a
 * pass, because later draws would inherit its indirect stage and write masks.
 */
#include "engine/gfx/shader/ShimmerShader.h"

#include "engine/core/math/Matrix4.h"
#include "engine/core/math/MatrixMath.h"
#include "engine/core/math/Random.h"
#include "engine/core/math/Scalar.h"
#include "engine/core/memory/Memory.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyTypeIds.h"
#include "engine/gfx/device/GfxMemTokens.h"
#include "engine/gfx/device/OffscreenBufferManager.h"
#include "engine/gfx/device/RenderContext.h"
#include "engine/gfx/device/RenderInternals.h"
#include "engine/gfx/render/LightManager.h"
#include "engine/gfx/render/Mesh.h"
#include "engine/gfx/shader/LambertShader.h"
#include "platform/gx/GxTexGen.h"
#include "platform/gx/GxTexture.h"

#include <cmath>
#include <cstddef>
#include <cstring>

namespace Qorv {

PropertyList ShimmerShaderData::sPropertyList;
const OffscreenBuffer* ShimmerShader::spOffscreenBuffer = nullptr;
ShimmerWarpData ShimmerShader::sWarpData = {};
Gx::TexObj ShimmerShader::sWarpTexObj;
uint8_t* ShimmerShader::spWarpTexels = nullptr;

namespace {

PropertyListRegistrant sShimmer("ShimmerShaderData", ShimmerShaderData::InitPropertyList,
                                &ShimmerShaderData::sPropertyList);
constexpr float kExtraScale = 1.0f;

// Set while a pass without a frame copy has colour writes off.
bool sbWritesOff = false;

// Takes one whole repeat off, which shows no jump because the warp texture repeats: -0.99 moved by
// -0.014 gives -1.004 and becomes -0.004. Only one is taken, so inputs from -2 to 2 end within -1
// to 1.
float wrapOffset(float offset)
{
    if (std::fabs(offset) > 1.0f)
        offset -= offset > 0.0f ? 1.0f : -1.0f;
    return offset;
}

} // namespace

void ShimmerShaderData::InitPropertyList()
{
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    if (sPropertyList.GetCount() != 0 && sPropertyList.AllAdded())
        return;
    sPropertyList.Clear();
    sPropertyList.AddNewProperty(kPropertyTypeFloat, "ScrollSpeedU", offsetof(ShimmerShaderData, mfScrollSpeedU));
    sPropertyList.AddNewProperty(kPropertyTypeFloat, "ScrollSpeedV", offsetof(ShimmerShaderData, mfScrollSpeedV));
    sPropertyList.AddNewProperty(kPropertyTypeFloat, "WarpStrength", offsetof(ShimmerShaderData, mfWarpStrength));
#pragma GCC diagnostic pop
}

void ShimmerShaderData::CopyParamsFromSrc(ShaderData* source)
{
    const auto* other = static_cast<ShimmerShaderData*>(source);
    mfScrollSpeedU = other->mfScrollSpeedU;
    mfScrollSpeedV = other->mfScrollSpeedV;
    mfScrollOffsetU = other->mfScrollOffsetU;
    mfScrollOffsetV = other->mfScrollOffsetV;
    mfWarpStrength = other->mfWarpStrength;
}

void ShimmerShaderData::Update(float dt)
{
    mfScrollOffsetU = wrapOffset(mfScrollOffsetU + mfScrollSpeedU * dt);
    mfScrollOffsetV = wrapOffset(mfScrollOffsetV + mfScrollSpeedV * dt);
}

void CalcWarpTexel(float& u, float& v, float x, float y, const ShimmerWarpData& data)
{
    // The field is the sum of a sin(py) sin(px); its slope along x brings out the factor i, along
    // y the factor j, and the common 2 pi is left out. Whole-number frequencies make it repeat
    // every 1, so opposite edges of the texture meet without a seam.
    float su = 0.0f, sv = 0.0f;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
        {
            const int e = 4 * i + j;
            const float a = data.mafA[e];
            if (a == 0.0f)
                continue;
            const float py = kTwoPi * (static_cast<float>(j) * y + data.mafC[e]);
            const float px = kTwoPi * (static_cast<float>(i) * x + data.mafB[e]);
            su += a * static_cast<float>(i) * std::sin(py) * std::cos(px);
            sv += a * static_cast<float>(j) * std::cos(py) * std::sin(px);
        }
    u = data.mfOutputScale * su;
    v = data.mfOutputScale * sv;
}

void CalcWarp(ShimmerWarpData& data, void* texels)
{
    // j is the outer loop although the element is 4 i + j; swapping the loops would hand the
    // random draws to other elements and change the pattern.
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i)
        {
            const int e = 4 * i + j;
            const int squares = i * i + j * j;
            // The division keeps fine ripples weak: (1, 0) is divided by 1, (3, 3) by 18. The
            // constant term would divide by zero, so it is 0 and takes no draw.
            data.mafA[e] = squares > 0 ? (2.0f * frand1() - 1.0f) / static_cast<float>(squares) : 0.0f;
            data.mafB[e] = frand1();
            data.mafC[e] = frand1();
        }
    const uint32_t n = 1u << data.muSizeShift;
    auto* out = static_cast<uint8_t*>(texels);
    for (uint32_t y = 0; y < n; ++y)
        for (uint32_t x = 0; x < n; ++x)
        {
            float u = 0.0f, v = 0.0f;
            CalcWarpTexel(u, v, 2.0f * static_cast<float>(x) / static_cast<float>(n) - 1.0f,
                          2.0f * static_cast<float>(y) / static_cast<float>(n) - 1.0f, data);
            // Texels lie in tiles of 16, and a row of tiles holds 4 n texels. With n = 32, (5, 6)
            // is 9 within its tile, plus 16 for one tile across and 128 for one row down: 153, so
            // bytes 306 and 307.
            const uint32_t index = ((y % 4) * 4 + (x % 4)) + (x / 4) * 16 + (y / 4) * 4 * n;
            // With draws from 0 to 1, u and v stay within about 0.52 either way, which keeps the
            // bytes between 61 and 194 and the narrowing cast in range.
            out[index * 2] = static_cast<uint8_t>(static_cast<int>(128.0f + 127.0f * u));
            out[index * 2 + 1] = static_cast<uint8_t>(static_cast<int>(128.0f + 127.0f * v));
        }
}

void ShimmerShader::Init()
{
    PendingSurfaceShader::Init();
    PlatformInit();
}

void ShimmerShader::PlatformInit()
{
    // CalcWarp below reads both values. 1 << 5 must equal kWarpSize, since the buffer is sized
    // from kWarpSize but filled from the shift.
    sWarpData.muSizeShift = 5;
    sWarpData.mfOutputScale = 0.12598425f; // 16 / 127
    const uint32_t bytes = Gx::GetTexBufferSize(kWarpSize, kWarpSize, Gx::kTfIA8, false, 0);
    if (!spWarpTexels) // made once for the run; a second registration draws the tables again into it
        spWarpTexels = static_cast<uint8_t*>(Memory::Malloc(bytes, &GfxOsMemTokenDefault, 32));
    Gx::InitTexObj(sWarpTexObj, spWarpTexels, kWarpSize, kWarpSize, Gx::kTfIA8, Gx::kRepeat, Gx::kRepeat, false, bytes);
    Gx::InitTexObjFilter(sWarpTexObj, Gx::kLinear, Gx::kLinear);
    CalcWarp(sWarpData, spWarpTexels);
}

void ShimmerShader::CalcScreenTextureProjectionMatrix(Matrix4& out, const Matrix4& projection)
{
    unsigned int frameWidth = 640, frameHeight = 480;
    RenderContext::GetFrameBufferDimensions(frameWidth, frameHeight);
    Vector4 viewport(0.0f, 0.0f, static_cast<float>(frameWidth), static_cast<float>(frameHeight));
    if (RenderContext* context = RenderContext::GetCurrent())
        viewport = context->GetViewport();
    const float w = static_cast<float>(frameWidth), h = static_cast<float>(frameHeight);
    const float sx = viewport.z / w, sy = viewport.w / h, ox = viewport.x / w, oy = viewport.y / h;
    const float k = 0.5f * kExtraScale;
    out = Matrix4::IDENTITY;
    // Dividing by q = -z gives 0.5 sx times the projected x, plus 0.5 sx + ox, so -1..1 lands on
    // the viewport's share of the frame. For a full-frame viewport and projection.m[0] = 1, the
    // point (1, 0, -2) gives s = 1.5 and q = 2, hence 0.75. The y scale is negative because
    // texture rows run downwards.
    out.m[0] = sx * k * projection.m[0];
    out.m[5] = -sy * k * projection.m[5];
    out.m[8] = -0.5f * sx - ox;
    out.m[9] = -0.5f * sy - oy;
    out.m[10] = -1.0f;
    out.m[15] = 1.0f;
    out.m[11] = 0.0f;
    out.m[14] = 0.0f;
}

bool ShimmerShader::SetupPass(unsigned int pass, ShaderPassInfo* info) const
{
    (void)pass;
    auto* data = static_cast<ShimmerShaderData*>(info->mpShaderData);
    // Exponent 1 below doubles the matrix and undoes this half: the default strength 0.5 goes in
    // as 0.25 and acts as 0.5, so a warp byte of 144, 16 above centre, moves the lookup by 8
    // texels.
    const float strength = 0.5f * data->mfWarpStrength;
    const float offsets[2][3] = {{strength, 0.0f, 0.0f}, {0.0f, strength, 0.0f}};
    Gx::SetIndTexMtx(Gx::kIndTexMtx0, offsets, 1);
    Gx::SetZMode(true, Gx::kCompareLEqual, true);
    RenderInternals::SetBackfaceCulling(kCullingNone);
    Gx::SetBlendMode(Gx::kBlendTypeNone, Gx::kFactorOne, Gx::kFactorOne, Gx::kLogicCopy);
    Gx::SetAlphaCompare(Gx::kCompareAlways, 0, Gx::kAlphaOpOr, Gx::kCompareAlways, 0);
    LightManager::EnableLighting(false);

    if (spOffscreenBuffer)
        Gx::LoadTexObj(spOffscreenBuffer->GetTexObj(), 0);
    else
    {
        // The draw still runs but writes no colour or alpha. The pass is const, so a file-level
        // flag tells Cleanup to turn the writes back on.
        Gx::SetColorUpdate(false);
        Gx::SetAlphaUpdate(false);
        sbWritesOff = true;
    }
    if (spWarpTexels)
        Gx::LoadTexObj(sWarpTexObj, 1);

    // The screen lookup: world, view, then the frame copy's projection.
    Matrix4 screen;
    Matrix4 world = Matrix4::IDENTITY, view = Matrix4::IDENTITY, projection = Matrix4::IDENTITY;
    if (RenderContext* context = RenderContext::GetCurrent())
    {
        world = context->GetMatrix(RenderContext::kMatrixWorld);
        view = context->GetMatrix(RenderContext::kMatrixView);
        projection = context->GetMatrix(RenderContext::kMatrixProjection);
    }
    CalcScreenTextureProjectionMatrix(screen, projection);
    screen = MatrixProduct(world, MatrixProduct(view, screen));
    float rows[3][4];
    // Matrices here multiply row vectors while the hardware takes columns, so column r becomes row
    // r; the third row yields q.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            rows[r][c] = screen.m[c * 4 + r];
    Gx::LoadTexMtxImm3x4(rows, Gx::kTexMtx0);

    // The warp coordinates, scrolled, through the mesh's UV scale and offset.
    Matrix4 warp;
    MatrixTranslate(warp, data->mfScrollOffsetU, data->mfScrollOffsetV, 0.0f);
    if (info->mpMesh && info->mpMesh->HasTexCoordTransform())
    {
        const float* uv = info->mpMesh->GetTexCoordTransform();
        Matrix4 scale;
        MatrixScale(scale, uv[0], uv[1], 1.0f);
        scale.m[12] = uv[2];
        scale.m[13] = uv[3];
        // The mesh transform goes first, so its scale does not stretch the scroll: with scale 2,
        // offset 0.25 and scroll 0.1, coordinate 0.5 becomes 1.35.
        warp = MatrixProduct(scale, warp);
    }
    const float warpRows[2][4] = {{warp.m[0], warp.m[4], warp.m[8], warp.m[12]},
                                  {warp.m[1], warp.m[5], warp.m[9], warp.m[13]}};
    Gx::LoadTexMtxImm(warpRows, Gx::kTexMtx1);
    Gx::SetTexCoordGen2(0, Gx::kTgMtx3x4, Gx::kTgPos, Gx::kTexMtx0);
    Gx::SetTexCoordGen2(1, Gx::kTgMtx2x4, Gx::kTgTex0, Gx::kTexMtx1);

    Gx::SetNumTevStages(1);
    Gx::SetNumIndStages(1);
    Gx::SetNumTexGens(2);
    Gx::SetNumChans(0);
    Gx::SetIndTexOrder(0, 1, 1);
    // Signed offsets: the warp bytes less 128.
    Gx::SetTevIndirect(0, 0, Gx::kItf8, Gx::kItbST, Gx::kIndTexMtx0);
    Gx::SetTevOrder(0, 0, 0, Gx::kChannelNull);
    Gx::SetTevOp(0, Gx::kTevReplace);

    // Overrides the depth write that SetZMode switched on above: the mesh is tested against depth
    // but leaves none of its own.
    RenderInternals::EnableDepthWrite(false);
    RenderInternals::SetBackfaceCulling(CullingOfShaderData(data->GetCullingMode()));
    return true;
}

void ShimmerShader::Cleanup() const
{
    Gx::SetNumTevStages(1);
    RenderInternals::suNumTevStages = 1;
    Gx::SetTevOrder(0, 0, 0, Gx::kChannelColor0A0);
    Gx::SetTevOp(0, Gx::kTevModulate);
    LightManager::EnableLighting(false);
    // The pass set these state kinds directly, so the context is told that what it last sent no
    // longer holds.
    if (RenderContext* context = RenderContext::GetCurrent())
        context->SetDirtyStates(kCleanupDirtyMask);
    // An indirect stage left on would go on warping the next mesh's texture.
    Gx::SetNumIndStages(0);
    Gx::SetTevDirect(0);
    Gx::SetNumTexGens(1);
    Gx::SetNumChans(1);
    Gx::SetTexCoordGen2(0, Gx::kTgMtx2x4, Gx::kTgTex0, Gx::kIdentityTexMtx);
    if (sbWritesOff)
    {
        Gx::SetColorUpdate(true);
        Gx::SetAlphaUpdate(true);
        sbWritesOff = false;
    }
    RenderInternals::EnableDepthWrite(true);
}

} // namespace Qorv
