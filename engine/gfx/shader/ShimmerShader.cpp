#include "engine/gfx/shader/ShimmerShader.h"

#include "engine/core/math/Random.h"
#include "engine/core/memory/Memory.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyTypeIds.h"
#include "engine/gfx/device/GfxMemTokens.h"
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

constexpr float kTwoPi = 6.28318530717958647692f;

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
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i)
        {
            const int e = 4 * i + j;
            const int squares = i * i + j * j;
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
            const uint32_t index = ((y % 4) * 4 + (x % 4)) + (x / 4) * 16 + (y / 4) * 4 * n;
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
    sWarpData.muSizeShift = 5;
    sWarpData.mfOutputScale = 0.12598425f; // 16 / 127
    const uint32_t bytes = Gx::GetTexBufferSize(kWarpSize, kWarpSize, Gx::kTfIA8, false, 0);
    if (!spWarpTexels) // made once for the run; a second registration draws the tables again into it
        spWarpTexels = static_cast<uint8_t*>(Memory::Malloc(bytes, &GfxOsMemTokenDefault, 32));
    Gx::InitTexObj(sWarpTexObj, spWarpTexels, kWarpSize, kWarpSize, Gx::kTfIA8, Gx::kRepeat, Gx::kRepeat, false, bytes);
    Gx::InitTexObjFilter(sWarpTexObj, Gx::kLinear, Gx::kLinear);
    CalcWarp(sWarpData, spWarpTexels);
}

} // namespace Qorv
