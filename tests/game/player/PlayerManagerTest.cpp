// The players and their manager: the cameras and views each local player
// registers, avatar switching, camera switching, the pause toggle from
// scripted remote input with its cooldown and lock, and the cutscene skip.
#include "tests/framework/main/GameTestSupport.h"

#include "engine/core/io/MemSerialData.h"
#include "engine/core/system/CallTrace.h"
#include "engine/gfx/anim/AnimFactory.h"
#include "engine/gfx/anim/Animation.h"
#include "engine/gfx/device/RenderContext.h"
#include "engine/input/Controls.h"
#include "engine/input/InputClock.h"
#include "framework/camera/CView.h"
#include "framework/camera/CameraManager.h"
#include "framework/camera/ViewManager.h"
#include "framework/event/Event.h"
#include "framework/event/EventRegistry.h"
#include "framework/main/Game.h"
#include "framework/media/CCutscene.h"
#include "framework/media/CCutsceneData.h"
#include "framework/object/CObjectRegistry.h"
#include "framework/state/GameState.h"
#include "game/ai/heat/CHeatManager.h"
#include "game/state/GameControls.h"
#include "game/state/QexIni.h"
#include "game/hud/CPauseMenu.h"
#include "game/player/CCameraAvatar.h"
#include "game/player/CCameraHandoffQex.h"
#include "game/player/CCameraTransition.h"
#include "game/state/CLocalPlayer.h"
#include "game/state/CPlayerManager.h"
#include "game/state/ProtoControls.h"
#include "game/player/zeth/CGameOidZeth.h"
#include "game/vehicles/CGameOidUfo.h"
#include "game/state/CSharedAvatarManager.h"
#include "platform/PlatformInput.h"
#include "tests/support/LogCapture.h"
#include "tests/support/PointerRecord.h"
#include "tools/lib/stream/AssetPayloads.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace Input = Qorv::PlatformInput;
using Strings = std::vector<std::string>;

double sPlayerInputNow = 500.0;
double playerInputNow()
{
    return sPlayerInputNow;
}

constexpr uint32_t kPauseButton = Input::kRemotePlus; // logical input 14
constexpr uint32_t kPromptButton = Input::kRemote1;   // 84 "Prompt Select" here
constexpr uint32_t kCancelButton = Input::kRemoteB;   // logical input 1: action 63

// The pause menu comes and goes with the game's pause, as the main mode has it.
class PauseMenuMode : public QorvTest::RecordingGameMode
{
public:
    void EnteringPauseMode() override
    {
        if (CPauseMenu* menu = CPauseMenu::GetInstance())
            menu->SetActive(true);
    }
    void ExitingPauseMode() override
    {
        if (CPauseMenu* menu = CPauseMenu::GetInstance())
            menu->SetActive(false);
    }
};

// A player camera block placed under a name, told apart by its transition time.
struct SPlacedCameraBlock
{
    SPlacedCameraBlock(const char* name, float transition)
    {
        block.SetName(name);
        block.mPlayer.mfTransitionTime = transition;
        CObjectRegistry::spCurrentManager->AddObject(&block);
    }
    ~SPlacedCameraBlock() { CObjectRegistry::spCurrentManager->RemoveObject(&block); }
    CParamBlockCameraPlayer block;
};

class PlayerManagerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        QorvTest::StartGameOnce();
        QorvTest::ResetGameState();
        std::memcpy(mSavedIniName, g_szCameraParamsName, sizeof mSavedIniName);
        g_szCameraParamsName[0] = 0;
        mpHeat = new CHeatManager();
    }
    void TearDown() override
    {
        Qorv::CallTrace::Enable(false);
        CGameObject::DestroyObject(mpHeat);
        CGameObject::PurgeDeadObjects();
        CPlayerManager::Shutdown();
        CSharedAvatarManager::Instance()->SetUfo(nullptr);
        for (int p = 0; p < ProtoControls::kMaxLocalPlayers; ++p)
            ProtoControls::RecoverPointer(p); // an ended cutscene marks the alien's pointer lost
        std::memcpy(g_szCameraParamsName, mSavedIniName, sizeof mSavedIniName);
        QorvTest::ResetGameState();
    }
    static CLocalPlayer* Player(int i) { return CPlayerManager::GetLocalPlayer(i); }
    static Strings Trace()
    {
        Strings steps = QorvTest::TraceSteps();
        Qorv::CallTrace::Enable(false);
        Qorv::CallTrace::Enable(true);
        return steps;
    }

    char mSavedIniName[sizeof g_szCameraParamsName] = {};
    CHeatManager* mpHeat = nullptr;
};

