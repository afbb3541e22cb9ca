// The AI actors of the demo's second level: the README's run at the ball
// lightning's first zap on Dummy2, and the level loaded in-process with one
// least human given behaviours and tuning of a test's own.
#include "tests/framework/main/GameTestSupport.h"
#include "tests/game/ai/RecordingBehavior.h"
#include "tests/game/world/DemoRun.h"

#include "engine/core/io/FileIO.h"
#include "framework/hooks/CGameTimer.h"
#include "framework/hooks/SIniData.h"
#include "framework/main/Game.h"
#include "framework/object/CGameObject.h"
#include "framework/object/CObjectRegistry.h"
#include "framework/state/GameState.h"
#include "game/ai/CGameOidAI.h"
#include "game/ai/CParamBlockAI_Base.h"
#include "game/actors/CGameOidLocalAvatar.h"
#include "game/state/CPlayer.h"
#include "game/state/CPlayerManager.h"
#include "game/ai/CLocatorProp.h"
#include "game/state/CParamBlockWorld.h"
#include "tests/support/BuildPaths.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

using Qorv::Vector3;
using QorvTest::RecordingBehaviorBlock;

// The least human the in-process test tunes: the level's Dummy5, which stands
// apart; its locator waits for the solo leg's script, so the test enables it.
constexpr const char* kTunedHuman = "Dummy5";

// The number in a log line "<prefix><number><rest>", or -1 without such a line.
long long demoAINumberAfter(const std::string& log, const std::string& prefix)
{
    const size_t at = log.find(prefix);
    if (at == std::string::npos)
        return -1;
    long long value = -1;
    return std::sscanf(log.c_str() + at + prefix.size(), "%lld", &value) == 1 ? value : -1;
}

QORV_DEMO_STOPS("--log-level debug", QorvTest::kBallFirstZapFrames);

// The ball's first zap hurts Dummy2 for player 0: in that tick it turns on the
// firing alien as a hostile (type 0) of priority 2. Its blind "DummyAI" block
// lets only the damage give it that focus; the hostile sighting raises its
// fear to the block's "Max Fear" 100, short of its flee threshold 101, and the
// archetype's default wander block keeps it standing.
TEST(DemoAI, AtTheBallsFirstZapDummy2AttendsToTheFiringAlien)
{
    const QorvTest::SDemoRun& run = QorvTest::DemoRun(QorvTest::kBallFirstZapFrames, "--log-level debug");
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    EXPECT_EQ(1u, QorvTest::CountInLog(run.mLog, "AI: Dummy2 hurt at ")) << "the run stops at the first zap";
    const long long attended = demoAINumberAfter(run.mLog, "AI: Dummy2 attends to Zeth: type 0, priority 2, at ");
    const long long hurt = demoAINumberAfter(run.mLog, "AI: Dummy2 hurt at ");
    ASSERT_GE(hurt, 0) << run.mLog;
    EXPECT_EQ(hurt, attended) << "focused in the tick of its last damage";
    EXPECT_NE(std::string::npos, run.mLog.find(" damage by inflictor 0, fear 100\n")) << "player 0's ball, Max Fear";
    EXPECT_EQ(1u, QorvTest::CountInLog(run.mLog, "AI: Dummy2 attends to ")) << "blind: nothing before the damage";
    EXPECT_EQ(std::string::npos, run.mLog.find("Dummy2 died")) << "still alive";
    EXPECT_EQ(std::string::npos, run.mLog.find("has no default behaviour")) << "every Dummy has the wander block";
}

class DemoAILevel : public testing::Test
{
protected:
    void SetUp() override
    {
        QorvTest::StartGameOnce();
        QorvTest::ResetGameState();
        ASSERT_TRUE(Qorv::FileIO::SetDiscRoot(QorvTest::DemoDisc()));
        mSavedIni = g_IniData;
        g_IniData.muNumLocalPlayers = 2;
        testing::internal::CaptureStderr();
        ::Game::RequestLoadLevel("Level2.stream", nullptr, false);
        ::Game::_doLevelChange();
        mLog = testing::internal::GetCapturedStderr();
        ASSERT_TRUE(GameState::IsLevelPresent()) << mLog;
        mAIBlock.mfFearFleeThreshold = 10.0f;
        mAIBlock.mfMaxFear = 12.0f; // the damage's fear: seeing the alien hostile adds nothing over it
        mAIBlock.mfFearDecayRate = 5.0f;
        mAIBlock.miFaction = 1;
        muSavedTime = CGameTimer::suGameTimerLowerOrderMilliseconds;
    }
    void TearDown() override
    {
        CGameOidAI::ForceDefaultBehavior(false);
        CGameTimer::suGameTimerLowerOrderMilliseconds = muSavedTime;
        QorvTest::UnloadLevel();
        g_IniData = mSavedIni;
    }
    template <typename T>
    static T* Find(const char* name)
    {
        CNamedObject* object =
            CObjectRegistry::spCurrentManager ? CObjectRegistry::spCurrentManager->GetObjectByName(name) : nullptr;
        return object ? static_cast<T*>(object->GetAs(&T::s_ClassInfo)) : nullptr;
    }

