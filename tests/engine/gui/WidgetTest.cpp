// The widget base: kinds, names, visual state, events, input and links,
// change masks, the factories and container ownership.
#include "engine/gui/ContainerWidget.h"
#include "engine/gui/GuiLibraries.h"
#include "engine/gui/LayerWidget.h"
#include "engine/gui/ResourceFactory.h"
#include "engine/gui/TopLevelWidget.h"
#include "tests/engine/gui/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using Qorv::Widget;
using QorvTest::EventLog;
using QorvTest::TestLeaf;

namespace {

// A container that lays nothing out, recording the order its children die in.
class TestBox : public Qorv::ContainerWidget
{
public:
    explicit TestBox(const char* name) : ContainerWidget(kTypePacking, name) {}
    // The kind test in KindsAnswerForThemselvesTheirFamilyAndAny expects exactly these three
    // answers, so a kind added here must be added to the box row of its table too.
    bool IsOfType(WidgetTypeId type) const override
    {
        return type == kTypeAny || type == kTypeContainer || type == kTypePacking;
    }
    // A box that asks for no space and leaves the three resource methods empty can be filled and
    // updated without any layout affecting the ownership checks.
    void GetRequiredSpace(float& width, float& height) override { width = height = 0.0f; }
    void UpdateResources() override {}
    void AddResourcesToRenderer(Qorv::ResourceRenderer*) override {}
    void RemoveResourcesFromRenderer(Qorv::ResourceRenderer*) override {}
};

// The list is a function-local static, so it outlives the widgets that write to it and keeps its
// names from one use to the next. A test that compares it must clear it first.
std::vector<std::string>& deaths()
{
    static std::vector<std::string> sNames;
    return sNames;
}

// A leaf that appends its name to deaths() as it is destroyed, so the list gives the order of
// destruction. Reading the name there is valid because the base parts of an object are destroyed
// only after the derived destructor's body has run.
class MortalLeaf : public TestLeaf
{
public:
    explicit MortalLeaf(const char* name) : TestLeaf(name) {}
    ~MortalLeaf() override { deaths().push_back(GetName()); }
    // Has the shape of a factory creator, so it can be registered for a widget kind. The widget
    // comes from new, and whoever receives it has to destroy it.
    static Widget* Create(const char* name) { return new MortalLeaf(name); }
};

struct WidgetTest : testing::Test
{
    // Being a fixture member, it is constructed before the body of each test and destroyed after
    // it, because gtest builds a new fixture object for every test.
    QorvTest::ScreenManagerReset mScreens;
};

} // namespace

TEST_F(WidgetTest, KindsAnswerForThemselvesTheirFamilyAndAny)
{
    Qorv::TopLevelWidget top("top");
    Qorv::LayerWidget layer("layer");
    TestLeaf leaf("leaf");
    TestBox box("box");
    struct
    {
        const Widget* widget;
        std::vector<Widget::WidgetTypeId> yes;
    } cases[] = {
        {&top, {Widget::kTypeAny, Widget::kTypeTopLevel, Widget::kTypeContainer}},
        {&layer, {Widget::kTypeAny, Widget::kTypeLayer}},
        {&leaf, {Widget::kTypeAny, Widget::kTypeLabel}},
        {&box, {Widget::kTypeAny, Widget::kTypeContainer, Widget::kTypePacking}},
    };
    // Every kind below kTypeCount is asked, not just the listed ones, so a widget that wrongly
    // says yes to another family fails as well. The leaf, for example, must refuse kTypeContainer.
    for (const auto& c : cases)
        for (uint32_t t = 0; t < Widget::kTypeCount; ++t)
        {
            const bool expected =
                std::find(c.yes.begin(), c.yes.end(), static_cast<Widget::WidgetTypeId>(t)) != c.yes.end();
            EXPECT_EQ(expected, c.widget->IsOfType(static_cast<Widget::WidgetTypeId>(t)))
                << c.widget->GetName() << " asked for kind " << t;
        }
}

