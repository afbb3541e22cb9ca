// The zombie and UV-animation override shaders as the device sees them.
#include "framework/render/COverrideShaders.h"

#include "engine/gfx/device/Color.h"
#include "engine/gfx/device/RenderContext.h"
#include "engine/gfx/device/RenderInternals.h"
#include "engine/gfx/render/LightManager.h"
#include "engine/gfx/shader/LambertShader.h"
#include "engine/gfx/shader/ShaderFactory.h"
#include "engine/gfx/shader/Shaders.h"
#include "engine/gfx/shader/UVAnimShader.h"
#include "tests/engine/gfx/OwnRenderContext.h"
#include "tests/support/RecordingGxBackend.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

namespace Gx = Qorv::Gx;
using Qorv::ShaderPassInfo;

namespace {

// Copies the four bytes into a vector, so that gtest compares them by value and prints them on a
// mismatch; a bare pointer would be compared by address. The caller must pass at least four
// readable bytes.
std::vector<int> ColourBytes(const uint8_t* rgba)
{
    return std::vector<int>(rgba, rgba + 4);
}

// Each test gets a render context of its own, while the shader registrations are reached through
// static calls and carry over from one test to the next.
struct COverrideShadersTest : testing::Test
{
    // Optional, so that SetUp can build the context after the shaders are registered and TearDown
    // can destroy it by resetting the member.
    std::optional<QorvTest::OwnRenderContext> mRender;

    void SetUp() override
    {
        // The engine's shaders are set up only if no earlier test in the process has done so; the
        // Lambert shader's id stands for the whole set.
        if (!Qorv::ShaderFactory::IsRegistered(Qorv::LambertShader::kId))
            Qorv::Shaders::Init(nullptr);
        RegisterOverrideShaders();
        mRender.emplace(16384, QorvTest::OwnRenderContext::kDefaultGpu);
        Qorv::LightManager::Init();
    }
    void TearDown() override { mRender.reset(); }
};

} // namespace

// SetUp has already registered both shaders, so the call in the body is at least the second one.
// The factory must still return the same singletons afterwards.
TEST_F(COverrideShadersTest, BothAreRegisteredUnderTheirIdsOnceWhateverTheCalls)
{
    RegisterOverrideShaders();
    EXPECT_EQ(&CZombieShader::GetInstance(), Qorv::ShaderFactory::GetSurfaceShader(201));
    EXPECT_EQ(&CUVAnimOverrideShader::GetInstance(), Qorv::ShaderFactory::GetSurfaceShader(200));
    EXPECT_EQ(201u, CZombieShader::GetInstance().GetId());
    EXPECT_EQ(200u, CUVAnimOverrideShader::GetInstance().GetId());
    EXPECT_EQ(1u, CZombieShader::GetInstance().GetNumPasses());
    EXPECT_EQ(nullptr, Qorv::ShaderFactory::CreateShaderData(201)) << "no shader data of their own";
}

