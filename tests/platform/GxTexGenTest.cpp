// Indirect stages, swap tables and generated coordinates: what the commands
// leave for a backend and the arithmetic it follows.
#include "platform/gx/GxTexGen.h"
#include "platform/gx/GxTev.h"
#include "tests/support/RecordingGxBackend.h"

#include <gtest/gtest.h>

#include <vector>

namespace Gx = Qorv::Gx;

namespace {

struct GxTexGenTest : testing::Test
{
    std::vector<uint32_t> mFifo = std::vector<uint32_t>(4096);
    void SetUp() override { Gx::Init(mFifo.data(), static_cast<uint32_t>(mFifo.size() * 4)); }
    void TearDown() override { Gx::Shutdown(); }
};

} // namespace

TEST_F(GxTexGenTest, IndirectAndSwapCommandsLeaveTheirState)
{
    QorvTest::RecordingGxBackend gpu;
    Gx::IndirectState state;
    const float offsets[2][3] = {{0.25f, 0.0f, 0.0f}, {0.0f, 0.5f, 0.0f}};
    Gx::SetIndTexOrder(0, 2, 3);
    Gx::SetIndTexMtx(Gx::kIndTexMtx0, offsets, -1);
    Gx::SetNumIndStages(1);
    Gx::SetTevIndirect(2, 0, Gx::kItf8, Gx::kItbST, Gx::kIndTexMtx0);
    Gx::SetTevSwapModeTable(Gx::kTevSwap1, Gx::kChRed, Gx::kChGreen, Gx::kChBlue, Gx::kChRed);
    Gx::SetTevSwapMode(0, Gx::kTevSwap1, Gx::kTevSwap1);
    Gx::SetTexCoordGen2(2, Gx::kTgMtx3x4, Gx::kTgPos, 2);
    Gx::Flush();
    for (const Gx::Command& command : gpu.mCommands)
        Gx::TrackIndirect(state, command);
    EXPECT_EQ(1u, state.muNumIndStages);
    EXPECT_EQ(2, state.maIndStages[0].muTexCoord);
    EXPECT_EQ(3, state.maIndStages[0].muTexMap);
    EXPECT_EQ(0.5f, state.maaafIndMtx[0][1][1]);
    EXPECT_EQ(-1, state.maiIndExponent[0]);
    EXPECT_EQ(Gx::kIndTexMtx0, state.maTevInd[2].muMatrix);
    EXPECT_EQ(Gx::kItbST, state.maTevInd[2].muBias);
    EXPECT_EQ(1, state.maaSwap[0][1]);
    EXPECT_EQ(Gx::kChRed, state.maaSwapTable[1][3]);
    EXPECT_EQ(Gx::kTgPos, state.maaTexGen[2][1]);

    Gx::SetTevDirect(2);
    Gx::Flush();
    Gx::TrackIndirect(state, gpu.mCommands.back());
    EXPECT_EQ(Gx::kIndTexMtxNone, state.maTevInd[2].muMatrix);
}

TEST_F(GxTexGenTest, IndirectOffsetsAndSwapsFollowTheHardwaresArithmetic)
{
    const float offsets[2][3] = {{0.25f, 0.0f, 0.0f}, {0.0f, 0.5f, 0.0f}};
    float out[2];
    const uint8_t texel[2] = {192, 0};
    // Biased: 64 and -128, through the matrix and halved by the exponent.
    Gx::EvalIndirectOffset(texel, Gx::kItbST, offsets, -1, out);
    EXPECT_FLOAT_EQ(8.0f, out[0]);
    EXPECT_FLOAT_EQ(-32.0f, out[1]);
    // Unbiased bytes are signed: 192 is -64.
    Gx::EvalIndirectOffset(texel, Gx::kItbNone, offsets, 1, out);
    EXPECT_FLOAT_EQ(-32.0f, out[0]);
    EXPECT_FLOAT_EQ(0.0f, out[1]);

    const uint8_t colour[4] = {10, 20, 30, 40};
    const uint8_t redAsAlpha[4] = {0, 1, 2, 0};
    uint8_t swapped[4];
    Gx::EvalSwap(colour, redAsAlpha, swapped);
    EXPECT_EQ(10, swapped[3]);
    EXPECT_EQ(20, swapped[1]);

    // A 3 x 4 matrix divides by its third row.
    const float rows[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 2, 0};
    const float position[3] = {3.0f, 1.0f, 0.5f};
    Gx::EvalTexGen(rows, Gx::kTgMtx3x4, position, out);
    EXPECT_FLOAT_EQ(3.0f, out[0]);
    EXPECT_FLOAT_EQ(1.0f, out[1]);
}

// The texturing words of a program key: the plain state packs to nothing, and
// what a draw cannot see (stages past the count, an indirect stage past the
// indirect count, the type of an unused coordinate) leaves them alone.
TEST(GxTexturingKeyTest, PacksOnlyWhatTheProgramUses)
{
    auto pack = [](const Gx::IndirectState& state, uint32_t stages) {
        std::vector<uint64_t> words(Gx::kTexturingWords);
        Gx::PackTexturingKey(state, stages, words.data());
        return words;
    };
    const Gx::IndirectState plain;
    const std::vector<uint64_t> none(Gx::kTexturingWords, 0);
    EXPECT_EQ(none, pack(plain, 16));

    Gx::IndirectState state;
    state.maTevInd[3] = {0, Gx::kItbST, Gx::kIndTexMtx0};
    state.maaSwap[3][1] = 2;
    EXPECT_EQ(none, pack(state, 3)) << "stage 3 is not drawn";
    EXPECT_NE(none[4], pack(state, 4)[4]) << "its swap is";
    EXPECT_EQ(none[2], pack(state, 4)[2]) << "its indirect stage is past the count";
    state.muNumIndStages = 1;
    EXPECT_NE(none[2], pack(state, 4)[2]);

    Gx::IndirectState generated;
    generated.maaTexGen[1][1] = Gx::kTgNrm;
    EXPECT_EQ(none, pack(generated, 1)) << "coordinate 1 is past the generation count";
    generated.muNumTexGens = 2;
    EXPECT_NE(none, pack(generated, 1));
    generated.maaSwapTable[2][0] = Gx::kChAlpha;
    EXPECT_NE(pack(generated, 1)[1], none[1]);
}
