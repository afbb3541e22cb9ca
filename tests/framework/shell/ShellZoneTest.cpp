// Pointer zones and their managers, and toggle buttons' script callbacks.
#include "engine/input/PointerDevice.h"
#include "framework/event/CScriptCallSeam.h"
#include "framework/render/RenderSys.h"
#include "framework/shell/CShellPriorityManager.h"
#include "framework/shell/CShellZone.h"
#include "framework/shell/CShellZoneManager.h"
#include "framework/shell/CToggleButton.h"
#include "framework/visual/CRenderWorld.h"
#include "tests/engine/shell/ShellTestFixture.h"
#include "tests/framework/shell/ShellInputSupport.h"
#include "tests/support/ShellTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace Qorv::Tools::ShellData;

// The name prefixes every script call, so zone A reports A_enter, A_leave and A_accept, and a test
// can tell from Calls() which zone reacted. The 1 is the id of the frame array built in LoadZones.
SObject ZoneAt(const char* name, float x, float y)
{
    SObject zone = SObject::Sequence(1, name, x, y);
    zone.hasCommands = true;
    const std::string n = name;
    zone.events = {{"ENTER", {{"lua", {n + "_enter"}}}},
                   {"LEAVE", {{"lua", {n + "_leave"}}}},
                   {"ACCEPT", {{"lua", {n + "_accept"}}, {"gotopage", {"Other"}}}}};
    return zone;
}

// Tests load a chunk and then call Frame with pointer positions. Zones register during the chunk's
// update, the manager pass turns them into ENTER, LEAVE and ACCEPT, and the script names come back
// through Calls(). The pixel scale, managers and priorities are global, hence the clearing up in
// TearDown.
class ShellZoneTest : public QorvTest::ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        mInput.Start();
        // Must be registered before Load, since the frame array in LoadZones asks for this type by
        // its movietype value.
        Qorv::Shell::ObjectFactory::RegisterSequenceType("zone", 78, CreateShellZone);
        // The scale is kept for TearDown because a test changes it; 1:1 makes pointer pixels equal
        // zone units.
        RenderSys::GetLogicalPixelScale(mfScaleX, mfScaleY);
        RenderSys::SetLogicalPixelScale(1.0f, 1.0f);
        CShellZoneManager::Init(1);
        mpManager = CShellZoneManager::GetInstance(0);
        mpManager->SetViewport({0.0f, 0.0f, 640.0f, 480.0f});
    }
    void TearDown() override
    {
        // The chunk goes while the manager still exists, as its zones are what the manager works
        // with.
        mpChunk.reset();
        CShellZoneManager::DestroyInstance(0);
        CRenderWorld::SetPostWallClockPass(nullptr);
        RenderSys::SetLogicalPixelScale(mfScaleX, mfScaleY);
        CShellPriorityManager::Reset();
        mInput.Stop();
        ShellTest::TearDown();
    }
    // Zones A (10, 10, 20, 20) and B (25, 10, 20, 20) on page "Main"; "Other" is empty.
    void LoadZones()
    {
        SChunk source;
        source.bankName = "Zones";
        // The 20 by 20 image gives each zone its size. Centred on x 20 and 35, A covers x 10 to 29
        // and B covers 25 to 44, so 25 to 29 lies in both.
        source.images = {{1, 20, 20}};
        SFrameArray zone{1, {SFrame{true, {{"movietype", "zone"}}, {SObject::Image(1, 0, 0)}, {}}}};
        SFrame main;
        main.objects = {ZoneAt("A", 20, 20), ZoneAt("B", 35, 20)};
        // Page 1 shows the first frame with both zones and page 2 the empty second one.
        source.frameArrays = {zone, {0, {main, SFrame{}}}};
        source.pages = {{1, "Main", {}, {0, 0}, {0, 0}}, {2, "Other", {}, {0, 0}, {0, 0}}};
        mpChunk = Load(source);
        ASSERT_TRUE(mpChunk);
        ASSERT_EQ(1, mpChunk->Init("Main"));
        mpChunk->SetGroupID(0);
        mpManager->PushActiveRequest();
        ShellControls::EnablePointer(0, true);
        ShellControls::GetController(0)->Pointer()->SetScreenParameters(0, 0, 640, 480);
    }
    // One frame: input, the menu's update (zones register), the managers' pass.
    void Frame(int x, int y, uint32_t held = 0)
    {
        // held defaults to 0, so a button pressed in one call is released by the next unless it is
        // passed again.
        mInput.PointAt(x, y);
        mInput.Hold(held);
        mInput.Frame();
        ShellControls::GetController(0)->Update();
        Qorv::Shell::ShellState::SetCurrentChunk(mpChunk.get());
        // Has to run before the managers' pass: registrations last for one pass only, so without
        // this update no zone would be hit.
        mpChunk->Update(1.0f / 30.0f);
        Qorv::Shell::ShellState::SetCurrentChunk(nullptr);
        CShellZoneManager::WallClockUpdateAll(1.0f / 30.0f);
    }

    QorvTest::ShellInput mInput;
    std::unique_ptr<Qorv::Shell::Chunk> mpChunk;
    CShellZoneManager* mpManager = nullptr;
    float mfScaleX = 1.0f, mfScaleY = 1.0f;
};

