// The game's "qex" script functions on zap flashes, called from script on a
// named visual object that shows a mesh.
#include "tests/framework/script/ScriptTestSupport.h"
#include "tests/framework/visual/VisualTestSupport.h"

#include "engine/core/math/QuatMath.h"
#include "engine/gfx/anim/Animation.h"
#include "engine/gfx/device/GfxObject.h"
#include "engine/gfx/render/MeshInstance.h"
#include "engine/gfx/render/RenderObject.h"
#include "engine/gfx/texture/Raster.h"
#include "framework/anim/CAnimObject.h"
#include "framework/anim/CAnimObjectArchetype.h"
#include "framework/effect/CLuaZapFlash.h"
#include "framework/hooks/GameSpecific.h"
#include "framework/object/CLocator.h"
#include "framework/object/CObjectRegistry.h"
#include "framework/render/CEffectShaders.h"
#include "framework/script/Lua.h"
#include "framework/script/game/LuaLibGame.h"
#include "framework/state/GameState.h"
#include "framework/update/CUpdateManager.h"
#include "framework/visual/CMesh.h"
#include "framework/visual/CMeshArchetype.h"
#include "framework/visual/CVisualObject.h"
#include "game/ai/heat/CHeatManager.h"
#include "game/ai/heat/CSpawner.h"
#include "game/state/CGameModeMain.h"
#include "game/main/CQexGameOptions.h"
#include "game/state/QexIni.h"
#include "game/menus/CGuideParams.h"
#include "game/state/CInventoryManager.h"
#include "game/state/CMissionManager.h"
#include "game/script/LuaLibQex.h"
#include "game/player/CCameraAvatar.h"
#include "game/props/CGameOidProp.h"
#include "game/props/CGameOidSatelliteAntenna.h"
#include "game/ai/CLocatorPropManager.h"
#include "game/bosses/cars/CCarArchetype.h"
#include "game/bosses/cars/CGameOidAICar.h"
#include "game/bosses/cars/CParamBlockAICar.h"

#include "engine/core/property/PropertyObjectFactory.h"
#include "framework/camera/CView.h"
#include "framework/camera/ViewManager.h"
#include "framework/object/CObGroup.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "game/world/CScriptHelper.h"
#include "game/state/CLocalPlayer.h"
#include "game/state/CPlayerManager.h"
#include "game/state/ProtoControls.h"
#include "game/player/zeth/CGameOidZeth.h"
#include "game/props/CParamBlockProp.h"
#include "game/props/CPropArchetype.h"
#include "game/world/CZethProximityLeash.h"

#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// Fixture for the script tests below: each test gets a fresh Lua state with the "game" and "qex"
// tables, its own update manager, and one managed visual object named "Bulb" showing a mesh. Bulb
// serves two ends: it is what the zap flash lights, and it is the object of a wrong class in the
// tests that look up props, cars or dishes by name.
class LuaLibQexTest : public QorvTest::VisualTest
{
protected:
    void SetUp() override
    {
        VisualTest::SetUp();
        // The current update manager is a process-wide pointer, so it is saved before the test's
        // own manager is made and put back in TearDown. Without that, later suites would be left
        // with a pointer to a deleted manager.
        mpSavedUpdates = CUpdateManager::spCurrent;
        mpUpdates = new CUpdateManager();
        auto* mesh = static_cast<CMesh*>(MakeMeshArchetype({&mModels[0]})->MakeVisual());
        ASSERT_NE(mesh, nullptr);
        mpMesh = mesh;
        // The object has to be in the registry under its name, because the scripts reach it only
        // as 'Bulb'. It is also handed to the game object system, which is why no test deletes it.
        auto* object = new CVisualObject(mesh);
        object->SetName("Bulb");
        CObjectRegistry::spCurrentManager->AddObject(object);
        CGameObject::ManageObject(object);
        // The Lua state has to exist before a library can fill it. LuaLibGame goes before
        // LuaLibQex because the latter also adds its camera rows to the "game" table, which
        // EveryRowIsRegisteredOnceInItsTable checks.
        ASSERT_TRUE(Lua::Init(Qorv::Memory::kCategoryScripts));
        ASSERT_EQ(LuaLibGame::Init(), 0);
        LuaLibQex::Init();
    }
    void TearDown() override
    {
        // Undoes SetUp from the script state outwards: Lua first, then the visual fixture, then
        // the update manager. The saved pointer is written back after the delete, so it stands
        // whatever the deletion did to spCurrent.
        Lua::Shutdown();
        VisualTest::TearDown();
        delete mpUpdates;
        CUpdateManager::spCurrent = mpSavedUpdates;
    }
    // The mesh inside Bulb, kept so that a test can look at its graphics object. The fixture never
    // deletes it.
    CMesh* mpMesh = nullptr;
    // Made in SetUp and deleted in TearDown, after the visual fixture has gone.
    CUpdateManager* mpUpdates = nullptr;
    CUpdateManager* mpSavedUpdates = nullptr;
};

TEST_F(LuaLibQexTest, AScriptFlashLightsTheMeshUntilItIsDestroyed)
{
    // Both results go into script globals so that C++ can read them after the chunk ends. An
    // unknown object name gives nil rather than a script error, so the chunk as a whole still
    // returns 0.
    ASSERT_EQ(QorvTest::RunScript("f = qex.create_zap_flash(\"Bulb\") none = qex.create_zap_flash(\"Nobody\")"), 0);
    EXPECT_EQ(QorvTest::GlobalText("none"), "nil");
    CGameObject* object = QorvTest::GlobalObject("f");
    ASSERT_NE(object, nullptr);
    // GetAs answers null for an object of another class, so the assert after the cast proves that
    // the handle really leads to a zap flash before its members are used.
    auto* flash = static_cast<CLuaZapFlash*>(object->GetAs(&CLuaZapFlash::s_ClassInfo));
    ASSERT_NE(flash, nullptr);
    EXPECT_EQ(flash->GetMesh(), mpMesh);
    ASSERT_TRUE(flash->IsActive()) << "enabled at once";
    // No frame loop runs here, so the flash's update is called by hand. The check after it finds
    // the colour-add shader on the mesh.
    flash->PreCollideUpdate(0.1f);
    EXPECT_EQ(mpMesh->GetGfxObject()->GetEffectShader(), &CColorAddShader::GetInstance());

    ASSERT_EQ(QorvTest::RunScript("qex.destroy_zap_flash(f)"), 0);
    // The deferred lists are run by hand before looking at the result. After them the handle still
    // held in f leads to no object, and the mesh has lost its effect shader.
    CGameObject::MaintainDefferedLists();
    EXPECT_EQ(QorvTest::GlobalObject("f"), nullptr);
    EXPECT_EQ(mpMesh->GetGfxObject()->GetEffectShader(), nullptr) << "the mesh draws as before";
}

TEST_F(LuaLibQexTest, TheMoodFunctionsDriveTheGamesMoodLevel)
{
    // The top level is 4, so 9 is stored as 4. One decrease gives 3, the first increase gives 4
    // again, and the second increase stays at 4 instead of going on to 5.
    ASSERT_EQ(QorvTest::RunScript("qex.set_mood_by_script() qex.set_mood_level(9) high = qex.get_mood_level() "
                                  "qex.decrease_mood_level() lower = qex.get_mood_level() "
                                  "qex.increase_mood_level() qex.increase_mood_level() top = qex.get_mood_level()"),
              0);
    EXPECT_EQ(QorvTest::GlobalText("high"), "4");
    EXPECT_EQ(QorvTest::GlobalText("lower"), "3");
    EXPECT_EQ(QorvTest::GlobalText("top"), "4");
    EXPECT_EQ(GameSpecific::GetMoodControlSource(), GameSpecific::kMoodControlScript);
    // Once heat is the source, the level that the script left at 4 no longer counts. The function
    // answers 0, since this level has no heat.
    ASSERT_EQ(QorvTest::RunScript("qex.set_mood_by_heat() heat = qex.get_mood_level()"), 0);
    EXPECT_EQ(QorvTest::GlobalText("heat"), "0");
    EXPECT_NE(QorvTest::RunScript("qex.set_mood_level()"), 0) << "the level is required";
    // No music to change: nothing happens.
    EXPECT_EQ(QorvTest::RunScript("qex.change_mood_controlled_music_audio_stream('NoStream')"), 0);
}

