// The texture-animating and environment-mapped material shaders: their
// texture-coordinate matrices, stages, depth and blend choices, and the
// environment map's start-up texture and heading.
#include "engine/core/io/MemSerialData.h"
#include "engine/core/math/MatrixMath.h"
#include "engine/core/math/Scalar.h"
#include "engine/core/property/CoreProperties.h"
#include "engine/core/property/PropertyFactory.h"
#include "engine/core/system/Status.h"
#include "engine/gfx/anim/AnimFactory.h"
#include "engine/gfx/device/GfxFileUtil.h"
#include "engine/gfx/device/GfxProperties.h"
#include "engine/gfx/device/RenderContext.h"
#include "engine/gfx/device/RenderInternals.h"
#include "engine/gfx/render/LightManager.h"
#include "engine/gfx/shader/EnvMapShader.h"
#include "engine/gfx/shader/ShaderFactory.h"
#include "engine/gfx/shader/Shaders.h"
#include "engine/gfx/shader/UVAnimShader.h"
#include "engine/gfx/texture/Texture.h"
#include "platform/gx/Gx.h"
#include "platform/gx/GxTexGen.h"
#include "tests/engine/gfx/OwnRenderContext.h"
#include "tests/support/RecordingGxBackend.h"
#include "tools/lib/gfx/ShaderDataRecordWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <vector>

namespace Gx = Qorv::Gx;
using namespace Qorv;
using Tools::SShaderDataSource;

namespace {
// Gives a test its own render context, a recording GX backend and world and view matrices set to
// identity. The tests follow one pattern: fill shader data, run a pass, call Sent(), then compare
// the returned commands or mpGpu->mState with values worked out by hand. Factories and the light
// manager are process-wide, so SetUp registers shaders just once but resets the lights for each
// test.
class MaterialShaderTest : public testing::Test
{
protected:
    void SetUp() override
    {
        PropertyFactory::Init();
        CoreProperties::Init();
        GfxProperties::Init();
        if (!AnimFactory::IsInitialized())
            AnimFactory::Init(nullptr);
        // Shaders::Init registers the whole built-in set, so one id is enough to tell whether an
        // earlier test has already done it.
        if (!ShaderFactory::IsRegistered(SingleTextureUVAnimShader::kId))
            Shaders::Init(nullptr);
        mRender.emplace(64 * 1024);
        mpGpu = mRender->Gpu();
        mpContext = mRender->Context();
        // With world and view both identity, view-space normals and positions equal the values a
        // test feeds in, and the environment map's heading is 0.
        mpContext->GetMatrix(RenderContext::kMatrixWorld) = Matrix4::IDENTITY;
        mpContext->GetMatrix(RenderContext::kMatrixView) = Matrix4::IDENTITY;
        LightManager::Init();
        // A fatal failure here makes gtest skip the test body, so no test runs without the lists
        // that textures are pushed into. TearDown still runs.
        ASSERT_TRUE(GfxFileUtil::CreateLoadingManagers());
    }
    void TearDown() override
    {
        // The loading lists and the lights go first, while the context still exists. mpGpu and
        // mpContext point into mRender and must not be used after the reset.
        GfxFileUtil::DestroyLoadingManagers();
        LightManager::Init();
        mRender.reset();
    }

    // Returns the commands run since the previous call. Tests also call it for its effect alone,
    // before reading mState or to empty the record between cases.
    std::vector<Gx::Command> Sent() { return mRender->Sent(); }
    // The rows last loaded into a texture matrix slot.
    static std::vector<float> Matrix(const std::vector<Gx::Command>& sent, uint32_t slot)
    {
        // A later load of the same slot overwrites the earlier one, so the result is what a draw
        // would use. It stays empty when the slot was never loaded.
        std::vector<float> rows;
        for (const Gx::Command& c : sent)
            if (c.meKind == Gx::kCmdLoadTexMtx && c.mauArgs[0] == slot)
                rows.assign(c.mafValues, c.mafValues + 12);
        return rows;
    }
    // Runs one source vector through the loaded rows with the GX model's own texture-coordinate
    // generation. The rows must be the twelve values of a slot that was loaded.
    static void Map(const std::vector<float>& rows, Gx::ETexGenType type, float x, float y, float z, float out[2])
    {
        const float source[3] = {x, y, z};
        Gx::EvalTexGen(rows.data(), type, source, out);
    }