TEST_F(WidgetTest, ANewWidgetIsEnabledNormalMappedAndKeepsAtMost31CharactersOfItsName)
{
    // The name given has 40 characters and the one expected back has 31, three runs of ten digits
    // and a final 0. A longer name is cut, not refused.
    TestLeaf leaf("0123456789012345678901234567890123456789");
    EXPECT_EQ(std::string("0123456789012345678901234567890"), leaf.GetName());
    EXPECT_EQ(Widget::kFlagEnabled, leaf.GetStateFlags());
    EXPECT_EQ(Widget::kStateNormal, leaf.GetState());
    // The previous state starts out different from the current one, although no state has been
    // computed yet.
    EXPECT_EQ(Widget::kStateDisabled, leaf.GetPreviousState());
    EXPECT_TRUE(leaf.IsMapped());
    for (uint32_t s = 0; s < Widget::kStateCount; ++s)
        EXPECT_EQ(0, leaf.GetChangeMask(static_cast<Widget::WidgetState>(s)));
    // A null name is accepted and reads back as an empty string, so callers can use GetName()
    // without a null check.
    TestLeaf unnamed(nullptr);
    EXPECT_STREQ("", unnamed.GetName());
}

TEST_F(WidgetTest, StateFollowsTheFlagsWithPressedFirst)
{
    // In the last row all three flags are set and the state must be pressed, which puts pressed
    // ahead of selected. The third and fourth rows show that a disabled widget still distinguishes
    // selected from not selected.
    struct
    {
        bool enable, select, press;
        Widget::WidgetState expected;
    } cases[] = {
        {true, false, false, Widget::kStateNormal},
        {true, true, false, Widget::kStateSelected},
        {false, true, false, Widget::kStateDisabledSelected},
        {false, false, false, Widget::kStateDisabled},
        {true, true, true, Widget::kStatePressed},
    };
    for (const auto& c : cases)
    {
        TestLeaf leaf("leaf");
        // The widget is enabled and selected before the press, since a press is refused without
        // both flags. The row's own enable value is applied only afterwards.
        leaf.Enable(true);
        leaf.Select(c.select, Widget::kLinkNone, nullptr);
        if (c.press)
            leaf.HandleButtonInput(Qorv::kUserInputAccept);
        leaf.Enable(c.enable);
        leaf.UpdateState();
        EXPECT_EQ(c.expected, leaf.GetState()) << c.enable << c.select << c.press;
        // The previous state is normal in every row, even after a select and a press. The flags
        // change at once, but the state moves a single time, in UpdateState. In the first row it
        // also replaces the initial disabled value, although normal is followed by normal.
        EXPECT_EQ(Widget::kStateNormal, leaf.GetPreviousState());
    }
}

TEST_F(WidgetTest, ButtonsRaiseTheirEventsOnlyWhenTheFlagsAllowIt)
{
    TestLeaf leaf("leaf");
    EventLog log;
    // One log collects everything the leaf raises, and it is compared as a whole at the end, so an
    // event that is missing, extra or out of order fails the test.
    log.Watch(leaf);
    EXPECT_EQ(&leaf, leaf.HandleInput(Qorv::kUserInputAccept)) << "enabled but not selected";
    EXPECT_EQ(&leaf, leaf.HandleInput(Qorv::kUserInputAcceptRelease)) << "not pressed: nothing";
    leaf.Select(true, Widget::kLinkNone, nullptr);
    leaf.HandleInput(Qorv::kUserInputAccept);
    EXPECT_TRUE(leaf.IsPressed());
    leaf.HandleInput(Qorv::kUserInputAcceptRelease);
    EXPECT_FALSE(leaf.IsPressed());
    leaf.HandleInput(Qorv::kUserInputCancel);
    leaf.HandleInput(Qorv::kUserInputCancelRelease);
    // Only the enabled flag goes. The widget stays selected, yet the next accept is refused,
    // because a press needs both flags.
    leaf.Enable(false);
    leaf.HandleInput(Qorv::kUserInputAccept);
    EXPECT_TRUE(leaf.IsSelected()) << "disabling keeps the other flags";
    EXPECT_EQ(&leaf, leaf.HandleInput(static_cast<Qorv::UserInput>(9))) << "no such input";
    using E = Widget::WidgetEvent;
    // Ten steps give eight events: the release without a press and the unknown input 9 raise
    // nothing. The two refusals come from different causes, the first from a missing selection and
    // the last from the widget being disabled.
    EXPECT_EQ((std::vector<E>{Widget::kEventPressRefused, Widget::kEventSelected, Widget::kEventPressed,
                              Widget::kEventActivated, Widget::kEventCancelPressed, Widget::kEventCancelReleased,
                              Widget::kEventDisabled, Widget::kEventPressRefused}),
              log.Events());
}