TEST_F(LuaLibQexTest, TheHeatLevelFunctionsForceTheLevelAndANegativeLevelIsZero)
{
    // With no manager the setter is accepted and has no effect, and the getter answers 0. Neither
    // is a script error.
    ASSERT_EQ(QorvTest::RunScript("qex.set_heat_level(3) none = qex.get_heat_level()"), 0);
    EXPECT_EQ(QorvTest::GlobalText("none"), "0") << "no heat manager, no heat";
    // Constructing the manager is enough for the script functions to find it: the test hands the
    // pointer to nobody.
    auto* heat = new CHeatManager();
    // The three settings follow each other with no update between them, so each must take effect
    // at once. The level is held between 0 and 4: 3 stays 3, 9 becomes 4 and -2 becomes 0.
    ASSERT_EQ(QorvTest::RunScript("qex.set_heat_level(3) three = qex.get_heat_level() "
                                  "qex.set_heat_level(9) four = qex.get_heat_level() "
                                  "qex.set_heat_level(-2) zero = qex.get_heat_level()"),
              0);
    EXPECT_EQ(QorvTest::GlobalText("three"), "3") << "forced: no wait for the delay since the last rise";
    EXPECT_EQ(QorvTest::GlobalText("four"), "4");
    EXPECT_EQ(QorvTest::GlobalText("zero"), "0");
    // Destroying marks the manager and the purge clears it out, so that later tests again start
    // from a level without heat.
    CGameObject::DestroyObject(heat);
    CGameObject::PurgeDeadObjects();
}

TEST_F(LuaLibQexTest, TheListenerAndHypnotiseSwitchesNeedTheMainGameMode)
{
    // The two switches differ when there is no main game mode: choosing the listener is a script
    // error, while the hypnotise switch is accepted and does nothing.
    EXPECT_NE(QorvTest::RunScript("qex.set_listener_position_camera()"), 0);
    EXPECT_EQ(QorvTest::RunScript("qex.disable_hypnotize_sound()"), 0) << "nothing to switch";
    // A new CGameModeMain becomes the current mode by being constructed, as the script calls below
    // reach it without any SetGameMode. The previous mode is therefore read first, and is put back
    // before the new one is deleted so that GameState is not left pointing at it.
    CGameMode* previous = GameState::GetGameMode();
    auto* mode = new CGameModeMain();
    ASSERT_EQ(QorvTest::RunScript("qex.set_listener_position_camera() qex.disable_hypnotize_sound()"), 0);
    EXPECT_EQ(mode->GetListenerMode(), CGameModeMain::kListenerCamera);
    EXPECT_TRUE(mode->GetFlags() & CGameModeMain::kFlagTeleportListeners);
    EXPECT_FALSE(mode->GetFlags() & CGameModeMain::kFlagHypnotizeSoundEnabled);
    // The update uses up the teleport request raised by the switch to the camera. Only then can
    // the next check tell that choosing the same listener again raises no new request.
    mode->GameRunUpdate(0.0f);
    ASSERT_EQ(QorvTest::RunScript("qex.set_listener_position_camera() qex.enable_hypnotize_sound()"), 0);
    EXPECT_FALSE(mode->GetFlags() & CGameModeMain::kFlagTeleportListeners) << "no change, no teleport";
    EXPECT_TRUE(mode->GetFlags() & CGameModeMain::kFlagHypnotizeSoundEnabled);
    ASSERT_EQ(QorvTest::RunScript("qex.set_listener_position_igc_camera()"), 0);
    EXPECT_EQ(mode->GetListenerMode(), CGameModeMain::kListenerIGCCamera);
    GameState::SetGameMode(previous);
    delete mode;
}

// The next locator update looks at every locator, and the props it spawns
// show at once; an update of the main game mode lifts the fade-in block.
TEST_F(LuaLibQexTest, SpawnAllInOuterRadiusAsksTheLocatorsForOneFullUpdateWithoutFadeIn)
{
    EXPECT_EQ(QorvTest::RunScript("qex.spawn_all_in_outer_radius()"), 0) << "no locator manager: only the fade";
    EXPECT_FALSE(CGameOidProp::GetFadeInOnSpawn());
    CGameMode* previous = GameState::GetGameMode();
    auto* mode = new CGameModeMain(); // its end lifts a block no update lifted
    delete mode;
    GameState::SetGameMode(previous);
    // The second half starts from fading allowed. Without this check, a block left over from the
    // first half would make the later expectations pass or fail for the wrong reason.
    ASSERT_TRUE(CGameOidProp::GetFadeInOnSpawn());

    // Another suite may have left a locator manager running. The test shuts it down at the end
    // only if it was not there before.
    const bool hadLocators = CLocatorPropManager::Instance() != nullptr;
    CLocatorPropManager::Init();
    ASSERT_EQ(QorvTest::RunScript("qex.spawn_all_in_outer_radius()"), 0);
    EXPECT_TRUE(CLocatorPropManager::Instance()->GetFlags() & CLocatorPropManager::kFlagSpawnAllInOuter);
    EXPECT_TRUE(CGameModeMain::IsPropFadeBlockRequested());
    // One update consumes the request: the flag seen just above is gone after it, so a script that
    // wants another full update must ask again.
    CLocatorPropManager::Update();
    EXPECT_EQ(0, CLocatorPropManager::Instance()->GetFlags() & CLocatorPropManager::kFlagSpawnAllInOuter)
        << "for one update";
    // The fade block is static and would outlast this test. Making and deleting a main game mode
    // lifts it, as in the first half, and the previous mode is then set again.
    mode = new CGameModeMain();
    delete mode;
    GameState::SetGameMode(previous);
    EXPECT_TRUE(CGameOidProp::GetFadeInOnSpawn());
    if (!hadLocators)
        CLocatorPropManager::Shutdown();
    EXPECT_TRUE(CSpawner::sbSpawnAllInOuterRadius) << "the spawners fill the ring too";
    // This static switch is still on after the locator update and after the game mode has ended,
    // so it is cleared by hand. Left on, it would carry over into later tests.
    CSpawner::sbSpawnAllInOuterRadius = false;
}

// Outside a session game the host's scripts hear the event at once: its first
// and last handler, with the text, the object, or nothing.
TEST_F(LuaLibQexTest, AMessageToTheHostCallsItsFirstAndLastHandlers)
{
    // The handlers are found by name: the event 'Hit' calls OnFirstMessage_Hit and then
    // OnLastMessage_Hit, within the send itself. Two sends therefore append four pieces to heard,
    // first and last for 'arg', then first and last for 7.
    ASSERT_EQ(QorvTest::RunScript("heard = '' "
                                  "function OnFirstMessage_Hit(a) heard = heard .. 'first ' .. tostring(a) .. ';' end "
                                  "function OnLastMessage_Hit(a) heard = heard .. 'last ' .. tostring(a) .. ';' end "
                                  "qex.send_net_message_to_host('Hit', 'arg') qex.send_net_message_to_host('Hit', 7)"),
              0);
    EXPECT_EQ(QorvTest::GlobalText("heard"), "first arg;last arg;first 7;last 7;");

    // Each handler compares what it is given with f, so an object must arrive as a handle that Lua
    // finds equal to the sender's. The send without an object gives two handlers something that is
    // not f, hence "true;true;false;false;".
    ASSERT_EQ(QorvTest::RunScript("f = qex.create_zap_flash('Bulb') kinds = '' "
                                  "function OnFirstMessage_Obj(a) kinds = kinds .. tostring(a == f) .. ';' end "
                                  "function OnLastMessage_Obj(a) kinds = kinds .. tostring(a == f) .. ';' end "
                                  "qex.send_net_message_to_host('Obj', f) qex.send_net_message_to_host('Obj')"),
              0);
    EXPECT_EQ(QorvTest::GlobalText("kinds"), "true;true;false;false;");
    EXPECT_NE(QorvTest::RunScript("qex.send_net_message_to_host()"), 0) << "the event name is required";
    // The flash is destroyed and the deferred lists are run while the Lua state and Bulb still
    // exist, so that nothing of it is left for TearDown.
    ASSERT_EQ(QorvTest::RunScript("qex.destroy_zap_flash(f)"), 0);
    CGameObject::MaintainDefferedLists();
}

// A message to a script function carries a text, or the object of a handle.
TEST_F(LuaLibQexTest, ANetMessageCallsTheFunctionWithTheTextOrTheObject)
{
    // Got turns its argument into a word: 'object' when it equals f, the text itself for a string,
    // and otherwise the name of its Lua type. A send without a payload thus shows up as
    // "userdata", which tells a null handle apart from nil.
    ASSERT_EQ(
        QorvTest::RunScript(
            "f = qex.create_zap_flash('Bulb') heard = '' "
            "function Got(a) heard = heard .. (a == f and 'object' or type(a) == 'string' and a or type(a)) .. ';' end "
            "qex.send_net_message('Got', 'hello') qex.send_net_message('Got', f) "
            "qex.send_net_message('Got')"),
        0);
    EXPECT_EQ(QorvTest::GlobalText("heard"), "hello;object;userdata;") << "no object: the null handle";
    ASSERT_EQ(QorvTest::RunScript("qex.destroy_zap_flash(f)"), 0);
    CGameObject::MaintainDefferedLists();
}

