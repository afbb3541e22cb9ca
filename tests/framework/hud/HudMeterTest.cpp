// HUD meters, timers and time displays over simulated time.
#include "tests/framework/hud/HudTestSupport.h"

#include "engine/core/system/Agent.h"
#include "framework/hud/CHudFlashingParams.h"
#include "framework/hud/CHudMeter.h"
#include "framework/hud/CHudTimedisplay.h"
#include "framework/hud/CHudTimer.h"
#include "framework/object/CSimpleTimer.h"

#include <string>

namespace {

// Counts its runs and its destruction.
class MeterCountingAgent : public Qorv::Agent
{
public:
    // The counts live in the fixture and are held by reference, so they can still be read after
    // the meter has deleted the agent.
    MeterCountingAgent(int& runs, int& deaths) : mRuns(runs), mDeaths(deaths) {}
    ~MeterCountingAgent() override { ++mDeaths; }
    void Do(void* subject) override
    {
        ++mRuns;
        mpSubject = subject;
    }
    // Static, because the test reads the subject when the agent that stored it is already gone.
    static void* mpSubject;

private:
    int& mRuns;
    int& mDeaths;
};

void* MeterCountingAgent::mpSubject = nullptr;

class HudMeterTest : public QorvTest::HudTest
{
protected:
    void SetUp() override
    {
        HudTest::SetUp();
        mpElement = Element("Panel");
    }
    // Gives the object its element before Init, checks that Init reports 0 for success and enables
    // it last, so each test starts with an object that is ready to run.
    template <class T>
    T* Attached(T* object)
    {
        object->SetHudElement(mpElement);
        EXPECT_EQ(0u, object->Init());
        object->Enable();
        return object;
    }
    CHudMeter* Meter(const char* name = "Meter")
    {
        CHudMeter* meter = Make<CHudMeter>(name);
        meter->SetSpriteBank(&mBank); // definition 0: 31 x 15
        return Attached(meter);
    }
    CHudFlashingParams* Params()
    {
        auto* params = Make<CHudFlashingParams>("Blink");
        params->mfDuration = -1.0f;
        params->mfPeriod = 0.25f;
        params->mColor0 = Qorv::Color(255, 0, 0, 255);
        return params;
    }