TEST_F(WidgetTest, DeselectingAPressedWidgetClearsThePressToo)
{
    TestLeaf leaf("leaf");
    leaf.Select(true, Widget::kLinkNone, nullptr);
    leaf.HandleInput(Qorv::kUserInputAccept);
    leaf.Select(false, Widget::kLinkNone, nullptr);
    leaf.UpdateState();
    // Pressed outranks the other states, so a press flag left behind by the deselection would show
    // here as kStatePressed instead of normal.
    EXPECT_EQ(Widget::kStateNormal, leaf.GetState());
}

TEST_F(WidgetTest, DirectionsFollowLinksAndMoveTheSelection)
{
    TestLeaf a("a"), b("b");
    EventLog log;
    log.Watch(a);
    log.Watch(b);
    a.Select(true, Widget::kLinkNone, nullptr);
    a.SetLink(Widget::kLinkRight, &b);
    a.SetLink(Widget::kLinkUp, &a);
    // Selecting a has already logged an event. Without this clear, the check for an empty log and
    // the count of two below would both fail.
    log.mEntries.clear();

    EXPECT_EQ(nullptr, a.HandleInput(Qorv::kUserInputLeft)) << "no link: the selection stays";
    EXPECT_EQ(&a, a.HandleInput(Qorv::kUserInputUp)) << "a link to itself";
    EXPECT_TRUE(log.mEntries.empty()) << "neither raises anything";
    EXPECT_TRUE(a.IsSelected());

    // The return value is the widget that the link leads to. The old widget is deselected before
    // the new one is selected, and the second event carries the direction and the widget the
    // selection came from.
    EXPECT_EQ(&b, a.HandleInput(Qorv::kUserInputRight));
    EXPECT_FALSE(a.IsSelected());
    EXPECT_TRUE(b.IsSelected());
    ASSERT_EQ(2u, log.mEntries.size());
    EXPECT_EQ(&a, log.mEntries[0].mpWidget);
    EXPECT_EQ(Widget::kEventDeselected, log.mEntries[0].meEvent);
    EXPECT_EQ(&b, log.mEntries[1].mpWidget);
    EXPECT_EQ(Widget::kEventSelected, log.mEntries[1].meEvent);
    EXPECT_EQ(Widget::kLinkRight, log.mEntries[1].meDirection);
    EXPECT_EQ(&a, log.mEntries[1].mpFrom);

    // Each direction reads its own link.
    const struct
    {
        Qorv::UserInput input;
        Widget::WidgetLinkDirection link;
    } directions[] = {{Qorv::kUserInputLeft, Widget::kLinkLeft},
                      {Qorv::kUserInputRight, Widget::kLinkRight},
                      {Qorv::kUserInputUp, Widget::kLinkUp},
                      {Qorv::kUserInputDown, Widget::kLinkDown}};
    // Only one link is set on a new pair each time, so a direction that read another link would
    // find none and return null instead of the target.
    for (const auto& d : directions)
    {
        TestLeaf from("from"), to("to");
        from.SetLink(d.link, &to);
        EXPECT_EQ(&to, from.HandleInput(d.input)) << "input " << d.input;
    }
}

TEST_F(WidgetTest, SettersMarkEveryStatesMaskOnlyWhenTheValueChanges)
{
    TestLeaf leaf("leaf");
    // These calls pass the values a new widget already has, all zero, so no mask may change.
    leaf.SetWidth(0.0f);
    leaf.SetXPad(0.0f);
    leaf.UpdatePlacement(0.0f, 0.0f, 0.0f, 0.0f, 0);
    EXPECT_EQ(0, leaf.GetChangeMask(Widget::kStateNormal)) << "nothing changed";

    // Each row changes one value away from zero and names the one bit that must result. The
    // placement rows call Widget::UpdatePlacement by its qualified name, which bypasses virtual
    // dispatch and tests the base method itself.
    const struct
    {
        void (*change)(TestLeaf&);
        uint16_t bit;
    } cases[] = {
        {[](TestLeaf& w) { w.SetWidth(5.0f); }, Widget::kChangeWidth},
        {[](TestLeaf& w) { w.SetHeight(5.0f); }, Widget::kChangeHeight},
        {[](TestLeaf& w) { w.SetXPad(1.0f); }, Widget::kChangeXPad},
        {[](TestLeaf& w) { w.SetYPad(1.0f); }, Widget::kChangeYPad},
        {[](TestLeaf& w) { w.Widget::UpdatePlacement(3.0f, 0.0f, 0.0f, 0.0f, 0); }, Widget::kChangeX},
        {[](TestLeaf& w) { w.Widget::UpdatePlacement(0.0f, 3.0f, 0.0f, 0.0f, 0); }, Widget::kChangeY},
        {[](TestLeaf& w) { w.Widget::UpdatePlacement(0.0f, 0.0f, 3.0f, 0.0f, 0); }, Widget::kChangePlacementWidth},
        {[](TestLeaf& w) { w.Widget::UpdatePlacement(0.0f, 0.0f, 0.0f, 3.0f, 0); }, Widget::kChangePlacementHeight},
        {[](TestLeaf& w) { w.Widget::UpdatePlacement(0.0f, 0.0f, 0.0f, 0.0f, 2); }, Widget::kChangeLayer},
    };
    for (const auto& c : cases)
    {
        // Marks stay in the masks until resources are placed, so each row needs a new widget. On a
        // shared one the bits of earlier rows would still be set and the equality would fail.
        TestLeaf w("w");
        c.change(w);
        for (uint32_t s = 0; s < Widget::kStateCount; ++s)
            EXPECT_EQ(c.bit, w.GetChangeMask(static_cast<Widget::WidgetState>(s))) << "bit " << c.bit;
    }
}

