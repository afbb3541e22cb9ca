// The body snatch: taking the human's body over, the worn body's health
// decay by the power's level and its pause in cutscenes, the one low-health
// warning, the body's death, the leave button and what blocks it, the
// release's hop, health, weapon and statistic, and a human destroyed while worn.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/io/MemSerialData.h"
#include "engine/core/system/CallTrace.h"
#include "engine/gfx/anim/AnimFactory.h"
#include "engine/gfx/anim/Animation.h"
#include "framework/event/Event.h"
#include "framework/event/EventRegistry.h"
#include "framework/media/CCutscene.h"
#include "framework/media/CCutsceneData.h"
#include "framework/visual/CVisual.h"
#include "game/ai/CParamBlockAI_Base.h"
#include "tests/framework/main/GameTestSupport.h"
#include "tests/game/player/ZethContestSupport.h"
#include "tests/support/MotionExpect.h"
#include "tools/lib/stream/AssetPayloads.h"

#include <gtest/gtest.h>

namespace {

using Qorv::Vector3;
using QorvTest::ContestCalls;
using QorvTest::ContestHuman;
using QorvTest::kContestLeaveButton;
using QorvTest::ZethContestTest;
using Zeth = CGameOidZeth;

void countSnatchEvent(Qorv::Event&, void* count)
{
    ++*static_cast<int*>(count);
}

class ZethBodySnatchTest : public ZethContestTest
{
protected:
    void SetUp() override
    {
        ZethContestTest::SetUp();
        Unlock({CInventoryManager::kUpgradeablePKBodySnatch, CInventoryManager::kUpgradeableZapper});
    }
    // The alien wears a fresh human after a won snatch and its transition.
    ContestHuman* Snatch(const char* name = "Dummy1", const Vector3& at = Vector3(4.0f, 0.0f, 6.0f), float yaw = 0.5f)
    {
        ContestHuman* human = MakeHuman(name, at, yaw);
        mpZeth->Hold(human, Zeth::kPKAbilityBodySnatch);
        mpZeth->SetContestOutcomeForTest(Zeth::kContestWon);
        Step(0.6f);
        Step(0.6f);
        EXPECT_TRUE(mpZeth->IsInBodysnatchMode());
        return human;
    }
    // A playing cutscene of five seconds.
    CCutscene* PlayCutscene()
    {
        namespace Payloads = Qorv::Tools::AssetPayloads;
        std::vector<uint8_t> payload = Payloads::CutsceneData("Snatch", 2, {"go"}, {});
        Qorv::MemSerialData stream;
        if (!stream.Open(payload.data(), static_cast<unsigned int>(payload.size()), nullptr))
            return nullptr;
        mpCutsceneData.reset(new CCutsceneData());
        if (!mpCutsceneData->Read(stream))
            return nullptr;
        Qorv::AnimFactory::Init(nullptr);
        auto* keys = static_cast<Qorv::KeyframeAnimation*>(Qorv::Animation::Create(1));
        keys->AllocateTracks(3);
        for (unsigned int t = 0; t < 3; ++t)
        {
            const float times[] = {0.0f, 5.0f};
            const Qorv::AnimKeyframe frames[] = {{}, {}};
            keys->SetTrackKeys(t, t, times, frames, 2);
        }
        keys->SetDuration(5.0f);
        mpCutsceneKeys.reset(keys);
        CCutscene::spAnimation = keys;
        CCutscene::spKeyframeData = mpCutsceneData.get();
        CCutscene::sfDuration = 5.0f;
        auto* cutscene = new CCutscene();
        cutscene->PostStuff();
        if (cutscene->Init() == 0)
            cutscene->Play(false);
        return cutscene;
    }