// Options and inventory queries: a control mode outside 0-2, a hint tag no
// hint has and queries without their argument change and answer nothing.
TEST_F(LuaLibQexTest, OptionAndInventoryRowsIgnoreWhatNamesNothing)
{
    CQexGameOptions::Init();
    // The options are shared by the process, so the mode found here is put back after the check.
    const CCameraAvatar::ECameraControlMode mode = CQexGameOptions::GetCameraControlMode();
    // The valid 2 comes before the invalid 3, so the mode still being 2 shows that the second call
    // was ignored rather than clamped or wrapped.
    ASSERT_EQ(QorvTest::RunScript("qex.set_camera_control_mode(2) qex.set_camera_control_mode(3)"), 0);
    EXPECT_EQ(CQexGameOptions::GetCameraControlMode(), CCameraAvatar::ECameraControlMode(2));
    CQexGameOptions::SetCameraControlMode(mode);

    CInventoryManager& inventory = *CInventoryManager::Instance();
    // Constructing the parameters is enough for the lookup by tag to find them. They stay alive
    // until the last unlock by name has run.
    auto guide = std::make_unique<CGuideParams>();
    guide->SetHintNameTag(7, "HINT_JUMP");
    // None of these three names a hint: an unknown tag, an index below the range and one past it.
    // The loop below looks at all the hints to show that none was unlocked by accident.
    ASSERT_EQ(QorvTest::RunScript("qex.inventorymanager_unlock_hint_by_name('HINT_NONE') "
                                  "qex.inventorymanager_unlock_hint(-1) qex.inventorymanager_unlock_hint(54)"),
              0);
    for (unsigned int n = 0; n < CInventoryManager::kGuideHints; ++n)
        EXPECT_FALSE(inventory.IsGuideHintUnlocked(n, true)) << n;
    ASSERT_EQ(QorvTest::RunScript("qex.inventorymanager_unlock_hint_by_name('hint_jump')"), 0);
    EXPECT_FALSE(inventory.IsGuideHintUnlocked(7, true)) << "tags compare exactly";
    ASSERT_EQ(QorvTest::RunScript("qex.inventorymanager_unlock_hint_by_name('HINT_JUMP')"), 0);
    EXPECT_TRUE(inventory.IsGuideHintUnlocked(7, true));
    guide.reset();
    inventory.Reset();

    // A missing argument and a bad one are told apart: no argument gives nil, while an index
    // outside the table gives false.
    ASSERT_EQ(QorvTest::RunScript("a = qex.inventorymanager_get_unlockstate() "
                                  "b = qex.inventorymanager_get_unlockstate(-1) "
                                  "c = qex.inventorymanager_get_unlockstate(100000)"),
              0);
    EXPECT_EQ(QorvTest::GlobalText("a"), "nil");
    EXPECT_EQ(QorvTest::GlobalText("b"), "false");
    EXPECT_EQ(QorvTest::GlobalText("c"), "false");

    // Item 4 is unlocked and selected, item 5 only unlocked, and item 22 neither. The function
    // returns two values, unlocked and then selected, so the three calls give true/true,
    // true/false and false/false.
    inventory.SetUnlockState(4, true);
    inventory.SetUnlockSelection(4, true);
    inventory.SetUnlockState(5, true);
    ASSERT_EQ(QorvTest::RunScript("a, b = qex.inventorymanager_get_unlockable(4) "
                                  "c, d = qex.inventorymanager_get_unlockable(5) "
                                  "e, f = qex.inventorymanager_get_unlockable(22)"),
              0);
    // Resetting before the checks is harmless, because the answers are already held in the script
    // globals a to f. It also leaves the shared inventory clean if an expectation fails.
    inventory.Reset();
    const std::pair<const char*, const char*> unlockables[] = {{"a", "true"},  {"b", "true"},  {"c", "true"},
                                                               {"d", "false"}, {"e", "false"}, {"f", "false"}};
    for (const auto& value : unlockables)
        EXPECT_EQ(QorvTest::GlobalText(value.first), value.second) << value.first;
}

// The game table's camera rows reach camera 0 only as a locatable camera.
TEST_F(LuaLibQexTest, CameraZeroRowsNeedALocatableCamera)
{
    for (const char* call : {"game.get_camera_physobject()", "qex.disallow_cutscene_camera_roll()",
                             "qex.enable_gorbo_boss_mission_cam()", "qex.lobby_on_exit()"})
        EXPECT_NE(QorvTest::RunScript(call), 0) << call << " without what it drives";
    // Unlike the four calls above, these accept a missing camera: the setters do nothing and the
    // getter answers nil, so the chunk runs to its end.
    ASSERT_EQ(QorvTest::RunScript("game.set_camera_fov(1, 2) game.set_camera_mode('x') c = game.get_camera_fov()"), 0);
    EXPECT_EQ(QorvTest::GlobalText("c"), "nil");
}

// Props by name: made invulnerable, tossed by nobody (in a reference prop's
// frame when one is given) and killed.
TEST_F(LuaLibQexTest, ScriptsMakePropsInvulnerableThrowAndKillThem)
{
    // Builds a prop at the origin, turned by yaw radians about the vertical. It is placed before
    // Init and then registered, so that scripts can find it by name, and enabled last. Init
    // answers 0 for success.
    auto make = [](const char* name, float yaw) {
        auto* prop = new CGameOidProp();
        prop->SetName(name);
        Qorv::Quat rot;
        Qorv::QuatFromAxisAngle(rot, Qorv::Vector3(0, 1, 0), yaw);
        prop->InitializePosition(Qorv::Vector3(0, 0, 0), rot);
        EXPECT_EQ(0u, prop->Init());
        CObjectRegistry::spCurrentManager->AddObject(prop);
        CGameObject::ManageObject(prop);
        prop->Enable();
        return prop;
    };
    CGameOidProp* crate = make("Crate", 0.0f);
    make("Turned", 1.5707964f);
    // The kill follows the switch in the same script, so the prop's surviving shows that
    // invulnerability takes effect at once and holds against kill_gameoid as well.
    ASSERT_EQ(QorvTest::RunScript("qex.set_prop_invulnerable('Crate', true) qex.kill_gameoid('Crate')"), 0);
    EXPECT_TRUE(crate->IsInvulnerable());
    EXPECT_FALSE(crate->IsDead());
    // Neither call is a script error. A missing flag does not count as false here, since Crate
    // stays invulnerable, and Bulb is skipped because it is no prop.
    ASSERT_EQ(QorvTest::RunScript("qex.set_prop_invulnerable('Crate') qex.set_prop_invulnerable('Bulb', false)"), 0);
    EXPECT_TRUE(crate->IsInvulnerable()) << "nothing without the flag or on another class";

    ASSERT_EQ(QorvTest::RunScript("qex.throw_prop('Crate', 1, 2, 0)"), 0);
    EXPECT_EQ(CGameOidProp::kStateThrown, crate->GetState());
    EXPECT_EQ(2, crate->GetCollisionDamageType());
    EXPECT_EQ(kInflictorNone, crate->GetThrower());
    EXPECT_EQ(Qorv::Vector3(1, 2, 0), crate->GetThrowVelocity());
    // The vector is now read in the frame of Turned, whose quarter turn about the vertical carries
    // x onto -z. So (1, 2, 0) becomes (0, 2, -1), with the height unchanged. The tolerance allows
    // for rounding in the rotation.
    ASSERT_EQ(QorvTest::RunScript("qex.throw_prop('Crate', 1, 2, 0, 'Turned')"), 0);
    const Qorv::Vector3 v = crate->GetThrowVelocity();
    EXPECT_NEAR(0.0f, v.x, 1e-5f);
    EXPECT_NEAR(2.0f, v.y, 1e-5f);
    EXPECT_NEAR(-1.0f, v.z, 1e-5f) << "x turned a quarter about the vertical";
    EXPECT_NE(QorvTest::RunScript("qex.throw_prop('Crate', 1, 2)"), 0) << "the vector is required";
    EXPECT_NE(QorvTest::RunScript("qex.kill_gameoid()"), 0) << "the object is required";

    // The order matters: invulnerability has to be lifted first, or the kill would be ignored as
    // it was above.
    ASSERT_EQ(QorvTest::RunScript("qex.set_prop_invulnerable('Crate', false) qex.kill_gameoid('Crate')"), 0);
    EXPECT_TRUE(crate->IsDead());
}

