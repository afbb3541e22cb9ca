// The demo disc's levels run through the frame loop with a manual clock. The
// start-up level's splash clip, intro cutscene and welcome conversation come
// in order, and only then does it ask for the second level. In the second
// level the demo's scripted input walks Zeth through the trigger zone and
// onto the pickup: the zone reports the enter and the leave to the level
// script, the pickup is granted through "GBL_OnPickup", and the animated decoration
// advances with the drawn frames. The second level loads behind the disc's
// loading screen.
#include "tests/framework/main/GameTestSupport.h"

#include "engine/2d/SpriteBankManager.h"
#include "engine/collision/CGameRigidBody.h"
#include "engine/collision/PhysicsManager.h"
#include "engine/core/asset/StreamHandler.h"
#include "engine/core/io/FileIO.h"
#include "engine/core/math/Random.h"
#include "engine/core/math/Vector3.h"
#include "engine/core/math/VectorMath.h"
#include "engine/core/memory/Memory.h"
#include "engine/core/text/Language.h"
#include "engine/core/text/StringTableManager.h"
#include "engine/gfx/anim/AnimNode.h"
#include "engine/gfx/anim/AnimTree.h"
#include "engine/gfx/device/ColorFormat.h"
#include "engine/gfx/device/GfxObject.h"
#include "engine/gfx/device/RenderContext.h"
#include "engine/gfx/render/Light.h"
#include "engine/gfx/render/LightList.h"
#include "engine/gfx/render/Mesh.h"
#include "engine/gfx/render/MeshInstance.h"
#include "engine/gfx/render/RenderObject.h"
#include "engine/gfx/render/RenderWorld.h"
#include "engine/gfx/render/Transform.h"
#include "engine/gfx/render/TransformHierarchy.h"
#include "engine/gfx/texture/Raster.h"
#include "engine/gfx/texture/RasterManager.h"
#include "engine/gui/TopLevelWidget.h"
#include "engine/sound/Listener.h"
#include "framework/anim/CAnimObject.h"
#include "framework/camera/CCamera.h"
#include "framework/camera/CCameraShakeManager.h"
#include "framework/camera/CView.h"
#include "framework/camera/CameraManager.h"
#include "framework/camera/ViewManager.h"
#include "framework/hooks/GameSpecific.h"
#include "framework/hooks/SIniData.h"
#include "framework/main/Game.h"
#include "framework/media/CCutscene.h"
#include "framework/media/ConversationManager.h"
#include "framework/media/VideoManager.h"
#include "framework/object/CLocatable.h"
#include "framework/object/CObjectRegistry.h"
#include "framework/object/CPlacedLocatable.h"
#include "framework/physics/CSpacialManager.h"
#include "framework/physics/CTriggerZone.h"
#include "framework/physics/CWaterHeightManager.h"
#include "framework/prop/CBasePickup.h"
#include "framework/prop/CDecorationAnimated.h"
#include "framework/render/RenderSys.h"
#include "framework/screen/CLoadingScreen.h"
#include "framework/script/Lua.h"
#include "framework/sound/CListener.h"
#include "framework/sound/SoundManager.h"
#include "framework/state/GameRandom.h"
#include "framework/state/GameState.h"
#include "framework/update/CUpdateManager.h"
#include "framework/visual/CLight.h"
#include "framework/visual/CLightingStrategy.h"
#include "framework/visual/CMesh.h"
#include "framework/visual/CRenderWorld.h"
#include "framework/visual/CShadowBlob.h"
#include "framework/windows/CTextWindow.h"
#include "game/state/QexIni.h"
#include "game/player/CCameraAvatar.h"
#include "game/actors/CGameOidAvatar.h"
#include "game/actors/CGameOidLocalAvatar.h"
#include "game/actors/DamageTypes.h"
#include "game/state/CLocalPlayer.h"
#include "game/state/CPlayerManager.h"
#include "game/props/CGameOidGateArm.h"
#include "game/props/CGameOidProp.h"
#include "game/props/CParamBlockProp.h"
#include "game/world/CBuilding.h"
#include "game/state/CParamBlockWorld.h"
#include "game/state/QexPhysics.h"
#include "platform/PlatformInput.h"
#include "tests/game/world/DemoRun.h"
#include "tests/support/BuildPaths.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ManualClock.h"
#include "tests/support/RecordingGxBackend.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <cmath>
#include <iterator>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr double kTick = 0.0333667;

// The script's printed steps, in order.
std::vector<std::string> scriptLines(const std::string& log)
{
    std::vector<std::string> lines;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("Lua: ", 0) == 0)
            lines.push_back(line.substr(5));
    return lines;
}

std::u16string units(const unsigned short* text)
{
    std::u16string out;
    while (text && *text)
        out.push_back(static_cast<char16_t>(*text++));
    return out;
}

CNamedObject* find(const char* name)
{
    return CObjectRegistry::spCurrentManager ? CObjectRegistry::spCurrentManager->GetObjectByName(name) : nullptr;
}

CTextWindow* textWindow(const char* name)
{
    CNamedObject* object = find(name);
    return object ? static_cast<CTextWindow*>(object->GetAs(&CTextWindow::s_ClassInfo)) : nullptr;
}

class DemoDiscTest : public testing::Test
{
protected:
    void SetUp() override
    {
        QorvTest::StartGameOnce();
        QorvTest::ResetGameState();
        // The level's random events (a throw's spin, the humans' choices) draw
        // from the process's generators: start them as a fresh game does, not
        // where earlier tests of this process left them.
        Qorv::gDefaultRandom.SetSeed(0xDEADBEEFu);
        gLclRandom.SetSeed(0xFFFFFFFFu);
        gNetRandom.SetSeed(0xFFFFFFFFu);
        VideoManager::Flush();
        Qorv::SetCurrentLanguage("ENG");
        ASSERT_TRUE(Qorv::FileIO::SetDiscRoot(QorvTest::DemoDisc()));
        // Other tests of this process may have shut these down: set up as at game start.
        if (!Qorv::StringTableManager::IsInitialised())
        {
            ASSERT_TRUE(Qorv::StringTableManager::Init(&Qorv::Memory::DefaultToken, "LANG"));
        }
        ConversationManager::Shutdown();
        ConversationManager::Init("CONV", "ENG", 0, 3);
        ConversationManager::SetButtonSource(nullptr);
        ConversationManager::EnableSubtitles(true);
        // The demo plays with two local players (its "demo.ini", read by the start-up level).
        mSavedIni = g_IniData;
        mSavedQexIni = g_QexIniData; // Play reads "demo.ini" into it
        g_IniData.muNumLocalPlayers = 2;
        // Nor does it stop for player 1's remote, which connects only later.
        mbSavedPauseOnDisconnect = gbPauseOnDisconnect;
        gbPauseOnDisconnect = false;
    }
    void TearDown() override
    {
        VideoManager::Flush();
        QorvTest::UnloadLevel();
        g_IniData = mSavedIni;
        g_QexIniData = mSavedQexIni;
        gbPauseOnDisconnect = mbSavedPauseOnDisconnect;
        if (mbScripted)
        {
            Qorv::PlatformInput::SelectBackend(mBackend);
            // The script leaves the remotes where it left them (the pointer at an edge).
            for (int channel = 0; channel < Qorv::PlatformInput::kRemoteChannels; ++channel)
                Qorv::PlatformInput::Remote(channel).mLive = Qorv::PlatformInput::SRemoteSample();
        }
    }
    bool mbSavedPauseOnDisconnect = true;
    SIniData mSavedIni = {};
    SQexIniData mSavedQexIni = {};
    bool mbScripted = false;
    Qorv::PlatformInput::EBackend mBackend = Qorv::PlatformInput::EBackend();