    std::unique_ptr<CCutsceneData> mpCutsceneData;
    std::unique_ptr<Qorv::Animation> mpCutsceneKeys;
};

// The takeover: the human's health, faction, place, heading and figure, the
// alien's own figure and jetpack hidden and its weapons off; the human set
// aside and disabled; "Enter_BodySnatch" sent, its callback told of the human
// with the alien as context; the idle delay is the human's.
TEST_F(ZethBodySnatchTest, TheAlienTakesTheHumansBodyHealthAndFactionOver)
{
    int entered = 0;
    const uint64_t enter = mpZeth->MakeEventID(Zeth::sEnterBodySnatch);
    Qorv::RegisterForEvent(enter, countSnatchEvent, &entered);
    ASSERT_TRUE(Qorv::RegisterScriptCallback(enter, "OnEnter"));
    ContestHuman* human = MakeHuman("Dummy1", Vector3(4.0f, 0.0f, 6.0f), 0.5f);
    CParamBlockAI_Base faction5;
    faction5.miFaction = 5;
    human->SetAIParameterBlock(&faction5);
    human->ModifyHealth(-10.0f, kInflictorNone);
    CAnimObject* figure = human->GetAnimOb();
    ASSERT_NE(nullptr, figure);
    mpZeth->SetHealth(80.0f);
    mpZeth->_bodySnatchTarget(human);

    EXPECT_TRUE(mpZeth->IsInBodysnatchMode());
    EXPECT_EQ(human, mpZeth->GetBodySnatchTarget());
    EXPECT_EQ(40.0f, mpZeth->GetMaxHealth());
    EXPECT_EQ(30.0f, mpZeth->GetHealth());
    EXPECT_EQ(0.25f * 40.0f, mpZeth->GetLowHealthLevel());
    EXPECT_EQ(0.5f * 40.0f, mpZeth->GetHealthHideLevel());
    EXPECT_EQ(5, mpZeth->GetFaction());
    QorvTest::ExpectNearVector(Vector3(4.0f, 0.0f, 6.0f), mpZeth->mPosition, 1e-5f);
    EXPECT_NEAR(0.5f, mpZeth->GetYaw(), 1e-5f);
    EXPECT_EQ(figure, mpZeth->GetAnimOb());
    EXPECT_EQ(static_cast<CAnimEventListener*>(mpZeth.get()), figure->mpListener);
    EXPECT_TRUE(figure->IsEnabled()) << "the worn figure stays shown";
    EXPECT_FALSE(mpZeth->GetVisual()->IsEnabled());
    EXPECT_TRUE(mpZeth->GetFlagsB().mbWeaponsDisabled);
    EXPECT_TRUE(mpZeth->GetFlagsB().mbJetpackDisabled);
    EXPECT_FALSE(human->IsEnabled());
    EXPECT_EQ(nullptr, human->GetAnimOb());
    EXPECT_EQ(mpZeth.get(), human->GetBodySnatcher());
    EXPECT_EQ(5000u, mpZeth->GetIdleTimer().GetDuration());
    EXPECT_EQ(1, entered);
    ASSERT_EQ(1, CallsOf("OnEnter"));
    EXPECT_EQ(static_cast<CGameObject*>(human), ContestCalls().back().mpObject);
    EXPECT_EQ(mpZeth.get(), ContestCalls().back().mpContext);
    EXPECT_EQ(nullptr, LuaLibQex::GetContextualZeth());
    Qorv::UnregisterAllReceiversForEvent(enter);
}

// The worn body loses the level's decay ratio times the human's rate each
// second, 5 with the human's default tuning; nothing during a cutscene.
TEST_F(ZethBodySnatchTest, TheWornBodyDecaysByThePowersLevelAndRestsInCutscenes)
{
    struct SCase
    {
        unsigned int level;
        float perSecond; // the fixture's ratios 3, 2, 1 times the human's rate 5
    };
    const SCase cases[] = {{0, 15.0f}, {1, 10.0f}, {2, 5.0f}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.level);
        CInventoryManager::Instance()->SetUpgradeLevel(CInventoryManager::kUpgradeablePKBodySnatch, 0, c.level, false);
        Snatch();
        const float before = mpZeth->GetHealth();
        for (int i = 0; i < 30; ++i)
            Upkeep();
        EXPECT_NEAR(before - c.perSecond, mpZeth->GetHealth(), 1e-3f);
        mpZeth->ReleaseBodySnatch();
    }

    Snatch();
    CCutscene* cutscene = PlayCutscene();
    ASSERT_NE(nullptr, cutscene);
    ASSERT_EQ(cutscene, CCutscene::GetActiveCutscene());
    CGameOid::AllowDamage(true); // the cutscene's own switch would hide the upkeep's pause
    const float before = mpZeth->GetHealth();
    for (int i = 0; i < 30; ++i)
        Upkeep(kContestLeaveButton);
    EXPECT_EQ(before, mpZeth->GetHealth());
    EXPECT_TRUE(mpZeth->IsInBodysnatchMode()) << "nor does the leave button count";
    cutscene->EndCutscene(false);
    CGameObject::DestroyObject(cutscene);
    EXPECT_EQ(nullptr, CCutscene::GetActiveCutscene());
    Upkeep();
    EXPECT_LT(mpZeth->GetHealth(), before) << "after it the decay goes on";
}