    CHudElement* mpElement = nullptr;
    int miRuns = 0;
    int miDeaths = 0;
};

TEST_F(HudMeterTest, TheFillSkipsTheBottomOffsetAndGrowsFromItsAlignedEdge)
{
    CHudMeter* meter = Meter();
    meter->SetBottomOffsetFraction(0.2f);
    // The width is 31 x (progress - offset) / (1 - offset). With an offset of 0.2, a progress of
    // 0.6 gives 31 x 0.4 / 0.8 = 15.5. Progress at or below the offset gives an empty bar, not a
    // negative width.
    const struct
    {
        float progress;
        float width;
    } cases[] = {{0.1f, 0.0f}, {0.2f, 0.0f}, {0.6f, 15.5f}, {1.0f, 31.0f}};
    for (const auto& c : cases)
    {
        meter->SetMeterProgress(c.progress);
        EXPECT_NEAR(c.width, meter->GetAtom().GetWidth(), 1e-4) << "progress " << c.progress;
        EXPECT_EQ(15.0f, meter->GetAtom().GetHeight()) << "the full height";
    }

    CHudSprite* left = Make<CHudSprite>("Left");
    CHudSprite* right = Make<CHudSprite>("Right");
    meter->SetEndCaps(left, right);
    // With the offset back at 0 a progress of 0.5 fills 15.5, which the right cap's position is
    // worked out from.
    meter->SetBottomOffsetFraction(0.0f);
    meter->SetPosition(100.0f, 50.0f);
    meter->SetMeterProgress(0.5f);
    EXPECT_EQ(100.0f, left->GetX());
    // The right cap sits at 98.5% of the filled width, not at its very end: 100 + 15.2675 =
    // 115.2675. It follows the fill, while the left cap stays at the meter's own x.
    EXPECT_NEAR(100.0f + 0.985f * 15.5f, right->GetX(), 1e-4);
    // 50 + 15 / 2 = 57.5.
    EXPECT_EQ(57.5f, right->GetY()) << "top alignment puts the caps half the height down";
}

TEST_F(HudMeterTest, ProgressInTimeArrivesAfterItsSecondsAndRunsTheAgentOnce)
{
    CHudMeter* meter = Meter();
    // A new meter starts full, so this runs from 1.0 down to 0.5 over two seconds.
    meter->SetMeterProgressInTime(0.5f, 2.0f, new MeterCountingAgent(miRuns, miDeaths));
    // Seven ticks make 1.75 s, one tick short of the end: 1.0 - 0.5 x 1.75 / 2 = 0.5625.
    for (int i = 0; i < 7; ++i)
        Tick(0.25f);
    EXPECT_NEAR(0.5625f, meter->GetMeterProgress(), 1e-5) << "constant speed";
    EXPECT_EQ(0, miRuns);
    Tick(0.25f);
    // Compared exactly: on arrival the progress is the target itself, with no rounding left over
    // from the steps.
    EXPECT_EQ(0.5f, meter->GetMeterProgress());
    EXPECT_EQ(1, miRuns);
    EXPECT_EQ(meter, MeterCountingAgent::mpSubject);
    EXPECT_EQ(1, miDeaths) << "the meter frees the agent it ran";
    Tick(0.25f);
    EXPECT_EQ(1, miRuns);

    meter->SetMeterProgressInTime(0.5f, 2.0f, new MeterCountingAgent(miRuns, miDeaths));
    Tick(0.25f);
    EXPECT_EQ(1, miRuns) << "already there: nothing runs";
    EXPECT_EQ(2, miDeaths) << "and the unused agent is not leaked";

    // The target is held to the range from 0 up, so the meter heads for 0 in one second. Half way
    // from 0.5 that is 0.25, which it could not be if it were on its way to -3.
    meter->SetMeterProgressInTime(-3.0f, 1.0f, new MeterCountingAgent(miRuns, miDeaths));
    Tick(0.5f);
    meter->StopMeterProgressIfMoving();
    EXPECT_EQ(0.25f, meter->GetMeterProgress()) << "frozen where it was";
    Tick(1.0f);
    EXPECT_EQ(0.25f, meter->GetMeterProgress());
    EXPECT_EQ(1, miRuns);
    // Stopping drops the waiting agent: it is freed but does not run, so deaths go up while runs
    // stay at 1.
    EXPECT_EQ(3, miDeaths);

    meter->SetMeterProgressInTime(1.0f, 0.0f, new MeterCountingAgent(miRuns, miDeaths));
    EXPECT_EQ(1.0f, meter->GetMeterProgress()) << "no time snaps at once";
    // A tick of no length is enough for the agent to have run, since the move has no time left to
    // wait for.
    Tick(0.0f);
    EXPECT_EQ(2, miRuns);
}

TEST_F(HudMeterTest, TheMeterAndItsBackgroundFlashAtOrBelowTheFlashingFraction)
{
    CHudMeter* meter = Meter();
    CHudSprite* background = Make<CHudSprite>("Back");
    meter->SetBackground(background);
    meter->SetFlashBackground(true);
    meter->SetFlashParams(-1.0f, 0.5f, 0.0f, 0.5f);
    meter->SetFlashingFraction(0.25f);
    // Exactly on the fraction still counts as low, and 0.26 is just above it. The background
    // follows the meter both ways because SetFlashBackground is on.
    meter->SetMeterProgress(0.25f);
    EXPECT_TRUE(meter->IsFlashing());
    EXPECT_TRUE(background->IsFlashing());
    meter->SetMeterProgress(0.26f);
    EXPECT_FALSE(meter->IsFlashing());
    EXPECT_FALSE(background->IsFlashing());
}

TEST_F(HudMeterTest, TimerFormatsPrintTheSameTimeFourWays)
{
    CHudTimer* timer = Attached(Make<CHudTimer>("Clock"));
    // 65.5 s is 1 minute, 5 seconds and 50 hundredths. Format 3 pads each part to two digits, 2
    // keeps all the seconds together, 0 is a plain decimal and 1 leaves the seconds unpadded. The
    // precision sets the decimals in formats 0 and 1, and a request for 20 is cut to nine.
    const struct
    {
        int format;
        int precision;
        const char* expected;
    } cases[] = {{3, 2, "01:05:50"}, {2, 2, "65:50"}, {0, 1, "65.5"}, {1, 2, "1:5.50"}, {0, 20, "65.500000000"}};
    for (const auto& c : cases)
    {
        timer->SetFormat(c.format, c.precision);
        timer->Reset(65.5f);
        EXPECT_EQ(c.expected, QorvTest::ShownAscii(timer)) << "format " << c.format << " precision " << c.precision;
    }
}

TEST_F(HudMeterTest, TimersCountWithinTheirLimitsAndWarnOnlyWhenArmedAtReset)
{
    CHudTimer* timer = Attached(Make<CHudTimer>("Clock"));
    timer->SetFormat(0, 0);
    timer->SetLimits(0.0f, 12.0f);
    timer->SetWarningTime(10.0f);
    // Reset is what arms the warning, and there are no flashing parameters yet, so this run passes
    // 10 seconds without flashing.
    timer->Reset(11.0f);
    timer->SetFlashParams(Params());
    timer->Start(true);
    // Two seconds down from 11 leave 9, already below the warning time.
    for (int i = 0; i < 8; ++i)
        Tick(0.25f);
    EXPECT_EQ(9.0f, timer->GetTime());
    EXPECT_EQ("9", QorvTest::ShownAscii(timer));
    EXPECT_FALSE(timer->IsFlashing()) << "the parameters came after the reset";

    // The parameters are there now, so this reset arms the warning. One second takes 10.5 to 9.5
    // and the flashing starts.
    timer->Reset(10.5f);
    timer->Start(true);
    Tick(1.0f);
    EXPECT_TRUE(timer->IsFlashing());
    for (int i = 0; i < 20; ++i)
        Tick(1.0f);
    EXPECT_EQ(0.0f, timer->GetTime()) << "held at the lower limit";
    // False counts up. Eleven seconds from 0 reach 11, above the warning time of 10, and the next
    // 5 would make 16 but stop at the upper limit of 12.
    timer->Start(false);
    for (int i = 0; i < 11; ++i)
        Tick(1.0f);
    EXPECT_FALSE(timer->IsFlashing()) << "back above the warning time";
    Tick(5.0f);
    EXPECT_EQ(12.0f, timer->GetTime());
    timer->Stop();
    Tick(1.0f);
    EXPECT_EQ(12.0f, timer->GetTime());
}

TEST_F(HudMeterTest, TimeDisplaysRoundSecondsUpAndFollowTheirTimer)
{
    CHudTimedisplay* display = Attached(Make<CHudTimedisplay>("Countdown"));
    // The seconds are rounded up before they are split into minutes, so 59.2 becomes 60 and shows
    // as 1:00. Anything above zero shows at least 0:01, and 0:00 means exactly no time.
    const struct
    {
        float seconds;
        const char* expected;
    } cases[] = {{59.2f, "1:00"}, {0.5f, "0:01"}, {61.0f, "1:01"}, {0.0f, "0:00"}, {600.0f, "10:00"}};
    for (const auto& c : cases)
    {
        display->SetTime(c.seconds);
        EXPECT_EQ(c.expected, QorvTest::ShownAscii(display)) << c.seconds;
    }

    auto* timer = new CSimpleTimer();
    ASSERT_EQ(0u, timer->Init());
    // Managed on purpose, so that the check after SetTimer can see the flag being cleared.
    CGameObject::ManageObject(timer);
    timer->Start(30.0f, true, false);
    display->SetTimer(timer);
    EXPECT_FALSE(timer->GetFlags() & CGameObject::kFlagManaged) << "the display owns it now";
    EXPECT_EQ("0:30", QorvTest::ShownAscii(display));
    // 30 - 1.5 = 28.5, rounded up to 29. The frame of zero length lets the display catch up
    // without more time passing.
    Tick(1.5f);
    Frame(0.0f);
    EXPECT_EQ("0:29", QorvTest::ShownAscii(display));

    display->SetFlashParams(Params());
    display->SetFlashThreshold(10.0f);
    // 28.5 - 20 = 8.5, below the threshold of 10.
    Tick(20.0f);
    Frame(0.0f);
    EXPECT_TRUE(display->IsFlashing());
    // Taken while the timer is alive. Its pointer may not be used after the display is destroyed,
    // but a handle can still be looked up and gives null for a dead object.
    const uint32_t handle = timer->GetHandle();
    CGameObject::DestroyObject(display);
    EXPECT_EQ(nullptr, CGameObject::FromHandle(handle)) << "the timer goes with its display";
}

TEST_F(HudMeterTest, ADisplaySurvivesItsTimerExpiringAndDestroyingItself)
{
    CHudTimedisplay* display = Attached(Make<CHudTimedisplay>("Countdown"));
    auto* timer = new CSimpleTimer();
    ASSERT_EQ(0u, timer->Init());
    timer->Start(2.0f, false, false);
    display->SetTimer(timer);
    Tick(1.0f);
    Frame(0.0f);
    EXPECT_EQ("0:01", QorvTest::ShownAscii(display));
    // One second was left, so the timer expires in this tick. The purge then removes it for good,
    // and the display must have let go of its pointer by that time.
    Tick(2.0f);
    CGameObject::PurgeDeadObjects();
    EXPECT_EQ(nullptr, display->GetTimer());
    Frame(0.0f);
    EXPECT_EQ("0:01", QorvTest::ShownAscii(display)) << "the last time it saw stays";
}

} // namespace