    // Writes the source with the data tools and reads it back with the engine, so a test covers
    // both sides of the format. The caller owns the returned reference and must call RemoveRef.
    ShaderData* ReadRecord(const SShaderDataSource& source)
    {
        Tools::BigEndianWriter out;
        Tools::WriteShaderDataRecord(out, source);
        // The stream is opened on this buffer, so the bytes live in a member that outlasts the
        // local stream.
        mBytes = out.Data();
        MemSerialData stream;
        stream.Open(mBytes.data(), static_cast<unsigned int>(mBytes.size()), nullptr);
        return ShaderData::ReadRecord(&stream, nullptr);
    }

    // An optional lets SetUp build the context after the factories are ready, and lets TearDown
    // destroy it at a chosen point.
    std::optional<QorvTest::OwnRenderContext> mRender;
    QorvTest::RecordingGxBackend* mpGpu = nullptr;
    RenderContext* mpContext = nullptr;
    std::vector<uint8_t> mBytes;
};

} // namespace

// ---------------------------------------------------------------- UV animation

TEST_F(MaterialShaderTest, UVParametersMapTextureCoordinateZero)
{
    struct SCase
    {
        const char* name;
        float repeatU, offsetU, rotation;
        float s, t, expectS, expectT;
    };
    // Traced for s = 0.3, t = 0.8: repeat 2 gives 2 * 0.3 - 1 = -0.4, and offset 0.25 gives 0.55.
    // Half a turn goes round the centre (0.5, 0.5), so 0.3 becomes 0.7 and 0.8 becomes 0.2. The
    // two u parameters must leave t at 0.8.
    const SCase cases[] = {
        {"identity", 1.0f, 0.0f, 0.0f, 0.3f, 0.8f, 0.3f, 0.8f},
        {"repeat u 2 gives 2s - 1", 2.0f, 0.0f, 0.0f, 0.3f, 0.8f, -0.4f, 0.8f},
        {"offset u 0.25 gives s + 0.25", 1.0f, 0.25f, 0.0f, 0.3f, 0.8f, 0.55f, 0.8f},
        {"rotation pi gives (1 - s, 1 - t)", 1.0f, 0.0f, Qorv::kPi, 0.3f, 0.8f, 0.7f, 0.2f},
    };
    SingleTextureUVAnimShader shader;
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        SingleTextureUVAnimShaderData data;
        data.mfRepeatU = c.repeatU;
        data.mfOffsetU = c.offsetU;
        data.mfRotation = c.rotation;
        ShaderPassInfo info;
        info.mpShaderData = &data;
        // Returning true tells the caller that the pass has already put the UV transform into the
        // texture matrix.
        EXPECT_TRUE(shader.SetupPass(0, &info)) << "the mesh must not apply its own UV transform again";
        const std::vector<Gx::Command> sent = Sent();
        const std::vector<float> rows = Matrix(sent, 0);
        // Must stop the test here, because Map reads through the pointer of this vector.
        ASSERT_FALSE(rows.empty());
        float st[2];
        Map(rows, Gx::kTgMtx2x4, c.s, c.t, 0.0f, st);
        EXPECT_NEAR(c.expectS, st[0], 1e-5f);
        EXPECT_NEAR(c.expectT, st[1], 1e-5f);
        shader.Cleanup();
        // Drops the clean-up's commands, so the next case finds just its own matrix load.
        Sent();
    }
}