// Below "BodySnatch Health Warning Level" of its maximum the script hears once
// per snatch; at 0 the body dies: item 36, the release, the human killed at
// its next brain update by whom the death was laid to, and the alien back
// with its own health.
TEST_F(ZethBodySnatchTest, TheLowHealthWarningComesOnceAndTheBodysDeathReleasesIt)
{
    mpZeth->SetHealth(70.0f);
    ContestHuman* human = Snatch();
    mpZeth->SetHealth(20.05f); // the warning level is 20 of 40
    for (int i = 0; i < 3; ++i)
        Upkeep();
    EXPECT_EQ(1, CallsOf("GBL_OnBodySnatchLowHealthWarning"));
    ASSERT_FALSE(ContestCalls().empty());
    EXPECT_EQ(mpZeth.get(), ContestCalls().back().mpObject);
    EXPECT_EQ(mpZeth.get(), ContestCalls().back().mpContext);

    mpZeth->SetHealth(0.05f);
    Qorv::CallTrace::Enable(true);
    Upkeep();
    EXPECT_EQ(1, CallsOf("GBL_OnBodySnatchLowHealthWarning"));
    EXPECT_FALSE(mpZeth->IsInBodysnatchMode());
    EXPECT_EQ(1u, Item(CInventoryManager::kItemBodySnatchDeaths));
    EXPECT_TRUE(human->IsEnabled());
    EXPECT_FALSE(human->IsDead()) << "it dies at its next brain update";
    human->PreCollideUpdate(QorvTest::kContestTick);
    EXPECT_TRUE(human->IsDead());
    const EInflictorType self = static_cast<EInflictorType>(mpZeth->GetPlayerId());
    EXPECT_EQ(self, human->GetPendingKillInflictor()) << "the decay is the alien's own damage";
    EXPECT_EQ(kDamageBodySnatchExit, human->GetLastDamageType());
    EXPECT_EQ(70.0f, mpZeth->GetHealth());
    EXPECT_EQ(100.0f, mpZeth->GetMaxHealth());
    EXPECT_FALSE(mpZeth->IsAvatarDead());
    EXPECT_EQ(kInflictorNone, mpZeth->GetPendingDeathInflictor());

    // The next snatch warns again.
    Snatch("Dummy2");
    mpZeth->SetHealth(1.0f);
    Upkeep();
    EXPECT_EQ(2, CallsOf("GBL_OnBodySnatchLowHealthWarning"));
}