TEST_F(PlayerManagerTest, EachLocalPlayerRegistersItsViewAndEighteenCamerasAfterTheSharedOnes)
{
    SPlacedCameraBlock fallback("CameraPlayerParams", 0.25f);
    SPlacedCameraBlock fromIni("IniCameraParams", 0.75f);
    std::strcpy(g_szCameraParamsName, "IniCameraParams");
    CPlayerManager::Init(2, 3u);

    ASSERT_EQ(2, CPlayerManager::smiNumLocalPlayers);
    EXPECT_NE(nullptr, CameraManager::GetCamera(CPlayerManager::kSharedLocatableCameraId));
    EXPECT_NE(nullptr, CameraManager::GetCamera(CPlayerManager::kSharedLookatCameraId));
    for (int p = 0; p < 2; ++p)
    {
        SCOPED_TRACE(p);
        CLocalPlayer* player = Player(p);
        ASSERT_NE(nullptr, player);
        EXPECT_EQ(p, player->GetPlayerId());
        EXPECT_EQ(p, player->GetLocalPlayerIndex());
        EXPECT_EQ(player->GetView(), ViewManager::GetView(static_cast<unsigned int>(p)));
        for (int type = 0; type < CLocalPlayer::kNumPlayerCameras; ++type)
            EXPECT_EQ(player->GetCamera(type), CameraManager::GetCamera(static_cast<unsigned int>(3 + 18 * p + type)))
                << "type " << type;
        EXPECT_NE(nullptr, player->GetCamera(16)->GetAs(&CCameraTransition::s_ClassInfo));
        EXPECT_NEAR(45.0f * 3.14159265f / 180.0f, player->GetCamera(17)->mData.mfFieldOfView, 1e-5f);
        auto* camera = static_cast<CCameraAvatar*>(player->GetCamera(0)->GetAs(&CCameraAvatar::s_ClassInfo));
        ASSERT_NE(nullptr, camera);
        EXPECT_FLOAT_EQ(0.75f, camera->GetTransitionTime()) << "the ini's block first";
        EXPECT_EQ(CPlayer::kAvatarModeZeth, player->GetAvatarMode());
        ASSERT_NE(nullptr, player->GetZeth());
        EXPECT_EQ(static_cast<CGameOidLocalAvatar*>(player->GetZeth()), player->GetLocalAvatar());
        EXPECT_STREQ(p == 0 ? "Zeth" : "Zeth2", player->GetZeth()->GetName());
    }
    EXPECT_EQ(CameraManager::GetCamera(21), Player(1)->GetCamera(0));
    EXPECT_EQ(CameraManager::GetCamera(38), Player(1)->GetCamera(17));

    CPlayerManager::Shutdown();
    for (unsigned int id = 0; id <= 38; ++id)
        EXPECT_EQ(nullptr, CameraManager::GetCamera(id)) << id;
    EXPECT_EQ(nullptr, ViewManager::GetView(0));
    EXPECT_EQ(nullptr, ViewManager::GetView(1));

    std::strcpy(g_szCameraParamsName, "NoSuchBlock");
    CPlayerManager::Init(1, 1u);
    auto* camera = static_cast<CCameraAvatar*>(Player(0)->GetCamera(0)->GetAs(&CCameraAvatar::s_ClassInfo));
    EXPECT_FLOAT_EQ(0.25f, camera->GetTransitionTime()) << "an ini name no block has falls back";
}