TEST_F(COverrideShadersTest, TheZombieAddsHalfItsTintAndBlendsBackToTheTextureByItsAlpha)
{
    QorvTest::RecordingGxBackend backend;
    // The odd 101 shows how halving rounds: 200, 101 and 40 become 100, 50 and 20, while the alpha
    // of 77 is passed on whole.
    Qorv::Color tint(200, 101, 40, 77);
    Qorv::LambertShaderData data;
    ShaderPassInfo info;
    info.mpShaderData = &data;
    info.mpEffectShaderData = &tint;
    const CZombieShader& zombie = CZombieShader::GetInstance();
    EXPECT_FALSE(zombie.SetupPass(0, &info));
    // The recorder's state is read only after a flush, here and after Cleanup.
    Gx::Flush();
    const Gx::State& s = backend.mState;
    EXPECT_EQ(4u, s.muNumTevStages);
    // The count is checked twice, once as the device received it and once as RenderInternals holds
    // it, so the two can't drift apart unnoticed.
    EXPECT_EQ(4u, Qorv::RenderInternals::suNumTevStages);
    EXPECT_EQ((std::vector<int16_t>{100, 50, 20, 77}),
              std::vector<int16_t>(s.maaTevColor[Gx::kTevReg1], s.maaTevColor[Gx::kTevReg1] + 4));
    // d + (1 - c) a + c b: half the tint plus grey and texture mixed by the tint's alpha.
    EXPECT_EQ((std::vector<int>{Gx::kCcPrev, Gx::kCcTexC, Gx::kCcA1, Gx::kCcC1}),
              std::vector<int>(s.maTev[1].mauColorIn, s.maTev[1].mauColorIn + 4));
    EXPECT_EQ(Gx::kTevReg2, s.maTev[2].mauColorOp[4]) << "the lighting goes to register 2";
    EXPECT_EQ(Gx::kTevReg2, s.maTev[2].mauAlphaOp[4]) << "leaving the alpha of stage 1 alone";
    // The third colour input is the c of the formula above, so the lighting kept in register 2
    // scales the last stage's colour; for alpha, the rasterised alpha takes that place.
    EXPECT_EQ(Gx::kCcC2, s.maTev[3].mauColorIn[2]);
    EXPECT_EQ(Gx::kCaRasA, s.maTev[3].mauAlphaIn[2]);
    zombie.Cleanup();
    Gx::Flush();
    // Cleanup has to undo the four stages, the alpha compare and the late depth test, or the next
    // thing drawn would inherit them.
    EXPECT_EQ(1u, s.muNumTevStages);
    EXPECT_TRUE(s.mbZBeforeTexturing);
    EXPECT_EQ(Gx::kCompareAlways, s.meAlphaComp0);
    EXPECT_EQ(3u, s.maTev[3].muTexMap) << "stage n back on texture map n";
}

TEST_F(COverrideShadersTest, TheZombieKeepsTheLambertAlphaTestOrBlending)
{
    // One row holds the material's settings and render flags, followed by the device state they
    // must lead to. The id picks the kind of Lambert data: 1 for the full one, 6 for the simple
    // one.
    struct Case
    {
        uint32_t id;
        bool alphaTest, alphaBlend, zWriteWithBlend;
        uint16_t flags;
        Gx::ECompare compare;
        uint8_t reference;
        Gx::EBlendType blend;
        bool zBeforeTexturing, zUpdate;
    };
    // Rows with 0 in place of this flag show that depth writes stay off without it, even where the
    // material asks for them while blending.
    const uint16_t write = ShaderPassInfo::kFlagDepthWrite;
    const Case cases[] = {
        {1, true, false, false, write, Gx::kCompareGreater, 127, Gx::kBlendTypeNone, false, true},
        {1, false, true, false, write, Gx::kCompareGreater, 0, Gx::kBlendTypeBlend, false, false},
        {1, false, true, true, write, Gx::kCompareGreater, 0, Gx::kBlendTypeBlend, false, true},
        {1, false, true, true, 0, Gx::kCompareGreater, 0, Gx::kBlendTypeBlend, false, false},
        {1, false, false, false, write, Gx::kCompareAlways, 0, Gx::kBlendTypeNone, true, true},
        {6, true, false, false, 0, Gx::kCompareGreater, 127, Gx::kBlendTypeNone, false, false},
        {6, false, false, false, write, Gx::kCompareAlways, 0, Gx::kBlendTypeNone, true, true},
    };
    for (const Case& c : cases)
    {
        // A new recorder for each row, so a value recorded for one case can't satisfy the next.
        QorvTest::RecordingGxBackend backend;
        Qorv::LambertShaderData lambert;
        lambert.mbAlphaTest = c.alphaTest;
        // The reference is scaled to a byte and cut: 0.5 * 255 = 127.5, which gives the 127 in the
        // table. Rows without the test expect 0, although the same 0.5 is set.
        lambert.mfAlphaTestRef = 0.5f;
        lambert.mbAlphaBlend = c.alphaBlend;
        lambert.mbZWriteWithBlend = c.zWriteWithBlend;
        // Only the alpha test is set here; the rows with id 6 all have blending off.
        Qorv::SimpleLambertShaderData simple;
        simple.mbAlphaTest = c.alphaTest;
        simple.mfAlphaTestRef = 0.5f;
        ShaderPassInfo info;
        // The cast gives both branches of the conditional a common type; two pointers to different
        // derived structs would not compile.
        info.mpShaderData = c.id == 1 ? static_cast<Qorv::ShaderData*>(&lambert) : &simple;
        info.muRenderFlags = c.flags;
        CZombieShader::GetInstance().SetupPass(0, &info);
        Gx::Flush();
        const Gx::State& s = backend.mState;
        const auto where = testing::Message() << "id " << c.id << " test " << c.alphaTest << " blend " << c.alphaBlend
                                              << " zwrite " << c.zWriteWithBlend << " flags " << c.flags;
        EXPECT_EQ(c.compare, s.meAlphaComp0) << where;
        EXPECT_EQ(c.reference, s.muAlphaRef0) << where;
        EXPECT_EQ(c.blend, s.meBlendType) << where;
        EXPECT_EQ(c.zBeforeTexturing, s.mbZBeforeTexturing) << where;
        EXPECT_EQ(c.zUpdate, Qorv::RenderInternals::sbZUpdate) << where;
        // Puts the device state back before the next row sets up its own.
        CZombieShader::GetInstance().Cleanup();
    }
}

