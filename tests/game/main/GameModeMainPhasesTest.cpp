// The main game mode's phases as call traces, with its players, play time,
// cutscene and pause reactions.
#include "engine/2d/Hud.h"
#include "tests/framework/main/GameTestSupport.h"

#include "engine/core/system/CallTrace.h"
#include "engine/input/ConsoleController.h"
#include "engine/input/ConsoleControls.h"
#include "framework/camera/CView.h"
#include "framework/camera/ViewManager.h"
#include "framework/hooks/SIniData.h"
#include "framework/hud/CHudManager.h"
#include "framework/sound/CSoundArchetype.h"
#include "framework/sound/CSoundSingleArchetype.h"
#include "framework/sound/SoundManager.h"
#include "framework/state/GameState.h"
#include "game/ai/behaviors/B_Distraction.h"
#include "game/ai/heat/CHeatManager.h"
#include "game/state/CGameModeMain.h"
#include "game/main/CQEXSoundManager.h"
#include "game/hud/CPauseMenu.h"
#include "game/state/CInventoryManager.h"
#include "game/state/CPlayerManager.h"
#include "game/state/ProtoControls.h"
#include "game/player/zeth/CGameOidZeth.h"
#include "game/actors/CGameOid.h"
#include "game/props/CGameOidProp.h"
#include "game/vehicles/CGameOidUfo.h"
#include "game/state/CSharedAvatarManager.h"

#include "tests/framework/sound/SoundTestSupport.h"
#include "tests/support/DiscScratch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::string>;

// Gives each test a new mode and heat manager with tracing on, then puts back the statics that a
// level changes: players, views, remotes, pointers, inventory and ini data. The tests share one
// process and one game start, so whatever is left behind here would show up in a later test's
// trace or counts.
struct GameModeMainPhases : testing::Test
{
    void SetUp() override
    {
        QorvTest::StartGameOnce();
        QorvTest::ResetGameState();
        mSavedIni = g_IniData;
        CInventoryManager::Instance()->Reset(); // levels played by earlier tests count their play time
        mpMode = new CGameModeMain();
        mpHeat = new CHeatManager();
        // Tracing goes on last, so the steps of building the mode and the heat manager stay out of
        // the traces that the tests compare.
        Qorv::CallTrace::Enable(true);
    }
    void TearDown() override
    {
        Qorv::CallTrace::Enable(false);
        CGameObject::DestroyObject(mpHeat);
        CGameObject::PurgeDeadObjects();
        // GameState lets go of the mode before it is deleted, so nothing reached through GameState
        // during the rest of the teardown can find a dead mode.
        GameState::SetGameMode(nullptr);
        delete mpMode;
        CPlayerManager::Shutdown();
        // A test that ran Init without DeInit can leave up to two views behind. GetView gives null
        // for the ones already gone, and a view is unregistered before its delete so that the
        // manager does not keep a dangling pointer.
        for (unsigned int id = 0; id < 2; ++id)
            if (CView* view = ViewManager::GetView(id))
            {
                ViewManager::UnregisterView(id);
                delete view;
            }
        // One test writes connection states straight into the four remotes; clearing them keeps
        // those states from reaching the next test.
        for (int remote = 0; remote < 4; ++remote)
            Qorv::Controls::console_controls_request(remote)->_setStatus(Qorv::Controls::kStatusNone);
        for (int p = 0; p < ProtoControls::kMaxLocalPlayers; ++p)
            ProtoControls::RecoverPointer(p); // an ended cutscene marks the alien's pointer lost
        CInventoryManager::Instance()->Reset();
        g_IniData = mSavedIni;
        QorvTest::ResetGameState();
    }

    Strings Trace() const { return QorvTest::TraceSteps(); }
    // The mode's own steps: what the players do inside the player manager's calls left out.
    static Strings ModeSteps()
    {
        Strings steps;
        for (const std::string& step : QorvTest::TraceSteps())
        {
            bool inner = false;
            // A search from position 0 with rfind can match only at the start of the step, so this
            // is a prefix test: "CQEXHud::" drops every step of that class, while
            // "CPlayerManager::Init(2,3)" matches no prefix and stays.
            for (const char* prefix : {"CSharedAvatarManager::", "PopupHintSystem::AvatarModeChanged",
                                       "CGameOidZeth::_on", "CGameOidZeth::ClearPKMode", "CWiiBrainBattle::Disengage",
                                       "CHeatManager::AdjustThresholdsForAvatar", "CQEXHud::"})
                inner = inner || step.rfind(prefix, 0) == 0;
            if (!inner)
                steps.push_back(step);
        }
        return steps;
    }

