// The screen manager driven by scripted remote input: the input each frame
// derives, the ignored opening press, focus, layers, the modal and the
// queues, hiding and letting windows go.
#include "engine/gui/ScreenManager.h"
#include "engine/2d/SpriteBank.h"
#include "engine/2d/SpriteRenderer.h"
#include "engine/gui/ResourceRenderer.h"
#include "engine/gui/TopLevelWidget.h"
#include "engine/input/ControlConfiguration.h"
#include "tests/engine/gui/GuiTestSupport.h"
#include "tests/engine/input/InputFixture.h"
#include "tools/lib/2d/MetricsWriter.h"
#include "tools/lib/text/InputScriptWriter.h"

#include <cctype>
#include <memory>
#include <string>
#include <vector>

using Qorv::ScreenManager;
using Qorv::TopLevelWidget;
using Qorv::Widget;
using QorvTest::EventLog;
using QorvTest::TestLeaf;
namespace PI = Qorv::PlatformInput;

namespace {

using Top = TopLevelWidget;
constexpr uint8_t kDigital = Qorv::Controls::kButtonDigital;

// The remote's buttons as the game's first configuration maps them: a 0,
// b 1, left 8, right 9, down 10, up 11.
const Qorv::Controls::ButtonTranslation kRemoteTable[] = {
    {6, 0, kDigital},  {7, 1, kDigital},  {0, 8, kDigital}, {1, 9, kDigital},
    {2, 10, kDigital}, {3, 11, kDigital}, {0, 0, 0},
};
// What every level load sets: Accept a, Cancel b, Left left, Right b (sic), Up up, Down down.
const Qorv::UserInputControllerConfig kLevelConfig = {{0, 0, 1, 8, 1, 11, 10}};

class ScreenManagerTest : public InputFixture
{
protected:
    QorvTest::ScreenManagerReset mScreens;
    ScreenManager& mManager = ScreenManager::Instance();
    Qorv::SpriteBank mBank;

    void SetUp() override
    {
        InputFixture::SetUp();
        ASSERT_EQ(1, mBank.Create(Qorv::Tools::MetricsWriter().Image(0, 0, 0, 4, 4).Text().c_str(), nullptr, 0));
    }
    void TearDown() override
    {
        ScreenManager::Shutdown();
        mBank.Destroy();
        InputFixture::TearDown();
    }

    // Restarts the input on a script (frame 0 is this poll) and binds the manager to remote 0.
    void Start(const Qorv::Tools::InputScriptWriter& script,
               const Qorv::UserInputControllerConfig& config = kLevelConfig)
    {
        ASSERT_TRUE(PI::LoadScriptText(script.Text().c_str(), "screens.script")) << PI::LastScriptError();
        Qorv::Controls::Init(nullptr);
        Qorv::Controls::config_init(0, kRemoteTable);
        mManager.SetConsoleController(0);
        mManager.SetControllerConfig(config);
    }
    // One frame: the devices polled, then the manager's update.
    int Frame(float dt = 1.0f / 30.0f)
    {
        Advance(dt);
        Poll();
        mManager.Update(dt);
        return mManager.GetLastInput();
    }

    // A window with a nine-piece background and one selected leaf that has the focus.
    struct SWindow
    {
        std::unique_ptr<Top> mpTop;
        TestLeaf* mpLeaf = nullptr;
        EventLog mLog;
        int miGained = 0, miLost = 0;
    };
    std::unique_ptr<SWindow> Window(const char* name, uint32_t flags = 0)
    {
        auto w = std::make_unique<SWindow>();
        w->mpTop = std::make_unique<Top>(name);
        for (uint32_t i = 0; i < Top::kBackgroundCount; ++i)
            w->mpTop->SetBackgroundSprite(static_cast<Top::BackgroundSpriteId>(i), &mBank, 0);
        w->mpTop->SetFlags(flags);
        w->mpTop->SetWidth(100);
        w->mpTop->SetHeight(50);
        w->mpLeaf = static_cast<TestLeaf*>(w->mpTop->CreateChild(Widget::kTypeLabel, name));
        w->mpLeaf->Select(true, Widget::kLinkNone, nullptr);
        w->mpTop->SetFocusedWidget(w->mpLeaf);
        w->mLog.Watch(*w->mpLeaf);
        w->mpTop->SetFocusGainedFunction([](void* d) { ++static_cast<SWindow*>(d)->miGained; }, w.get());
        w->mpTop->SetFocusLostFunction([](void* d) { ++static_cast<SWindow*>(d)->miLost; }, w.get());
        return w;
    }
    static bool Pressed(const SWindow& w)
    {
        for (const EventLog::SEntry& e : w.mLog.mEntries)
            if (e.meEvent == Widget::kEventPressed)
                return true;
        return false;
    }
    std::vector<const Top*> Managed() const
    {
        std::vector<const Top*> out;
        for (const Qorv::ListNode* n = mManager.GetManagedList().GetHead(); n; n = n->GetNext())
            out.push_back(static_cast<const Top*>(Widget::FromNode(n)));
        return out;
    }
    unsigned Drawn() const { return mManager.GetRenderer()->GetSpriteRenderer()->GetObjectCount(); }
};

} // namespace