// A named car of the archetype at the locator, disabled until the script
// enables it; an archetype of another class or an unknown locator makes none.
TEST_F(LuaLibQexTest, SpawnCarMakesANamedCarAtTheLocator)
{
    CParamBlockAICar block;
    // The archetype carries the parameters that the cars made from it use, and is registered
    // because spawn_car looks it up by name.
    auto* cars = new CCarArchetype();
    cars->SetName("PlainCars");
    cars->mpCarParams = &block;
    CObjectRegistry::spCurrentManager->AddObject(cars);
    CGameObject::ManageObject(cars);
    auto* spot = new CLocator();
    spot->SetName("CarSpot");
    spot->SetControlPos(Qorv::Vector3(2.0f, 0.0f, 3.0f));
    CObjectRegistry::spCurrentManager->AddObject(spot);
    CGameObject::ManageObject(spot);

    QorvTest::LogCapture log;
    // Only the first call has both a car archetype and a known locator. The other two answer nil
    // and let the script go on, so all three run in one chunk.
    ASSERT_EQ(QorvTest::RunScript("c = qex.spawn_car('PlainCars', 'Car1', 'CarSpot') "
                                  "x = qex.spawn_car('Bulb', 'Car2', 'CarSpot') "
                                  "y = qex.spawn_car('PlainCars', 'Car3', 'Nowhere')"),
              0);
    CGameObject* object = QorvTest::GlobalObject("c");
    ASSERT_NE(nullptr, object);
    auto* car = static_cast<CGameOidAICar*>(object->GetAs(&CGameOidAICar::s_ClassInfo));
    ASSERT_NE(nullptr, car);
    // The second argument became the object's name in the registry. The cast brings both sides to
    // the same base type, so that the two pointers can be compared.
    EXPECT_EQ(static_cast<CNamedObject*>(car), CObjectRegistry::spCurrentManager->GetObjectByName("Car1"));
    EXPECT_EQ(Qorv::Vector3(2.0f, 0.0f, 3.0f), car->GetPosition());
    EXPECT_FALSE(car->IsEnabled());
    EXPECT_EQ(QorvTest::GlobalText("x"), "nil");
    EXPECT_EQ(QorvTest::GlobalText("y"), "nil");
    // One error for the archetype of the wrong class and one for the unknown locator. The
    // successful spawn logs none.
    EXPECT_EQ(2u, log.Texts(Qorv::Log::kError).size());
}

// The dish is switched on and then off, so that the second check cannot pass on a value that was
// there from the start. A missing flag is a script error here, while set_prop_invulnerable ignores
// it.
TEST_F(LuaLibQexTest, AScriptMakesASatelliteDishDeployable)
{
    auto* dish = new CGameOidSatelliteAntenna();
    dish->SetName("Dish");
    ASSERT_EQ(0u, dish->Init());
    CObjectRegistry::spCurrentManager->AddObject(dish);
    CGameObject::ManageObject(dish);
    ASSERT_EQ(QorvTest::RunScript("qex.set_satelliteantenna_deployable('Dish', true)"), 0);
    EXPECT_TRUE(dish->IsDeployable());
    ASSERT_EQ(QorvTest::RunScript("qex.set_satelliteantenna_deployable('Dish', false)"), 0);
    EXPECT_FALSE(dish->IsDeployable());
    EXPECT_NE(QorvTest::RunScript("qex.set_satelliteantenna_deployable('Dish')"), 0) << "the flag is required";
    EXPECT_EQ(QorvTest::RunScript("qex.set_satelliteantenna_deployable('Bulb', true)"), 0) << "not a dish: nothing";
}

// What a script's attach hands the prop, in the order the prop takes it.
class AttachRecordingProp : public CGameOidProp
{
public:
    // Keeps the arguments and does not call the base class, so nothing is really attached. The
    // test can then read back exactly what the script function passed on.
    void AttachToProp(CGameOidProp* parent, const Qorv::Vector3& posOffset, const Qorv::Vector3& rotOffset, bool flag,
                      const Qorv::Vector3& extra) override
    {
        mpParent = parent;
        mPos = posOffset;
        mRot = rotOffset;
        mbFlag = flag;
        mExtra = extra;
        ++miCalls;
    }
    CGameOidProp* mpParent = nullptr;
    Qorv::Vector3 mPos, mRot, mExtra;
    bool mbFlag = false;
    // Tells a call that passed zeros from no call at all.
    int miCalls = 0;
};

TEST_F(LuaLibQexTest, AttachPropToPropPassesTheOffsetsTheFlagAndAnglesInRadians)
{
    // Takes a prop that is already built, so that the same steps serve both the recording class
    // and the plain one. It returns the base type; the cast on Child's line below is valid because
    // that very object was made as an AttachRecordingProp.
    auto make = [](CGameOidProp* prop, const char* name) {
        prop->SetName(name);
        prop->InitializePosition(Qorv::Vector3(0, 0, 0), Qorv::Quat());
        EXPECT_EQ(0u, prop->Init());
        CObjectRegistry::spCurrentManager->AddObject(prop);
        CGameObject::ManageObject(prop);
        return prop;
    };
    auto* child = static_cast<AttachRecordingProp*>(make(new AttachRecordingProp(), "Child"));
    CGameOidProp* parent = make(new CGameOidProp(), "Parent");
    // After the two names come the position offset (1, 2, 3), the flag as a number, where 0.5
    // counts as true, the rotation offset (4, 5, 6), and three angles in degrees. Only the last
    // three are converted: 90, 180 and -45 arrive as about 1.5708, 3.1416 and -0.7854.
    ASSERT_EQ(QorvTest::RunScript("qex.attach_prop_to_prop('Child', 'Parent', 1, 2, 3, 0.5, 4, 5, 6, 90, 180, -45)"),
              0);
    ASSERT_EQ(1, child->miCalls);
    EXPECT_EQ(parent, child->mpParent);
    EXPECT_EQ(Qorv::Vector3(1, 2, 3), child->mPos);
    EXPECT_EQ(Qorv::Vector3(4, 5, 6), child->mRot);
    EXPECT_TRUE(child->mbFlag);
    EXPECT_NEAR(1.5707964f, child->mExtra.x, 1e-5f);
    EXPECT_NEAR(3.1415927f, child->mExtra.y, 1e-5f);
    EXPECT_NEAR(-0.7853982f, child->mExtra.z, 1e-5f);

    // The flag is read as a number. In Lua itself 0 is a true value, so reading it as a Lua truth
    // value would give the opposite result.
    ASSERT_EQ(QorvTest::RunScript("qex.attach_prop_to_prop('Child', 'Parent', 1, 2, 3, 0)"), 0);
    EXPECT_FALSE(child->mbFlag) << "argument 6 at 0 is false";
    EXPECT_EQ(Qorv::Vector3(0, 0, 0), child->mRot) << "left-out numbers are 0";
    EXPECT_NE(QorvTest::RunScript("qex.attach_prop_to_prop()"), 0) << "the prop is required";
}