    // Owned by the fixture. A test may delete it and store a new one, but must leave a live mode
    // or null here, because TearDown deletes whatever it finds.
    CGameModeMain* mpMode = nullptr;
    CHeatManager* mpHeat = nullptr;
    SIniData mSavedIni = {};
};

TEST_F(GameModeMainPhases, EachTickPhaseRunsTheManagersInOrderAndAZeroTickHasNoPostCollisionWork)
{
    mpMode->PreCollideUpdate(0.1f);
    EXPECT_EQ((Strings{"CLocatorPropManager::Update", "CHeatManager::Update", "CGameOidAIHuman::GlobalUpdate",
                       "MissileWarning::Update", "CWeaponManager::Update"}),
              Trace());
    // Enabling the trace again empties it, so the next comparison sees only the steps of the phase
    // under test.
    Qorv::CallTrace::Enable(true);
    // A tick of zero length must leave no step at all, not even from the managers that the 0.1
    // tick below runs.
    mpMode->PostCollideUpdate(0.0f);
    EXPECT_TRUE(Trace().empty());
    mpMode->PostCollideUpdate(0.1f);
    EXPECT_EQ((Strings{"CProjectileManager::Update", "StunZoneManager::Update", "CPlayerManager::GameSimTickUpdate",
                       "CPlayerRespawnManager::Update", "PropManager::Update", "AIManager::Poll",
                       "MPReferee::PostCollideUpdate"}),
              Trace());
    Qorv::CallTrace::Enable(true);
    mpMode->GameRunUpdate(0.1f);
    EXPECT_EQ((Strings{"CPlayerManager::GameRunUpdate", "MPReferee::GameRunUpdate", "PopupHintSystem::Update"}),
              Trace());
}

TEST_F(GameModeMainPhases, PlayTimeCountsOneSecondPerTickPastASecond)
{
    const CInventoryManager::InventoryItemSpec playTime(CInventoryManager::kItemPlayTime);
    // The accumulator reaches 2.5 and gives up one second, leaving 1.5. An update counts at most
    // one second however long the tick is, and the rest waits for later updates.
    mpMode->PreCollideUpdate(2.5f);
    EXPECT_EQ(1u, CInventoryManager::Instance()->GetItemCount(playTime));
    EXPECT_FLOAT_EQ(1.5f, mpMode->GetPlayTimeAccumulator());
    // No time is added, but the 1.5 left over is still past a second, so another one is counted
    // and 0.5 remains.
    mpMode->PreCollideUpdate(0.0f);
    EXPECT_EQ(2u, CInventoryManager::Instance()->GetItemCount(playTime));
    EXPECT_FLOAT_EQ(0.5f, mpMode->GetPlayTimeAccumulator());
    mpMode->PreCollideUpdate(0.5f); // exactly a second is not past it
    EXPECT_EQ(2u, CInventoryManager::Instance()->GetItemCount(playTime));
}