TEST_F(ScreenManagerTest, EachFrameDerivesOneInputWithCancelFirst)
{
    Qorv::Tools::InputScriptWriter script;
    const struct
    {
        const char* buttons; // pressed (upper case) and released (lower case) this frame
        int expected;
    } frames[] = {
        {"AB", Qorv::kUserInputCancel},       // both at once: cancel wins
        {"a", Qorv::kUserInputAcceptRelease}, //
        {"b", Qorv::kUserInputCancelRelease}, //
        {"LU", Qorv::kUserInputLeft},         // left before up
        {"lu", Qorv::kUserInputNone},         // direction releases are no input
        {"UD", Qorv::kUserInputUp},           //
        {"ud", Qorv::kUserInputNone},         //
        {"D", Qorv::kUserInputDown},          //
        {"dA", Qorv::kUserInputAccept},       //
        {"R", Qorv::kUserInputNone},          // the remote's right is not Right here
        {"rB", Qorv::kUserInputCancel},       // and Right shares Cancel's button: it never arrives
        {"", Qorv::kUserInputNone},           // held: nothing new
    };
    const std::string names = "ABLRUD";
    const char* inputs[] = {"a", "b", "left", "right", "up", "down"};
    uint32_t frame = 2; // frame 1 shows the window
    for (const auto& f : frames)
    {
        for (const char* c = f.buttons; *c; ++c)
        {
            const bool down = std::isupper(static_cast<unsigned char>(*c));
            const size_t i = names.find(static_cast<char>(std::toupper(static_cast<unsigned char>(*c))));
            script.Add(frame, "remote0", inputs[i], down ? 1.0f : 0.0f);
        }
        ++frame;
    }
    Start(script);
    auto window = Window("w");
    mManager.Manage(window->mpTop.get(), ScreenManager::kPositionBack);
    Frame();
    for (const auto& f : frames)
        EXPECT_EQ(f.expected, Frame()) << "buttons " << f.buttons;

    // With its own button Right arrives.
    Qorv::Tools::InputScriptWriter right;
    right.Add(2, "remote0", "right", 1);
    Start(right, {{0, 0, 1, 8, 9, 11, 10}});
    Frame();
    EXPECT_EQ(Qorv::kUserInputRight, Frame());
}

TEST_F(ScreenManagerTest, ThePressThatOpensTheFirstWindowIsNotNewInIt)
{
    Qorv::Tools::InputScriptWriter script;
    script.Add(1, "remote0", "a", 1);
    script.Add(4, "remote0", "a", 0);
    script.Add(5, "remote0", "a", 1);
    Start(script);
    auto window = Window("w");

    Frame(); // frame 1: a goes down with nothing shown or queued
    EXPECT_EQ(0, mManager.GetController().Button(0).miValue) << "nothing shown: the controller is not read";
    mManager.Manage(window->mpTop.get(), ScreenManager::kPositionBack);
    EXPECT_EQ(Qorv::kUserInputNone, Frame()) << "frame 2: the window opens on the held press";
    EXPECT_EQ(Qorv::kUserInputNone, Frame());
    EXPECT_FALSE(Pressed(*window));
    EXPECT_EQ(Qorv::kUserInputAcceptRelease, Frame());
    EXPECT_EQ(Qorv::kUserInputAccept, Frame()) << "a new press counts";
    EXPECT_TRUE(Pressed(*window));

    // A pending modal on an empty list reads twice as well.
    mManager.Unmanage(window->mpTop.get());
    auto modal = Window("modal");
    Qorv::Tools::InputScriptWriter again;
    again.Add(1, "remote0", "b", 1);
    Start(again);
    Frame();
    mManager.Manage(modal->mpTop.get(), ScreenManager::kPositionModal);
    EXPECT_EQ(Qorv::kUserInputNone, Frame());
}

