// The AI actors of the demo's second level: the level loaded in-process with
// one least human given behaviours and tuning of a test's own.
#include "tests/game/DemoLevelTest.h"
#include "tests/game/ai/RecordingBehavior.h"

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

class DemoAILevel : public QorvTest::DemoLevelTest
{
protected:
    void SetUp() override
    {
        LoadLevel2(2);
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
        DemoLevelTest::TearDown();
    }
    template <typename T>
    static T* Find(const char* name)
    {
        CNamedObject* object =
            CObjectRegistry::spCurrentManager ? CObjectRegistry::spCurrentManager->GetObjectByName(name) : nullptr;
        return object ? static_cast<T*>(object->GetAs(&T::s_ClassInfo)) : nullptr;
    }

    uint32_t muSavedTime = 0;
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