TEST_F(MaterialShaderTest, UVMaterialDecidesDepthWritesAndCompareLocation)
{
    struct SCase
    {
        const char* name;
        bool alphaBlend, additive;
        uint16_t flags;
        bool depthWrite, zBefore, blends;
    };
    const uint16_t owner = ShaderPassInfo::kFlagDepthWrite;
    // The material can overrule its owner. Opaque data writes depth even with flags 0, while alpha
    // blend and additive switch writes off although the owner asks for them. Additive still
    // compares depth before texturing; alpha blend does not. In the last row the owner's blend
    // flag turns blending on for opaque data, and depth writes stay on.
    const SCase cases[] = {
        {"opaque, owner without depth writes", false, false, 0, true, true, false},
        {"alpha blend, owner with depth writes", true, false, owner, false, false, true},
        {"additive", false, true, owner, false, true, true},
        {"opaque, owner blending", false, false, ShaderPassInfo::kFlagBlend | 0x80, true, false, true},
    };
    SingleTextureUVAnimShader shader;
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        SingleTextureUVAnimShaderData data;
        data.mbAlphaBlend = c.alphaBlend;
        data.mbAdditiveBlend = c.additive;
        ShaderPassInfo info;
        info.mpShaderData = &data;
        info.muRenderFlags = c.flags;
        // No Cleanup runs between the cases, so a pass has to set these states itself and cannot
        // lean on what the previous case left behind.
        shader.SetupPass(0, &info);
        Sent();
        // Depth writing is read from the engine's own record, the other two from the backend after
        // Sent() has run the commands.
        EXPECT_EQ(c.depthWrite, RenderInternals::IsDepthWriteEnabled());
        EXPECT_EQ(c.zBefore, mpGpu->mState.mbZBeforeTexturing);
        EXPECT_EQ(c.blends, mpGpu->mState.meBlendType == Gx::kBlendTypeBlend);
    }
}

// ---------------------------------------------------------------- environment map

TEST_F(MaterialShaderTest, SplayTextureHoldsItsCoordinatesInFourByFourTiles)
{
    ASSERT_NE(nullptr, DualTextureEnvMapShader::spPixels);
    const uint8_t* pixels = DualTextureEnvMapShader::spPixels;
    // The first tile's first row, then its second row.
    const uint8_t firstTile[] = {0, 0, 1, 0, 2, 0, 3, 0, 0, 1, 1, 1};
    for (size_t i = 0; i < sizeof(firstTile); ++i)
        EXPECT_EQ(firstTile[i], pixels[i]) << i;
    // One tile holds 16 texels of 2 bytes, so the second one begins at byte 32.
    EXPECT_EQ(4, pixels[32]) << "the second tile starts at x = 4";
    // 256 texels make 64 tiles across, and 64 * 16 texels * 2 bytes = 2048 bytes for four lines.
    EXPECT_EQ(2 * 1024, DualTextureEnvMapShader::SplayTexelOffset(0, 4)) << "a row of 64 tiles per 4 lines";
    // Both steps leave remainder 1 when divided by 4, so the samples wander through the positions
    // inside a tile. For x = 13, y = 17 the offset is 2 * (4 * 1024 + 3 * 16 + 1 * 4 + 1) = 8298.
    for (uint32_t y = 0; y < 256; y += 17)
        for (uint32_t x = 0; x < 256; x += 13)
        {
            const uint32_t at = 2 * ((y / 4) * 1024 + (x / 4) * 16 + (y % 4) * 4 + (x % 4));
            ASSERT_EQ(x, pixels[at]);
            ASSERT_EQ(y, pixels[at + 1]);
        }
}