TEST_F(GameModeMainPhases, InitStartsTheIniPlayersWithAViewEachAndDeInitStopsThem)
{
    g_IniData.muNumLocalPlayers = 2;
    mpMode->mfMaxZethAltitude = 35.0f;
    mpMode->mfMaxSaucerAltitude = 120.0f;
    CGameOidUfo saucer;
    // The saucer lives on this test's stack, so the avatar manager holds it only while Init runs
    // and is given null straight afterwards.
    CSharedAvatarManager::Instance()->SetUfo(&saucer);
    mpMode->Init();
    CSharedAvatarManager::Instance()->SetUfo(nullptr);
    EXPECT_EQ(35.0f, CGameOidZeth::GetMaxAltitude());
    EXPECT_EQ(120.0f, saucer.GetMaxAltitude());
    EXPECT_EQ(2, CPlayerManager::smiNumLocalPlayers);
    EXPECT_NE(nullptr, ViewManager::GetView(0));
    EXPECT_NE(nullptr, ViewManager::GetView(1));
    // The on-foot altitude is set before each AddLocalPlayer, so with two players the pair of
    // steps appears twice. The saucer's altitude follows once, after both players, and the referee
    // starts last.
    EXPECT_EQ(
        (Strings{"B_Debug::Init", "CSpawnGroup::InitList", "CLocatorPropManager::Init", "CPathfinder::Init",
                 "CProjectileManager::Init", "CPlayerManager::Init(2,3)", "CPlayerManager::SetStartingAvatars(0)",
                 "CPlayerRespawnManager::Init", "CGameOidZeth::SetMaxAltitude(35)",
                 "CPlayerRespawnManager::AddLocalPlayer(0)", "CGameOidZeth::SetMaxAltitude(35)",
                 "CPlayerRespawnManager::AddLocalPlayer(1)", "CGameOidUfo::SetMaxAltitude(120)", "MPReferee::Init"}),
        ModeSteps());
    Qorv::CallTrace::Enable(true);
    // The whole shutdown runs between suspending and resuming the hint system. It is not a plain
    // reversal of Init: the respawn manager goes before the referee, and B_Debug, which came first
    // at Init, goes last before the resume.
    mpMode->DeInit();
    EXPECT_EQ((Strings{"PopupHintSystem::SuspendHintSystem", "CPlayerRespawnManager::Shutdown", "MPReferee::Shutdown",
                       "CProjectileManager::Shutdown", "CPlayerManager::Shutdown", "NavigationManager::Clear",
                       "CSpawnGroup::DeInitList", "StunZoneManager::ResetStunZones", "CPathfinder::Shutdown",
                       "B_Debug::Shutdown", "PopupHintSystem::ResumeHintSystem"}),
              ModeSteps());
    // DeInit clears the static pointer although the mode object itself lives on until TearDown
    // deletes it.
    EXPECT_EQ(nullptr, CGameModeMain::spMain);
    EXPECT_EQ(nullptr, ViewManager::GetView(0)) << "the views go with their players";
}

TEST_F(GameModeMainPhases, WithoutASaucerOnlyTheOnFootAvatarsGetTheirAltitude)
{
    g_IniData.muNumLocalPlayers = 1;
    // The switch is static and would carry over into other tests, so it is turned back on as soon
    // as Init has run.
    CSharedAvatarManager::SetUfoEnabled(false);
    mpMode->Init();
    CSharedAvatarManager::SetUfoEnabled(true);
    const Strings steps = Trace();
    // The test sets no altitude, so 20 is the mode's own default, and a single player gives a
    // single call. The full trace is searched here, not the filtered one, so a saucer step from
    // inside the player manager would also be found.
    EXPECT_EQ(1, std::count(steps.begin(), steps.end(), "CGameOidZeth::SetMaxAltitude(20)"));
    for (const std::string& step : steps)
        EXPECT_EQ(std::string::npos, step.find("CGameOidUfo")) << step;
    mpMode->DeInit();
}

// The game's sound manager lives as long as the game mode.
TEST_F(GameModeMainPhases, TheGameModeMakesAndDestroysTheGameSoundManager)
{
    // SetUp has already built a mode, and building it is what creates the sound manager; Init has
    // not been called.
    ASSERT_NE(nullptr, CQEXSoundManager::Instance());
    EXPECT_EQ(0u, CQEXSoundManager::Instance()->GetWord());
    GameState::SetGameMode(nullptr);
    delete mpMode;
    EXPECT_EQ(nullptr, CQEXSoundManager::Instance());
    // The new mode goes into the fixture's pointer, so TearDown has a live one to delete.
    mpMode = new CGameModeMain();
    EXPECT_NE(nullptr, CQEXSoundManager::Instance());
    const Strings steps = Trace();
    const auto destroyed = std::find(steps.begin(), steps.end(), "CQEXSoundManager::Destroy");
    const auto created = std::find(steps.begin(), steps.end(), "CQEXSoundManager::Create");
    ASSERT_NE(steps.end(), destroyed);
    ASSERT_NE(steps.end(), created);
    // The first creation happened before tracing was on, so the only Create in the trace belongs
    // to the second mode and must come after the Destroy.
    EXPECT_LT(destroyed, created);
}

