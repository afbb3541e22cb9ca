// Mission triggers: the ini switch that keeps them off, the archetypes'
// required visuals and loaded values, and the story trigger's head.
#include "framework/hooks/CGameTimer.h"
#include "framework/object/CObjectRegistry.h"
#include "game/main/QexIni.h"
#include "game/missions/CMissionTrigger.h"
#include "game/missions/CStoryMissionTrigger.h"
#include "tests/framework/level/ObjectRecordSupport.h"
#include "tests/support/LogCapture.h"
#include "tools/lib/stream/PropertyListBuilder.h"
#include "tools/lib/stream/StreamWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

using Qorv::Tools::PropertyListBuilder;
using Qorv::Tools::SObjectRecord;
using Head = CStoryMissionTrigger;

namespace {

struct ExposedStoryArchetype : CStoryMissionTriggerArchetype
{
    using CStoryMissionTriggerArchetype::_onPostStuff;
};

class MissionTriggerTest : public QorvTest::ObjectRecordTest
{
protected:
    void SetUp() override
    {
        ObjectRecordTest::SetUp();
        CGameTimer::Reset();
        g_QexIniData.mbTurnOffMissionTriggers = false;
    }
    void TearDown() override
    {
        mpTrigger.reset();
        mpArchetype.reset();
        g_QexIniData.mbTurnOffMissionTriggers = false;
        CGameTimer::Reset();
        ObjectRecordTest::TearDown();
    }

    // A story archetype as loaded with these times, and a trigger made at clock 0.
    void MakeHead(float expand, float overscaleTime, float ratio)
    {
        mpArchetype = std::make_unique<ExposedStoryArchetype>();
        mpArchetype->mfExpandTime = expand;
        mpArchetype->mfOverscaleTime = overscaleTime;
        mpArchetype->mfOverscaleRatio = ratio;
        ASSERT_EQ(0u, mpArchetype->_onPostStuff());
        mpTrigger = std::make_unique<CStoryMissionTrigger>();
        mpTrigger->SetArchetype(*mpArchetype);
        mpTrigger->SetupHead();
    }
    void At(uint32_t ms, bool near)
    {
        CGameTimer::suGameTimerLowerOrderMilliseconds = ms;
        mpTrigger->UpdateHead(near);
    }
    Head::EHeadState State() const { return mpTrigger->GetHeadState(); }
    float Scale() const { return mpTrigger->GetHeadScale(); }

