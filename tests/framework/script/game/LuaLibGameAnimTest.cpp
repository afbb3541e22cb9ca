// The "game" script functions on meshes, animated objects and pickups, called
// from script on named visual objects that show real animated meshes.
#include "tests/framework/script/ScriptTestSupport.h"
#include "tests/framework/visual/VisualTestSupport.h"

#include "engine/gfx/anim/AnimNode.h"
#include "engine/gfx/anim/Animation.h"
#include "engine/gfx/device/GfxObject.h"
#include "engine/gfx/render/MeshInstance.h"
#include "engine/gfx/render/RenderObject.h"
#include "framework/anim/CAnimObject.h"
#include "framework/anim/CAnimObjectArchetype.h"
#include "framework/anim/CAnimStateMachine.h"
#include "framework/object/CLocator.h"
#include "framework/object/CObjectRegistry.h"
#include "framework/prop/CBasePickup.h"
#include "framework/script/Lua.h"
#include "framework/script/game/LuaLibGame.h"
#include "framework/visual/CVisualObject.h"

#include <lua.hpp>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace QorvTest;

namespace {

// Gives each test a visual object named "Robot", showing an anim object with two states and one
// overlay, and a script state opened after it. Tests act through script calls and then look at
// mpRobot or its state machine directly.
class LuaLibGameAnimTest : public QorvTest::VisualTest
{
protected:
    void SetUp() override
    {
        VisualTest::SetUp();
        // The slots are static and keep what an earlier test put there, so they are cleared before
        // being filled.
        for (auto& slot : CAnimObjectArchetype::saSlots)
            slot = CAnimObjectArchetype::SSlot{};
        // States "idle" and "walk" of one second, and the overlay "wave".
        const char* names[] = {"idle", "walk", "wave"};
        // States take the slots below kStateSlots and overlays start at it, which makes "wave" an
        // overlay and the other two states.
        const unsigned int slots[] = {0, 1, CAnimObjectArchetype::kStateSlots};
        for (unsigned int i = 0; i < 3; ++i)
        {
            mAnims.push_back(MakeTestAnimation(1.0f));
            std::strncpy(CAnimObjectArchetype::saSlots[slots[i]].macName, names[i], 8);
            // The slot holds a bare pointer; mAnims owns the animation.
            CAnimObjectArchetype::saSlots[slots[i]].mpAnim = mAnims.back().get();
        }
        CMeshArchetype::sScratch = CMeshArchetype::SScratch();
        CMeshArchetype::sScratch.mapLodAssets[0] = mModels[0].Get();
        mpArchetype = new CAnimObjectArchetype();
        mpArchetype->PostStuff(); // placed and registered: the flush deletes it
        // Scripts pass this name to create_visual_object to get more objects of the kind.
        mpArchetype->SetName("RobotKind");
        mpRobot = Show("Robot");

        ASSERT_TRUE(Lua::Init(Qorv::Memory::kCategoryScripts));
        ASSERT_EQ(LuaLibGame::Init(), 0);
    }
    void TearDown() override
    {
        Lua::Shutdown();
        VisualTest::TearDown();
    }
    // A named, managed visual object that shows a new anim object.
    CAnimObject* Show(const char* name)
    {
        // The caller gets the anim object, while scripts find it through the name of the visual
        // object wrapped round it. Registering makes the name known, and managing hands the object
        // to the flush.
        auto* anim = static_cast<CAnimObject*>(mpArchetype->MakeVisual());
        auto* object = new CVisualObject(anim);
        object->SetName(name);
        CObjectRegistry::spCurrentManager->AddObject(object);
        CGameObject::ManageObject(object);
        return anim;
    }
    // Looks at the robot's first level of detail, the one SetUp gave a model.
    bool Hidden(unsigned int instance) const
    {
        return (mpRobot->GetGfxObject()->mapLods[0]->GetMeshInstance(instance)->GetFlags() &
                Qorv::MeshInstance::kFlagHidden) != 0;
    }