TEST_F(COverrideShadersTest, TheOverrideColoursScrollingTextureMeshesAndLeavesOthersToTheirShader)
{
    QorvTest::RecordingGxBackend backend;
    Qorv::Color colour(10, 200, 30, 255);
    Qorv::SingleTextureUVAnimShaderData scrolling;
    Qorv::LambertShaderData lambert;
    // A diffuse unlike the override colour, so the checks can tell which of the two reached the
    // device.
    lambert.GetMaterial().mDiffuse = Qorv::Color(90, 91, 92, 255);
    ShaderPassInfo info;
    info.mpEffectShaderData = &colour;
    const CUVAnimOverrideShader& override = CUVAnimOverrideShader::GetInstance();
    // A reference, so the same name shows the state after each of the two setups.
    const Gx::State& s = backend.mState;

    // The override is told which shader the mesh normally uses before its pass is set up; that
    // choice decides between the flat colour and the mesh's own look.
    override.SetupEffectShader(Qorv::ShaderFactory::GetSurfaceShader(2));
    info.mpShaderData = &scrolling;
    EXPECT_FALSE(override.SetupPass(0, &info));
    Gx::Flush();
    EXPECT_EQ((std::vector<int>{10, 200, 30, 255}), ColourBytes(s.maaChanMatColor[0]));
    EXPECT_EQ((std::vector<int>{10, 200, 30, 255}), ColourBytes(s.maaChanAmbColor[0]));
    EXPECT_EQ(colour, Qorv::RenderInternals::sMaterialAmbientColor);
    EXPECT_EQ(1u, s.muNumTevStages);
    EXPECT_EQ(Gx::kTexMapNull, s.maTev[0].muTexMap) << "no texture";
    override.Cleanup();

    // The effect colour is still in info, so finding the Lambert diffuse below proves that the
    // override ignored it and did not merely lack one.
    override.SetupEffectShader(Qorv::ShaderFactory::GetSurfaceShader(1));
    info.mpShaderData = &lambert;
    override.SetupPass(0, &info);
    Gx::Flush();
    EXPECT_EQ((std::vector<int>{90, 91, 92, 255}), ColourBytes(s.maaChanMatColor[0])) << "the Lambert material";
    override.Cleanup();
}