    std::unique_ptr<CStoryMissionTrigger> mpTrigger;
    std::unique_ptr<ExposedStoryArchetype> mpArchetype;
};

TEST_F(MissionTriggerTest, TheIniSwitchKeepsTriggersOffAndTheLinkWaitsForTheManager)
{
    for (bool off : {false, true})
    {
        g_QexIniData.mbTurnOffMissionTriggers = off;
        Qorv::Tools::StreamWriter writer;
        const std::string name = off ? "Off" : "On";
        writer.AddObject(off ? 2 : 1, "CMissionTrigger", name.c_str())
            .List("CNamedObject", PropertyListBuilder().Bool("Start Enabled", 1));
        QorvTest::LoadStreamChunks(writer);
        auto* trigger = static_cast<CMissionTrigger*>(CObjectRegistry::spCurrentManager->GetObjectByName(name.c_str()));
        ASSERT_NE(nullptr, trigger);
        EXPECT_FALSE(trigger->IsEnabled()) << name << ": disabled at link";
        trigger->AutoEnable();
        EXPECT_EQ(!off, trigger->IsEnabled()) << name;
    }
    CNamedObject::sbStartEnabled = false; // class-wide: the next record must not inherit it
}

TEST_F(MissionTriggerTest, ArchetypesWithoutTheirVisualsFailTheirLink)
{
    QorvTest::LogCapture log;
    Qorv::Tools::StreamWriter writer;
    writer.AddObject(1, "CMissionTriggerArchetype", "NoVisual");
    writer.AddObject(2, "CStoryMissionTriggerArchetype", "NoHead");
    QorvTest::LoadStreamChunks(writer);
    EXPECT_EQ(nullptr, CObjectRegistry::spCurrentManager->GetObjectByName("NoVisual"));
    EXPECT_EQ(nullptr, CObjectRegistry::spCurrentManager->GetObjectByName("NoHead"));
    unsigned int reported = 0;
    for (const std::string& line : log.Texts(Qorv::Log::kError))
        reported += line.find("cannot be built") != std::string::npos || line.find("are required") != std::string::npos;
    EXPECT_EQ(2u, reported);
}

TEST_F(MissionTriggerTest, StoryArchetypeSquaresItsDistanceAndReplacesTimesOfZero)
{
    SObjectRecord record{1, "CStoryMissionTriggerArchetype", "Plosk", {}};
    record.List("CStoryMissionTriggerArchetype", PropertyListBuilder()
                                                     .Float("Show Head Distance", 4.0f)
                                                     .Float("Expand/Shrink Time (sec)", 0.0f)
                                                     .Float("Overscale Time (sec)", -2.0f));
    auto* archetype = QorvTest::ReadObjectRecordAs<CStoryMissionTriggerArchetype>(record);
    ASSERT_NE(nullptr, archetype);
    EXPECT_FLOAT_EQ(16.0f, archetype->mfShowHeadDistance);
    EXPECT_FLOAT_EQ(1.0f, archetype->mfExpandTime);
    EXPECT_FLOAT_EQ(1.0f, archetype->mfOverscaleTime);
    EXPECT_FLOAT_EQ(0.25f, archetype->mfOverscaleRatio);
}

// Far from load: shown, the overshoot swells to 1 + ratio and back, the head
// shrinks over the expand time and is then hidden.
TEST_F(MissionTriggerTest, AHeadFarFromLoadOvershootsShrinksAndHides)
{
    MakeHead(0.5f, 0.25f, 0.25f);
    struct SStep
    {
        uint32_t mMs;
        Head::EHeadState meState;
        float mfScale;
    };
    const SStep steps[] = {
        {0, Head::kHeadOvershootOut, 1.0f}, {125, Head::kHeadOvershootOut, 1.25f}, {250, Head::kHeadShrinking, 1.0f},
        {375, Head::kHeadShrinking, 0.75f}, {625, Head::kHeadShrinking, 0.25f},    {750, Head::kHeadHidden, 0.0f},
        {800, Head::kHeadHidden, 1.0f},
    };
    for (const SStep& step : steps)
    {
        At(step.mMs, false);
        EXPECT_EQ(step.meState, State()) << step.mMs << " ms";
        EXPECT_NEAR(step.mfScale, Scale(), 1e-4f) << step.mMs << " ms";
    }
}

// Near: the head grows from nothing at 1/expand per second, overshoots and is
// shown; with an expand time of 0 in the data growing takes a second.
TEST_F(MissionTriggerTest, AHeadGrowsOvershootsAndShowsWhenThePlayerComesNear)
{
    MakeHead(0.0f, 0.5f, 0.5f);
    At(0, false);
    At(500, false);
    At(1500, false);
    ASSERT_EQ(Head::kHeadHidden, State());
    const struct
    {
        uint32_t mMs;
        Head::EHeadState meState;
        float mfScale;
    } steps[] = {
        {2000, Head::kHeadExpanding, 0.0f},
        {2250, Head::kHeadExpanding, 0.25f},
        {2999, Head::kHeadExpanding, 0.999f},
        {3000, Head::kHeadOvershootIn, 1.0f},
        {3250, Head::kHeadOvershootIn, 1.0f + 0.5f * std::sin(2.0f * 3.14159265f * 0.25f)},
        {3500, Head::kHeadShown, 1.0f + 0.5f * std::sin(2.0f * 3.14159265f * 0.5f)},
        {3600, Head::kHeadShown, 1.0f},
    };
    for (const auto& step : steps)
    {
        At(step.mMs, true);
        EXPECT_EQ(step.meState, State()) << step.mMs << " ms";
        EXPECT_NEAR(step.mfScale, Scale(), 1e-3f) << step.mMs << " ms";
    }
}

// Coming near while the head shrinks: the shrink completes, then it grows.
TEST_F(MissionTriggerTest, NearWhileShrinkingFinishesTheShrinkThenGrows)
{
    MakeHead(0.5f, 0.25f, 0.25f);
    At(0, false);
    At(250, false);
    ASSERT_EQ(Head::kHeadShrinking, State());
    At(400, true);
    EXPECT_EQ(Head::kHeadShrinking, State());
    At(750, true);
    EXPECT_EQ(Head::kHeadHidden, State());
    At(783, true);
    EXPECT_EQ(Head::kHeadExpanding, State());
    At(1033, true);
    EXPECT_NEAR(0.5f, Scale(), 1e-4f);
}

} // namespace