// The alien's psychokinesis-target camera keeps its angles while the alien has
// no target; the plain alien camera pitches by the pointer, here from the
// centre: 0, raised to the block's lowest pitch.
TEST_F(PlayerManagerTest, ThePKTargetCameraWithoutATargetKeepsItsAngles)
{
    SPlacedCameraBlock plain("CameraPlayerParams", 0.0f);
    SPlacedCameraBlock pk("CameraZethParams_PKTarget", 0.0f);
    for (CParamBlockCameraPlayer* block : {&plain.block, &pk.block})
    {
        block->mTuning.mfBoomLength = 4.0f;
        block->mTuning.mfBoomSpringLength = 4.0f;
        block->mPlayer.mfMinPitch = 0.2f;
        block->mPlayer.mfMaxPitch = 0.5f;
    }
    CPlayerManager::Init(1, 1u);
    for (const int type : {CLocalPlayer::kCameraZeth, CLocalPlayer::kCameraZethPKTarget})
    {
        SCOPED_TRACE(type);
        auto* camera = static_cast<CCameraAvatar*>(Player(0)->GetCamera(type)->GetAs(&CCameraAvatar::s_ClassInfo));
        ASSERT_NE(nullptr, camera);
        ASSERT_EQ(Player(0)->GetZeth(), camera->GetPlayerAvatar());
        const float yaw = camera->GetBoomYaw().GetValue();
        camera->Activate();
        camera->Manage(0.25f);
        camera->Manage(0.25f);
        EXPECT_EQ(yaw, camera->GetBoomYaw().GetValue());
        EXPECT_FLOAT_EQ(type == CLocalPlayer::kCameraZethPKTarget ? 0.0f : 0.2f, camera->GetSubjectPitch().GetValue());
    }
}

TEST_F(PlayerManagerTest, AvatarModesSwitchOnlyOnChangeAndOnlyTheAlienTeleports)
{
    CGameOidUfo saucer;
    CSharedAvatarManager::Instance()->SetUfo(&saucer);
    const int requests = QorvTest::RecordPointer(ProtoControls::GetController(0)).miRequests;
    CPlayerManager::Init(1, 1u);
    CLocalPlayer* player = Player(0);
    CGameOidZeth* zeth = player->GetZeth();
    ASSERT_NE(nullptr, zeth);
    // On foot the player holds one pointer enable request; the saucer gives it back.
    const auto pointerRequests = [] { return QorvTest::RecordPointer(ProtoControls::GetController(0)).miRequests; };
    EXPECT_EQ(requests + 1, pointerRequests());
    Qorv::Vector3 start;
    zeth->GetProvidedPos(start);

    Qorv::CallTrace::Enable(true);
    player->SetAvatarMode(CPlayer::kAvatarModeZeth);
    EXPECT_EQ(Strings{}, Trace()) << "the same mode makes no calls";

    const Qorv::Vector3 far(50.0f, 0.0f, 50.0f);
    const float yaw = 1.0f;
    player->SetAvatarMode(CPlayer::kAvatarModeUfo, &far, &yaw);
    EXPECT_EQ(CPlayer::kAvatarModeUfo, player->GetAvatarMode());
    EXPECT_EQ(static_cast<CGameOidLocalAvatar*>(&saucer), player->GetLocalAvatar());
    EXPECT_TRUE(saucer.IsActive());
    EXPECT_FALSE(zeth->IsActive());
    Qorv::Vector3 at;
    saucer.GetProvidedPos(at);
    EXPECT_NE(far.x, at.x) << "only the alien is put at a position";
    EXPECT_EQ(requests, pointerRequests());
    const Strings switched = Trace();
    for (const char* step : {"PopupHintSystem::AvatarModeChanged", "CQEXHud::OnZethHudLeave(0)",
                             "CQEXHud::OnUFOHudEnter(0)", "CHeatManager::AdjustThresholdsForAvatar(1)"})
        EXPECT_NE(switched.end(), std::find(switched.begin(), switched.end(), step)) << step;

    player->SetAvatarMode(CPlayer::kAvatarModeZeth, &far, &yaw);
    EXPECT_TRUE(zeth->IsActive());
    EXPECT_EQ(requests + 1, pointerRequests());
    zeth->GetProvidedPos(at);
    EXPECT_FLOAT_EQ(far.x, at.x);
    EXPECT_FLOAT_EQ(far.z, at.z);

    player->SetAvatarMode(CPlayer::kAvatarModeNone);
    EXPECT_EQ(CPlayer::kAvatarModeNone, player->GetAvatarMode());
    EXPECT_EQ(nullptr, player->GetLocalAvatar());
    EXPECT_FALSE(zeth->IsActive());
    CPlayerManager::Shutdown();
    EXPECT_EQ(requests, pointerRequests()) << "a player shut down gives its request back";
}