TEST_F(LuaLibQexTest, TheInventoryItemCountIsNamedByGroupIndexAndDatumAndNilWithoutAllThree)
{
    CInventoryManager* inventory = CInventoryManager::Instance();
    inventory->Reset();
    // The type of the constructor's argument chooses the group. This general item is the one that
    // scripts name as group 0, index 43, as the first case below shows.
    inventory->SetItemCount(CInventoryManager::InventoryItemSpec(CInventoryManager::kItemDistanceWalked), 7);
    // The casts are needed to reach the constructor that takes a designer type and an AI event.
    // The numbers 2 and 11 are the same ones that the script cases pass as index and datum.
    inventory->SetItemCount(CInventoryManager::InventoryItemSpec(static_cast<CInventoryManager::EDesignerType>(2),
                                                                 static_cast<CInventoryManager::EAIEventType>(11)),
                            4);
    inventory->SetItemCount(CInventoryManager::InventoryItemSpec(static_cast<CInventoryManager::EMissionSet>(1),
                                                                 CInventoryManager::kMissionDataDataCores),
                            9);
    // One call, given as the text of its argument list, and the answer expected from it as text,
    // so that numbers and nil can share a table.
    struct SCase
    {
        const char* call;
        const char* value;
    };
    // The three counts 7, 4 and 9 differ, so a lookup that went to the wrong group or datum would
    // show up as another count and not pass by chance.
    const SCase cases[] = {
        {"0, 43, 0", "7"},  // a general item; the datum is not read
        {"1, 2, 11", "4"},  // an AI event of a designer type
        {"1, 8, 11", "4"},  // designer type 8 counts as type 2
        {"2, 1, 3", "9"},   // a mission set's datum
        {"3, 43, 0", "0"},  // no such group
        {"0, -1, 0", "0"},  // a negative index names nothing
        {"0, 299, 0", "7"}, // read as a signed byte: 299 is 43
        {"0, 43", "nil"},   // every argument is needed
        {"", "nil"},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(c.value,
                  QorvTest::ScriptValue(std::string("v = qex.inventorymanager_get_current_item_count(") + c.call + ")"))
            << c.call;
    inventory->Reset();
}

// A weapon's switch takes the whole part of the number; the name is matched in
// any case and an unknown one is ignored.
TEST_F(LuaLibQexTest, SetWeaponEnabledSetsTheNamedWeaponsSwitchAndRefusesNaN)
{
    // The switches live in global data that the whole game reads, so the entire structure is
    // copied here and written back at the end. The references below point into the global, not
    // into the copy.
    const SQexIniData saved = g_QexIniData;
    uint32_t& disintegrator = g_QexIniData.muOtherEnableDisintegrator;
    uint32_t& chain = g_QexIniData.muOtherEnableChainLightning;
    uint32_t& zapper = g_QexIniData.muOtherEnableZapper;
    struct SCase
    {
        const char* call;
        uint32_t* target;
        uint32_t value;
    };
    // The script's names are not the field names: 'standard' sets the disintegrator's switch.
    // Values are cut to their whole part and held to what 32 unsigned bits can store, so 2.9 gives
    // 2, -3 gives 0 and 1e12 gives 4294967295.
    const SCase cases[] = {
        {"'standard', 0", &disintegrator, 0u},
        {"'ZapPer', 2.9", &zapper, 2u},
        {"'chainlightning', -3", &chain, 0u}, // a negative number is 0, not a wrapped one
        {"'Standard', 1e12", &disintegrator, 4294967295u},
    };
    for (const SCase& c : cases)
    {
        // 7 is a marker that no case expects as its result. After the call, any switch that is no
        // longer 7 was written to, which lets the sum below count the writes.
        disintegrator = chain = zapper = 7u;
        EXPECT_EQ(0, QorvTest::RunScript(std::string("qex.set_weapon_enabled(") + c.call + ")")) << c.call;
        EXPECT_EQ(c.value, *c.target) << c.call;
        EXPECT_EQ(1, (disintegrator != 7u) + (chain != 7u) + (zapper != 7u)) << c.call << ": one switch only";
    }
    // The marker is set again, because none of the three calls that follow may store anything. An
    // unknown name is quietly ignored, while NaN and a missing value are script errors.
    disintegrator = chain = zapper = 7u;
    EXPECT_EQ(0, QorvTest::RunScript("qex.set_weapon_enabled('disintegrator', 0)")) << "not a switch name";
    EXPECT_NE(0, QorvTest::RunScript("qex.set_weapon_enabled('zapper', 0/0)"));
    EXPECT_NE(0, QorvTest::RunScript("qex.set_weapon_enabled('zapper')")) << "the value is required";
    EXPECT_EQ(7u, disintegrator);
    EXPECT_EQ(7u, zapper);
    g_QexIniData = saved;
}

// The psychokinetic powers' switches follow the same rule: a negative number is
// 0, never a wrapped one, and NaN is refused.
TEST_F(LuaLibQexTest, SetPKPowerEnabledSetsThePowersSwitchAndRefusesNaN)
{
    // As in the weapons test, the whole structure is saved and restored, since the powers'
    // switches sit in the same global data.
    const SQexIniData saved = g_QexIniData;
    uint32_t& slam = g_QexIniData.muOtherEnablePKSlam;
    uint32_t& toss = g_QexIniData.muOtherEnablePKToss;
    uint32_t& pickup = g_QexIniData.muOtherEnablePKPickup;
    struct SCase
    {
        const char* call;
        uint32_t* target;
        uint32_t value;
    };
    // 1.5 is cut to 1, and both negative numbers become 0. The last case lies far below what a
    // 32-bit integer can hold, so it shows that the range is dealt with before the number is
    // converted.
    const SCase cases[] = {
        {"'pkslam', 0", &slam, 0u},
        {"'PKToss', 1.5", &toss, 1u},
        {"'pkpickup', -1", &pickup, 0u},
        {"'pktoss', -1e30", &toss, 0u},
    };
    for (const SCase& c : cases)
    {
        // 7 again marks a switch as untouched, so the sum below finds a write to the wrong power
        // as well as a missing one.
        slam = toss = pickup = 7u;
        EXPECT_EQ(0, QorvTest::RunScript(std::string("qex.set_pk_power_enabled(") + c.call + ")")) << c.call;
        EXPECT_EQ(c.value, *c.target) << c.call;
        EXPECT_EQ(1, (slam != 7u) + (toss != 7u) + (pickup != 7u)) << c.call << ": one switch only";
    }
    slam = toss = pickup = 7u;
    // 'zapper' is a valid name for set_weapon_enabled but not here, so the two functions do not
    // share their names. It is ignored without an error.
    EXPECT_EQ(0, QorvTest::RunScript("qex.set_pk_power_enabled('zapper', 0)")) << "not a power";
    EXPECT_NE(0, QorvTest::RunScript("qex.set_pk_power_enabled('pkslam', 0/0)"));
    EXPECT_NE(0, QorvTest::RunScript("qex.set_pk_power_enabled('pkslam')")) << "the value is required";
    EXPECT_EQ(7u, slam);
    EXPECT_EQ(7u, toss);
    g_QexIniData = saved;
}

} // namespace

// The mission functions: the start-mission name refuses what it cannot hold;
// requests outside a mission do nothing; a mission's event registrations are
// recorded for its end, and refused with a script error once the list is full.
TEST_F(LuaLibQexTest, TheMissionFunctionsGuardTheNameAndTheMissionsEventList)
{
    char saved[sizeof g_szStartMissionName];
    std::memcpy(saved, g_szStartMissionName, sizeof saved);
    // 63 letters is the longest name that is accepted: with its terminating zero it takes 64
    // bytes. One letter more is refused, and the earlier name stays whole instead of being
    // overwritten with a shortened one.
    const std::string fits(63, 'M');
    ASSERT_EQ(QorvTest::RunScript(("qex.mission_debug_set_mission_name('" + fits + "')").c_str()), 0);
    EXPECT_EQ(fits, g_szStartMissionName);
    {
        QorvTest::LogCapture log;
        EXPECT_NE(QorvTest::RunScript(("qex.mission_debug_set_mission_name('" + fits + "N')").c_str()), 0);
        EXPECT_EQ(fits, g_szStartMissionName) << "a 64-character name is refused whole";
    }

    // All four functions may be called in the open world without a script error. There is no
    // mission name to give, nothing to complete, and the registration leaves no entry in the
    // mission's list.
    ASSERT_EQ(QorvTest::RunScript("open = qex.mission_is_open_world() name = qex.mission_get_current_name() "
                                  "qex.mission_complete_current() "
                                  "qex.register_for_object_mission_event('Bulb', 'CGameObject', 'X', 'F')"),
              0);
    EXPECT_EQ(QorvTest::GlobalText("open"), "true");
    EXPECT_EQ(QorvTest::GlobalText("name"), "");
    EXPECT_EQ(0u, CMissionManager::GetMissionEventIDCount()) << "outside a mission nothing is recorded";

    // With true as the first argument the manager counts a mission as running, which
    // mission_is_open_world then reports as false.
    CMissionManager::SetCurrentMission(true, false);
    ASSERT_EQ(QorvTest::RunScript("open = qex.mission_is_open_world() "
                                  "qex.register_for_object_mission_event('Bulb', 'CVisualObject', 'NoSuchEvent', 'F')"),
              0);
    EXPECT_EQ(QorvTest::GlobalText("open"), "false");
    EXPECT_EQ(1u, CMissionManager::GetMissionEventIDCount()) << "an unknown event records a zero id";
    CMissionManager::ExitCurrentMission();
    // The list is filled directly rather than through scripts, up to kMaxEventIDs entries, so the
    // registration that follows finds no room.
    for (uint64_t id = 1; id <= CMissionManager::kMaxEventIDs; ++id)
        CMissionManager::AddMissionEventID(id);
    {
        QorvTest::LogCapture log;
        EXPECT_NE(QorvTest::RunScript("qex.register_for_object_mission_event('Bulb', 'CVisualObject', 'Nope', 'F')"), 0)
            << "a full list refuses";
    }
    // Flushing the level and leaving the mission return the manager, which is shared by the
    // process, to the open world with an empty list.
    CMissionManager::FlushLevel(true);
    CMissionManager::SetCurrentMission(false, false);
    EXPECT_EQ(0u, CMissionManager::GetMissionEventIDCount());
    std::memcpy(g_szStartMissionName, saved, sizeof saved);
}