    SIniData mSavedIni = {};
    uint32_t muSavedTime = 0;
    std::string mLog;
    CParamBlockAI_Base mAIBlock;
    RecordingBehaviorBlock mDefault{"default"};
    RecordingBehaviorBlock mInvestigate{"investigate"};
    RecordingBehaviorBlock mCombat{"combat"};
    RecordingBehaviorBlock mFlee{"flee"};
};

// Reaches the slots an archetype fills at initialisation.
struct DemoAISlots : CGameOidAI
{
    static void Fill(CGameOidAI& actor, EAIBehaviors slot, B_Base* behavior)
    {
        (actor.*(&DemoAISlots::_storeSlot))(slot, behavior);
    }
};

// The level's own objects drive the tuned human: the alien's damage turns it
// on the alien and scares it by the world's rate, the scary object's forced
// flight beats combat until it expires, and without it the human fights.
TEST_F(DemoAILevel, ALeastHumanGivenBehavioursFightsAndFleesTheLevelsAlien)
{
    // Its locator spawns it at the level's first update.
    auto* spot = Find<CLocatorProp>((std::string(kTunedHuman) + "Spot").c_str());
    ASSERT_NE(nullptr, spot) << mLog;
    spot->Enable();
    CGameObject::MaintainDefferedLists();
    spot->Update();
    CGameObject::MaintainDefferedLists();
    auto* human = Find<CGameOidAI>(kTunedHuman);
    ASSERT_NE(nullptr, human) << mLog;
    ASSERT_TRUE(human->IsEnabled());
    CPlayer* player = CPlayerManager::smapPlayerList[0];
    ASSERT_NE(nullptr, player);
    CGameOid* alien = player->GetCurrentAvatar();
    ASSERT_NE(nullptr, alien);
    CParamBlockWorld* world = CParamBlockWorld::spInstance;
    ASSERT_NE(nullptr, world) << "the level's WorldParams";

    human->SetAIParameterBlock(&mAIBlock);
    human->SetDefaultBehavior(&mDefault);
    DemoAISlots::Fill(*human, CGameOidAI::kBehaviorInvestigate, mInvestigate.MakeBehavior());
    human->SetCombatBehaviors(&mCombat, nullptr, nullptr);
    DemoAISlots::Fill(*human, CGameOidAI::kBehaviorFlee, mFlee.MakeBehavior());
    human->UpdateAIState();
    EXPECT_EQ(CGameOidAI::kBehaviorDefault, human->GetCurrentBehavior());

    const float savedRate = world->mfPerDamageTakenFear;
    world->mfPerDamageTakenFear = 3.0f;
    const float health = human->GetHealth();
    human->TakeDamage(4.0f, kDamageActionPlain, kDamageStandard, Vector3(0.0f, 0.0f, 0.0f), kInflictorPlayer1);
    world->mfPerDamageTakenFear = savedRate;
    EXPECT_EQ(CGameTimer::GetMilliseconds(), human->GetLastDamageTime());
    EXPECT_EQ(12.0f, human->GetFear());
    EXPECT_EQ(health - 4.0f, human->GetHealth());
    EXPECT_EQ(alien, human->GetMostInterestingObject()) << "faction 1 against the players' 3";
    EXPECT_EQ(kInterestHostile, human->GetMostInterestingObjectType());
    human->UpdateAIState();
    EXPECT_EQ(CGameOidAI::kBehaviorCombat, human->GetCurrentBehavior()) << "combat beats fear";

    CGameOidAI::ForceDefaultBehavior(true);
    human->UpdateAIState();
    EXPECT_EQ(CGameOidAI::kBehaviorDefault, human->GetCurrentBehavior());
    CGameOidAI::ForceDefaultBehavior(false);

    human->ForgetAboutFocusObject();
    human->PreCollideUpdate(1.0f);
    EXPECT_EQ(12.0f, human->GetFear()) << "no decay while the damage's scary object is set";
    human->UpdateAIState();
    EXPECT_EQ(CGameOidAI::kBehaviorFlee, human->GetCurrentBehavior()) << "fear over the threshold";
    CGameTimer::suGameTimerLowerOrderMilliseconds += CGameOidAI::kScaryDurationMs;
    human->UpdateAIState();
    human->PreCollideUpdate(1.0f);
    EXPECT_EQ(7.0f, human->GetFear()) << "the scary object expired: 5 a second";
    human->UpdateAIState();
    EXPECT_EQ(CGameOidAI::kBehaviorDefault, human->GetCurrentBehavior()) << "calm again";
}

} // namespace