TEST_F(PlayerManagerTest, WithTwoPlayersEveryRequestYieldsTheAlien)
{
    CGameOidUfo saucer;
    CSharedAvatarManager::Instance()->SetUfo(&saucer);
    CPlayerManager::Init(2, 3u);
    Qorv::CallTrace::Enable(true);
    for (CPlayer::EAvatarMode mode : {CPlayer::kAvatarModeUfo, CPlayer::kAvatarModeGorbo, CPlayer::kAvatarModeNone})
    {
        Player(1)->SetAvatarMode(mode);
        EXPECT_EQ(CPlayer::kAvatarModeZeth, Player(1)->GetAvatarMode()) << mode;
    }
    CPlayerManager::SetStartingAvatars(CPlayer::kAvatarModeUfo);
    EXPECT_EQ(CPlayer::kAvatarModeZeth, Player(0)->GetAvatarMode());
    EXPECT_EQ(Strings{"CPlayerManager::SetStartingAvatars(1)"}, Trace()) << "the alien already: no calls";
    EXPECT_FALSE(saucer.IsActive());
}

void countPlayerDeath(Qorv::Event& event, void* deaths)
{
    static_cast<std::vector<void*>*>(deaths)->push_back(event.mpSender);
}

TEST_F(PlayerManagerTest, TheAliensDeathIsThePlayersAndItsDestructionLeavesThePlayerWithNone)
{
    CPlayerManager::Init(1, 1u);
    CLocalPlayer* player = Player(0);
    CGameOidZeth* zeth = player->GetZeth();
    ASSERT_NE(nullptr, zeth);
    std::vector<void*> deaths;
    const uint64_t death = player->GetPlayerDeathEventID();
    Qorv::RegisterForEvent(death, countPlayerDeath, &deaths);
    zeth->Die(kInflictorNone);
    EXPECT_EQ((std::vector<void*>{player}), deaths) << "\"OnPlayerDeath\" carries the player";

    CGameObject::DestroyObject(zeth);
    CGameObject::PurgeDeadObjects();
    EXPECT_EQ(CPlayer::kAvatarModeNone, player->GetAvatarMode());
    EXPECT_EQ(nullptr, player->GetLocalAvatar());
    EXPECT_EQ(nullptr, player->GetZeth()) << "gone: the player's shutdown must not destroy it again";
    CPlayerManager::Shutdown();
    EXPECT_EQ(0u, Qorv::GetReceiverCount(death)) << "its receivers go with the player";
}

TEST_F(PlayerManagerTest, WeaponSelectionPausesTheSimulationOnlyForALonePlayer)
{
    for (int players : {1, 2})
    {
        SCOPED_TRACE(players);
        CPlayerManager::Init(players, (1u << players) - 1u);
        const uint32_t before = GameState::GetSimPauseRequestCount();
        Player(0)->BeginWeaponSelect();
        Player(0)->BeginWeaponSelect();
        EXPECT_TRUE(Player(0)->GetFlags() & CLocalPlayer::kFlagWeaponSelect);
        EXPECT_EQ(before + (players == 1 ? 1u : 0u), GameState::GetSimPauseRequestCount());
        Player(0)->EndWeaponSelect();
        Player(0)->EndWeaponSelect();
        EXPECT_EQ(before, GameState::GetSimPauseRequestCount());
        Player(0)->BeginWeaponSelect();
        CPlayerManager::Shutdown(); // closes it
        EXPECT_EQ(before, GameState::GetSimPauseRequestCount());
    }
}