    // Plays the demo's scripted input as the README's run does from the
    // second level's load: its frames counted from the first frame after the
    // load, what came before applying at once.
    void PlayDemoInput()
    {
        constexpr long kFirstFrameInLevel = 22 + QorvTest::kLeadInFrames + 1;
        std::ifstream in(QorvTest::DemoInputPath());
        ASSERT_TRUE(in.good());
        std::string shifted;
        for (std::string line; std::getline(in, line);)
        {
            std::istringstream fields(line);
            long frame = 0;
            std::string rest;
            if (line.empty() || line[0] == '#' || !(fields >> frame) || !std::getline(fields, rest))
                continue;
            shifted += std::to_string(std::max(0L, frame - kFirstFrameInLevel)) + rest + "\n";
        }
        mBackend = Qorv::PlatformInput::GetBackend();
        mbScripted = true;
        ASSERT_TRUE(Qorv::PlatformInput::LoadScriptText(shifted.c_str(), "demo.input"))
            << Qorv::PlatformInput::LastScriptError();
    }
    // One frame a tick long; without a render context the video is drawn here.
    void Frame()
    {
        mClock.Advance(kTick);
        ::Game::Run();
        if (!Qorv::RenderContext::smpCurrent)
            VideoManager::Render();
    }
    // Loads a level of the disc and runs `frames` frames in it; what was logged meanwhile.
    // The load's log with its debug lines (the per-object ones among them).
    std::string LoadLevel(const char* stream, int frames = 0)
    {
        const QorvTest::LogLevelScope debugLines(Qorv::Log::kDebug);
        testing::internal::CaptureStderr();
        ::Game::RequestLoadLevel(stream, nullptr, false);
        ::Game::_doLevelChange();
        for (int frame = 0; frame < frames; ++frame)
            Frame();
        return testing::internal::GetCapturedStderr();
    }

    QorvTest::ManualClock mClock;
};

TEST_F(DemoDiscTest, TheStartupLevelPlaysItsSequenceThenTheFrontEndLoadsTheSecondLevel)
{
    const QorvTest::LogLevelScope debugLines(Qorv::Log::kDebug); // the script's prints
    testing::internal::CaptureStderr();
    ::Game::RequestLoadLevel("Startup.stream", nullptr, false);
    bool videoPlayed = false;
    std::u16string subtitle; // the first line's text while its window is up
    auto inLevel2 = [] {
        return std::strcmp(GameState::GetCurrentStreamFilename(), "Level2.stream") == 0 &&
               !::Game::IsLevelQueuedForLoad();
    };
    // Two subtitle lines of 1.5 s, the boot movies' 7 s, then the front end
    // plays after three seconds.
    for (int frame = 0; frame < 530 && !inLevel2(); ++frame)
    {
        Frame();
        videoPlayed = videoPlayed || VideoManager::IsPlaying();
        auto* window = textWindow("SubtitleWindow");
        if (window && window->IsShown() && subtitle.empty())
            subtitle = units(window->GetText());
    }
    const std::string log = testing::internal::GetCapturedStderr();
    ASSERT_STREQ("Level2.stream", GameState::GetCurrentStreamFilename()) << log;
    EXPECT_TRUE(GameState::IsLevelPresent()) << log;
    EXPECT_TRUE(videoPlayed);
    EXPECT_EQ(nullptr, ConversationManager::GetCurrentConversation());
    // The cutscene starts at the first tick, which may come before or after the
    // clip (it holds the simulation); its events wait until the clip is over.
    std::vector<std::string> lines = scriptLines(log);
    const std::vector<std::string> start = {"Startup.stream: playing cutscene Intro", "Intro cutscene: start"};
    auto started = std::search(lines.begin(), lines.end(), start.begin(), start.end());
    ASSERT_NE(lines.end(), started) << log;
    EXPECT_LT(std::distance(lines.begin(), started), 4);
    lines.erase(started, started + 2);
    const std::string shell = RenderSys::IsWideScreen() ? "SHELL_WII_WIDE.STREAM" : "SHELL_WII_STANDARD.STREAM";
    const std::vector<std::string> expected = {
        "Startup.stream: GBL_SetUpLevel",
        "Startup.stream: queueing video splash",
        "Startup.stream: video splash done",
        "Intro cutscene: title",
        "Intro cutscene: boom",
        "Intro cutscene: end",
        "Startup.stream: conversation DemoWelcome line 1",
        "Startup.stream: conversation DemoWelcome line 2",
        "Startup.stream: conversation DemoWelcome done",
        "Startup.stream: faded to black", // the front end is asked for only once the screen is black
        shell + ": GBL_SetUpLevel",
        shell + ": Play",
        "Level2.stream: GBL_SetUpLevel, sin 90 =\t1",
        "Level2.stream: target wii, viewports 1 2 -1",
        "Level2.stream: Zeth EMPOn",
    };
    EXPECT_EQ(expected, lines) << log;
    EXPECT_EQ(u"Guide: Welcome to the Qorv demo disc.", subtitle);
}

TEST_F(DemoDiscTest, ScriptsSkipThroughTheLevelsCutscene)
{
    const QorvTest::LogLevelScope debugLines(Qorv::Log::kDebug); // the script's prints
    testing::internal::CaptureStderr();
    ::Game::RequestLoadLevel("Startup.stream", nullptr, false);
    ::Game::_doLevelChange(); // no frame runs: the set-up timer has not fired
    ASSERT_TRUE(GameState::IsLevelPresent()) << testing::internal::GetCapturedStderr();
    const char* play = "game.cutscene_play('Intro') game.cutscene_skip_to_next_keyframe()";
    ASSERT_EQ(0, Lua::LoadBuffer(play, int(std::strlen(play))));
    CCutscene* cutscene = CCutscene::GetActiveCutscene();
    ASSERT_NE(nullptr, cutscene);
    EXPECT_FALSE(cutscene->CutsceneHasEnded());
    const char* end = "game.cutscene_skip_to_end()";
    ASSERT_EQ(0, Lua::LoadBuffer(end, int(std::strlen(end))));
    EXPECT_TRUE(cutscene->CutsceneHasEnded());
    ASSERT_EQ(0, Lua::LoadBuffer(end, int(std::strlen(end)))); // none playing: nothing
    const std::vector<std::string> lines = scriptLines(testing::internal::GetCapturedStderr());
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ("Intro cutscene: start", lines[lines.size() - 3]);
    EXPECT_EQ("Intro cutscene: end", lines[lines.size() - 2]);
    EXPECT_EQ("Startup.stream: conversation DemoWelcome line 1", lines.back()); // the end script ran
}