TEST_F(ScreenManagerTest, TheLastWindowThatMayHaveFocusTakesTheInputOnceShown)
{
    Qorv::Tools::InputScriptWriter script;
    script.Add(2, "remote0", "a", 1);
    script.Add(3, "remote0", "a", 0);
    script.Add(4, "remote0", "a", 1);
    script.Add(5, "remote0", "a", 0);
    script.Add(6, "remote0", "a", 1);
    Start(script);
    auto lower = Window("lower");
    auto never = Window("never", Top::kFlagNeverFocus);
    mManager.Manage(never->mpTop.get(), ScreenManager::kPositionBack);
    Frame(); // frame 1
    EXPECT_EQ(nullptr, mManager.GetFocus()) << "alone, it still never takes the focus";
    EXPECT_EQ(Qorv::kUserInputAccept, Frame());
    EXPECT_FALSE(Pressed(*never));

    mManager.Manage(lower->mpTop.get(), ScreenManager::kPositionFront);
    Frame(); // frame 3: beneath, but the only one that may have the focus
    EXPECT_EQ(lower->mpTop.get(), mManager.GetFocus());
    EXPECT_EQ(1, lower->miGained);
    EXPECT_EQ((std::vector<const Top*>{lower->mpTop.get(), never->mpTop.get()}), Managed());
    EXPECT_EQ(Qorv::kUserInputAccept, Frame());
    EXPECT_TRUE(Pressed(*lower));
    EXPECT_FALSE(Pressed(*never));

    // A window that takes no input keeps the focus but gets none.
    lower->mpTop->SetFlags(Top::kFlagNoInput);
    lower->mLog.mEntries.clear();
    Frame();
    EXPECT_EQ(Qorv::kUserInputAccept, Frame());
    EXPECT_FALSE(Pressed(*lower));
    EXPECT_EQ(0, lower->miLost);
}

TEST_F(ScreenManagerTest, WindowsTakeLayersInListOrderAboveWhatTheOnesBeneathUse)
{
    Start(Qorv::Tools::InputScriptWriter());
    auto a = Window("a"), b = Window("b"), c = Window("c");
    mManager.Manage(a->mpTop.get(), ScreenManager::kPositionBack);
    mManager.Manage(b->mpTop.get(), ScreenManager::kPositionBack);
    mManager.Manage(c->mpTop.get(), ScreenManager::kPositionFront);
    Frame();
    EXPECT_EQ((std::vector<const Top*>{c->mpTop.get(), a->mpTop.get(), b->mpTop.get()}), Managed());
    // Each window draws on its layer, its child one above, the child's sprite one above that.
    EXPECT_EQ(0, c->mpTop->GetLayer());
    EXPECT_EQ(3, a->mpTop->GetLayer());
    EXPECT_EQ(6, b->mpTop->GetLayer());
    EXPECT_EQ(7, b->mpLeaf->GetLayer());
    EXPECT_EQ(8, mManager.GetHighestLayerUsed());
    EXPECT_EQ(6, b->mpTop->GetBackground(Top::kBackgroundCentre)->GetLayer());
    EXPECT_EQ(27u, Drawn()) << "nine pieces each; the leaves have no sprite";
    EXPECT_EQ(b->mpTop.get(), mManager.GetFocus());
}

TEST_F(ScreenManagerTest, AModalDrawsAboveAllTakesTheInputAndTheQueuesWaitForIt)
{
    Qorv::Tools::InputScriptWriter script;
    script.Add(3, "remote0", "a", 1);
    Start(script);
    auto normal = Window("normal"), modal = Window("modal"), later = Window("later");
    const float fade[2] = {0.0f, 0.1f};
    modal->mpTop->SetTransitionParams(Top::kTransitionFade, fade);
    mManager.Manage(normal->mpTop.get(), ScreenManager::kPositionBack);
    Frame(); // frame 1
    mManager.Manage(modal->mpTop.get(), ScreenManager::kPositionModal);
    EXPECT_TRUE(mManager.IsModalPending());
    EXPECT_EQ(9u, Drawn());
    Frame(); // frame 2
    EXPECT_FALSE(mManager.IsModalPending());
    EXPECT_EQ(18u, Drawn());
    EXPECT_EQ(modal->mpTop.get(), mManager.GetFocus());
    EXPECT_EQ(1, normal->miLost);
    EXPECT_EQ(3, modal->mpTop->GetLayer()) << "above everything the list used";
    mManager.Manage(later->mpTop.get(), ScreenManager::kPositionBack);

    // Frame 3: a newly pressed. The modal takes it whatever its state; the others get nothing.
    EXPECT_EQ(Qorv::kUserInputAccept, Frame());
    EXPECT_TRUE(Pressed(*modal));
    EXPECT_FALSE(Pressed(*normal));
    EXPECT_EQ(1u, mManager.GetQueue(ScreenManager::kPositionBack).GetCount()) << "waits while the modal is up";
    EXPECT_EQ(1u, Managed().size());

    mManager.TransitionOut(modal->mpTop.get());
    for (int i = 0; i < 4 && mManager.GetModal(); ++i)
        Frame();
    EXPECT_EQ(nullptr, mManager.GetModal());
    EXPECT_FALSE(modal->mpTop->IsManaged());
    EXPECT_EQ(9u, Drawn());
    Frame();
    EXPECT_EQ((std::vector<const Top*>{normal->mpTop.get(), later->mpTop.get()}), Managed());
    EXPECT_EQ(later->mpTop.get(), mManager.GetFocus());
}