TEST_F(MaterialShaderTest, HeadingOffsetFollowsTheViewsYaw)
{
    EXPECT_NEAR(0.0f, DualTextureEnvMapShader::HeadingOffset(Matrix4::IDENTITY), 1e-6f);
    Matrix4 yaw;
    MatrixRotateY(yaw, Qorv::kPi / 2.0f);
    const float quarter = DualTextureEnvMapShader::HeadingOffset(yaw);
    // The offset is a fraction of a full turn. Either direction of rotation is accepted here; the
    // next check requires that the opposite yaw gives the complement, as in 0.25 + 0.75 = 1.
    EXPECT_TRUE(std::fabs(quarter - 0.25f) < 1e-5f || std::fabs(quarter - 0.75f) < 1e-5f) << quarter;
    MatrixRotateY(yaw, -Qorv::kPi / 2.0f);
    EXPECT_NEAR(1.0f, quarter + DualTextureEnvMapShader::HeadingOffset(yaw), 1e-5f) << "the other way round";

    // Looking straight down: the heading comes from the up vector.
    Matrix4 down;
    // A quarter turn about X makes the view direction vertical, so it has no horizontal part to
    // take a heading from.
    MatrixRotateX(down, Qorv::kPi / 2.0f);
    Matrix4 turned;
    MatrixRotateY(yaw, Qorv::kPi / 2.0f);
    MatrixMult(turned, yaw, down);
    const float straight = DualTextureEnvMapShader::HeadingOffset(down);
    EXPECT_FALSE(std::isnan(straight));
    // The heading for looking straight down is not pinned to a value. What counts is that it is a
    // number and that a quarter turn of yaw still moves it by 0.25.
    EXPECT_NEAR(0.25f, std::fabs(DualTextureEnvMapShader::HeadingOffset(turned) - straight), 1e-5f);
}

TEST_F(MaterialShaderTest, EnvMapRecordCountsSelectionsAndForcesTheMapsWraps)
{
    Texture* textures[4];
    for (Texture*& texture : textures)
    {
        texture = Texture::Create();
        // The push order fixes the numbers that records use. They count from 1, so "EnvMap" 3
        // below means textures[2].
        Texture::LoadingManager.PushBack(texture);
    }
    SShaderDataSource source;
    source.muShaderId = DualTextureEnvMapShader::kId;
    source.muTextureCount = 4;
    source.mProperties = Tools::PropertyListBuilder()
                             .Texture("BaseTexture", 1)
                             .Texture("BaseTexture1", 2)
                             .Texture("EnvMap", 3)
                             .Texture("ShininessMask", 4)
                             .Float("Shininess", 0.5f)
                             .Bool("UseTexAlphaAsShininess", 1);
    ShaderData* read = ReadRecord(source);
    ASSERT_NE(nullptr, read);
    auto* data = static_cast<DualTextureEnvMapShaderData*>(read);
    // The record names four textures, but the selections cover the two base textures and leave out
    // the environment map and the mask.
    EXPECT_EQ(2u, data->GetNumTextureSelections());
    EXPECT_EQ(textures[1], data->GetTextureForSelection(1));
    EXPECT_EQ(textures[2], data->mpEnvMap);
    EXPECT_TRUE(data->mbUseTexAlphaAsShininess);
    EXPECT_EQ(0u, textures[2]->GetWrapS()) << "repeats round the horizon";
    EXPECT_EQ(1u, textures[2]->GetWrapT()) << "clamps at the poles";
    // The wrap is checked twice: as the engine's own value and as the GX value that the table
    // translates it to. The modified flag shows that the forced wrap changed the texture's state.
    EXPECT_EQ(seTextureWrap[1], textures[2]->GetState().muWrapT);
    EXPECT_TRUE(textures[2]->GetState().mbModified);
    read->RemoveRef();
}