// Zeth walks up the stick, then left through the gate onto the coin: the
// gate's lines, the shake and view 1's look at the Beacon come on its enter,
// the pickup is granted to player 0, and the coin's follower is reported
// 1.5 s after the pickup.
TEST_F(DemoDiscTest, ZethWalksThroughTheZoneAndIsGrantedThePickup)
{
    const QorvTest::LogLevelScope debugLines(Qorv::Log::kDebug); // the script's prints
    PlayDemoInput();
    testing::internal::CaptureStderr();
    ::Game::RequestLoadLevel("Level2.stream", nullptr, false);
    ::Game::_doLevelChange();
    ASSERT_TRUE(GameState::IsLevelPresent()) << testing::internal::GetCapturedStderr();
    auto* gate = static_cast<CTriggerZone*>(find("Gate"));
    ASSERT_NE(nullptr, gate);
    EXPECT_NE(nullptr, find("Coin"));
    EXPECT_EQ(nullptr, find("Walker")) << "retired";
    auto* zeth = static_cast<CLocatable*>(static_cast<CGameOidAvatar*>(find("Zeth")));
    ASSERT_NE(nullptr, zeth);
    bool shaken = false;
    for (int frame = 0; frame < 290; ++frame) // the walk ends on the coin about nine seconds in
    {
        Frame();
        float pitch = 0.0f, yaw = 0.0f, roll = 0.0f;
        shaken = shaken || CCameraShakeManager::GetAngles(pitch, yaw, roll);
    }
    const std::string log = testing::internal::GetCapturedStderr();
    const std::vector<std::string> expected = {
        "Level2.stream: GBL_SetUpLevel, sin 90 =\t1",
        "Level2.stream: gate arm raised",
        "Level2.stream: Zeth entered Gate, 1 inside",
        "Level2.stream: GateShake started",
        "Level2.stream: view 1 hands over to the Beacon camera",
        "Level2.stream: view 1 turns back to player 1's camera",
        "Level2.stream: Zeth left Gate, 0 inside",
        "Level2.stream: gate arm lowered",
        "Level2.stream: player 0 picked up pickup Coin",
    };
    std::vector<std::string> walk;
    for (const std::string& line : scriptLines(log))
        if (line.find("Gate") != std::string::npos || line.find("gate") != std::string::npos ||
            line.find("picked up") != std::string::npos || line.find("view 1") != std::string::npos ||
            line.find("GBL_SetUpLevel") != std::string::npos)
            walk.push_back(line);
    EXPECT_EQ(expected, walk) << log;
    EXPECT_TRUE(shaken);
    EXPECT_EQ(0u, gate->GetOccupantCount());
    EXPECT_EQ(nullptr, find("Coin")) << "a granted pickup is removed after its tick";
    Qorv::Vector3 pos;
    zeth->GetProvidedPos(pos);
    EXPECT_NEAR(7.0f, pos.x, 0.5f) << "on the coin's spot";
    EXPECT_NEAR(0.0f, pos.z, 0.5f);
    EXPECT_EQ(std::string::npos, log.find("CoinPath is at")) << "not yet";

    // The pickup's message in player 0's item window, up for two seconds and its fades.
    auto* message = textWindow("TextWindow_ItemAcquired");
    ASSERT_NE(nullptr, message);
    EXPECT_TRUE(message->IsShown());
    EXPECT_EQ(u"Coin collected!", units(message->GetText()));
    ASSERT_NE(nullptr, message->GetLabel());
    EXPECT_NE(nullptr, Qorv::SpriteBankManager::Instance().GetBankByName(message->GetFontName()));
    testing::internal::CaptureStderr();
    for (int frame = 0; frame < 90; ++frame)
        Frame();
    const std::string later = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(message->IsShown());
    EXPECT_FALSE(message->GetTopLevel()->IsManaged()) << "hidden once its fade has run";
    EXPECT_NE(std::string::npos, later.find("Lua: Level2.stream: CoinPath is at ")) << later;
}

// Zeth's right leg (the bone tagged 106, from the hip) as its animations pose
// it: still while Zeth stands waiting for the stick, swinging back and forth
// with each stride as it walks to the Gate and on to the Coin.
TEST_F(DemoDiscTest, ZethsLegSwingsWhileItWalksAndIsStillWhileItStands)
{
    const QorvTest::LogLevelScope debugLines(Qorv::Log::kDebug); // the script's prints
    PlayDemoInput();
    const std::string loaded = LoadLevel("Level2.stream");
    ASSERT_TRUE(GameState::IsLevelPresent()) << loaded;
    auto* zeth = static_cast<CGameOidAvatar*>(find("Zeth"));
    ASSERT_NE(nullptr, zeth);
    ASSERT_NE(nullptr, zeth->GetAnimOb());
    const int leg = zeth->GetAnimOb()->GetBoneIndex(106);
    ASSERT_GT(leg, 0);
    // The leg's axis from hip to foot, in the body's frame.
    auto legAxis = [&]() {
        Qorv::TransformHierarchy* bones = zeth->GetAnimOb()->GetActiveTransformHierarchy();
        const Qorv::Matrix4& local = *bones->GetTransform(static_cast<unsigned int>(leg))->GetLocalMatrix();
        return Qorv::Vector3(local(1, 0), local(1, 1), local(1, 2));
    };
    auto degreesBetween = [](const Qorv::Vector3& a, const Qorv::Vector3& b) {
        const float cosine = Qorv::Dot(a, b) / std::sqrt(Qorv::Dot(a, a) * Qorv::Dot(b, b));
        return std::acos(std::clamp(cosine, -1.0f, 1.0f)) * 180.0f / 3.14159265f;
    };
    testing::internal::CaptureStderr();
    // The stick is pushed 95 frames in: until then Zeth stands.
    for (int frame = 0; frame < 30; ++frame)
        Frame();
    const Qorv::Vector3 standing = legAxis();
    float standingSpread = 0.0f;
    for (int frame = 30; frame < 90; ++frame)
    {
        Frame();
        standingSpread = std::max(standingSpread, degreesBetween(standing, legAxis()));
    }
    // It walks until 275 frames in; the first and the last strides start and end the walk.
    for (int frame = 90; frame < 115; ++frame)
        Frame();
    float walkingSpread = 0.0f;
    int reversals = 0;
    float lastForward = legAxis().z, lastStep = 0.0f;
    for (int frame = 115; frame < 265; ++frame)
    {
        Frame();
        const Qorv::Vector3 axis = legAxis();
        walkingSpread = std::max(walkingSpread, degreesBetween(standing, axis));
        const float step = axis.z - lastForward;
        if (std::fabs(step) > 1e-4f)
        {
            reversals += (lastStep != 0.0f && (step > 0.0f) != (lastStep > 0.0f)) ? 1 : 0;
            lastStep = step;
        }
        lastForward = axis.z;
    }
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_LT(standingSpread, 1.0f) << "the standing leg moves";
    EXPECT_GT(walkingSpread, 10.0f) << "the walking leg hardly turns";
    EXPECT_GE(reversals, 6) << "a leg that swings turns back at each stride's end";
    EXPECT_NE(std::string::npos, log.find("Lua: Level2.stream: Zeth entered Gate, 1 inside")) << log;
}