    // Members are destroyed after TearDown has run, so the animations outlive the objects that
    // play them.
    std::vector<std::unique_ptr<Qorv::Animation>> mAnims;
    CAnimObjectArchetype* mpArchetype = nullptr;
    CAnimObject* mpRobot = nullptr;
};

TEST_F(LuaLibGameAnimTest, AlphaKeepsTheLowByteOfTheTruncatedNumber)
{
    // The number first loses its fraction towards zero, then keeps its low byte: 300 is 256 + 44
    // and gives 44, -1 gives 255, and -0.5 becomes 0 before the byte is taken.
    const struct
    {
        const char* alpha;
        int expected;
    } cases[] = {{"200", 200}, {"127.9", 127}, {"300", 44}, {"256", 0}, {"-1", 255}, {"-0.5", 0}};
    for (const auto& c : cases)
    {
        ASSERT_EQ(RunScript(std::string("game.object_set_alpha('Robot', ") + c.alpha + ")"), 0) << c.alpha;
        EXPECT_EQ(mpRobot->GetAlpha(), c.expected) << c.alpha;
    }
}

TEST_F(LuaLibGameAnimTest, ShaderAnimationsReverseAtTheSameSpeedAndBonesHideTheirMeshes)
{
    // Reversing just flips the sign of the scale: 2.5 becomes -2.5, and a second call brings it
    // back. Setting the time percentage in between checks leaves the scale alone.
    ASSERT_EQ(RunScript("game.set_shader_anim_time_scale('Robot', 2.5) "
                        "game.reverse_shader_anim_time_scale('Robot')"),
              0);
    EXPECT_FLOAT_EQ(mpRobot->GetShaderAnimTimeScale(), -2.5f);
    ASSERT_EQ(RunScript("game.reverse_shader_anim_time_scale('Robot') game.set_shader_anim_time_percent('Robot', 0.5)"),
              0);
    EXPECT_FLOAT_EQ(mpRobot->GetShaderAnimTimeScale(), 2.5f);

    // Bone 12 drives only the skinned instance (1); the bone is an INT, truncated.
    ASSERT_EQ(RunScript("game.hide_meshes_attached_to_bone('Robot', 12.7)"), 0);
    EXPECT_FALSE(Hidden(0));
    EXPECT_TRUE(Hidden(1));
    ASSERT_EQ(RunScript("game.show_meshes_attached_to_bone('Robot', 12)"), 0);
    EXPECT_FALSE(Hidden(1));
}

TEST_F(LuaLibGameAnimTest, AnimationRequestsReachTheStateMachine)
{
    CAnimStateMachine* machine = mpRobot->GetStateMachine();
    ASSERT_NE(machine, nullptr);
    // 'WALK' finds the state "walk", so names match without regard to case. Idle lasts one second,
    // and stretching it to 4 gives the scale 0.25. It waits in the queue while walk plays.
    ASSERT_EQ(RunScript("game.animob_request_anim('Robot', 'WALK', 0) now = game.animob_get_cur_anim('Robot') "
                        "game.animob_queue_anim('Robot', 'idle', 0) "
                        "game.animob_set_anim_duration('Robot', 'idle', 4) "
                        "game.animob_set_anim_time_percent('Robot', 'walk', 0.25)"),
              0);
    EXPECT_EQ(GlobalText("now"), "walk");
    EXPECT_EQ(machine->GetQueueCount(), 1u);
    EXPECT_FLOAT_EQ(static_cast<Qorv::AnimNodeTimeBased*>(machine->GetNode(0))->GetScale(), 0.25f)
        << "idle plays at a quarter speed";
    EXPECT_FLOAT_EQ(mpRobot->GetAnimTimePercentage("walk"), 0.25f);

    // A flag is truncated: 0.9 pauses nothing, 1.5 pauses.
    ASSERT_EQ(RunScript("game.animob_set_animpause('Robot', 'walk', 0.9)"), 0);
    // A quarter second of a one-second state moves it from 0.25 to 0.5. The same step after the
    // pause must leave it at 0.5.
    machine->Update(0.25f);
    EXPECT_FLOAT_EQ(mpRobot->GetAnimTimePercentage("walk"), 0.5f);
    ASSERT_EQ(RunScript("game.animob_set_animpause('Robot', 'walk', 1.5)"), 0);
    machine->Update(0.25f);
    EXPECT_FLOAT_EQ(mpRobot->GetAnimTimePercentage("walk"), 0.5f);

    ASSERT_EQ(RunScript("game.animob_request_sub_animblend('Robot', 'wave', 0.5, 0)"), 0);
    EXPECT_EQ(GlobalText("now"), "walk");
}

TEST_F(LuaLibGameAnimTest, ACompletionScriptRunsOnceWithTheObjectsNameWhenAOneShotEnds)
{
    // The looping flag is truncated like the others, so 0.5 counts as 0 and turns walk into a
    // one-shot.
    ASSERT_EQ(RunScript("calls = 0 function done(name) calls = calls + 1 last = name end "
                        "game.animob_set_anim_looping('Robot', 'walk', 0.5) "
                        "game.animob_request_anim('Robot', 'walk', 0, 'done')"),
              0);
    CAnimStateMachine* machine = mpRobot->GetStateMachine();
    // Still short of the one-second end, so the script must not have run yet.
    machine->Update(0.75f);
    EXPECT_EQ(GlobalText("calls"), "0");
    // Two more seconds carry walk well past its end; the script may run once and not again on
    // later updates.
    for (int i = 0; i < 4; ++i)
        machine->Update(0.5f);
    EXPECT_EQ(GlobalText("calls"), "1");
    EXPECT_EQ(GlobalText("last"), "Robot");

    // The message form on an object addressed by handle, for a looping state: each end.
    ASSERT_EQ(RunScript("robot = game.create_visual_object('RobotKind') "
                        "game.animob_set_anim_completion_message(robot, 'idle', 'done')"),
              0);
    auto* made = static_cast<CAnimObject*>(GlobalObject("robot")->GetAs(&CAnimObject::s_ClassInfo));
    ASSERT_NE(made, nullptr);
    // Idle loops with a length of one second. The time reaches 1.25 and then 2.5, passing one end
    // in each step, so calls goes from 1 to 3.
    made->GetStateMachine()->Update(1.25f);
    made->GetStateMachine()->Update(1.25f);
    EXPECT_EQ(GlobalText("calls"), "3");
    EXPECT_EQ(GlobalText("last"), "NONAME") << "a visual object made for a script keeps the default name";
}

TEST_F(LuaLibGameAnimTest, VisualObjectsMadeForScriptsLiveUntilTheFlush)
{
    // 'g' is the name of an existing object that is a group and no archetype, while 'Nothing'
    // names no object. Both give a null handle and raise no error.
    ASSERT_EQ(RunScript("made = game.create_visual_object('RobotKind') now = game.animob_get_cur_anim(made) "
                        "game.create_group('g') wrong = game.create_visual_object('g') "
                        "none = game.create_visual_object('Nothing')"),
              0);
    CGameObject* made = GlobalObject("made");
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->GetFlags() & CGameObject::kFlagManaged);
    EXPECT_EQ(GlobalText("now"), "idle");
    EXPECT_EQ(GlobalObject("wrong"), nullptr);
    EXPECT_EQ(GlobalObject("none"), nullptr);
    CGameObject::PurgeAllManagedObjects();
    // The script global still holds the old handle, but it no longer leads to an object once the
    // flush has deleted it.
    EXPECT_EQ(GlobalObject("made"), nullptr);
}

