// Shell objects: the display port, and when their controller's commands
// reach the menu (the enabling frame, the input delay, priorities).
#include "engine/2d/Sprite.h"
#include "engine/2d/SpriteBank.h"
#include "engine/core/asset/AssetManager.h"
#include "engine/gfx/device/RenderContext.h"
#include "engine/input/Controller.h"
#include "engine/input/PointerDevice.h"
#include "framework/control/PointerManager.h"
#include "framework/media/VideoManager.h"
#include "framework/render/RenderSys.h"
#include "framework/shell/CGameModeShell.h"
#include "framework/shell/CShellObject.h"
#include "framework/shell/CShellParams.h"
#include "framework/shell/CShellPriorityManager.h"
#include "framework/state/GameState.h"
#include "tests/engine/shell/ShellTestFixture.h"
#include "tests/framework/level/ObjectRecordSupport.h"
#include "tests/framework/object/ObjectTestSupport.h"
#include "tests/framework/shell/ShellInputSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace Qorv::Tools::ShellData;

// Republishes the start-up, enable and disable steps as public, so a test can run them by hand in
// the order it needs.
class TestShellObject : public CShellObject
{
public:
    using CShellObject::_onDisable;
    using CShellObject::_onEnable;
    using CShellObject::_onInit;
    using CShellObject::_onPostStuff;
};

// Drives real menus from a simulated remote. Menu() builds one with its own chunk, Enable()
// switches it on, Frame() polls the remote and updates the enabled menus, and Calls() gives the
// script calls recorded since it was last asked, which is how a test sees whether a command was
// executed.
class ShellObjectTest : public QorvTest::ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        mInput.Start();
        // Menus take no commands while a video or the HOME menu has the screen.
        VideoManager::Flush();
        GameState::SetSysUtilsActive(false);
    }
    void TearDown() override
    {
        // Menus still enabled are disabled first, while their chunks exist, which also gives back
        // their priority requests. The menus then go before the chunks because they hold plain
        // pointers to them.
        for (auto& menu : mMenus)
            if (menu->IsEnabledForTest())
                menu->_onDisable();
        mMenus.clear();
        mChunks.clear();
        CShellPriorityManager::Reset();
        // The query is shared by all shell objects, so one left set would hold the menus of later
        // tests.
        CShellObject::SetErrorPauseQuery(nullptr);
        GameState::SetSysUtilsActive(false);
        mInput.Stop();
        ShellTest::TearDown();
    }
    // A menu on page "Main" of its own chunk, whose page reports ACCEPT as "<name>".
    TestShellObject* Menu(const char* name, int level, Qorv::SpriteBank* pointer = nullptr)
    {
        SChunk source;
        source.bankName = name;
        source.frameArrays = {{0, {SFrame{}}}};
        source.pages = {{1, "Main", {{"ACCEPT", {{"lua", {name}}}}}, {0, 0}, {0, 0}}};
        // The fixture keeps the chunk, and the menu gets a plain pointer to it. A chunk that fails
        // to load leaves a null entry, which is harmless to clear.
        mChunks.push_back(Load(source));
        if (!mChunks.back())
            return nullptr;
        // The list takes ownership before the start-up steps run, so a menu that fails them is
        // still freed. It was never marked as enabled, so TearDown does not disable it.
        auto* menu = new Tracked;
        mMenus.emplace_back(menu);
        // The settings must be in place before the start-up steps, which check them:
        // post-processing fails without a chunk or with a level of 4.
        menu->SetChunk(mChunks.back().get());
        menu->SetStartingPage("Main");
        menu->SetPriorityLevel(level);
        menu->SetPointerSpriteBank(pointer);
        if (menu->_onPostStuff() != 0 || menu->_onInit() != 0)
            return nullptr;
        // Records script calls like the other chunks of the fixture.
        mChunks.back()->SetScriptCallback(&ShellTest::Record);
        return menu;
    }
    // One frame of input in which A is held or not, then every menu's update.
    void Frame(bool holdA, uint32_t alsoHeld = 0)
    {
        mInput.Hold((holdA ? static_cast<uint32_t>(Qorv::PlatformInput::kRemoteA) : 0u) | alsoHeld);
        // Polling comes before the updates so that the menus see this frame's buttons, not those
        // of the last one.
        mInput.Frame();
        for (auto& menu : mMenus)
            if (menu->IsEnabledForTest())
                menu->WallClockUpdate(1.0f / 30.0f);
    }
    // Takes menus made by Menu() only, since the cast relies on the object being a Tracked. A test
    // that calls _onDisable itself must also clear mbEnabled, or Frame would go on updating the
    // menu and TearDown would disable it a second time.
    void Enable(TestShellObject* menu)
    {
        menu->_onEnable();
        static_cast<Tracked*>(menu)->mbEnabled = true;
    }

    // Adds the test's own record of whether a menu is enabled. It follows Enable() and the tests'
    // assignments, not the state of the shell object.
    struct Tracked : TestShellObject
    {
        bool IsEnabledForTest() const { return mbEnabled; }
        bool mbEnabled = false;
    };
    QorvTest::ShellInput mInput;
    // Declared before the menus so that it is destroyed after them, as members go in reverse
    // order.
    std::vector<std::unique_ptr<Qorv::Shell::Chunk>> mChunks;
    std::vector<std::unique_ptr<Tracked>> mMenus;
};