TEST_F(WidgetTest, ALeafPlacesItsResourcesOnlyWhenItsStatesMaskIsSet)
{
    TestLeaf leaf("leaf");
    leaf.SetWidth(40.0f);
    leaf.SetHeight(10.0f);
    // The offer is 100 by 5 against a required 40 by 10. The larger offered width is kept, while
    // the height grows from 5 to 10. The offered layer 3 puts the sprite on layer 4, which also
    // becomes the highest layer the screen manager knows.
    leaf.UpdatePlacement(10.0f, 20.0f, 100.0f, 5.0f, 3);
    leaf.UpdateResources();
    EXPECT_EQ(1u, leaf.muPlacements);
    float x, y, w, h;
    leaf.GetPlacement(x, y, w, h);
    EXPECT_EQ(100.0f, w);
    EXPECT_EQ(10.0f, h) << "the placement grows to the required height, never below it";
    EXPECT_EQ(4, leaf.mSprite.GetLayer());
    EXPECT_EQ(4, Qorv::ScreenManager::Instance().GetHighestLayerUsed());

    // The same offer again changes nothing, so nothing is placed again.
    leaf.UpdatePlacement(10.0f, 20.0f, 100.0f, 5.0f, 3);
    leaf.UpdateResources();
    EXPECT_EQ(1u, leaf.muPlacements);

    // A move marks every state; the other states keep their marks until they are placed.
    leaf.UpdatePlacement(12.0f, 20.0f, 100.0f, 5.0f, 3);
    leaf.UpdateResources();
    EXPECT_EQ(2u, leaf.muPlacements);
    // The move to x 12 was placed for the normal state only. Switching to selected finds that
    // state's mask still set, so one more placement follows and clears it, while the pressed mask
    // keeps its mark.
    leaf.Select(true, Widget::kLinkNone, nullptr);
    leaf.UpdateState();
    EXPECT_NE(0, leaf.GetChangeMask(Widget::kStateSelected) & Widget::kChangeX);
    leaf.UpdateResources();
    EXPECT_EQ(3u, leaf.muPlacements);
    EXPECT_EQ(0, leaf.GetChangeMask(Widget::kStateSelected));
    EXPECT_NE(0, leaf.GetChangeMask(Widget::kStatePressed) & Widget::kChangeX) << "never placed in that state";
}

TEST_F(WidgetTest, CallbacksRunWithTheirSlotsRecordAndEmptySlotsDoNothing)
{
    TestLeaf leaf("leaf");
    // Neither the none event nor an event with an empty slot may crash, so code that raises events
    // need not check for a callback first.
    leaf.ExecCallback(Widget::kEventNone);
    leaf.ExecCallback(Widget::kEventPressed);
    EventLog log;
    leaf.SetCallback(Widget::kEventMapped, &EventLog::Record, &log);
    // Unmapping records nothing, since only the slot for kEventMapped is filled. The single entry
    // comes from the Map(true) that follows, and emptying the slot keeps the last call out of the
    // log.
    leaf.Map(false);
    leaf.Map(true);
    leaf.SetCallback(Widget::kEventMapped, nullptr, nullptr);
    leaf.Map(true);
    ASSERT_EQ(1u, log.mEntries.size());
    EXPECT_EQ(Widget::kEventMapped, log.mEntries[0].meEvent);
    EXPECT_TRUE(leaf.IsMapped());
}

