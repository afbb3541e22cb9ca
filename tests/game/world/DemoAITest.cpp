// The AI actors of the demo's second level: the README's run by the square,
// and the level loaded in-process with one least human given behaviours and
// tuning of a test's own.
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

QORV_DEMO_STOPS("--log-level debug", QorvTest::kSquareNoticedFrames, QorvTest::kSquareFledFrames);

// The square's blocks link at the level's load, after the Dummies' one. Its
// people notice Zeth as he stands by it: Civ1 turns on him as a hostile of
// priority 2, at "Max Fear", with him in sight (flag 0x08) before it runs;
// the blind Dummies notice nobody, Dummy5 beside him neither; the zombie
// Dummy4 sees its prey but stands.
TEST(DemoAI, ByTheSquareCiv1AttendsToZethInSightAtFullFear)
{
    const QorvTest::SDemoRun& run = QorvTest::DemoRun(QorvTest::kSquareNoticedFrames, "--log-level debug");
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    QorvTest::ExpectInOrder(run.mLog, {"AI: DummyAI linked, cone cosine 0.866025, peripheral squared 0.000001",
                                       "AI: CivilianAI linked, cone cosine 0.500000, peripheral squared 100",
                                       "AI: SoldierAI linked, cone cosine 0.707107, peripheral squared 121",
                                       "Game: level \"Level2.stream\" loaded (full load)",
                                       "Lua: Level2.stream: Zeth by the square"});
    const size_t placed = run.mLog.find("Lua: Level2.stream: Zeth by the square\n");
    ASSERT_NE(std::string::npos, placed) << run.mLog;
    EXPECT_NE(std::string::npos, run.mLog.find("AI: Civ1 attends to Zeth: type 0, priority 2, at ", placed))
        << "turns on him by the square";

    // The run's end lists what each actor attends to.
    const std::string civ1 = "AI: Civ1: focus Zeth (type 0, priority 2), fear 100, flags 0x";
    const size_t at = run.mLog.find(civ1, placed);
    ASSERT_NE(std::string::npos, at) << run.mLog;
    unsigned int flags = 0;
    ASSERT_EQ(1, std::sscanf(run.mLog.c_str() + at + civ1.size(), "%x", &flags));
    EXPECT_NE(0u, flags & 0x08u) << "Zeth in sight";
    // Dummy5 spawns a few ticks after Zeth's move and joins the schedule.
    const QorvTest::SDemoRun& later = QorvTest::DemoRun(QorvTest::kSquareFledFrames, "--log-level debug");
    QorvTest::ExpectInOrder(later.mLog,
                            {"Lua: Level2.stream: Zeth by the square", "Props: Dummy5 spawned at 16.2 0.9 12.6"});
    for (const char* dummy : {"Dummy1", "Dummy3", "Dummy5"})
        EXPECT_NE(std::string::npos, later.mLog.find(std::string("AI: ") + dummy + ": focus none (type -1, priority 0)"))
            << dummy << " notices nobody";
    // Dummy4, the zombie gun's, sees the nearest human as its prey, but the
    // script holds it where it turned.
    const size_t zombie = later.mLog.find("AI: Dummy4: focus Dummy1 (type 0, priority 2)");
    ASSERT_NE(std::string::npos, zombie) << later.mLog;
    EXPECT_NE(std::string::npos, later.mLog.find(", at 9.50 0.10 -10.00\n", zombie)) << "it stands at its spot";
    EXPECT_EQ(std::string::npos, later.mLog.find("Lua: Level2.stream: Dummy4 fights")) << "it never fights here";
    EXPECT_EQ(std::string::npos, later.mLog.find("AI: Dummy5 attends to")) << "blind by Zeth's side";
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