TEST_F(LuaLibGameAnimTest, PickupsAreMadeDetectableOrNot)
{
    auto* pickup = new CBasePickup();
    pickup->SetName("Gem");
    CObjectRegistry::spCurrentManager->AddObject(pickup);
    CGameObject::ManageObject(pickup);
    // Switched off first and then on, so that each direction is seen whatever the flag was at the
    // start.
    ASSERT_EQ(RunScript("game.pickup_set_detectable('Gem', false)"), 0);
    EXPECT_FALSE(pickup->GetPickupFlags() & CBasePickup::kFlagDetectable);
    ASSERT_EQ(RunScript("game.pickup_set_detectable('Gem', true)"), 0);
    EXPECT_TRUE(pickup->GetPickupFlags() & CBasePickup::kFlagDetectable);
}

TEST_F(LuaLibGameAnimTest, ObjectsOfOtherClassesOrNoneChangeNothing)
{
    // A registered object with neither animations nor pickup flags. It stands for the wrong class,
    // and 'Nobody' for a name that finds nothing; the calls must pass without a script error for
    // both.
    auto* peg = new CLocator();
    peg->SetName("Peg");
    CObjectRegistry::spCurrentManager->AddObject(peg);
    CGameObject::ManageObject(peg);
    ASSERT_EQ(RunScript("for _, who in ipairs({'Peg', 'Nobody'}) do "
                        "  game.object_set_alpha(who, 7) game.reverse_shader_anim_time_scale(who) "
                        "  game.set_shader_anim_time_scale(who, 3) game.set_shader_anim_time_percent(who, 1) "
                        "  game.show_meshes_attached_to_bone(who, 11) game.hide_meshes_attached_to_bone(who, 11) "
                        "  game.animob_request_anim(who, 'walk', 0, 'done') game.animob_queue_anim(who, 'walk', 0) "
                        "  game.animob_request_sub_animblend(who, 'wave', 1, 0) "
                        "  game.animob_set_anim_completion_message(who, 'walk', 'done') "
                        "  game.animob_set_anim_duration(who, 'walk', 2) game.animob_set_anim_looping(who, 'walk', 0) "
                        "  game.animob_set_animpause(who, 'walk', 1) game.animob_set_anim_time_percent(who, 'walk', 1) "
                        "  game.pickup_set_detectable(who, false) "
                        "end "
                        "cur = game.animob_get_cur_anim('Peg') .. '|' .. game.animob_get_cur_anim('Nobody')"),
              0);
    // Both queries gave an empty text. A nil would have made the concatenation fail and the chunk
    // with it.
    EXPECT_EQ(GlobalText("cur"), "|");
    // A mesh is no pickup, and a pickup no mesh.
    ASSERT_EQ(RunScript("game.pickup_set_detectable('Robot', false)"), 0);
    EXPECT_EQ(mpRobot->GetAlpha(), 255);
    EXPECT_FLOAT_EQ(mpRobot->GetShaderAnimTimeScale(), 1.0f);
}