TEST_F(ScreenManagerTest, AHiddenWindowIsDroppedInTheSameUpdateAndMayBeShownAgain)
{
    Start(Qorv::Tools::InputScriptWriter());
    auto w = Window("w");
    const float fade[2] = {0.0f, 0.1f};
    w->mpTop->SetTransitionParams(Top::kTransitionFade, fade);
    Top* top = w->mpTop.get();
    mManager.Manage(top, ScreenManager::kPositionBack);
    Frame(0.05f);
    EXPECT_EQ(Top::kTransitionIn, top->GetTransitionState());
    mManager.Manage(top, ScreenManager::kPositionFront);
    EXPECT_EQ(0u, mManager.GetQueue(ScreenManager::kPositionFront).GetCount()) << "shown and not hiding: ignored";
    Frame(0.1f);
    EXPECT_EQ(Top::kTransitionShown, top->GetTransitionState());

    mManager.TransitionOut(top);
    Frame(0.05f);
    EXPECT_EQ(1u, Managed().size()) << "still hiding";
    // Shown again while hiding: it turns back from where it stands, listed once.
    mManager.Manage(top, ScreenManager::kPositionBack);
    Frame(0.01f);
    EXPECT_EQ(Top::kTransitionIn, top->GetTransitionState());
    EXPECT_EQ(1u, Managed().size());
    EXPECT_EQ(9u, Drawn());

    mManager.TransitionOut(top);
    Frame(0.5f);
    EXPECT_TRUE(Managed().empty());
    EXPECT_FALSE(top->IsManaged());
    EXPECT_EQ(0u, Drawn());
    EXPECT_EQ(nullptr, mManager.GetFocus());
    mManager.TransitionOut(top);
    mManager.Unmanage(top); // neither does anything now
    mManager.Manage(top, ScreenManager::kPositionBack);
    Frame(0.5f);
    EXPECT_EQ(Top::kTransitionShown, top->GetTransitionState());
    EXPECT_EQ(9u, Drawn());
}

TEST_F(ScreenManagerTest, LettingTheModalGoEmptiesItsSlot)
{
    Start(Qorv::Tools::InputScriptWriter());
    auto modal = Window("modal"), second = Window("second"), queued = Window("queued");
    mManager.Manage(modal->mpTop.get(), ScreenManager::kPositionModal);
    mManager.Unmanage(modal->mpTop.get());
    EXPECT_EQ(nullptr, mManager.GetModal());
    EXPECT_FALSE(mManager.IsModalPending());
    Frame();
    EXPECT_EQ(0u, Drawn());

    // A shown modal, then destroyed by its owner without a word to the manager.
    mManager.Manage(modal->mpTop.get(), ScreenManager::kPositionModal);
    mManager.Manage(queued->mpTop.get(), ScreenManager::kPositionBack);
    Frame();
    EXPECT_EQ(9u, Drawn());
    modal.reset();
    EXPECT_EQ(nullptr, mManager.GetModal());
    EXPECT_EQ(0u, Drawn());
    Frame();
    EXPECT_EQ(std::vector<const Top*>{queued->mpTop.get()}, Managed()) << "the queue moves on";

    // A second modal lets the first go.
    mManager.Manage(second->mpTop.get(), ScreenManager::kPositionModal);
    Frame();
    auto third = Window("third");
    mManager.Manage(third->mpTop.get(), ScreenManager::kPositionModal);
    EXPECT_FALSE(second->mpTop->IsManaged());
    EXPECT_EQ(third->mpTop.get(), mManager.GetModal());
    Frame();
    EXPECT_EQ(18u, Drawn()) << "the queued window and the new modal";

    // Destroying a listed window takes it out of the list at once.
    queued.reset();
    EXPECT_TRUE(Managed().empty());
    Frame();
}