// Player 0's alien camera, tuned by the level's "CameraPlayerParams", frames
// Zeth over its shoulder from a few metres; untouched, Zeth stands.
TEST_F(DemoDiscTest, PlayerZerosCameraFramesZeth)
{
    const std::string loaded = LoadLevel("Level2.stream");
    ASSERT_TRUE(GameState::IsLevelPresent()) << loaded;
    CLocalPlayer* player = CPlayerManager::GetLocalPlayer(0);
    ASSERT_NE(nullptr, player);
    auto* camera = static_cast<CCameraAvatar*>(player->GetCamera(CLocalPlayer::kCameraZeth));
    ASSERT_EQ(camera, CameraManager::GetCamera(3));
    EXPECT_NEAR(0.2617994f, camera->GetBoomPitch(), 1e-6f); // 15 degrees in the stream
    auto* zeth = static_cast<CLocatable*>(static_cast<CGameOidAvatar*>(find("Zeth")));
    ASSERT_NE(nullptr, zeth);
    testing::internal::CaptureStderr();
    for (int frame = 0; frame < 180; ++frame)
        Frame();
    testing::internal::GetCapturedStderr();
    Qorv::Vector3 at;
    zeth->GetProvidedPos(at);
    EXPECT_EQ(Qorv::Vector3(0, 0, -8), at);
    // Behind and above the alien, which faces +z, a few metres off, looking down past it.
    const Qorv::Vector3 offset = camera->mData.mPosition - at;
    const float length = std::sqrt(Qorv::Dot(offset, offset));
    EXPECT_GT(length, 2.0f);
    EXPECT_LT(length, 6.0f);
    EXPECT_LT(offset.z, -2.0f);
    EXPECT_GT(offset.y, 1.0f);
    EXPECT_LT(camera->mData.mLookAt.y - camera->mData.mPosition.y, 0.0f);
}

// The two prop tuning blocks link in placed order with the extents of their
// bodies; the second's list omits "Die in water" and takes the first's value.
TEST_F(DemoDiscTest, ThePropBlocksLinkWithTheExtentsOfTheirBodies)
{
    const std::string log = LoadLevel("Level2.stream");
    ASSERT_TRUE(GameState::IsLevelPresent()) << log;
    const size_t barrel = log.find("Props: BarrelParams linked, extents 0.25 0.60 0.25\n");
    const size_t crate = log.find("Props: CrateParams linked, extents 0.71 0.50 0.71\n");
    ASSERT_NE(std::string::npos, barrel) << log;
    ASSERT_NE(std::string::npos, crate) << log;
    EXPECT_LT(barrel, crate);
    const auto* barrelParams = static_cast<const CParamBlockProp*>(find("BarrelParams"));
    const auto* crateParams = static_cast<const CParamBlockProp*>(find("CrateParams"));
    ASSERT_NE(nullptr, barrelParams);
    ASSERT_NE(nullptr, crateParams);
    EXPECT_FALSE(crateParams->HasFlagA(CParamBlockProp::kDieInWater));
    EXPECT_TRUE(barrelParams->HasFlagA(CParamBlockProp::kExplodesOnDeath));
    EXPECT_FALSE(crateParams->HasFlagA(CParamBlockProp::kExplodesOnDeath));
}

// The level's static collision makes the physics world; the crates fall onto
// it, the second onto the first, and each reports where it came to rest.
TEST_F(DemoDiscTest, TheCratesComeToRestOnTheGround)
{
    const std::string log = LoadLevel("Level2.stream", 180);
    ASSERT_TRUE(GameState::IsLevelPresent()) << log;
    EXPECT_NE(std::string::npos, log.find("Physics: materials Inv_Boundary, Invisible, Dirt, Metal\n")) << log;
    // The ground's grid and the three walls' boxes, the walls 6 m tall.
    EXPECT_NE(std::string::npos, log.find("Physics: 1 collision world, 1 object, 12836 triangles, bounds (-140, -100, "
                                          "-140) to (140, 106, 140)\n"))
        << log;
    std::vector<std::string> lines = scriptLines(log);
    // Without input Zeth stands: each rest with its blip, the opening wipe's end, the barrels found
    // near, the barrel thrown into its zone and the one it broke, the Tower destroyed at 6 s and the
    // heat's rise to level 1, the EMP's two ends, Soldier2 at the well, the set-up's view numbers,
    // Barrel3's archetype and type, and the parked saucer's cloak with Zeth far from it.
    ASSERT_EQ(23u, lines.size()) << log;
    std::vector<std::string> rests;
    for (const std::string& line : lines)
        if (line.find(" rests at ") != std::string::npos)
            rests.push_back(line);
    const std::vector<std::string> expected = {
        "Level2.stream: Crate1 rests at 1.0 0.5 8.0", "Level2.stream: Crate2 rests at 1.0 1.5 8.0",
        "Level2.stream: Crate3 rests at 7.0 0.5 -6.0",
        "Level2.stream: Crate4 rests at -2.0 0.5 8.0", // an L of two boxes, on its long side, dropped from higher
    };
    EXPECT_EQ(expected, rests) << log;
    EXPECT_NE(std::string::npos, log.find("Level2.stream: the opening wipe is done\n")) << log;
    // Each asks the ground under it, skipping its own body: the second lies on the first, which has no material.
    for (const char* line : {"CScriptedBody: Crate1 rests on Dirt\n", "CScriptedBody: Crate2 rests on no material\n",
                             "CScriptedBody: Crate3 rests on Metal\n", "CScriptedBody: Crate4 rests on Dirt\n"})
        EXPECT_NE(std::string::npos, log.find(line)) << line << log;
    EXPECT_EQ(0, QexPhysics::GetInvisibleBoundaryMaterialID());
    EXPECT_EQ(1, QexPhysics::GetInvisibleWallMaterialID());
    ASSERT_NE(nullptr, PhysicsManager::gpWorld);
    Qorv::Vector3 centre, half;
    ASSERT_TRUE(PhysicsManager::GetWorldAabb(centre, half));
    EXPECT_EQ(Qorv::Vector3(140, 103, 140), half);

    // "WorldParams" set the gravity; the grid covers the world; the pond lies above the sea.
    EXPECT_NE(std::string::npos, log.find("Physics: gravity -9.8, spatial grid 14 x 14 cells\n")) << log;
    EXPECT_EQ(-9.8f, PhysicsManager::GetGravity());
    ASSERT_NE(nullptr, CSpacialManager::Instance());
    EXPECT_EQ(Qorv::Vector3(140, 103, 140), CSpacialManager::Instance()->GetGridHalfExtent());
    ASSERT_NE(nullptr, CParamBlockWorld::spInstance);
    EXPECT_EQ(9.0f, CParamBlockWorld::spInstance->mfHumanInteractDistance);
    CWaterHeightManager* water = CWaterHeightManager::Instance();
    ASSERT_NE(nullptr, water);
    EXPECT_EQ(0.25f, water->GetWaterHeight(-12, 12));
    EXPECT_EQ(-80.0f, water->GetWaterHeight(-12, 15.5f));
}