TEST_F(WidgetTest, FactoriesKnowOnlyTheRegisteredKinds)
{
    lib_gui_init();
    Qorv::WidgetFactory& widgets = Qorv::WidgetFactory::Instance();
    // The two kinds that name families have no creator, so asking for one of them gives null
    // instead of a widget. The end marker kTypeCount is refused the same way.
    EXPECT_FALSE(widgets.HasCreator(Widget::kTypeAny));
    EXPECT_FALSE(widgets.HasCreator(Widget::kTypeContainer));
    EXPECT_EQ(nullptr, widgets.CreateWidget(Widget::kTypeCount, "x"));
    // The loop relies on the enum order: it starts at kTypeTopLevel and skips only kTypeContainer.
    // A new kind placed before kTypeCount is therefore tested here and needs a registered creator.
    for (uint32_t kind = Widget::kTypeTopLevel; kind < Widget::kTypeCount; ++kind)
    {
        const auto type = static_cast<Widget::WidgetTypeId>(kind);
        if (type == Widget::kTypeContainer)
            continue;
        Widget* made = widgets.CreateWidget(type, "made");
        ASSERT_NE(nullptr, made) << type;
        EXPECT_TRUE(made->IsOfType(type));
        EXPECT_STREQ("made", made->GetName());
        Widget::Destroy(made);
    }
    // Destroying null is allowed and does nothing, so callers can pass on a failed creation
    // unchecked.
    Widget::Destroy(nullptr);
    for (Qorv::DrawableResource::DrawableResourceTypeId type :
         {Qorv::DrawableResource::kTypeSprite, Qorv::DrawableResource::kTypeText})
    {
        Qorv::DrawableResource* made = Qorv::ResourceFactory::Instance().CreateResource(type);
        ASSERT_NE(nullptr, made);
        EXPECT_EQ(type, made->GetType());
        // A newly created resource has a type but is not yet valid.
        EXPECT_FALSE(made->IsValid());
        made->Destroy();
    }
}

TEST_F(WidgetTest, AContainerOwnsItsChildrenInOrderAndDestroysThemLastFirst)
{
    // The factory is one instance shared by the whole program, so the button creator is saved here
    // and put back at the end. Otherwise later tests would get MortalLeaf objects for their
    // buttons.
    const Qorv::WidgetFactory::Creator before = Qorv::WidgetFactory::Instance().GetCreator(Widget::kTypeButton);
    Qorv::WidgetFactory::Instance().RegisterCreator(Widget::kTypeButton, &MortalLeaf::Create);
    deaths().clear();
    {
        TestBox box("box");
        // A kind without a creator yields null, and no empty entry is added to the list of
        // children.
        EXPECT_EQ(nullptr, box.CreateChild(Widget::kTypeContainer, "abstract"));
        EXPECT_EQ(0u, box.GetChildCount());
        Widget* first = box.CreateChild(Widget::kTypeButton, "first");
        box.CreateChild(Widget::kTypeButton, "second");
        Widget* third = box.CreateChild(Widget::kTypeButton, "third");
        ASSERT_EQ(3u, box.GetChildCount());
        EXPECT_EQ(first, Widget::FromNode(box.GetChildren().GetHead()));
        EXPECT_EQ(third, Widget::FromNode(box.GetChildren().GetTail()));

        // The stranger lives on the stack, so a DestroyChild that deleted it without checking the
        // parent would free memory that never came from new.
        MortalLeaf stranger("stranger");
        box.DestroyChild(&stranger);
        EXPECT_EQ(3u, box.GetChildCount()) << "not its child: left alone";

        first->Enable(false);
        box.UpdateState();
        EXPECT_EQ(Widget::kStateDisabled, first->GetState()) << "the children's states follow the container's";
        box.UpdateTransition(0.5f);
        // Half of the full alpha 255 is 127.5, which is cut to 127. The cast holds because the
        // registered creator makes MortalLeaf objects, which are TestLeaf objects.
        EXPECT_EQ(127, static_cast<TestLeaf*>(first)->mSprite.GetSprite().GetColor().a);

        box.DestroyChild(first);
        EXPECT_EQ(std::vector<std::string>{"first"}, deaths());
    }
    // The first child was destroyed by hand. At the end of the scope the stranger goes before the
    // box, because locals die in reverse order of declaration, and then the box destroys its
    // remaining children from the tail.
    EXPECT_EQ((std::vector<std::string>{"first", "stranger", "third", "second"}), deaths());
    Qorv::WidgetFactory::Instance().RegisterCreator(Widget::kTypeButton, before);
}