TEST_F(ShellObjectTest, TheCanvasIsFittedUniformlyAndCentredInTheDisplayPort)
{
    TestShellObject* menu = Menu("Fit", 0);
    ASSERT_NE(nullptr, menu);
    // The 640 x 480 canvas takes the smaller of 320/640 and 480/480, so the scale is 0.5. It is
    // then 240 high, and half of the remaining 240 gives the y of 120.
    menu->SetDisplayPort(0.0f, 0.0f, 320.0f, 480.0f);
    EXPECT_FLOAT_EQ(0.5f, menu->GetDisplayScale());
    EXPECT_FLOAT_EQ(0.0f, menu->GetDisplayX());
    EXPECT_FLOAT_EQ(120.0f, menu->GetDisplayY());
    // The last two arguments are a width and a height, not a far corner. The scale is the smaller
    // of 2 and 1, and x is 100 + (1280 - 640) / 2 = 420.
    menu->SetDisplayPort(100.0f, 10.0f, 1280.0f, 480.0f);
    EXPECT_FLOAT_EQ(1.0f, menu->GetDisplayScale());
    EXPECT_FLOAT_EQ(420.0f, menu->GetDisplayX());
    EXPECT_FLOAT_EQ(10.0f, menu->GetDisplayY());
}

TEST_F(ShellObjectTest, TheEnablingFrameAndTheInputDelayExecuteNoCommandButTheControllerIsRead)
{
    TestShellObject* menu = Menu("Menu", 0);
    ASSERT_NE(nullptr, menu);
    Frame(false);
    Enable(menu);
    Frame(true);
    EXPECT_EQ("", Calls()) << "the press that opened the menu";
    // A must be released before it can count as a new press, because the skipped frame has already
    // read it as held.
    Frame(false);
    Frame(true);
    EXPECT_EQ("Menu", Calls());

    // A frame lasts 1/30 s, about 0.033, so the delay of 0.05 covers two. The first leaves about
    // 0.017; the second uses that up, stops at zero and still executes nothing.
    menu->SetInputDelay(0.05f);
    Frame(false);
    Frame(true);
    EXPECT_EQ("", Calls()) << "delayed";
    EXPECT_FLOAT_EQ(0.0f, menu->GetInputDelay());
    Frame(true);
    EXPECT_EQ("", Calls()) << "the press was read during the delay: held now";
    Frame(false);
    Frame(true);
    EXPECT_EQ("Menu", Calls());
}

TEST_F(ShellObjectTest, AMenuBelowItsControllersPriorityTakesNoInput)
{
    TestShellObject* low = Menu("Low", 1);
    TestShellObject* high = Menu("High", 2);
    ASSERT_TRUE(low && high);
    Enable(low);
    Enable(high);
    EXPECT_EQ(2u, CShellPriorityManager::GetPriorityLevel(0));
    // Uses up the frame that each menu skips after enabling, so the next press tests priority
    // alone.
    Frame(false);
    Frame(true);
    EXPECT_EQ("High", Calls());
    // Disabling gives back the level 2 request, which leaves the level 1 request of the other menu
    // in charge.
    high->_onDisable();
    static_cast<Tracked*>(high)->mbEnabled = false;
    EXPECT_EQ(1u, CShellPriorityManager::GetPriorityLevel(0));
    Frame(false); // its first frame in charge skips input, as after enabling
    Frame(false);
    Frame(true);
    EXPECT_EQ("Low", Calls());
}