TEST_F(GameModeMainPhases, OnlyTheLocalPlayersRemotesStayConnected)
{
    struct Case
    {
        unsigned int players;
        Strings disconnected;
    };
    // Remotes from the player count upwards are dropped if they are still connected. Remote 3 is
    // set as disconnected already, so it gets no call in either case: one player drops 1 and 2,
    // two players drop only 2.
    const Case cases[] = {{1, {"ProtoControls::DisconnectController(1)", "ProtoControls::DisconnectController(2)"}},
                          {2, {"ProtoControls::DisconnectController(2)"}}};
    for (const Case& c : cases)
    {
        g_IniData.muNumLocalPlayers = c.players;
        mpMode->Init();
        for (int remote = 0; remote < 4; ++remote)
            Qorv::Controls::console_controls_request(remote)->_setStatus(
                remote == 3 ? Qorv::Controls::kStatusDisconnected : Qorv::Controls::kStatusFresh);
        // Restarting the trace here leaves out the steps of Init and, in the second round, those
        // of the round before.
        Qorv::CallTrace::Enable(true);
        mpMode->SystemTickUpdate();
        Strings expected = c.disconnected;
        for (const char* step :
             {"CMissionManager::SystemTickUpdate", "CPlayerManager::SystemTickUpdate", "MPReferee::SystemTickUpdate"})
            expected.push_back(step);
        EXPECT_EQ(expected, Trace()) << c.players << " players";
        mpMode->DeInit();
    }
}

TEST_F(GameModeMainPhases, TwoCutsceneStartsBlockThePropFadeOnceForOneSpawningUpdate)
{
    // The second start must not add a second block, since the single update below has to release
    // it completely. The heat manager, in contrast, is told of both starts.
    mpMode->BeginCutscene();
    mpMode->BeginCutscene();
    EXPECT_TRUE(CGameModeMain::IsPropFadeBlockRequested());
    EXPECT_FALSE(CGameOidProp::GetFadeInOnSpawn());
    EXPECT_FALSE(CGameOid::IsDamageAllowed());
    // The release comes with the update while the cutscene is still running; it does not wait for
    // EndCutscene. Damage stays off until the cutscene ends, and one EndCutscene is enough after
    // two starts.
    mpMode->PreCollideUpdate(0.1f);
    EXPECT_TRUE(CGameOidProp::GetFadeInOnSpawn());
    EXPECT_FALSE(CGameModeMain::IsPropFadeBlockRequested());
    mpMode->EndCutscene();
    EXPECT_TRUE(CGameOid::IsDamageAllowed());
    Strings steps = Trace();
    EXPECT_EQ(2, std::count(steps.begin(), steps.end(), "CHeatManager::BeginCutscene"));
    EXPECT_EQ(0, std::count(steps.begin(), steps.end(), "CHudPromptManager::DisplaySkipPrompt")) << "no prompts";
}

// A mode that ends before the spawning update would otherwise leave the
// block for every later level.
TEST_F(GameModeMainPhases, AFadeBlockNoUpdateReleasedEndsWithTheMode)
{
    mpMode->BeginCutscene();
    mpMode->EndCutscene();
    // Ending the cutscene does not lift the block. Without this check the test could pass with no
    // block left for the mode's end to release.
    ASSERT_FALSE(CGameOidProp::GetFadeInOnSpawn());
    delete mpMode;
    mpMode = new CGameModeMain();
    EXPECT_TRUE(CGameOidProp::GetFadeInOnSpawn());
    EXPECT_EQ(0u, CGameOidProp::GetFadeInBlockCount());
    EXPECT_FALSE(CGameModeMain::IsPropFadeBlockRequested());
}