TEST_F(LuaLibGameAnimTest, MissingOrWrongArgumentsAreScriptErrors)
{
    // Some calls leave an argument out, others give the wrong type. A number is refused where a
    // name or script is due, although Lua's usual string check would convert it, and flags are
    // strict both ways: looping takes no boolean, detectable no number. No "Gem" exists in this
    // test, but an unknown name is no error, so the refusal is down to the argument.
    const char* const calls[] = {
        "game.object_set_alpha('Robot')",
        "game.object_set_alpha('Robot', 'opaque')",
        "game.reverse_shader_anim_time_scale()",
        "game.set_shader_anim_time_scale(nil, 1)",
        "game.hide_meshes_attached_to_bone('Robot', {})",
        "game.animob_request_anim('Robot', 'walk')",
        "game.animob_request_anim('Robot', 7, 0)",
        "game.animob_request_anim('Robot', 'walk', 0, 5)",
        "game.animob_queue_anim('Robot', 'walk')",
        "game.animob_request_sub_animblend('Robot', 'wave', 1)",
        "game.animob_set_anim_completion_message('Robot', 'walk')",
        "game.animob_set_anim_looping('Robot', 'walk', true)",
        "game.animob_get_cur_anim()",
        "game.pickup_set_detectable('Gem', 1)",
        "game.pickup_set_detectable('Gem')",
    };
    for (const char* call : calls)
        EXPECT_NE(RunScript(call), 0) << call;
    // Slot 0 is "idle", the state a new object starts in; a request that got through would have
    // moved it to "walk".
    EXPECT_EQ(mpRobot->GetStateMachine()->GetCurAnim(), 0) << "a refused call changed nothing";
}

} // namespace