// At namespace scope so that a lambda without captures can read it, which lets the test switch the
// error screen after the query is set.
bool gbErrorScreen = false;

TEST_F(ShellObjectTest, TheErrorScreenTheHomeMenuAndVideosHoldTheMenusCommands)
{
    TestShellObject* menu = Menu("Menu", 0);
    ASSERT_NE(nullptr, menu);
    Enable(menu);
    Frame(false);
    CShellObject::SetErrorPauseQuery([] { return gbErrorScreen; });
    gbErrorScreen = true;
    Frame(true);
    EXPECT_EQ("", Calls()) << "the error screen holds the game";
    gbErrorScreen = false;
    // Releases A, so that the next press is new and only the HOME menu can be what holds it back.
    // The release further down does the same for the last press.
    Frame(false);
    GameState::SetSysUtilsActive(true);
    Frame(true);
    EXPECT_EQ("", Calls()) << "the HOME menu has the controller";
    GameState::SetSysUtilsActive(false);
    Frame(false);
    Frame(true);
    EXPECT_EQ("Menu", Calls());
}

// Sprite 0 of the bank, 15 x 15 texels, sized at the logical pixel scale.
TEST_F(ShellObjectTest, ThePointerSpriteFollowsThePointerAndGivesWayToTheDPadAndErrors)
{
    PointerManager::Init();
    float sx = 1.0f, sy = 1.0f;
    RenderSys::GetLogicalPixelScale(sx, sy);
    // The scale matters while Menu() creates the sprite, which takes its size then. The old scale
    // is put back straight afterwards, and the sizes checked below still follow 2 and 1.5.
    RenderSys::SetLogicalPixelScale(2.0f, 1.5f);
    Qorv::SpriteBank bank;
    ASSERT_EQ(1, bank.Create("1\n0 s 8 0 23 15 0 0\n", nullptr, 0));
    TestShellObject* menu = Menu("Pointer", 1, &bank);
    RenderSys::SetLogicalPixelScale(sx, sy);
    ASSERT_NE(nullptr, menu);
    Qorv::Sprite* sprite = menu->GetPointerSprite();
    ASSERT_NE(nullptr, sprite);
    EXPECT_FLOAT_EQ(30.0f, sprite->GetWidth());
    EXPECT_FLOAT_EQ(23.0f, sprite->GetHeight()) << "floor(0.5 + 15 x 1.5)";

    // The pointer reports positions from -1 to 1, and this range turns them back into pixels: x
    // 100 is sent as 100/320 - 1 = -0.6875 and arrives as 100.
    ShellControls::GetController(0)->Pointer()->SetScreenParameters(0, 0, 640, 480);
    Enable(menu);
    mInput.PointAt(100, 60);
    // This is the enabling frame, which executes no commands but already shows and moves the
    // pointer.
    Frame(false);
    EXPECT_EQ(sprite, PointerManager::GetCurrentSprite(0));
    EXPECT_TRUE(menu->GetShellFlags() & CShellObject::kFlagPointerShown);
    EXPECT_FLOAT_EQ(100.0f, sprite->GetX());
    EXPECT_FLOAT_EQ(60.0f, sprite->GetY());

    Frame(false, Qorv::PlatformInput::kRemoteDown);
    // The d-pad is no longer held in this frame, yet the pointer stays hidden: the suppression is
    // kept in the menu's flags and outlasts the press.
    Frame(false);
    EXPECT_EQ(nullptr, PointerManager::GetCurrentSprite(0)) << "hidden after the d-pad";
    EXPECT_TRUE(menu->GetShellFlags() & CShellObject::kFlagPointerSuppressed);

    menu->_onDisable();
    static_cast<Tracked*>(menu)->mbEnabled = false;
    Enable(menu);
    Frame(false);
    EXPECT_EQ(sprite, PointerManager::GetCurrentSprite(0)) << "enabling lifts the suppression";
    CShellObject::SetErrorPauseQuery([] { return true; });
    Frame(false);
    EXPECT_EQ(nullptr, PointerManager::GetCurrentSprite(0)) << "the error screen hides it";
    EXPECT_FALSE(menu->GetShellFlags() & CShellObject::kFlagPointerShown);
    // The sprite bank is local to this test and is gone before TearDown runs, so the menu is
    // disabled here while the bank still exists.
    menu->_onDisable();
    static_cast<Tracked*>(menu)->mbEnabled = false;
}