TEST_F(GameModeMainPhases, PauseHidesTheUpperHudLayerAndOpensThePauseMenu)
{
    CHudManager& hud = CHudManager::Instance();
    // Earlier tests may have left the layer hidden, so the checks compare with this starting count
    // and not with zero.
    const int hidden = hud.GetHideCount(CHudManager::kLayer1);
    CPauseMenu menu;
    mpMode->EnteringPauseMode();
    EXPECT_EQ(hidden + 1, hud.GetHideCount(CHudManager::kLayer1));
    ASSERT_NE(nullptr, hud.GetHud(CHudManager::kLayer1));
    EXPECT_TRUE(hud.GetHud(CHudManager::kLayer1)->IsHidden());
    EXPECT_EQ(hud.GetHideCount(CHudManager::kLayer0) > 0, hud.GetHud(CHudManager::kLayer0)->IsHidden())
        << "the lower layer stays as it was";
    EXPECT_TRUE(CPauseMenu::IsMenuActive());
    mpMode->ExitingPauseMode();
    EXPECT_EQ(hidden, hud.GetHideCount(CHudManager::kLayer1));
    EXPECT_EQ(hidden > 0, hud.GetHud(CHudManager::kLayer1)->IsHidden()) << "shown again unless hidden before";
    EXPECT_FALSE(CPauseMenu::IsMenuActive());
    EXPECT_EQ((Strings{"ProtoControls::PauseVibration", "ProtoControls::ResumeContinuousVibration"}), Trace());
}

TEST_F(GameModeMainPhases, AListenerPlacementChangeTeleportsTheListenersOnce)
{
    // The change of placement sets the flag and the next GameRunUpdate clears it. Asking for the
    // same placement again is no change, so the flag stays clear.
    mpMode->SetListenerMode(CGameModeMain::kListenerCamera);
    EXPECT_TRUE(mpMode->GetFlags() & CGameModeMain::kFlagTeleportListeners);
    mpMode->GameRunUpdate(0.1f);
    EXPECT_FALSE(mpMode->GetFlags() & CGameModeMain::kFlagTeleportListeners);
    mpMode->SetListenerMode(CGameModeMain::kListenerCamera);
    EXPECT_FALSE(mpMode->GetFlags() & CGameModeMain::kFlagTeleportListeners);
    mpMode->SetHypnotizeSoundEnabled(false);
    EXPECT_FALSE(mpMode->GetFlags() & CGameModeMain::kFlagHypnotizeSoundEnabled);
}

// While humans are hypnotised the music ducks and the hypnotise sound plays;
// switching the sound off by script undoes both at the next run update.
TEST_F(GameModeMainPhases, HypnotisedHumansDuckTheMusicUntilTheSoundIsSwitchedOff)
{
    using SM = SoundManager;
    DiscScratch disc;
    SM::SetForcedQuiet(false);
    ASSERT_EQ(0, QorvTest::StartSoundWithTestBank(disc));
    std::unique_ptr<CSoundSingleArchetype> hum(
        QorvTest::MakeSingleArchetype("Hypnotise", SM::kCategorySFX, CSoundArchetype::kSoundTypeLooping, 1));
    // The archetype must be set before Init, which makes the sound from it. The unique_ptr keeps
    // ownership, so DeInit has to drop the sound before this test ends and frees the archetype.
    mpMode->mpHypnotizeSoundArchetype = hum.get();
    mpMode->mfMusicDuckingRatio = 0.25f;
    mpMode->Init();
    ASSERT_NE(nullptr, mpMode->GetHypnotizeSound());

    mpMode->GameRunUpdate(0.1f);
    EXPECT_FALSE(SM::IsDucked(SM::kCategoryMusic)) << "nobody is hypnotised";
    // The update reads this static count, so setting it stands in for real hypnotised humans. It
    // must go back to 0 before the test ends, or later run updates would still see two.
    B_Distraction::siNumDistractions = 2;
    mpMode->GameRunUpdate(0.1f);
    EXPECT_TRUE(SM::IsDucked(SM::kCategoryMusic));
    EXPECT_FLOAT_EQ(0.25f, SM::GetDuckScale(SM::kCategoryMusic));
    mpMode->GameRunUpdate(0.1f); // ducked once, not again
    EXPECT_TRUE(CGameModeMain::IsHypnotizeMusicDucked());
    // The count is still 2 here, so the music can come back only because of the switch.
    mpMode->SetHypnotizeSoundEnabled(false);
    mpMode->GameRunUpdate(0.1f);
    EXPECT_FALSE(SM::IsDucked(SM::kCategoryMusic));
    EXPECT_FALSE(CGameModeMain::IsHypnotizeMusicDucked());

    B_Distraction::siNumDistractions = 0;
    mpMode->DeInit();
    EXPECT_EQ(nullptr, mpMode->GetHypnotizeSound());
    // Starts the sound manager again with 0, the pool size the game's start-up gives it, in place
    // of the test bank's setup.
    SM::Init(0);
    SM::Reset(true);
}

} // namespace