// A mission timer goes with the running mission; the 31st is refused with a
// script error instead of outliving it. In the open world it is only managed.
TEST_F(LuaLibQexTest, MissionTimersGoWithTheMissionAndTheThirtyFirstIsRefused)
{
    // In the open world the timer is created but not counted among the mission's timers, so the 30
    // made below start from zero.
    ASSERT_EQ(QorvTest::RunScript("t = qex.new_mission_timer()"), 0);
    EXPECT_EQ(0u, CMissionManager::GetMissionTimerCount());
    CMissionManager::SetCurrentMission(true, false);
    ASSERT_EQ(QorvTest::RunScript("for i = 1, 30 do qex.new_mission_timer() end"), 0);
    EXPECT_EQ(CMissionManager::kMaxTimers, CMissionManager::GetMissionTimerCount());
    {
        QorvTest::LogCapture log;
        // The refusal logs one warning and leaves the count where it was, so a failed call takes
        // no place in the list.
        EXPECT_NE(QorvTest::RunScript("qex.new_mission_timer()"), 0);
        EXPECT_EQ(1u, log.Texts(Qorv::Log::kWarning).size());
    }
    EXPECT_EQ(CMissionManager::kMaxTimers, CMissionManager::GetMissionTimerCount());
    // Leaving the mission is what empties the timer list. The purge at the end then clears the
    // destroyed objects, so that they do not wait for a later test.
    CMissionManager::ExitCurrentMission();
    CMissionManager::SetCurrentMission(false, false);
    EXPECT_EQ(0u, CMissionManager::GetMissionTimerCount());
    CGameObject::PurgeDeadObjects();
}

// ---- The whole table, argument rules, avatars and props ----