// The arena's walls are solid: Barrel3, thrown hard from 6 m inside the east
// wall (x 26) straight at it, bounces off it and stays in the arena, where
// without the wall it would roll on past x 26 and off the ground's edge.
TEST_F(DemoDiscTest, AThrownBarrelStopsAtTheArenasEastWall)
{
    const std::string log = LoadLevel("Level2.stream", 30);
    ASSERT_TRUE(GameState::IsLevelPresent()) << log;
    auto* barrel = static_cast<CGameOidProp*>(find("Barrel3"));
    ASSERT_NE(nullptr, barrel) << log;
    barrel->ControlTeleport(Qorv::Vector3(20, 1, 0), Qorv::Vector3(0, 0, 0));
    Frame();
    barrel->PKThrow(Qorv::Vector3(15, 1, 0), kInflictorNone);
    float furthest = 0.0f;
    for (int frame = 0; frame < 150; ++frame)
    {
        Frame();
        Qorv::Vector3 pos;
        barrel->GetProvidedPos(pos);
        furthest = std::max(furthest, pos.x);
    }
    Qorv::Vector3 pos;
    barrel->GetProvidedPos(pos);
    EXPECT_LT(furthest, 26.0f) << "through the wall";
    EXPECT_GT(furthest, 24.5f) << "it reached the wall";
    EXPECT_LT(pos.x, 25.5f);
    EXPECT_GT(pos.y, 0.0f) << "on the ground";
}

// The gate arm by the Gate's entrance rises as Zeth comes within reach of it,
// ahead of the Gate, and drops across the way once Zeth has left the Gate;
// untouched, it stays down.
TEST_F(DemoDiscTest, TheGateArmRisesForZethAndDropsBehindIt)
{
    const std::string still = LoadLevel("Level2.stream", 150);
    ASSERT_TRUE(GameState::IsLevelPresent()) << still;
    EXPECT_EQ(std::string::npos, still.find("gate arm")) << still;
    QorvTest::UnloadLevel();

    PlayDemoInput();
    const std::string log = LoadLevel("Level2.stream", 300);
    ASSERT_TRUE(GameState::IsLevelPresent()) << log;
    std::vector<std::string> gate;
    for (const std::string& line : scriptLines(log))
        if (line.find("Gate") != std::string::npos || line.find("gate") != std::string::npos)
            gate.push_back(line);
    const std::vector<std::string> expected = {
        "Level2.stream: gate arm raised",   "Level2.stream: Zeth entered Gate, 1 inside",
        "Level2.stream: GateShake started", "Level2.stream: Zeth left Gate, 0 inside",
        "Level2.stream: gate arm lowered",
    };
    EXPECT_EQ(expected, gate) << log;
    CNamedObject* named = find("GateArm");
    ASSERT_NE(nullptr, named) << log;
    auto* arm = static_cast<CGameOidGateArm*>(named->GetAs(&CGameOidGateArm::s_ClassInfo));
    ASSERT_NE(nullptr, arm);
    EXPECT_EQ(CGameOidGateArm::kArmDown, arm->GetArmPosition());
    EXPECT_TRUE(arm->GetArmBody().IsInWorld());
    EXPECT_EQ(1.0f, arm->GetAnimTimePercentage("gateArmDown")) << "the drop has played to its end";
}

// Four seconds in, the script throws Barrel1 at Barrel2 beside it: the hit
// breaks Barrel2 (toss damage 30 against 30 health), which swaps in its
// destroyed model and reports its death once, and Barrel1 settles.
TEST_F(DemoDiscTest, TheThrownBarrelBreaksTheOtherAndSettles)
{
    const std::string log = LoadLevel("Level2.stream", 240);
    ASSERT_TRUE(GameState::IsLevelPresent()) << log;
    const std::vector<std::string> lines = scriptLines(log);
    const auto threw = std::find(lines.begin(), lines.end(), "Level2.stream: threw Barrel1");
    ASSERT_NE(lines.end(), threw) << log;
    ASSERT_GE(lines.end() - threw, 3) << log;
    EXPECT_EQ("Level2.stream: Barrel2 died, Type_None, THROWNOBJECT", threw[1]);
    EXPECT_EQ("Level2.stream: Barrel2 death finished", threw[2]);
    EXPECT_EQ(1, std::count_if(lines.begin(), lines.end(),
                               [](const std::string& line) { return line.find(" died, ") != std::string::npos; }))
        << log;

    auto* broken = static_cast<CGameOidProp*>(find("Barrel2"));
    auto* thrown = static_cast<CGameOidProp*>(find("Barrel1"));
    ASSERT_NE(nullptr, broken);
    ASSERT_NE(nullptr, thrown);
    EXPECT_TRUE(broken->IsDead());
    EXPECT_EQ(0.0f, broken->GetHealth());
    EXPECT_TRUE(broken->GetPropFlags() & CGameOidProp::kFlagDestroyedModel);
    EXPECT_FALSE(thrown->IsDead());
    EXPECT_EQ(CGameOidProp::kStateIdle, thrown->GetState()) << "Barrel1 has settled";
}

// At 6 s the script kills the Tower, whose rubble has risen into place 1.75 s
// later; Barrel2's blast before it hurls the barrels beside it, once.
TEST_F(DemoDiscTest, TheTowerFallsIntoRubble)
{
    const std::string log = LoadLevel("Level2.stream", 240);
    ASSERT_TRUE(GameState::IsLevelPresent()) << log;
    std::smatch hurl;
    ASSERT_TRUE(std::regex_search(log, hurl, std::regex("StunZones: zone 0 at 8\\.0 0\\.6 3\\.0 hurls (\\d+) props\n")))
        << log;
    EXPECT_GE(std::stoi(hurl[1]), 1);
    EXPECT_EQ(std::string::npos, log.find("StunZones: ", size_t(hurl.position() + hurl.length()))) << log;
    const std::vector<std::string> lines = scriptLines(log);
    EXPECT_EQ(1, std::count(lines.begin(), lines.end(), "Level2.stream: GBL_OnBuildingDestroyed Tower")) << log;

    auto* tower = static_cast<CBuilding*>(find("Tower"));
    ASSERT_NE(nullptr, tower);
    EXPECT_FALSE(tower->IsInert());
    EXPECT_EQ(CBuilding::kStateCollapsed, tower->GetState());
    EXPECT_EQ(0.0f, tower->GetHealth());
    EXPECT_EQ(4u, tower->GetFirePartCount());
    EXPECT_TRUE(tower->IsLit()) << "the level's lighting lights buildings";
    EXPECT_FALSE(tower->GetIntact().mbEnabled);
    ASSERT_TRUE(tower->GetRubble().mbEnabled);
    EXPECT_EQ(Qorv::Vector3(7.0f, 0.0f, 9.0f),
              Qorv::Vector3(tower->GetRubble().mMatrix(3, 0), tower->GetRubble().mMatrix(3, 1),
                            tower->GetRubble().mMatrix(3, 2)));
}

// Once the level has settled, a frame (ticks, drawing, scripts, physics and
// the deferred lists) takes nothing from the memory manager. Soldier2's walk
// to the well and back, whose steps sound, is over by frame 420, and the
// Beacon's animation sounds every 120 frames (269, 389, 509): the 60 frames
// measured lie between two of them.
TEST_F(DemoDiscTest, SettledFramesOfTheSecondLevelAllocateNothing)
{
    const std::string log = LoadLevel("Level2.stream", 420);
    ASSERT_TRUE(GameState::IsLevelPresent()) << log;
    ASSERT_EQ(25u, scriptLines(log).size())
        << "the crates rest, the wipe is done, the barrels met, a barrel broke, the Tower fell, the heat rose twice, "
           "the EMP is over, Soldier2 is back from the well, the views and Barrel3 are read, the parked saucer "
           "cloaked, Zeth stands: "
        << log;
    const uint64_t before = Qorv::Memory::GetAllocationCount();
    for (int frame = 0; frame < 60; ++frame)
        Frame();
    EXPECT_EQ(before, Qorv::Memory::GetAllocationCount());
}