// The leave button releases only outside psychokinesis and its freeze. The
// release gives the human back at the alien's place with the alien's health
// (body-snatch exit damage), hops the alien out 0.1 up, 10 forward and rising
// at 0.7 of the jump speed, puts the weapon back, counts whole seconds and
// says "Leave_BodySnatch"; a second release does nothing.
TEST_F(ZethBodySnatchTest, TheLeaveButtonReleasesOutsidePsychokinesisWithAHop)
{
    int left = 0;
    const uint64_t leave = mpZeth->MakeEventID(Zeth::sLeaveBodySnatch);
    Qorv::RegisterForEvent(leave, countSnatchEvent, &left);
    ASSERT_TRUE(Qorv::RegisterScriptCallback(leave, "OnLeave"));
    mpZeth->SetHealth(60.0f);
    ContestHuman* human = Snatch("Dummy1", Vector3(4.0f, 0.0f, 6.0f), 0.5f);
    mpZeth->mPosition = Vector3(5.0f, 1.0f, 7.0f); // walked
    mpZeth->SetYaw(1.0f);

    ContestHuman* other = MakeHuman("Other", Vector3(6.0f, 0.0f, 8.0f));
    mpZeth->Hold(other, Zeth::kPKAbilityTarget);
    Upkeep();
    Upkeep(kContestLeaveButton);
    EXPECT_TRUE(mpZeth->IsInBodysnatchMode()) << "in psychokinesis";
    mpZeth->ClearPKMode(true);
    mpZeth->_startPKFreeze(1.0f);
    Upkeep();
    Upkeep(kContestLeaveButton);
    EXPECT_TRUE(mpZeth->IsInBodysnatchMode()) << "in the freeze";
    while (mpZeth->GetPKFreezeTimer().IsRunning())
        Upkeep();
    const float health = mpZeth->GetHealth(); // less one tick's decay at the release
    Upkeep(kContestLeaveButton);
    EXPECT_FALSE(mpZeth->IsInBodysnatchMode());
    EXPECT_EQ(1, left);
    ASSERT_EQ(1, CallsOf("OnLeave"));
    EXPECT_EQ(static_cast<CGameObject*>(human), ContestCalls().back().mpObject);

    // The human: back, enabled, at the alien's place and heading, brought down to its health.
    EXPECT_TRUE(human->IsEnabled());
    EXPECT_EQ(nullptr, human->GetBodySnatcher());
    ASSERT_NE(nullptr, human->GetAnimOb());
    EXPECT_EQ(static_cast<CAnimEventListener*>(human), human->GetAnimOb()->mpListener) << "it hears its figure again";
    Vector3 at;
    human->GetProvidedPos(at);
    QorvTest::ExpectNearVector(Vector3(5.0f, 1.0f, 7.0f), at, 1e-5f);
    EXPECT_NEAR(health - 0.5f, human->GetHealth(), 1e-3f);
    EXPECT_EQ(kDamageBodySnatchExit, human->GetLastDamageType());
    EXPECT_FALSE(human->IsDead());

    // The alien: its own figure, health and weapon, the hop.
    EXPECT_EQ(mpZeth->GetOwnFigure(), mpZeth->GetAnimOb());
    EXPECT_TRUE(mpZeth->GetVisual()->IsEnabled());
    EXPECT_EQ(60.0f, mpZeth->GetHealth());
    EXPECT_EQ(3, mpZeth->GetFaction());
    EXPECT_EQ(Zeth::kWeaponZapper, mpZeth->GetCurrentWeaponIndex());
    EXPECT_FALSE(mpZeth->GetFlagsB().mbWeaponsDisabled);
    EXPECT_FALSE(mpZeth->GetFlagsB().mbJetpackDisabled);
    EXPECT_NEAR(1.1f, mpZeth->mPosition.y, 1e-5f);
    EXPECT_NEAR(10.0f, mpZeth->GetGroundSpeed(), 1e-4f);
    EXPECT_NEAR(-0.7f * 6.0f, mpZeth->GetFallSpeed(), 1e-5f);
    EXPECT_TRUE(mpZeth->mGroundState.IsAirborne());
    EXPECT_TRUE(mpZeth->GetActionLockoutTimer().IsRunning());
    EXPECT_EQ(7000u, mpZeth->GetIdleTimer().GetDuration());

    mpZeth->ReleaseBodySnatch();
    EXPECT_EQ(1, left);
    Qorv::UnregisterAllReceiversForEvent(leave);
}

// The statistic adds whole seconds (2.9 s add 2); the hop rises at the jump
// speed of the block in use at each release, a later level's included.
TEST_F(ZethBodySnatchTest, TheStatisticCountsWholeSecondsAndEachHopUsesTheBlockInUse)
{
    const float speeds[] = {6.0f, 10.0f};
    unsigned int seconds = 0;
    for (float speed : speeds)
    {
        SCOPED_TRACE(speed);
        mBlock.mfJumpSpeed = speed;
        Snatch();
        CGameTimer::Advance(2.9f);
        mpZeth->ReleaseBodySnatch();
        seconds += 2;
        EXPECT_EQ(seconds, Item(CInventoryManager::kItemBodySnatchSeconds));
        EXPECT_NEAR(-0.7f * speed, mpZeth->GetFallSpeed(), 1e-5f);
    }
}

// A human destroyed while worn: the alien forgets it, comes out with its own
// health and weapon, and nothing is handed back.
TEST_F(ZethBodySnatchTest, AHumanDestroyedWhileWornReleasesTheAlienWhole)
{
    mpZeth->SetHealth(55.0f);
    ContestHuman* human = Snatch();
    Qorv::CallTrace::Enable(true);
    Discard(human);
    const std::vector<std::string> steps = QorvTest::TraceSteps();
    EXPECT_NE(steps.end(), std::find(steps.begin(), steps.end(), "CGameOidZeth::ReleaseBodySnatch"));
    EXPECT_EQ(0, static_cast<int>(std::count_if(steps.begin(), steps.end(), [](const std::string& step) {
                  return step.rfind("CGameOidAIHuman::BodySnatchRelease", 0) == 0;
              })));
    EXPECT_FALSE(mpZeth->IsInBodysnatchMode());
    EXPECT_EQ(nullptr, mpZeth->GetBodySnatchTarget());
    EXPECT_EQ(mpZeth->GetOwnFigure(), mpZeth->GetAnimOb());
    EXPECT_EQ(55.0f, mpZeth->GetHealth());
    EXPECT_EQ(Zeth::kWeaponZapper, mpZeth->GetCurrentWeaponIndex());
}

} // namespace