// The records of ids 4 and 7 read back whole and copy whole, though their
// passes program nothing.
TEST_F(MaterialShaderTest, UVAnimatedEnvMapAndSpecularWashRecordsKeepEveryField)
{
    Texture* textures[2];
    for (Texture*& texture : textures)
    {
        texture = Texture::Create();
        Texture::LoadingManager.PushBack(texture);
    }
    // The floats are exact in binary, so the checks below can use EXPECT_EQ without a tolerance.
    Tools::SEnvMapParams params;
    params.mauBaseTextures[0] = 1;
    params.muEnvMap = 2;
    params.mfAlpha = 0.5f;
    params.mfShininess = 0.25f;
    params.mfAlphaTestRef = 0.75f;
    params.mbAlphaBlend = true;
    params.mbUseConstantAlpha = true;
    params.mUV.mfOffsetU = 0.125f;
    params.mUV.mfRepeatV = 3.0f;
    params.mUV.mfRotation = 1.5f;
    params.mfSpecularPower = 8.0f;
    params.mfLinearAttenuation = 0.5f;
    for (uint32_t id : {DualTextureUVAnimEnvMapShader::kId, DualTextureSpecularWashShader::kId})
    {
        SCOPED_TRACE(id);
        SShaderDataSource source;
        source.muShaderId = id;
        source.muTextureCount = 2;
        source.mProperties = Tools::EnvMapProperties(id, params);
        ShaderData* read = ReadRecord(source);
        ASSERT_NE(nullptr, read);
        ShaderData* copy = ShaderFactory::CreateShaderData(id);
        ASSERT_NE(nullptr, copy);
        copy->CopyParamsFromSrc(read);
        // The same expectations run on the record as read and on its copy, so a field missed by
        // CopyParamsFromSrc shows up just like one missed by the reader.
        for (ShaderData* data : {read, copy})
        {
            const auto* d = static_cast<const DualTextureRecordShaderData*>(data);
            EXPECT_EQ(textures[0], data->GetBaseTexture());
            EXPECT_EQ(textures[1], d->mpSecondTexture);
            EXPECT_EQ(0.125f, d->mfOffsetU);
            EXPECT_EQ(3.0f, d->mfRepeatV);
            EXPECT_EQ(1.5f, d->mfRotation);
            EXPECT_EQ(0.5f, d->mfAlpha);
            EXPECT_EQ(0.25f, d->mfShininess);
            EXPECT_EQ(0.75f, d->mfAlphaTestRef);
            EXPECT_TRUE(d->mbUseConstantAlpha);
            EXPECT_TRUE(data->IsTransparent()) << "alpha blend";
            // The two specular fields belong to the wash data class, so the cast is valid for that
            // id alone.
            if (id == DualTextureSpecularWashShader::kId)
            {
                const auto* wash = static_cast<const DualTextureSpecularWashShaderData*>(data);
                EXPECT_EQ(8.0f, wash->mfSpecularPower);
                EXPECT_EQ(0.5f, wash->mfLinearAttenuation);
            }
        }
        copy->RemoveRef();
        read->RemoveRef();
    }
}