// Listener 0 hears from view 0, player 0's camera behind Zeth; it is active
// once the level loads and carries its sensor body. The second player's
// listener is active too.
TEST_F(DemoDiscTest, TheListenerHearsFromViewZeroWithItsSensorBody)
{
    const std::string log = LoadLevel("Level2.stream", 3);
    ASSERT_TRUE(GameState::IsLevelPresent()) << log;
    CListener* listener = SoundManager::GetListener(0);
    ASSERT_NE(nullptr, listener) << log;
    ASSERT_NE(nullptr, listener->GetEngineListener());
    EXPECT_TRUE(listener->GetEngineListener()->IsActive());
    const CCamera* camera = ViewManager::GetView(0)->GetCamera();
    ASSERT_NE(nullptr, camera);
    const Qorv::Vector3 eye = camera->mData.mPosition;
    Qorv::Vector3 forward = camera->mData.mLookAt - eye;
    forward = forward * (1.0f / std::sqrt(Qorv::Dot(forward, forward)));
    const Qorv::Vector3 heard = listener->GetEngineListener()->mPosition;
    const Qorv::Vector3 facing = listener->GetEngineListener()->mForward;
    // The listener takes the camera's place before the cameras move in a frame: a frame's step behind.
    const Qorv::Vector3 lag = eye - heard;
    EXPECT_LT(std::sqrt(Qorv::Dot(lag, lag)), 0.1f);
    EXPECT_NEAR(forward.x, facing.x, 1e-3f);
    EXPECT_NEAR(forward.y, facing.y, 1e-3f);
    EXPECT_NEAR(forward.z, facing.z, 1e-3f);
    EXPECT_LT(heard.z, -10.0f) << "behind Zeth";
    ASSERT_NE(nullptr, listener->GetBody().GetRigidBody());
    EXPECT_TRUE(listener->GetBody().IsAdded());
    EXPECT_EQ(22u, listener->GetBody().GetRigidBody()->GetFilterInfo() & 0x1F);
    EXPECT_TRUE(SoundManager::GetListener(1)->GetEngineListener()->IsActive()) << "two local players";
}

// View 0 watches through player 0's alien camera from the first frame on,
// steady behind Zeth, and the listener goes with it.
TEST_F(DemoDiscTest, ViewZeroStaysOverZethsShoulder)
{
    const std::string loaded = LoadLevel("Level2.stream");
    ASSERT_TRUE(GameState::IsLevelPresent()) << loaded;
    CCamera* boom = CameraManager::GetCamera(3);
    ASSERT_NE(nullptr, boom) << loaded;
    auto* zeth = static_cast<CGameOidAvatar*>(find("Zeth"));
    ASSERT_NE(nullptr, zeth);
    EXPECT_EQ(zeth, static_cast<CCameraAvatar*>(boom)->GetPlayerAvatar());
    CView* top = ViewManager::GetView(0);
    ASSERT_NE(nullptr, top);
    EXPECT_EQ(boom, top->GetCamera());

    testing::internal::CaptureStderr();
    Qorv::Vector3 pos;
    Qorv::Vector3 eye = boom->mData.mPosition;
    for (int frame = 0; frame < 150; ++frame)
    {
        Frame();
        // From the second frame the listener takes the camera's place before the cameras move in a frame.
        if (frame > 0)
        {
            EXPECT_EQ(eye, SoundManager::GetListener(0)->GetEngineListener()->mPosition) << "frame " << frame;
        }
        eye = boom->mData.mPosition;
        ASSERT_EQ(boom, top->GetCamera()) << "frame " << frame;
        zeth->GetProvidedPos(pos);
        const Qorv::Vector3 offset = boom->mData.mPosition - pos;
        EXPECT_LT(offset.z, -2.0f) << "behind Zeth at frame " << frame;
        EXPECT_GT(offset.y, 1.0f) << "above it at frame " << frame;
        EXPECT_LT(std::fabs(offset.x), 1.5f) << "over its shoulder at frame " << frame;
    }
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(Qorv::Vector3(0, 0, -8), pos) << "Zeth stands";
}

// The two local players' views split the screen, in columns on a wide screen
// and rows on a standard one; as Zeth enters the gate the script turns view 1 towards
// the Beacon over a second, and 0.3 s (9 frames) in back to player 1's camera:
// the blend back continues from where it stood, so it takes the same 9 frames
// to land; the flush takes both views.
TEST_F(DemoDiscTest, TheTwoViewsHalveTheScreenAndViewOneTurnsToTheBeaconAndBack)
{
    const QorvTest::LogLevelScope debugLines(Qorv::Log::kDebug); // the script's prints
    PlayDemoInput();
    const std::string loaded = LoadLevel("Level2.stream");
    ASSERT_TRUE(GameState::IsLevelPresent()) << loaded;
    CView* top = ViewManager::GetView(0);
    CView* bottom = ViewManager::GetView(1);
    ASSERT_NE(nullptr, top) << loaded;
    ASSERT_NE(nullptr, bottom);
    EXPECT_EQ(top, ViewManager::GetNthView(0));
    EXPECT_EQ(bottom, ViewManager::GetNthView(1));
    const bool wide = RenderSys::IsWideScreen();
    const Qorv::Vector4 expected[2] = {wide ? Qorv::Vector4(0, 0, 318, 480) : Qorv::Vector4(0, 0, 640, 238),
                                       wide ? Qorv::Vector4(320, 0, 320, 480) : Qorv::Vector4(0, 240, 640, 240)};
    for (int n = 0; n < 2; ++n)
    {
        const Qorv::Vector4& viewport = (n == 0 ? top : bottom)->GetViewport();
        EXPECT_EQ(expected[n].x, viewport.x) << n;
        EXPECT_EQ(expected[n].y, viewport.y) << n;
        EXPECT_EQ(expected[n].z, viewport.z) << n;
        EXPECT_EQ(expected[n].w, viewport.w) << n;
    }
    CCamera* beaconCamera = CameraManager::GetCamera(CPlayerManager::kSharedLookatCameraId);
    ASSERT_NE(nullptr, beaconCamera);
    CCamera* playerCamera = CPlayerManager::GetLocalPlayer(1)->GetCamera(CLocalPlayer::kCameraZeth);
    ASSERT_NE(nullptr, playerCamera);
    EXPECT_EQ(CameraManager::GetCamera(21), playerCamera) << "the camera the script turns back to";
    EXPECT_EQ(playerCamera, bottom->GetCamera());

    testing::internal::CaptureStderr();
    // The hand-off starts as Zeth reaches the gate, some seven seconds in.
    for (int frame = 0; frame < 260 && !bottom->IsHandingOff(); ++frame)
        Frame();
    EXPECT_TRUE(bottom->IsHandingOff());
    EXPECT_EQ(beaconCamera, bottom->GetCamera());
    int out = 0;
    while (out < 40 && bottom->GetCamera() == beaconCamera)
    {
        Frame();
        ++out;
    }
    EXPECT_EQ(9, out);
    EXPECT_EQ(playerCamera, bottom->GetCamera());
    EXPECT_TRUE(bottom->IsHandingOff());
    EXPECT_LT(Qorv::VectorLength(bottom->GetCameraData().mPosition - Qorv::Vector3(4, 6, -14)),
              Qorv::VectorLength(playerCamera->mData.mPosition - Qorv::Vector3(4, 6, -14)))
        << "on its way back, not from the start";
    int back = 0; // the turn-back's own frame is the first of its 9
    while (back < 40 && bottom->IsHandingOff())
    {
        Frame();
        ++back;
    }
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(8, back) << log;
    EXPECT_EQ(playerCamera, bottom->GetCamera());
    EXPECT_EQ(playerCamera->mData.mLookAt, bottom->GetCameraData().mLookAt);
    EXPECT_EQ(playerCamera->mData.mPosition, bottom->GetCameraData().mPosition);
    const size_t handover = log.find("Lua: Level2.stream: view 1 hands over to the Beacon camera\n");
    EXPECT_NE(std::string::npos, handover) << log;
    EXPECT_GT(log.find("Lua: Level2.stream: view 1 turns back to player 1's camera\n"), handover) << log;

    QorvTest::UnloadLevel();
    EXPECT_EQ(nullptr, ViewManager::GetNthView(0));
    EXPECT_EQ(nullptr, CameraManager::GetCamera(CPlayerManager::kSharedLookatCameraId));
    EXPECT_EQ(nullptr, CameraManager::GetCamera(CPlayerManager::kSharedLocatableCameraId));
    EXPECT_EQ(nullptr, CameraManager::GetCamera(21));
}