namespace {

// Every row answers as a function of "qex", the camera rows as functions of
// the framework's "game" table beside its own.
TEST_F(LuaLibQexTest, EveryRowIsRegisteredOnceInItsTable)
{
    // A set drops repeated names while rows counts each entry. The two numbers agree only if no
    // name occurs twice.
    std::set<std::string> names;
    unsigned int rows = 0;
    lua_State* state = Lua::GetLuaState();
    // Pushes the table and then the field, and pops both before returning. The stack is thus level
    // after each call, which matters because it is called for every row of two tables.
    const auto isFunction = [state](const char* table, const char* name) {
        lua_getglobal(state, table);
        lua_getfield(state, -1, name);
        const bool function = lua_iscfunction(state, -1);
        lua_pop(state, 2);
        return function;
    };
    // The array has no length of its own. It ends at the entry whose name is null, as is usual for
    // luaL_Reg.
    for (const luaL_Reg* row = LuaLibQex::GetFunctions(); row->name; ++row, ++rows)
    {
        names.insert(row->name);
        EXPECT_TRUE(isFunction("qex", row->name)) << row->name;
    }
    EXPECT_EQ(261u + 3u, rows) << "the published rows and the demo's three";
    EXPECT_EQ(rows, names.size()) << "no name twice";
    unsigned int cameraRows = 0;
    for (const luaL_Reg* row = LuaLibQex::GetCameraFunctions(); row->name; ++row, ++cameraRows)
        EXPECT_TRUE(isFunction("game", row->name)) << row->name;
    EXPECT_EQ(8u, cameraRows);
    lua_getglobal(state, "game");
    unsigned int gameEntries = 0;
    // lua_next pushes a key and a value. Popping only the value leaves the key for the next step,
    // and the last step removes the key itself. That leaves just the table, which the single pop
    // afterwards takes off.
    for (lua_pushnil(state); lua_next(state, -2); lua_pop(state, 1))
        ++gameEntries;
    lua_pop(state, 1);
    EXPECT_GT(gameEntries, cameraRows) << "added to the framework's table, not in its place";
}

// Props reached by name or by handle alike; a name of another class, an
// unknown name and a destroyed prop's handle are no prop at all.
TEST_F(LuaLibQexTest, PropQueriesTakeANameOrAHandleAndAnythingElseIsNoProp)
{
    CPropArchetype archetype;
    archetype.SetName("BarrelType");
    auto* barrel = new CGameOidProp();
    barrel->SetName("Barrel");
    barrel->SetArchetype(archetype);
    ASSERT_EQ(0u, barrel->Init());
    CObjectRegistry::spCurrentManager->AddObject(barrel);
    CGameObject::ManageObject(barrel);
    // The handle is left on top of the Lua stack, and lua_setglobal takes it off again as h.
    // Scripts can then reach the prop without its name, which the last part of the test needs.
    GameLua::PushObHandle(barrel);
    lua_setglobal(Lua::GetLuaState(), "h");
    const float mass = barrel->GetMass();

    // The queries do not raise an error for something that is no prop. They answer with the empty
    // value of their kind, which is 0 for the mass and an empty text for the type and the
    // archetype name.
    ASSERT_EQ(QorvTest::RunScript("byName = qex.get_prop_mass('Barrel') byHandle = qex.get_prop_mass(h) "
                                  "other = qex.get_prop_mass('Bulb') none = qex.get_prop_mass('Nobody') "
                                  "kind = qex.get_prop_type(h) kindOther = qex.get_prop_type('Bulb') "
                                  "arch = qex.get_prop_archetype_name('Barrel') "
                                  "archOther = qex.get_prop_archetype_name('Bulb')"),
              0);
    EXPECT_EQ(QorvTest::GlobalNumber("byName"), double(mass));
    EXPECT_EQ(QorvTest::GlobalNumber("byHandle"), double(mass));
    EXPECT_EQ(QorvTest::GlobalText("other"), "0");
    EXPECT_EQ(QorvTest::GlobalText("none"), "0");
    EXPECT_EQ(QorvTest::GlobalText("kind"), barrel->GetType());
    EXPECT_EQ(QorvTest::GlobalText("kindOther"), "");
    EXPECT_EQ(QorvTest::GlobalText("arch"), "BarrelType");
    EXPECT_EQ(QorvTest::GlobalText("archOther"), "");

    // No purge follows, so the handle must stop leading to the prop as soon as it is destroyed,
    // not only once its memory is gone.
    CGameObject::DestroyObject(barrel);
    ASSERT_EQ(QorvTest::RunScript("gone = qex.get_prop_mass(h) goneType = qex.get_prop_type(h)"), 0);
    EXPECT_EQ(QorvTest::GlobalText("gone"), "0");
    EXPECT_EQ(QorvTest::GlobalText("goneType"), "");
}

// The psychokinesis and saucer flags: both arguments needed, nil as false;
// the group form reaches every prop of the group in turn.
TEST_F(LuaLibQexTest, ScriptsSetAPropsFlagsAndAGroupsInvulnerability)
{
    // Both flags start set, so a script that switches one off makes a visible change. The asserts
    // after the props are made confirm that the flags come from this block.
    CParamBlockProp block;
    block.muFlagsA = CParamBlockProp::kPKTargetableByZeth | CParamBlockProp::kCarryableBySaucer;
    auto make = [&block](const char* name) {
        auto* prop = new CGameOidProp();
        prop->SetName(name);
        EXPECT_EQ(0u, prop->Init());
        prop->SetPropParameterBlock(&block);
        CObjectRegistry::spCurrentManager->AddObject(prop);
        CGameObject::ManageObject(prop);
        return prop;
    };
    CGameOidProp* crate = make("Crate");
    CGameOidProp* other = make("Other");
    ASSERT_TRUE(crate->IsPKTargetable());
    ASSERT_TRUE(crate->IsCarryableBySaucer());
    // The second call leaves its flag out, which is not the same as passing nil. A missing
    // argument changes nothing, while an explicit nil, tried next, counts as false.
    ASSERT_EQ(QorvTest::RunScript("qex.set_prop_pk_targetable('Crate', false) qex.set_prop_ufo_carryable('Crate')"), 0);
    EXPECT_FALSE(crate->IsPKTargetable());
    EXPECT_TRUE(crate->IsCarryableBySaucer()) << "no flag given: nothing";
    ASSERT_EQ(QorvTest::RunScript("qex.set_prop_ufo_carryable('Crate', nil)"), 0);
    EXPECT_FALSE(crate->IsCarryableBySaucer()) << "nil is false";
    EXPECT_EQ(QorvTest::RunScript("qex.set_prop_pk_targetable('Crate', 1)"), LUA_ERRRUN) << "a number is no bool";
    ASSERT_EQ(QorvTest::RunScript("qex.user_set_prop_params('Crate', 'Nope')"), 0);
    EXPECT_FALSE(crate->IsPKTargetable()) << "no block named: the script's flag stands";

    auto* group = new CObGroup();
    group->SetName("Crates");
    CObjectRegistry::spCurrentManager->AddObject(group);
    CGameObject::ManageObject(group);
    // Bulb is put between the two props on purpose. The group function has to pass over a member
    // that is no prop and still reach the one after it.
    group->AddObject(crate);
    group->AddObject(CObjectRegistry::spCurrentManager->GetObjectByName("Bulb"));
    group->AddObject(other);
    ASSERT_EQ(QorvTest::RunScript("qex.group_set_prop_invulnerable('Crates', true)"), 0);
    EXPECT_TRUE(crate->IsInvulnerable());
    EXPECT_TRUE(other->IsInvulnerable());
    ASSERT_EQ(QorvTest::RunScript("qex.group_set_prop_invulnerable('Crates')"), 0);
    EXPECT_TRUE(other->IsInvulnerable()) << "no flag given: nothing";
}

// Three ways of naming no visual archetype: an unknown name, an object of another class and no
// argument at all. Each answers nil, and none stops the script.
TEST_F(LuaLibQexTest, AVisualMissionObjectOfAnUnknownArchetypeIsNil)
{
    ASSERT_EQ(
        QorvTest::RunScript("v = qex.create_visual_mission_object('Nope') "
                            "w = qex.create_visual_mission_object('Bulb') x = qex.create_visual_mission_object()"),
        0);
    EXPECT_EQ(QorvTest::GlobalText("v"), "nil");
    EXPECT_EQ(QorvTest::GlobalText("w"), "nil") << "a visual object is no visual archetype";
    EXPECT_EQ(QorvTest::GlobalText("x"), "nil");
}

// A model whose material has two textures, shared by the objects made from
// it: the visual object over it wears the variant the prop shows, and
// follows when the prop changes it back.
TEST_F(LuaLibQexTest, AVisualObjectTakesOnTheTextureThePropShows)
{
    Qorv::Raster* rasters[2] = {Qorv::Raster::Create(), Qorv::Raster::Create()};
    rasters[0]->SetName("crate_clean");
    rasters[1]->SetName("crate_scorched");
    // The shader data offers the two rasters as variants 0 and 1. It is set on the model itself,
    // so the prop and the copy, both made from that model, can each choose between them.
    auto* paint = new QorvTest::VariantShaderData({rasters[0], rasters[1]});
    Qorv::RenderObject* model = mModels[1].Get();
    model->GetMeshInstance(0)->SetShaderData(paint);
    model->SetNumUniqueShaderData(1);
    model->SetStateBits(Qorv::RenderObject::kStateSeveralSelections);

    std::vector<std::unique_ptr<Qorv::Animation>> anims;
    std::unique_ptr<CAnimObjectArchetype> look = QorvTest::MakeTestAnimArchetype(model, anims, {});
    // The choice carries over by material: both objects draw with the model's own.
    look->muRenderFlags |= CMeshArchetype::kRenderShareMaterials;
    CPropArchetype archetype;
    archetype.mpVisualArchetype = look.get();
    auto* crate = new CGameOidProp();
    crate->SetName("Crate");
    crate->SetArchetype(archetype);
    ASSERT_EQ(0u, crate->Init());
    CObjectRegistry::spCurrentManager->AddObject(crate);
    CGameObject::ManageObject(crate);
    ASSERT_NE(nullptr, crate->GetAnimOb());
    // Made from the same archetype as the prop, so the two have the same model and materials. The
    // texture choice can then be carried over material by material.
    auto* copy = new CVisualObject(static_cast<CMesh*>(look->MakeVisual()));
    copy->SetName("Copy");
    CObjectRegistry::spCurrentManager->AddObject(copy);
    CGameObject::ManageObject(copy);
    // Reads which variant the mesh now draws with, from the first mesh instance of its first level
    // of detail. The model has its shader data on that instance.
    const auto shown = [](CMesh* mesh) {
        return mesh->GetGfxObject()->mapLods[0]->GetMeshInstance(0)->GetSelectedTexture();
    };
    auto* copyMesh = static_cast<CMesh*>(copy->GetVisual());

    // Changing the prop alone must leave the copy at 0. This also proves that the 1 seen after the
    // script call came from cloning and not from data that the two share.
    crate->SetTextureSelection(1);
    ASSERT_EQ(1u, shown(crate->GetAnimOb()));
    EXPECT_EQ(0u, shown(copyMesh)) << "each object keeps its own choice";
    ASSERT_EQ(QorvTest::RunScript("qex.visualobject_clone_prop_texture_setup('Copy', 'Crate')"), 0);
    EXPECT_EQ(1u, shown(copyMesh));
    // Going back to 0 and cloning again shows that the function copies the prop's present choice,
    // and does not merely switch the copy to the second texture.
    crate->SetTextureSelection(static_cast<unsigned char>(0));
    ASSERT_EQ(QorvTest::RunScript("qex.visualobject_clone_prop_texture_setup('Copy', 'Crate')"), 0);
    EXPECT_EQ(0u, shown(copyMesh));
    EXPECT_NE(QorvTest::RunScript("qex.visualobject_clone_prop_texture_setup('Copy', 'Bulb')"), 0)
        << "a visual object is no prop";

    // The order matters: both objects go first, while their archetypes still exist. Then the
    // model, which belongs to the fixture, lets go of the shader data before the test gives up its
    // own references to it and to the rasters.
    CGameObject::DestroyObject(crate);
    CGameObject::DestroyObject(copy);
    CGameObject::MaintainDefferedLists();
    model->GetMeshInstance(0)->SetShaderData(nullptr);
    paint->RemoveRef();
    for (Qorv::Raster* raster : rasters)
        raster->RemoveRef();
}

// All four answer in a level without players or vehicles, so scripts can ask for them at any time
// and compare with the results.
TEST_F(LuaLibQexTest, TheAvatarKindsAndTheTargetAreConstants)
{
    ASSERT_EQ(QorvTest::RunScript("t = qex.get_target() z = qex.get_zeth_type() u = qex.get_ufo_type() "
                                  "g = qex.get_gorbo_type()"),
              0);
    EXPECT_EQ(QorvTest::GlobalText("t"), "wii");
    EXPECT_EQ(QorvTest::GlobalText("z"), "0");
    EXPECT_EQ(QorvTest::GlobalText("u"), "1");
    EXPECT_EQ(QorvTest::GlobalText("g"), "2");
}

// The design switches by name in any case: the number truncated, a negative
// one 0, NaN refused, other names ignored.
TEST_F(LuaLibQexTest, SetProtoFeatureEnabledStoresTheTruncatedValueInTheNamedSwitch)
{
    const SQexIniData saved = g_QexIniData;
    // The 'controls' switch is kept by ProtoControls, so it is saved by itself besides the
    // structure. Both are put back at the end.
    const bool controls = ProtoControls::GetDesignControls();
    ASSERT_EQ(QorvTest::RunScript("qex.set_proto_feature_enabled('TUTORIAL', 1) "
                                  "qex.set_proto_feature_enabled('HelpText', 3.9)"),
              0);
    EXPECT_EQ(1u, g_QexIniData.muTutorialMode);
    EXPECT_EQ(3u, g_QexIniData.muDesignHelpText);
    // The tutorial switch was 1 before this, so the 0 found afterwards shows that 0.7 was cut off
    // rather than rounded up. 'cheats' is no switch name and must not stop the script.
    ASSERT_EQ(QorvTest::RunScript("qex.set_proto_feature_enabled('tutorial', 0.7) "
                                  "qex.set_proto_feature_enabled('controls', -2) "
                                  "qex.set_proto_feature_enabled('cheats', 1)"),
              0);
    EXPECT_EQ(0u, g_QexIniData.muTutorialMode);
    EXPECT_FALSE(ProtoControls::GetDesignControls()) << "a negative value is 0";
    EXPECT_EQ(QorvTest::RunScript("qex.set_proto_feature_enabled('controls', 0/0)"), LUA_ERRRUN);
    EXPECT_EQ(QorvTest::RunScript("qex.set_proto_feature_enabled('controls')"), LUA_ERRRUN) << "the value is required";
    ProtoControls::SetDesignControls(controls);
    g_QexIniData = saved;
}

// The two can_ queries raise a script error as well, instead of answering false. A script
// therefore has to know that the vehicle is in the level before it asks.
TEST_F(LuaLibQexTest, TheSummonsNeedTheVehicleInTheLevel)
{
    for (const char* call :
         {"qex.summon_ufo_to_landing_zone()", "qex.summon_gorbo_to_landing_zone()", "qex.can_ufo_be_summoned()",
          "qex.can_gorbo_be_summoned()", "qex.move_ufo_to_landing_zone('Bulb')"})
        EXPECT_EQ(QorvTest::RunScript(call), LUA_ERRRUN) << call;
}

// Two local players, each with its own alien.
class LuaLibQexPlayersTest : public LuaLibQexTest
{
protected:
    void SetUp() override
    {
        LuaLibQexTest::SetUp();
        // The view manager may have been set up by another suite, and is started only if it has no
        // views at all. Players left over from before are dropped next, so that Init begins with
        // none.
        if (ViewManager::GetMaxViews() == 0)
            ViewManager::Init(2);
        dropPlayers();
        CPlayerManager::Init(2, 3u);
        // Stopping here if an alien is missing lets the tests use Zeth(0) and Zeth(1) without
        // checking for null.
        ASSERT_NE(nullptr, Zeth(0));
        ASSERT_NE(nullptr, Zeth(1));
    }
    void TearDown() override
    {
        // The players go while the registry and the Lua state of the base fixture still exist, the
        // reverse of the order in SetUp.
        dropPlayers();
        LuaLibQexTest::TearDown();
    }
    static void dropPlayers()
    {
        CPlayerManager::Shutdown();
        for (unsigned int id = 0; id < 2; ++id)
            if (CView* view = ViewManager::GetView(id))
            {
                // The view is taken out of the manager before it is deleted, so the manager never
                // holds a pointer to a deleted view. Views that do not exist are skipped, which
                // lets this run both before and after the players are made.
                ViewManager::UnregisterView(id);
                delete view;
            }
    }
    // Takes the index from 0, whereas scripts number the players from 1. Gives null when there is
    // no such player.
    static CGameOidZeth* Zeth(int index)
    {
        CLocalPlayer* player = CPlayerManager::GetLocalPlayer(index);
        return player ? player->GetZeth() : nullptr;
    }
    // Registers a locator at the given place, turned by yaw radians about the vertical, as a
    // target that scripts can name.
    static CLocator* Spot(const char* name, const Qorv::Vector3& at, float yaw)
    {
        auto* spot = new CLocator();
        spot->SetName(name);
        spot->SetControlPos(at);
        Qorv::Quat rot;
        Qorv::QuatFromAxisAngle(rot, Qorv::Vector3(0, 1, 0), yaw);
        spot->SetControlRot(rot);
        CObjectRegistry::spCurrentManager->AddObject(spot);
        CGameObject::ManageObject(spot);
        return spot;
    }
    static Qorv::Vector3 PosOf(CGameOidZeth* zeth)
    {
        Qorv::Vector3 pos;
        zeth->GetProvidedPos(pos);
        return pos;
    }
};

// Player 1 lands on the object; player 2 on the object's "2" namesake when
// there is one, else beside it, one along and three ahead in its frame.
TEST_F(LuaLibQexPlayersTest, TeleportingPutsPlayerTwoOnItsNamesakeOrBesideTheObject)
{
    // The quarter turn makes the object's own axes visible in the result. One along and three
    // ahead is (1, 0, 3), which the turn carries to (3, 0, -1), so player 2 lands at (13, 1, 19).
    // Without the turn it would be (11, 1, 23).
    Spot("P", Qorv::Vector3(10.0f, 1.0f, 20.0f), 1.5707964f);
    ASSERT_EQ(QorvTest::RunScript("qex.zeth_teleport_to_object('P')"), 0);
    EXPECT_EQ(Qorv::Vector3(10.0f, 1.0f, 20.0f), PosOf(Zeth(0)));
    const Qorv::Vector3 beside = PosOf(Zeth(1));
    EXPECT_NEAR(13.0f, beside.x, 1e-4f);
    EXPECT_NEAR(1.0f, beside.y, 1e-4f);
    EXPECT_NEAR(19.0f, beside.z, 1e-4f);

    // The second name is the object's with "2" added. Now that P2 exists, the same call uses its
    // position instead of the place beside P.
    Spot("P2", Qorv::Vector3(-4.0f, 0.0f, 7.0f), 0.0f);
    ASSERT_EQ(QorvTest::RunScript("qex.zeth_teleport_to_object('P')"), 0);
    EXPECT_EQ(Qorv::Vector3(-4.0f, 0.0f, 7.0f), PosOf(Zeth(1)));

    // A callback for player 2's alien moves that alien only.
    Spot("Q", Qorv::Vector3(1.0f, 2.0f, 3.0f), 0.0f);
    // The contextual alien is shared state that lasts beyond the script call, so it is cleared
    // straight afterwards. Otherwise later calls would go on moving only player 2.
    LuaLibQex::SetContextualZeth(Zeth(1));
    ASSERT_EQ(QorvTest::RunScript("qex.zeth_teleport_to_object('Q')"), 0);
    LuaLibQex::SetContextualZeth(nullptr);
    EXPECT_EQ(Qorv::Vector3(1.0f, 2.0f, 3.0f), PosOf(Zeth(1)));
    EXPECT_EQ(Qorv::Vector3(10.0f, 1.0f, 20.0f), PosOf(Zeth(0)));
    EXPECT_EQ(QorvTest::RunScript("qex.zeth_teleport_to_object('Nobody')"), LUA_ERRRUN) << "the object is required";
}

// With two players the avatar stays; viewports are local player numbers, -1
// for anyone else; the switch to the alien is every local player's.
TEST_F(LuaLibQexPlayersTest, TwoPlayersKeepTheirAvatarsAndNumberTheirViewports)
{
    const CPlayer::EAvatarMode mode = CPlayerManager::GetLocalPlayer(0)->GetAvatarMode();
    // Kind 1 is valid, so the call succeeds even though nothing changes with two players. Kind 7
    // does not exist and is a script error, whatever the number of players.
    ASSERT_EQ(QorvTest::RunScript("qex.set_avatar(1)"), 0);
    EXPECT_EQ(mode, CPlayerManager::GetLocalPlayer(0)->GetAvatarMode());
    EXPECT_EQ(QorvTest::RunScript("qex.set_avatar(7)"), LUA_ERRRUN) << "no such avatar kind";

    // Numbers 1 and 2 name the two players and come back unchanged. Player 3, NaN and a call
    // without a number while no alien is contextual all give -1, not an error.
    ASSERT_EQ(QorvTest::RunScript("one = qex.get_player_viewport_number(1) two = qex.get_player_viewport_number(2) "
                                  "three = qex.get_player_viewport_number(3) nan = qex.get_player_viewport_number(0/0) "
                                  "none = qex.get_player_viewport_number()"),
              0);
    EXPECT_EQ(QorvTest::GlobalText("one"), "1");
    EXPECT_EQ(QorvTest::GlobalText("two"), "2");
    EXPECT_EQ(QorvTest::GlobalText("three"), "-1");
    EXPECT_EQ(QorvTest::GlobalText("nan"), "-1");
    EXPECT_EQ(QorvTest::GlobalText("none"), "-1") << "no contextual alien";
    // With a contextual alien, the call without a number answers for that alien's player: Zeth(1)
    // is the second player, hence 2.
    LuaLibQex::SetContextualZeth(Zeth(1));
    ASSERT_EQ(QorvTest::RunScript("own = qex.get_player_viewport_number()"), 0);
    LuaLibQex::SetContextualZeth(nullptr);
    EXPECT_EQ(QorvTest::GlobalText("own"), "2");

    ASSERT_EQ(QorvTest::RunScript("qex.set_switch_to_zeth_allowed(false)"), 0);
    EXPECT_FALSE(CPlayerManager::GetLocalPlayer(0)->IsSwitchToZethAllowed());
    EXPECT_FALSE(CPlayerManager::GetLocalPlayer(1)->IsSwitchToZethAllowed());
    ASSERT_EQ(QorvTest::RunScript("qex.set_switch_to_zeth_allowed(true)"), 0);
    EXPECT_TRUE(CPlayerManager::GetLocalPlayer(1)->IsSwitchToZethAllowed());
    EXPECT_EQ(QorvTest::RunScript("qex.set_switch_to_zeth_allowed()"), LUA_ERRRUN) << "the flag is required";

    // Outside a callback there is no contextual alien. The two queries answer nil, and the release
    // has nothing to let go of and raises no error.
    ASSERT_EQ(QorvTest::RunScript("t = qex.zeth_get_bodysnatch_target() "
                                  "n = qex.zeth_get_bodysnatch_target_anim_object_name() "
                                  "qex.zeth_release_body_snatch()"),
              0);
    EXPECT_EQ(QorvTest::GlobalText("t"), "nil") << "no contextual alien, no target";
    EXPECT_EQ(QorvTest::GlobalText("n"), "nil") << "nothing snatched";
}

} // namespace