TEST_F(MaterialShaderTest, EnvMapStagesWeightTheReflectionByShininess)
{
    Texture* base = Texture::Create();
    Texture* env = Texture::Create();
    DualTextureEnvMapShader shader;
    struct SCase
    {
        const char* name;
        bool texAlphaShines;
        uint8_t stage2C;      // the environment's weight
        uint8_t stage1AlphaB; // vertex alpha, or the konst shininess
        uint8_t stage1AlphaOut;
    };
    // Stage 1 prepares the alpha that stage 2 reads. With constant shininess the konst weights the
    // reflection, and stage 1 puts its product with vertex alpha in register 2. With base alpha as
    // shininess, stage 1 multiplies by the konst into register 1, whose alpha A1 then becomes the
    // weight.
    const SCase cases[] = {
        {"shininess constant", false, Gx::kCcKonst, Gx::kCaRasA, Gx::kTevReg2},
        {"base alpha as shininess", true, Gx::kCcA1, Gx::kCaKonst, Gx::kTevReg1},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        DualTextureEnvMapShaderData data;
        data.SetBaseTexture(base);
        data.mpEnvMap = env;
        // Assigning mpEnvMap directly goes past any setter, so the test adds the reference that
        // data holds.
        env->AddRef();
        data.mfShininess = 0.5f;
        data.mbUseTexAlphaAsShininess = c.texAlphaShines;
        ShaderPassInfo info;
        info.mpShaderData = &data;
        shader.Setup();
        EXPECT_TRUE(shader.SetupPass(0, &info));
        const std::vector<Gx::Command> sent = Sent();
        const Gx::State& s = mpGpu->mState;
        EXPECT_EQ(3u, s.muNumTevStages);
        // 0.5 * 255 = 127.5, cut down to 127.
        EXPECT_EQ(127, s.maaTevKColor[1][3]);
        // The inputs are a, b, c, d, and the stage adds b * c to d. The reflection is therefore
        // scaled by the weight and added on top of the previous stage's colour.
        EXPECT_EQ(Gx::kCcTexC, s.maTev[2].mauColorIn[1]);
        EXPECT_EQ(c.stage2C, s.maTev[2].mauColorIn[2]);
        EXPECT_EQ(Gx::kCcPrev, s.maTev[2].mauColorIn[3]);
        EXPECT_EQ(c.stage1AlphaB, s.maTev[1].mauAlphaIn[1]);
        EXPECT_EQ(c.stage1AlphaOut, s.maTev[1].mauAlphaOp[4]);
        // Output alpha: the constant alpha times A2.
        EXPECT_EQ(Gx::kCaKonst, s.maTev[2].mauAlphaIn[1]);
        EXPECT_EQ(Gx::kCaA2, s.maTev[2].mauAlphaIn[2]);

        // Coordinate 1 from the view-space normal: u = 0.35 nx + h, v = 0.4 ny + 0.5.
        float st[2];
        // The normal (1, 1, 0) gives u = 0.35 + 0, as the heading h is 0 under the identity view,
        // and v = 0.4 + 0.5 = 0.9.
        Map(Matrix(sent, 1), Gx::kTgMtx2x4, 1.0f, 1.0f, 0.0f, st);
        EXPECT_NEAR(0.35f, st[0], 1e-5f);
        EXPECT_NEAR(0.9f, st[1], 1e-5f);
        // Coordinate 2 from the position, projected: (0.5 - x / z, 0.5 - y / z).
        Map(Matrix(sent, 2), Gx::kTgMtx3x4, 1.0f, -0.5f, -2.0f, st);
        // 0.5 - 1 / -2 = 1.0 and 0.5 - (-0.5 / -2) = 0.25.
        EXPECT_NEAR(1.0f, st[0], 1e-5f);
        EXPECT_NEAR(0.25f, st[1], 1e-5f);
        shader.Cleanup();
        Sent();
    }
    base->RemoveRef();
    env->RemoveRef();
}

TEST_F(MaterialShaderTest, UVAnimatedEnvMapAndSpecularWashDrawWithThePreviousState)
{
    for (uint32_t id : {DualTextureUVAnimEnvMapShader::kId, DualTextureSpecularWashShader::kId})
    {
        SCOPED_TRACE(id);
        SurfaceShader* shader = ShaderFactory::GetSurfaceShader(id);
        ASSERT_NE(nullptr, shader);
        ShaderData* data = ShaderFactory::CreateShaderData(id);
        ASSERT_NE(nullptr, data);
        // Drops whatever was recorded up to here, so the emptiness check below covers just Setup,
        // SetupPass and Cleanup.
        Sent();
        ShaderPassInfo info;
        info.mpShaderData = data;
        shader->Setup();
        EXPECT_FALSE(shader->SetupPass(0, &info));
        shader->Cleanup();
        EXPECT_TRUE(Sent().empty()) << "nothing programmed";
        data->RemoveRef();
    }
    EXPECT_EQ(0u, ShaderFactory::GetSurfaceShader(DualTextureSpecularWashShader::kId)->GetNumPasses());
}