TEST_F(ShellObjectTest, PostProcessingFailsWithoutDataOrAboveLevelThree)
{
    // Menu() returns null when a start-up step fails, so the null stands for the refused level.
    // The second object has a valid default level check left aside: it has no chunk at all.
    TestShellObject* menu = Menu("Bad", 4);
    EXPECT_EQ(nullptr, menu);
    TestShellObject bare;
    EXPECT_NE(0u, bare._onPostStuff());
}

TEST_F(ShellObjectTest, ACloneOwnsACopyOfTheChunkOnItsStartingPageWithTheSameSettings)
{
    TestShellObject* menu = Menu("Original", 2);
    ASSERT_NE(nullptr, menu);
    menu->SetControllerID(1);
    menu->SetDisplayPort(0.0f, 0.0f, 320.0f, 480.0f);
    menu->SetInputDelay(1.0f);
    // Puts the original on a page of its own chunk, without touching the copy's, which has to
    // reach its starting page by itself.
    mChunks.back()->GotoPage("Main", false);
    CShellObject* copy = menu->Clone();
    ASSERT_NE(nullptr, copy);
    EXPECT_NE(menu->GetChunk(), copy->GetChunk());
    EXPECT_STREQ("Main", copy->GetChunk()->GetCurrentPageName());
    EXPECT_EQ(1, copy->GetChunk()->GetGroupID());
    EXPECT_EQ(2, copy->GetPriorityLevel());
    // The scale of 0.5 and the y of 120 are those of the 320 x 480 display port set on the
    // original, so the copy needs no SetDisplayPort call.
    EXPECT_FLOAT_EQ(0.5f, copy->GetDisplayScale());
    EXPECT_FLOAT_EQ(120.0f, copy->GetDisplayY());
    EXPECT_FLOAT_EQ(0.0f, copy->GetInputDelay()) << "not copied";
    EXPECT_TRUE(copy->GetShellFlags() & CShellObject::kFlagOwnsChunk);
    // Taken off the managed objects before the delete, so that no list is left pointing to a freed
    // object.
    CGameObject::UnManageObject(copy);
    delete copy; // takes its chunk with it
}

// Menus read from a stream: the class-wide values a record leaves out are
// those the previous record of the class read.
class ShellRecordTest : public QorvTest::ObjectModelTest
{
protected:
    static constexpr uint64_t kChunkId = 0x5E0100000001ull;
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        ASSERT_TRUE(QorvTest::StartObjectRecords());
        Qorv::AssetManager::Init();
        // The records name their chunk by this id, so it has to be registered before the first
        // Read. The chunk itself is a member of the fixture, and all menus of a test share it.
        Qorv::AssetManager::Instance()->RegisterAsset(kChunkId, &mChunk, nullptr);
        muRetraces = Qorv::RenderContext::muVerticalBlankInterval;
        Qorv::RenderContext::muVerticalBlankInterval = 50; // a PAL display
    }
    void TearDown() override
    {
        Qorv::RenderContext::muVerticalBlankInterval = muRetraces;
        // Reading a record writes these class-wide values, and a later record that leaves them out
        // would pick them up, so they return to their defaults here.
        CShellObject::sbCancelDirectedTransitions = false;
        CShellObject::sbSlowTimeInPal = false;
        CShellObject::sacFontOverride[0] = '\0';
        ObjectModelTest::TearDown();
        Qorv::AssetManager::Instance()->DestroyAll(); // the id names this test's chunk only
        QorvTest::StopObjectRecords();
    }
    // Builds a record with one property list and reads it back as an object. A property missing
    // from the builder is missing from the record, which is what makes the class-wide value carry
    // over.
    CShellObject* Read(uint64_t id, const Qorv::Tools::PropertyListBuilder& properties)
    {
        Qorv::Tools::SObjectRecord record;
        record.id = id;
        record.className = "CShellObject";
        record.name = "Menu";
        record.List("CShellObject", properties);
        return QorvTest::ReadObjectRecordAs<CShellObject>(record);
    }

    Qorv::Shell::Chunk mChunk;
    // The starting value is what TearDown restores if SetUp stops at its assertion before saving
    // the real one.
    uint32_t muRetraces = 60;
};

