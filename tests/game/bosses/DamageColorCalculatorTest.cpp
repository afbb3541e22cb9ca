// The boss hit flash: one rise for two starts, a sustain restarted by a hit,
// a hit in the fade rising back as far as the fade fell, and the idle answer.
#include "game/bosses/CDamageColorCalculator.h"

#include <cstdint>

#include "framework/hooks/CGameTimer.h"

#include <gtest/gtest.h>

namespace {

using Calc = CDamageColorCalculator;

class DamageColorCalculatorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        muSaved = CGameTimer::suGameTimerLowerOrderMilliseconds;
        // Near the wrap: the phase times must hold across it.
        CGameTimer::suGameTimerLowerOrderMilliseconds = 0xFFFFFF00u;
        mParams.mFlashColor = Qorv::FloatColor(1.0f, 0.0f, 0.0f, 1.0f);
        mParams.mBaseColor = Qorv::FloatColor(0.0f, 0.0f, 0.0f, 1.0f);
        mParams.mfAttackTime = 0.2f;
        mParams.mfSustainTime = 0.3f;
        mParams.mfReleaseTime = 0.4f;
        mCalc.SetParams(&mParams);
    }
    void TearDown() override { CGameTimer::suGameTimerLowerOrderMilliseconds = muSaved; }

    // Advances the clock by ms and updates once with that step.
    int Step(uint32_t ms)
    {
        CGameTimer::suGameTimerLowerOrderMilliseconds += ms;
        return mCalc.Update(static_cast<float>(ms) / 1000.0f);
    }
    // Ticks of 10 ms until the phase changes from the current one; the milliseconds it took.
    int UntilPhaseLeaves(Calc::EPhase phase)
    {
        int ms = 0;
        while (mCalc.GetPhase() == phase && ms < 5000)
        {
            Step(10);
            ms += 10;
        }
        return ms;
    }

    SDamageColorParams mParams;
    Calc mCalc;
    uint32_t muSaved = 0;
};

TEST_F(DamageColorCalculatorTest, AFreshCalculatorIsIdleWhiteAndAnswersOne)
{
    Calc fresh;
    EXPECT_EQ(&Calc::sDefaultDamageColorParams, fresh.GetParams());
    EXPECT_EQ(Qorv::Color(255, 255, 255, 255), fresh.GetCurrentColor());
    EXPECT_EQ(Calc::kPhaseIdle, fresh.GetPhase());
    EXPECT_EQ(0x80000000u, fresh.GetPhaseStart() - CGameTimer::GetMilliseconds()) << "half the range away";
    EXPECT_EQ(1, fresh.Update(0.1f));
    EXPECT_EQ(1, fresh.Update(0.1f));
    const SDamageColorParams& d = Calc::sDefaultDamageColorParams;
    EXPECT_FLOAT_EQ(0.1f, d.mfAttackTime);
    EXPECT_FLOAT_EQ(0.1f, d.mfSustainTime);
    EXPECT_FLOAT_EQ(0.15f, d.mfReleaseTime);
    EXPECT_FLOAT_EQ(0.3f, d.mBaseColor.r);
    EXPECT_FLOAT_EQ(1.0f, d.mFlashColor.r);
}

// Start twice on an idle flash: one rise over the attack time, then a
// sustain, a release and idle again, answering 0 until the last update.
TEST_F(DamageColorCalculatorTest, TwoStartsWhenIdleGiveOneFullFlash)
{
    mCalc.Start();
    EXPECT_EQ(Qorv::Color(0, 0, 0, 255), mCalc.GetCurrentColor());
    mCalc.Start();
    EXPECT_EQ(Calc::kPhaseAttack, mCalc.GetPhase());
    EXPECT_EQ(200u, mCalc.GetPhaseLength());
    EXPECT_NEAR(200, UntilPhaseLeaves(Calc::kPhaseAttack), 10) << "one rise of the attack time";
    EXPECT_EQ(255, mCalc.GetCurrentColor().r);
    EXPECT_EQ(Calc::kPhaseSustain, mCalc.GetPhase());
    EXPECT_EQ(300u, mCalc.GetPhaseLength());
    EXPECT_EQ(300, UntilPhaseLeaves(Calc::kPhaseSustain));
    EXPECT_EQ(400u, mCalc.GetPhaseLength());
    int answer = 0;
    int ms = 0;
    while (answer == 0 && ms < 5000)
    {
        answer = Step(10);
        ms += 10;
    }
    EXPECT_EQ(1, answer);
    EXPECT_NEAR(400, ms, 10);
    EXPECT_EQ(Calc::kPhaseIdle, mCalc.GetPhase());
    EXPECT_EQ(0, mCalc.GetCurrentColor().r) << "back at the base colour";
}

TEST_F(DamageColorCalculatorTest, AStartInTheSustainHoldsForAFullSustainFromThen)
{
    mCalc.Start();
    UntilPhaseLeaves(Calc::kPhaseAttack);
    Step(200);
    mCalc.Start();
    EXPECT_EQ(Calc::kPhaseSustain, mCalc.GetPhase());
    EXPECT_EQ(300, UntilPhaseLeaves(Calc::kPhaseSustain));
    EXPECT_EQ(255, mCalc.GetCurrentColor().r) << "the flash colour held";
}

// Half-way through the release the colour has fallen half-way; a hit rises
// back to the flash colour in half the attack time.
TEST_F(DamageColorCalculatorTest, AStartHalfwayThroughTheReleaseRisesBackInHalfTheAttack)
{
    mCalc.Start();
    UntilPhaseLeaves(Calc::kPhaseAttack);
    UntilPhaseLeaves(Calc::kPhaseSustain);
    ASSERT_EQ(Calc::kPhaseRelease, mCalc.GetPhase());
    for (int i = 0; i < 20; ++i)
        Step(10);
    EXPECT_NEAR(127, mCalc.GetCurrentColor().r, 2);
    mCalc.Start();
    EXPECT_EQ(Calc::kPhaseAttack, mCalc.GetPhase());
    EXPECT_EQ(400u, mCalc.GetPhaseLength()) << "the release's length stays";
    EXPECT_NEAR(100, UntilPhaseLeaves(Calc::kPhaseAttack), 10);
    EXPECT_EQ(255, mCalc.GetCurrentColor().r);
}

// A block whose release time is 0 fades at once; a hit at that moment rises over the whole attack time.
TEST_F(DamageColorCalculatorTest, AZeroReleaseTimeRisesBackOverTheWholeAttack)
{
    mParams.mfReleaseTime = 0.0f;
    mCalc.Start();
    UntilPhaseLeaves(Calc::kPhaseAttack);
    UntilPhaseLeaves(Calc::kPhaseSustain);
    ASSERT_EQ(Calc::kPhaseRelease, mCalc.GetPhase());
    mCalc.Start();
    EXPECT_NEAR(200, UntilPhaseLeaves(Calc::kPhaseAttack), 10);
}

} // namespace