// As the level is set up the script knocks out both aliens' electronics for
// a second and a half: Zeth's "EMPOn" comes with the set-up, its "EMPOff" 45
// frames later, each once.
TEST_F(DemoDiscTest, ZethsEMPEndsASecondAndAHalfAfterTheSetUp)
{
    const QorvTest::LogLevelScope debugLines(Qorv::Log::kDebug); // the script's prints
    const std::string loaded = LoadLevel("Level2.stream");
    ASSERT_TRUE(GameState::IsLevelPresent()) << loaded;
    const std::string on = "Lua: Level2.stream: Zeth EMPOn\n";
    const size_t start = loaded.find(on);
    ASSERT_NE(std::string::npos, start) << loaded;
    EXPECT_EQ(start, loaded.rfind(on)) << "heard from Zeth only";
    EXPECT_LT(start, loaded.find("Game: level \"Level2.stream\" loaded")) << loaded;
    std::string log;
    int frames = 0;
    while (frames < 60 && log.find("Zeth EMPOff") == std::string::npos)
    {
        testing::internal::CaptureStderr();
        Frame();
        log += testing::internal::GetCapturedStderr();
        ++frames;
    }
    EXPECT_EQ(45, frames) << log;
    testing::internal::CaptureStderr();
    for (int frame = 0; frame < 10; ++frame)
        Frame();
    log += testing::internal::GetCapturedStderr();
    EXPECT_EQ(log.find("Zeth EMPOff"), log.rfind("Zeth EMPOff")) << log;
}

TEST_F(DemoDiscTest, TheBeaconAnimatesOncePerDrawnFrame)
{
    const std::string log = LoadLevel("Level2.stream");
    ASSERT_TRUE(GameState::IsLevelPresent()) << log;
    auto* beacon = static_cast<CDecorationAnimated*>(find("Beacon"));
    ASSERT_NE(nullptr, beacon) << log;
    ASSERT_NE(nullptr, beacon->GetAnimTree());
    EXPECT_TRUE(beacon->IsEnabled());
    ASSERT_NE(nullptr, GameState::GetUpdateManager());
    GameState::GetUpdateManager()->PerFrameUpdate(0.005f); // the frame loop's pass before drawing
    EXPECT_FLOAT_EQ(0.005f, static_cast<Qorv::AnimNodeTimeBased*>(beacon->GetAnimTree()->GetRootNode())->GetTime());

    // A skinned column of three bones that a second in leans its top aside.
    Qorv::GfxObject* gfx = beacon->GetAnimTree()->GetGfxObject();
    const Qorv::Mesh* column = gfx->GetActiveObject()->GetMeshInstance(0)->GetMesh();
    EXPECT_TRUE(column->GetFlags() & Qorv::Mesh::kFlagSkinned);
    EXPECT_EQ(3u, column->GetBoneCount());
    GameState::GetUpdateManager()->PerFrameUpdate(0.995f);
    Qorv::TransformHierarchy* bones = gfx->GetActiveObject()->GetHierarchy();
    bones->UpdateMatrices();
    const Qorv::Matrix4& top = bones->GetTransform(2)->GetComposedMatrix();
    EXPECT_GT(std::fabs(top(3, 0)), 0.05f) << "the top bone leans";
    EXPECT_NEAR(1.0f, std::sqrt(top(3, 0) * top(3, 0) + top(3, 1) * top(3, 1)), 0.01f) << "and keeps its height";
}

// The level's own stream is read only once the loading screen has shown a
// frame, so the frame is known to come while the level loads.
bool gbScreenDrewBeforeLevel = false;

bool loadAfterAScreenFrame(const char* path, bool store, bool progress)
{
    if (std::strcmp(path, "Level2.stream") == 0)
    {
        // A bound on the wait only, so that a screen that never draws fails the test.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (CLoadingScreen::GetFramesDrawn() == 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        gbScreenDrewBeforeLevel = CLoadingScreen::IsRunning() && CLoadingScreen::GetFramesDrawn() > 0;
    }
    return Qorv::StreamHandler::LoadStream(path, store, progress);
}

TEST_F(DemoDiscTest, TheSecondLevelLoadsBehindTheDiscsLoadingScreen)
{
    Qorv::RenderContext* const previousContext = Qorv::RenderContext::smpCurrent;
    Qorv::RenderContext::SetCurrent(Qorv::RenderContext::Create());
    Qorv::RenderContext::GetCurrent()->Init(Qorv::RenderContextInit());
    QorvTest::RecordingGxBackend gpu;
    ::Game::SStreamLoader loader = ::Game::kDefaultStreamLoader;
    loader.mpLoadStream = &loadAfterAScreenFrame;
    ::Game::SetStreamLoader(loader);
    gbScreenDrewBeforeLevel = false;
    const std::string log = LoadLevel("Level2.stream");
    ::Game::SetStreamLoader(::Game::kDefaultStreamLoader);
    Qorv::RenderContext::smpCurrent = previousContext;

    ASSERT_TRUE(GameState::IsLevelPresent()) << log;
    EXPECT_TRUE(gbScreenDrewBeforeLevel) << log;
    EXPECT_FALSE(CLoadingScreen::IsRunning()) << "destroyed once the level is in";
    const CLoadingScreen::SSettings& s = CLoadingScreen::sSettings;
    EXPECT_EQ(CLoadingScreen::kStylePicture, s.miStyle);
    const int configured[] = {s.miBarX, s.miBarY, s.miBarWidth, s.miBarHeight};
    EXPECT_EQ((std::vector<int>{120, 420, 400, 12}), std::vector<int>(std::begin(configured), std::end(configured)));
    const int flipBook[] = {s.miFlipBookStart, s.miFlipBookCount, s.miFlipBookRefreshMs, s.miFlipBookX,
                            s.miFlipBookY,     s.miFlipBookWidth, s.miFlipBookHeight};
    EXPECT_EQ((std::vector<int>{2, 4, 100, 560, 24, 48, 48}),
              std::vector<int>(std::begin(flipBook), std::end(flipBook)));
    // Without a sprite bank the screen is its bar (placed as the stream says, as
    // the loading screen's own tests check), one batch a frame.
    EXPECT_FALSE(gpu.Of(Qorv::Gx::kCmdDraw).empty()) << log;
    EXPECT_EQ(std::string::npos, log.find("loading screen")) << log;
}

} // namespace