TEST_F(ShellRecordTest, AMenuThatLeavesOutAClassWideValueTakesThePreviousMenus)
{
    using Qorv::Tools::PropertyListBuilder;
    CShellObject* first = Read(0x5E0200000001ull, PropertyListBuilder()
                                                      .Asset("Shell Data", kChunkId)
                                                      .Bool("Cancel Directed Transitions", 1)
                                                      .Bool("Slow Time in PAL", 1));
    ASSERT_NE(nullptr, first);
    // Slow time scales by the display's rate against 60, so 50 gives about 0.833. On a display of
    // 60 the factor would be 1 and the flag could not be seen.
    EXPECT_FLOAT_EQ(50.0f / 60.0f, first->GetTimeScale());
    EXPECT_TRUE(mChunk.GetCancelDirectedTransitions());

    // The menus share this chunk, so the flag set through the first has to be cleared; otherwise
    // the check after the second would pass without proving anything.
    mChunk.SetCancelDirectedTransitions(false);
    CShellObject* second = Read(0x5E0200000002ull, PropertyListBuilder().Asset("Shell Data", kChunkId));
    ASSERT_NE(nullptr, second);
    EXPECT_FLOAT_EQ(50.0f / 60.0f, second->GetTimeScale()) << "slow time taken from the first";
    EXPECT_TRUE(mChunk.GetCancelDirectedTransitions()) << "taken from the first";

    // An explicit 0 replaces the inherited value, unlike leaving the property out.
    CShellObject* third = Read(0x5E0200000003ull, PropertyListBuilder()
                                                      .Asset("Shell Data", kChunkId)
                                                      .Bool("Cancel Directed Transitions", 0)
                                                      .Bool("Slow Time in PAL", 0));
    ASSERT_NE(nullptr, third);
    EXPECT_FLOAT_EQ(1.0f, third->GetTimeScale());
    EXPECT_FALSE(mChunk.GetCancelDirectedTransitions());
}

TEST(ShellClassesTest, StreamsMakeTheShellClassesByNameWithTheirProperties)
{
    using namespace QorvTest::PropertyType;
    ASSERT_TRUE(QorvTest::StartObjectRecords());
    for (const char* name : {"CShellObject", "CShellParams", "CGameModeShell"})
        EXPECT_NE(nullptr, Qorv::PropertyObjectFactory::FindClassInfo(name)) << name;
    // Whole lists are compared, so a changed order, type or label fails as surely as a missing
    // entry. Records refer to properties by these labels, so a renamed one would no longer match
    // existing data.
    const std::vector<QorvTest::Label> expected = {
        {"Shell Data", kAsset},
        {"Starting Page", kString},
        {"Cancel Directed Transitions", kBool},
        {"Reset On Enable", kBool},
        {"Wii DPad Pointer Suppression", kBool},
        {"Wii Shell Pointer Sprite Bank", kInstance},
        {"Shell Font Override", kString},
        {"Animation Default Looping", kBool},
        {"Priority Level", kInt},
        {"Priority is Universal", kBool},
        {"Slow Time in PAL", kBool},
    };
    EXPECT_EQ(expected, QorvTest::ListedLabels(CShellObject::sPropertyList));
    EXPECT_EQ((std::vector<QorvTest::Label>{{"Default Shell Font", kString}}),
              QorvTest::ListedLabels(CShellParams::sPropertyList));
    EXPECT_EQ((std::vector<QorvTest::Label>{{"Menu", kInstance}}),
              QorvTest::ListedLabels(CGameModeShell::sPropertyList));
    QorvTest::StopObjectRecords();
}

} // namespace