TEST_F(ShellZoneTest, ZonesAreCentredOnTheirPositionAndHitTestedAtPixelScale)
{
    LoadZones();
    auto* a = dynamic_cast<CShellZone*>(mpChunk->GetCurrentPage()->FindSequence("A"));
    ASSERT_NE(nullptr, a);
    int x, y, w, h;
    a->GetRect(x, y, w, h);
    EXPECT_EQ(10, x);
    EXPECT_EQ(10, y);
    EXPECT_EQ(20, w);
    EXPECT_EQ(20, h);
    // At scale 2 the range 10 to 30 becomes 20 to 60 with the right edge left out: 59 is inside,
    // 60 is not, 20 is and 19 is not.
    RenderSys::SetLogicalPixelScale(2.0f, 2.0f);
    EXPECT_TRUE(a->IsInside(59, 20));
    EXPECT_FALSE(a->IsInside(60, 20));
    EXPECT_TRUE(a->IsInside(20, 20));
    EXPECT_FALSE(a->IsInside(19, 20));
}

TEST_F(ShellZoneTest, ThePointerLeavesBeforeItEntersAndPressesGoToEnteredZones)
{
    LoadZones();
    int px = 0, py = 0;
    Frame(15, 20);
    ASSERT_TRUE(ShellControls::GetPointerPosition(0, px, py));
    ASSERT_EQ(15, px);
    ASSERT_EQ(20, py);
    EXPECT_EQ("A_enter", Calls());
    // 27 lies in both zones, so B is entered and A is not left. Each check sees just the calls
    // made since the one before.
    Frame(27, 20);
    EXPECT_EQ("B_enter", Calls()) << "B entered while the pointer is still inside A";
    // 40 is past A's last x of 29 but inside B, which was entered already and so reports nothing.
    Frame(40, 20);
    EXPECT_EQ("A_leave", Calls());
    Frame(15, 20);
    EXPECT_EQ("B_leave A_enter", Calls());
    EXPECT_EQ(0u, mpManager->GetRegisteredCount()) << "forgotten after each pass";

    // The press queues "gotopage": A leaves in the same pass, then the page changes.
    Frame(15, 20, Qorv::PlatformInput::kRemoteA);
    EXPECT_EQ("A_accept A_leave", Calls());
    EXPECT_STREQ("Other", mpChunk->GetCurrentPageName());
    EXPECT_EQ(0u, mpManager->GetEnteredCount());
    Frame(15, 20);
    EXPECT_EQ("", Calls()) << "zones of a page not shown take no part";
}

TEST_F(ShellZoneTest, ZonesBelowTheControllersPriorityAndManagersWithoutRequestsStayOut)
{
    LoadZones();
    CShellPriorityManager::RegisterPriorityRequest(2, 0, false);
    Frame(15, 20);
    EXPECT_EQ("", Calls()) << "a level-0 zone under a level-2 menu";
    CShellPriorityManager::UnregisterPriorityRequest(2, 0, false);
    Frame(15, 20);
    EXPECT_EQ("A_enter", Calls());
    mpManager->PopActiveRequest();
    mpManager->PopActiveRequest();
    EXPECT_EQ(0, mpManager->GetActiveRequests());
    // 40 is outside A and inside B, yet neither LEAVE nor ENTER is sent once the requests are at
    // 0.
    Frame(40, 20);
    EXPECT_EQ("", Calls()) << "forgotten without LEAVE";
    EXPECT_EQ(0u, mpManager->GetEnteredCount());
}

// ---- toggle buttons

std::vector<std::string>* spScriptCalls = nullptr;
CToggleButton* spActiveDuringCall = nullptr;