namespace {

// The helpers' base answers for itself and under its subclasses, and is no
// class that level data can place.
TEST(ScriptHelperIdentity, TheBaseHasItsOwnClassAndNoPlacementEntry)
{
    // A helper on the stack is enough here, as the test only asks about its class and never
    // registers it as an object.
    CScriptHelper helper;
    EXPECT_STREQ("CScriptHelper", helper.GetClassID()->GetName());
    EXPECT_EQ(&helper, helper.GetAs(&CScriptHelper::s_ClassInfo));
    EXPECT_EQ(static_cast<CNamedObject*>(&helper), helper.GetAs(&CNamedObject::s_ClassInfo));
    // The factory is asked by class name. The base has no entry there, while the subclass below
    // does, so only the subclass can be made from its name.
    EXPECT_EQ(nullptr, Qorv::PropertyObjectFactory::FindClassInfo("CScriptHelper"));
    CZethProximityLeash leash;
    // A subclass must answer for the base too, with a pointer to its CScriptHelper part. Code that
    // holds only an object can then treat the different helpers alike.
    EXPECT_EQ(static_cast<CScriptHelper*>(&leash), leash.GetAs(&CScriptHelper::s_ClassInfo));
    EXPECT_NE(nullptr, Qorv::PropertyObjectFactory::FindClassInfo("CZethProximityLeash"));
}

} // namespace