// The second level's dictionary holds its eleven rasters in their formats and
// goes at the full flush that leaves the level.
TEST_F(DemoDiscTest, TheSecondLevelsTexturesLoadWithItAndGoAtTheFullFlush)
{
    const std::string log = LoadLevel("Level2.stream");
    const size_t loaded = log.find("Gfx: texture dictionary ");
    EXPECT_NE(std::string::npos, loaded) << log;
    EXPECT_NE(std::string::npos, log.find(" loaded: 11 rasters\n", loaded)) << log;
    // The coin and the beacon models come after the dictionary whose textures they name.
    const size_t coin = log.find("Gfx: render object loaded: 2 mesh instances, 50 vertices\n");
    EXPECT_LT(loaded, coin) << log;
    EXPECT_NE(std::string::npos, log.find("Gfx: render object loaded: 2 mesh instances, 44 vertices\n", coin)) << log;
    // The level's render world: the ground, three walls, the pond's water and
    // the road (its ring and its spur), and the sky blue every frame is cleared to.
    EXPECT_NE(std::string::npos, log.find("Gfx: render world loaded: 6 sectors, 7 mesh instances\n")) << log;
    ASSERT_NE(nullptr, CRenderWorld::spCurrent);
    ASSERT_NE(nullptr, CRenderWorld::spCurrent->GetEngineWorld());
    EXPECT_EQ(6u, CRenderWorld::spCurrent->GetEngineWorld()->GetNumSectors());
    EXPECT_EQ(135, CRenderWorld::spCurrent->mBackgroundColor.r);
    EXPECT_EQ(235, CRenderWorld::spCurrent->mBackgroundColor.b);
    Qorv::RasterManager* rasters = Qorv::RasterManager::GetInstance();
    const struct
    {
        const char* name;
        Qorv::ColorFormat::Format format;
        uint32_t levels;
        bool palette;
    } expected[] = {
        {"ground", Qorv::ColorFormat::kR5G6B5, 4, false}, {"crate", Qorv::ColorFormat::kR5G6B5, 3, false},
        {"coin", Qorv::ColorFormat::kPalette8, 1, true},  {"beacon", Qorv::ColorFormat::kCompressed, 2, false},
        {"sheen", Qorv::ColorFormat::kR5G6B5, 1, false},  {"band", Qorv::ColorFormat::kR5G6B5, 1, false},
        {"wipe", Qorv::ColorFormat::kR5G6B5, 1, false},   {"shieldsheen", Qorv::ColorFormat::kR8G8B8A8, 1, false},
        {"water", Qorv::ColorFormat::kR5G6B5, 3, false},  {"road", Qorv::ColorFormat::kR5G6B5, 3, false}};
    for (const auto& e : expected)
    {
        const Qorv::Raster* raster = rasters->FindRaster(e.name, nullptr);
        ASSERT_NE(nullptr, raster) << e.name;
        EXPECT_EQ(e.format, raster->GetFormat()) << e.name;
        EXPECT_EQ(e.levels, raster->GetLevelCount()) << e.name;
        EXPECT_EQ(e.palette, raster->GetColorMap() != nullptr) << e.name;
    }
    QorvTest::UnloadLevel();
    EXPECT_EQ(nullptr, CRenderWorld::spCurrent->GetEngineWorld()) << "the flush forgets the level's world";
    EXPECT_EQ(nullptr, rasters->FindRaster("ground", nullptr));
    EXPECT_EQ(nullptr, rasters->FindRaster("beacon", nullptr));
}

// The second level places a global ambient and a directional light and the
// game's lighting strategy; the level's flush takes the strategy with it.
TEST_F(DemoDiscTest, TheSecondLevelIsLitByItsPlacedLightsThroughTheStrategy)
{
    const std::string log = LoadLevel("Level2.stream", 1);
    ASSERT_TRUE(GameState::IsLevelPresent()) << log;
    CLightingStrategy* strategy = CLightingStrategy::GetCurrent();
    ASSERT_NE(nullptr, strategy) << log;
    EXPECT_TRUE(strategy->IsWorldLightingEnabled());
    EXPECT_TRUE(strategy->IsObjectLightingEnabled());

    CLight* ambient = CLight::GetFirstEnabled(CLight::LightCategoryGlobalAmbient);
    CLight* sun = CLight::GetFirstEnabled(CLight::LightCategoryNormal);
    ASSERT_NE(nullptr, ambient);
    ASSERT_NE(nullptr, sun);
    EXPECT_EQ(Qorv::LightType::kGlobalAmbient, ambient->GetLight()->GetType());
    EXPECT_EQ(Qorv::LightType::kDirectional, sun->GetLight()->GetType());
    EXPECT_EQ(Qorv::Vector3(0.6f, -0.8f, 0.0f), sun->GetLight()->mState.mDirection);
    Qorv::LightList list;
    EXPECT_TRUE(strategy->FindLightsForWorld(list));
    ASSERT_EQ(2u, list.GetCount());
    EXPECT_EQ(ambient->GetLight(), list.GetLight(0));
    EXPECT_EQ(sun->GetLight(), list.GetLight(1));
    list.Clear();

    QorvTest::UnloadLevel();
    EXPECT_EQ(nullptr, CLightingStrategy::GetCurrent());
    EXPECT_EQ(nullptr, CLight::GetFirstEnabled(CLight::LightCategoryNormal));
}

// The Coin's blob shadow lies on the ground under it, as dark as its
// archetype lets it be there. (No player's view shows the Coin before the
// pickup: Zeth2 stands in front of it in view 1.)
TEST_F(DemoDiscTest, TheCoinsBlobLiesOnTheGroundUnderIt)
{
    const std::string loaded = LoadLevel("Level2.stream", 3);
    ASSERT_TRUE(GameState::IsLevelPresent()) << loaded;
    CNamedObject* named = find("Coin");
    auto* coin = named ? static_cast<CBasePickup*>(named->GetAs(&CBasePickup::s_ClassInfo)) : nullptr;
    ASSERT_NE(nullptr, coin) << loaded;
    auto* mesh = coin->GetVisual() ? static_cast<CMesh*>(coin->GetVisual()->GetAs(&CMesh::s_ClassInfo)) : nullptr;
    ASSERT_NE(nullptr, mesh);
    const CShadowBlob* blob = mesh->GetShadowBlob();
    ASSERT_NE(nullptr, blob);
    EXPECT_LT(std::fabs(blob->GetAltitude()), 0.5f) << "on the ground";
    EXPECT_NEAR(1.0f, blob->GetNormal().y, 1e-3f);
    EXPECT_GT(blob->AlphaFromAltitude(blob->GetAltitude()), 0.0f) << "it darkens the ground";
}