TEST_F(PlayerManagerTest, SwitchCamCutsAcrossTheSaucerAndHandsOffToTheMech)
{
    CPlayerManager::Init(1, 1u);
    CLocalPlayer* player = Player(0);
    CView* view = player->GetView();
    ASSERT_NE(nullptr, view);
    ASSERT_EQ(CLocalPlayer::kCameraZeth, player->GetCurrentCameraType()) << "the alien asks for its camera";
    view->Manage(0.0f);

    struct Case
    {
        const char* name;
        CLocalPlayer::EPlayerCameraType from, to;
        bool handoff;
    };
    const Case cases[] = {
        {"alien to saucer", CLocalPlayer::kCameraZeth, CLocalPlayer::kCameraUfo, false},
        {"saucer to mech", CLocalPlayer::kCameraUfo, CLocalPlayer::kCameraGorboWalk, false},
        {"mech to alien", CLocalPlayer::kCameraGorboWalk, CLocalPlayer::kCameraZeth, true},
        {"alien to mech", CLocalPlayer::kCameraZeth, CLocalPlayer::kCameraGorboRun, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(c.from, player->GetCurrentCameraType());
        player->SwitchCam(c.to, 1.5f, false);
        view->Manage(0.0f);
        EXPECT_EQ(c.to, player->GetCurrentCameraType());
        EXPECT_EQ(c.handoff, view->IsHandingOff());
        if (c.handoff)
        {
            const CCameraHandoffQex* handler = player->GetHandoffHandler();
            EXPECT_FLOAT_EQ(1.5f, handler->GetDuration());
            EXPECT_EQ(CCameraHandoff::kFlagEaseInOut | CCameraHandoff::kFlagKeepOldLive, handler->GetFlags())
                << "dampened by the new camera's block, the old camera kept live";
        }
        else
            EXPECT_EQ(player->GetCamera(c.to), view->GetCamera());
        view->Manage(2.0f); // let a hand-off finish
    }

    player->SwitchCam(CLocalPlayer::kCameraTransition, 0.0f, false);
    player->SwitchCam(CLocalPlayer::kCameraTransition2, 0.0f, false);
    EXPECT_EQ(CLocalPlayer::kCameraTransition, player->GetCurrentCameraType()) << "16 to 17 is ignored";
    player->BeginCutscene();
    player->SwitchCam(CLocalPlayer::kCameraZeth, 0.0f, false);
    EXPECT_EQ(CLocalPlayer::kCameraTransition, player->GetCurrentCameraType()) << "not during a cutscene";
    player->EndCutscene();
    CPlayerManager::SystemTickUpdate();
    EXPECT_EQ(player->GetCamera(CLocalPlayer::kCameraTransition), view->GetCamera()) << "restored after it";
}

// The remote's buttons reach the players: the manual input backend stands in
// for the scripted one, one poll and controls update per frame.
class PlayerInputTest : public PlayerManagerTest
{
protected:
    void SetUp() override
    {
        PlayerManagerTest::SetUp();
        Qorv::Controls::InputClock::SetSource(&playerInputNow);
        std::memcpy(mSavedTable, GameControls::sGameControls, sizeof mSavedTable);
        int values[GameControls::CButtonMap::kValues] = {};
        values[84] = 5; // button 1: "Prompt Select"
        GameControls::BuildButtonTranslationTable(GameControls::sGameControls, values,
                                                  GameControls::sEditorToPhysicalButtonMap,
                                                  GameControls::kEditorButtons, GameControls::sButtonTypes);
        mBackend = Input::GetBackend();
        Input::SelectBackend(Input::kBackendManual);
        Input::SetRemoteConnected(0, true);
        Input::Remote(0).mLive = Input::SRemoteSample();
        GameState::SetGameMode(&mMode);
        mpPauseMenu = std::make_unique<CPauseMenu>();
        CPlayerManager::Init(1, 1u);
        Frame(0);
    }
    void TearDown() override
    {
        Input::Remote(0).mLive = Input::SRemoteSample();
        Frame(0);
        if (GameState::IsPaused())
            Game::SetPause(false);
        mpPauseMenu.reset();
        GameState::SetGameMode(nullptr);
        Input::SetRemoteConnected(0, false);
        Input::SelectBackend(mBackend);
        Qorv::Controls::InputClock::SetSource(nullptr);
        std::memcpy(GameControls::sGameControls, mSavedTable, sizeof mSavedTable);
        while (CLocalPlayer::GetLockTogglePause() > 0)
            CLocalPlayer::PopLockTogglePause();
        PlayerManagerTest::TearDown();
    }
    // One frame: input, then the players' every-frame update and, while the
    // game runs, their once-per-frame update.
    void Frame(uint32_t buttons)
    {
        sPlayerInputNow += 1.0 / 60.0;
        Input::Remote(0).mLive.muButtons = buttons;
        Qorv::Controls::Update();
        ProtoControls::Update();
        CPlayerManager::SystemTickUpdate();
        CPlayerManager::GameRunUpdate(GameState::IsPaused() ? 0.0f : 1.0f / 30.0f);
    }

    PauseMenuMode mMode;
    Qorv::Controls::ButtonTranslation mSavedTable[GameControls::kTableSize];
    std::unique_ptr<CPauseMenu> mpPauseMenu;
    Input::EBackend mBackend = Input::kBackendManual;
};

// The remote's pointer reaches the alien's camera: at the left edge of the
// player's view it turns the camera; off the screen the camera marks it lost
// after two seconds, and pointing back recovers it.
TEST_F(PlayerInputTest, TheRemotesPointerSteersTheAliensCamera)
{
    ProtoControls::RecoverPointer(0); // an earlier suite may have left it lost
    CParamBlockCameraPlayer block;
    block.mTuning.mfBoomLength = 4.0f;
    block.mTuning.mfBoomSpringLength = 4.0f;
    block.mPlayer.mfHorizontalActiveZoneSize = 0.1f;
    block.mPlayer.mfHorizontalTurnFactor = 2.0f;
    block.mPlayer.mbLinearSpeedIncrease = true;
    CCameraAvatar::SetCameraControlMode(CCameraAvatar::kCameraControlBlockZones);
    CLocalPlayer* player = Player(0);
    auto* camera = static_cast<CCameraAvatar*>(player->GetCamera(0)->GetAs(&CCameraAvatar::s_ClassInfo));
    ASSERT_NE(nullptr, camera);
    ASSERT_TRUE(camera->SetCameraParams(&block));
    player->GetView()->SetViewport(Qorv::Vector4(0, 0, 640, 480));
    Qorv::Controls::PointerDevice* pointer = ProtoControls::GetController(0)->Pointer();
    pointer->SetScreenParameters(0, 0, 640, 480);
    Input::SRemoteSample& live = Input::Remote(0).mLive;
    live.mfPointer[0] = -1.0f; // the left edge, halfway down
    live.miPointerValid = 2;
    for (int frame = 0; frame < 30; ++frame) // the pointer's smoothing reaches the edge
        Frame(0);
    ASSERT_EQ(Qorv::Controls::PointerDevice::kEnabled, pointer->GetState()) << "the alien holds an enable request";

    camera->Manage(0.25f);
    const float yaw = camera->GetBoomYaw().GetValue();
    camera->Manage(0.25f);
    EXPECT_NEAR(0.2f, DampedFloat::WrapAngle(camera->GetBoomYaw().GetValue() - yaw), 1e-5f);
    EXPECT_FALSE(player->mbPointerInvalid);

    live.miPointerValid = 0;
    Frame(0);
    for (int tick = 0; tick < 9; ++tick)
        camera->Manage(0.25f);
    EXPECT_FALSE(ProtoControls::PointerIsLost(0));
    camera->Manage(0.25f);
    EXPECT_TRUE(ProtoControls::PointerIsLost(0));

    live.miPointerValid = 2;
    Frame(0);
    camera->Manage(0.25f);
    camera->Manage(0.25f);
    EXPECT_FALSE(ProtoControls::PointerIsLost(0));
    CCameraAvatar::SetCameraControlMode(CCameraAvatar::kCameraControlBasic);
}

TEST_F(PlayerInputTest, AHeldPauseButtonOpensTheMenuOnceAndTheNextToggleWaitsTenTicks)
{
    QorvTest::LogCapture log;
    ProtoControls::GetController(0)->Pointer()->SetScreenParameters(10, 20, 300, 200);
    const QorvTest::SPointerRecord playing = QorvTest::RecordPointer(ProtoControls::GetController(0));
    for (int frame = 0; frame < 30; ++frame)
        Frame(kPauseButton);
    EXPECT_TRUE(GameState::IsPaused());
    EXPECT_TRUE(CPauseMenu::IsMenuActive());
    EXPECT_EQ(0, CLocalPlayer::GetPauseOwner());
    EXPECT_EQ(Strings{"Players: player 0 paused the game"}, log.Texts(Qorv::Log::kInfo));
    // The pause menu's pointer spans the whole frame buffer.
    unsigned int width = 0, height = 0;
    Qorv::RenderContext::GetFrameBufferDimensions(width, height);
    const QorvTest::SPointerRecord paused = QorvTest::RecordPointer(ProtoControls::GetController(0));
    EXPECT_EQ(0, paused.maScreen[0]);
    EXPECT_EQ(0, paused.maScreen[1]);
    EXPECT_EQ(static_cast<int>(width), paused.maScreen[2]);
    EXPECT_EQ(static_cast<int>(height), paused.maScreen[3]);

    Frame(0);
    Frame(kPauseButton); // the cooldown ran out while paused: this press closes
    EXPECT_FALSE(GameState::IsPaused());
    EXPECT_EQ(-1, CLocalPlayer::GetPauseOwner());
    EXPECT_TRUE(playing.SameScreen(QorvTest::RecordPointer(ProtoControls::GetController(0))))
        << "the game's pointer rectangle comes back";
    for (int frame = 0; frame < 8; ++frame)
        Frame(0);
    Frame(kPauseButton);
    EXPECT_FALSE(GameState::IsPaused()) << "nine counted ticks are not enough";
    Frame(0);
    Frame(kPauseButton);
    EXPECT_TRUE(GameState::IsPaused()) << "after ten the press toggles";
    EXPECT_EQ((Strings{"Players: player 0 paused the game", "Players: player 0 resumed the game",
                       "Players: player 0 paused the game"}),
              log.Texts(Qorv::Log::kInfo));
}

TEST_F(PlayerInputTest, TheLockKeepsBothThePauseButtonAndThePromptFromToggling)
{
    CLocalPlayer::PushLockTogglePause();
    CLocalPlayer::PushLockTogglePause();
    CLocalPlayer::PopLockTogglePause();
    for (uint32_t button : {kPauseButton, kPromptButton})
    {
        Frame(button);
        Frame(0);
        EXPECT_FALSE(GameState::IsPaused()) << button;
    }
    CLocalPlayer::PopLockTogglePause();
    CLocalPlayer::PopLockTogglePause(); // never below 0
    EXPECT_EQ(0u, CLocalPlayer::GetLockTogglePause());
    Frame(kPromptButton);
    EXPECT_TRUE(GameState::IsPaused());
    EXPECT_TRUE(CPauseMenu::GetInstance()->GetHintMode()) << "the prompt opens the menu on its hint";
}

// A playing cutscene of five seconds at its own pace.
CCutscene* PlayCutscene(std::unique_ptr<CCutsceneData>& data, std::unique_ptr<Qorv::Animation>& animation)
{
    namespace Payloads = Qorv::Tools::AssetPayloads;
    std::vector<uint8_t> payload = Payloads::CutsceneData("Skip", 2, {"go"}, {});
    Qorv::MemSerialData stream;
    if (!stream.Open(payload.data(), static_cast<unsigned int>(payload.size()), nullptr))
        return nullptr;
    data.reset(new CCutsceneData());
    if (!data->Read(stream))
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
    animation.reset(keys);
    CCutscene::spAnimation = keys;
    CCutscene::spKeyframeData = data.get();
    CCutscene::sfDuration = 5.0f;
    auto* cutscene = new CCutscene();
    cutscene->PostStuff();
    if (cutscene->Init() != 0)
        return cutscene;
    cutscene->Play(false);
    return cutscene;
}

TEST_F(PlayerInputTest, TheCutsceneSkipNeedsTheCancelPressAndMoreThanItsFirstSecond)
{
    std::unique_ptr<CCutsceneData> data;
    std::unique_ptr<Qorv::Animation> animation;
    CCutscene* cutscene = PlayCutscene(data, animation);
    ASSERT_NE(nullptr, cutscene);
    ASSERT_EQ(cutscene, CCutscene::GetActiveCutscene());

    cutscene->PreCollideUpdate(0.9f);
    Frame(kCancelButton);
    CPlayerManager::GameSimTickUpdate(1.0f / 30.0f);
    EXPECT_EQ(cutscene, CCutscene::GetActiveCutscene()) << "0.9 s in: too early";
    Frame(0);
    cutscene->PreCollideUpdate(0.2f);
    CPlayerManager::GameSimTickUpdate(1.0f / 30.0f);
    EXPECT_EQ(cutscene, CCutscene::GetActiveCutscene()) << "no press";
    Frame(kCancelButton);
    CPlayerManager::GameSimTickUpdate(1.0f / 30.0f);
    EXPECT_EQ(nullptr, CCutscene::GetActiveCutscene());
    EXPECT_FALSE(ProtoControls::CheckActionAlways(0, ProtoControls::ACTION_SKIP)) << "the press is used up";
    CGameObject::DestroyObject(cutscene);
}

} // namespace