// Takes the place of the script engine. It labels the button from inside the call, the only time
// SetDisplayString has a button to act on, and notes which button is active then.
int RecordScript(const char* name, const CScriptCallSeam::SArg*, int)
{
    spScriptCalls->push_back(name);
    spActiveDuringCall = CToggleButton::GetActive();
    const unsigned short label[] = {'O', 'n', 0};
    CToggleButton::SetDisplayString(label);
    return CScriptCallSeam::kStatusOk;
}

SFrameArray ToggleFrames()
{
    SFrameArray array{2, {}};
    array.frames.resize(2);
    array.frames[0].hasVariables = true;
    // The wrap width is given as text on frame 0, yet the test reads 90 back from the active text
    // of frame 1.
    array.frames[0].variables = {{"movietype", "toggle_button"}, {"wrapwidth", "90"}};
    array.frames[0].objects = {SObject::Text("toggle_text_inactive", 0, 0)};
    array.frames[1].objects = {SObject::Text("toggle_text_active", 0, 0)};
    return array;
}

std::string Shown(const Qorv::Shell::Text* text)
{
    return QorvTest::NarrowText(text ? text->GetString() : nullptr);
}

TEST_F(ShellZoneTest, ToggleButtonsCallTheirScriptsAndAreLabelledOnlyDuringThem)
{
    Qorv::Shell::ObjectFactory::RegisterSequenceType("toggle_button", 83, CreateToggleButton);
    std::vector<std::string> calls;
    spScriptCalls = &calls;
    CScriptCallSeam::SetCaller(&RecordScript);
    SChunk source;
    source.bankName = "Toggles";
    SFrame main;
    main.objects = {SObject::Sequence(2, "Vibration", 0, 0)};
    source.frameArrays = {ToggleFrames(), {0, {main}}};
    source.pages = {{1, "Main", {}, {0, 0}, {0, 0}}};
    mpChunk = Load(source);
    ASSERT_TRUE(mpChunk);
    auto* toggle = dynamic_cast<CToggleButton*>(mpChunk->GetPageBank().Find("Main")->FindSequence("Vibration"));
    ASSERT_NE(nullptr, toggle);
    EXPECT_EQ(90, toggle->GetActiveText()->GetWrapWidth());

    // Script names are the sequence's name plus a suffix: _init on enabling, _toggle on ACCEPT.
    toggle->OnEnable();
    EXPECT_EQ(std::vector<std::string>{"Vibration_init"}, calls);
    EXPECT_EQ(toggle, spActiveDuringCall);
    EXPECT_EQ(nullptr, CToggleButton::GetActive());
    EXPECT_EQ("On", Shown(toggle->GetActiveText()));
    EXPECT_EQ("On", Shown(toggle->GetInactiveText()));

    toggle->ExecuteCommand("GAINFOCUS", 0, nullptr);
    EXPECT_TRUE(toggle->IsFocused());
    toggle->ExecuteCommand("ACCEPT", 0, nullptr);
    EXPECT_EQ("Vibration_toggle", calls.back());

    const unsigned short off[] = {'O', 'f', 'f', 0};
    // No call is running, so GetActive() is null and Off has no button to go to.
    CToggleButton::SetDisplayString(off);
    EXPECT_EQ("On", Shown(toggle->GetActiveText())) << "outside a callback nothing changes";
    // The caller is removed first; calls dies with this test, so nothing may reach it later.
    CScriptCallSeam::SetCaller(nullptr);
    spScriptCalls = nullptr;
}

TEST_F(ShellZoneTest, ToggleButtonsWithOverLongNamesOrWithoutTheirTextsFailTheRead)
{
    Qorv::Shell::ObjectFactory::RegisterSequenceType("toggle_button", 83, CreateToggleButton);
    auto load = [&](const std::string& name, bool texts) {
        SChunk source;
        source.bankName = "Toggles";
        SFrameArray frames = ToggleFrames();
        if (!texts)
            frames.frames[1].objects.clear();
        SFrame main;
        main.objects = {SObject::Sequence(2, name, 0, 0)};
        source.frameArrays = {frames, {0, {main}}};
        source.pages = {{1, "Main", {}, {0, 0}, {0, 0}}};
        return Load(source) != nullptr;
    };
    // 62 characters is the longest name that loads and 63 the first that fails.
    EXPECT_TRUE(load(std::string(62, 'n'), true));
    EXPECT_FALSE(load(std::string(63, 'n'), true));
    EXPECT_FALSE(load("Vibration", false));
}

} // namespace
