// Top-level widgets: alignment to the 640 x 480 screen, fitting, growing to
// the content, the nine background pieces, the one child, input and focus,
// and every transition type at fixed times.
#include "engine/gui/TopLevelWidget.h"
#include "engine/2d/SpriteBank.h"
#include "engine/2d/SpriteRenderer.h"
#include "engine/gui/ResourceRenderer.h"
#include "tests/engine/gui/GuiTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tools/lib/2d/MetricsWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using Qorv::TopLevelWidget;
using Qorv::Widget;
using QorvTest::TestLeaf;

namespace {

using Top = TopLevelWidget;

// Fixture for tests that build a TopLevelWidget by itself and drive it by hand, without a running
// screen manager loop. Layout tests call Update with zero seconds, so placement is settled while
// no transition time passes. Transition tests skip that and advance the widget's
// TopLevelTransition directly, which lets them pick exact times. The screen manager is still a
// singleton that the layer test reads, hence the reset member in every test.
struct TopLevelWidgetTest : testing::Test
{
    QorvTest::ScreenManagerReset mScreens;

    // Placement is the rectangle that layout settled on, while Drawn is what the transition makes
    // of it at the moment. The two differ in the middle of a slide or an expansion. Both fill x,
    // y, width, height in that order.
    static void Placement(const Widget& w, float (&out)[4]) { w.GetPlacement(out[0], out[1], out[2], out[3]); }
    static void Drawn(const Top& top, float (&out)[4]) { top.GetDrawnRect(out[0], out[1], out[2], out[3]); }
};

// Turns a rectangle into text so that one comparison covers all four values and a failure prints
// both rectangles whole. The parameter is a reference to an array of exactly four, which lets
// callers pass a braced list. std::to_string writes six decimals, so smaller differences go
// unnoticed.
std::string rect(const float (&r)[4])
{
    return std::to_string(r[0]) + "," + std::to_string(r[1]) + " " + std::to_string(r[2]) + "x" + std::to_string(r[3]);
}

} // namespace

// The rectangle is moved before it is cut. At x 600 with width 100 the right edge would be 700, so
// x becomes 640 - 100 = 540 and the width survives. Only a rectangle larger than the area loses
// size, and only then can the minimum fail.
TEST_F(TopLevelWidgetTest, FitRectangleClampsEachAxisAndChecksTheMinimum)
{
    const struct
    {
        // The wanted rectangle and the smallest width and height that still count as fitting; a
        // minimum of 0 accepts any cut.
        float x, y, w, h, minW, minH;
        float fx, fy, fw, fh;
        bool fits;
    } cases[] = {
        {10, 20, 100, 50, 0, 0, 10, 20, 100, 50, true},     // inside
        {-30, -5, 100, 50, 0, 0, 0, 0, 100, 50, true},      // before the start
        {600, 470, 100, 50, 0, 0, 540, 430, 100, 50, true}, // beyond the end
        {5, 5, 700, 500, 0, 0, 0, 0, 640, 480, true},       // larger than the area
        {5, 5, 700, 50, 700, 0, 0, 5, 640, 50, false},      // cut below its minimum width
        {5, 5, 100, 500, 0, 481, 5, 0, 100, 480, false},    // and height
        {5, 5, 100, 50, 100, 50, 5, 5, 100, 50, true},      // exactly the minimum
    };
    for (const auto& c : cases)
    {
        float x, y, w, h;
        // The four results come first, then the wanted rectangle, the area and the minimum. The
        // results are checked on the failing rows too: a false return still delivers the clamped
        // rectangle, such as 640 wide where 700 was needed.
        EXPECT_EQ(c.fits, Top::FitRectangle(x, y, w, h, c.x, c.y, c.w, c.h, 0, 0, 640, 480, c.minW, c.minH));
        EXPECT_EQ(c.fx, x) << c.x << "," << c.y << " " << c.w << "x" << c.h;
        EXPECT_EQ(c.fy, y) << c.x << "," << c.y << " " << c.w << "x" << c.h;
        EXPECT_EQ(c.fw, w) << c.x << "," << c.y << " " << c.w << "x" << c.h;
        EXPECT_EQ(c.fh, h) << c.x << "," << c.y << " " << c.w << "x" << c.h;
    }
}

// Offsets are added after alignment and always point right and down, so a right-aligned window
// needs a negative one to move inwards: 640 - 100 - 8 = 532. Centred, x is (640 - 100) / 2 + 10 =
// 280 and y is (480 - 60) / 2 - 20 = 190. The full-screen flag overrides alignment and size alike.
TEST_F(TopLevelWidgetTest, AlignmentPlacesTheWindowOnTheScreenAndFittingKeepsItThere)
{
    const struct
    {
        Top::XAlignment ax;
        Top::YAlignment ay;
        // Offset and size as set on the widget, before alignment and fitting.
        float ox, oy, w, h;
        uint32_t flags;
        // The placement expected after one Update. With no child to demand space, the 700 wide
        // window is simply cut to 640 and moved to x 0.
        float x, y, pw, ph;
    } cases[] = {
        {Top::kAlignLeft, Top::kAlignTop, 620, 0, 100, 100, 0, 540, 0, 100, 100},
        {Top::kAlignLeft, Top::kAlignTop, 20, 0, 700, 100, 0, 0, 0, 640, 100},
        {Top::kAlignLeft, Top::kAlignBottom, 0, 0, 100, 100, 0, 0, 380, 100, 100},
        {Top::kAlignCentreX, Top::kAlignCentreY, 10, -20, 100, 60, 0, 280, 190, 100, 60},
        {Top::kAlignRight, Top::kAlignTop, -8, 12, 100, 60, 0, 532, 12, 100, 60},
        {Top::kAlignRight, Top::kAlignBottom, 0, 0, 100, 60, Top::kFlagFullScreen, 0, 0, 640, 480},
    };
    for (const auto& c : cases)
    {
        // A fresh widget for each row, so that no flag or alignment carries over from the one
        // before.
        Top top("top");
        top.SetXAlignment(c.ax);
        top.SetYAlignment(c.ay);
        top.SetOffset(c.ox, c.oy);
        top.SetWidth(c.w);
        top.SetHeight(c.h);
        top.SetFlags(c.flags);
        top.Update(Qorv::kUserInputNone, 0.0f);
        float p[4];
        Placement(top, p);
        EXPECT_EQ(rect({c.x, c.y, c.pw, c.ph}), rect(p)) << "alignment " << c.ax << "," << c.ay;
    }
    // No alignment is set here, and no width either, which is why only the position is checked.
    Top defaults("defaults");
    defaults.SetOffset(0, 33);
    defaults.SetHeight(10);
    defaults.Update(Qorv::kUserInputNone, 0.0f);
    float p[4];
    Placement(defaults, p);
    EXPECT_EQ(0.0f, p[0]);
    EXPECT_EQ(33.0f, p[1]) << "the default alignment is the top left";
}

// The required size is the child's plus the border on both sides: 280 + 2 * 10 = 300 by 90 + 2 * 5
// = 100. Alignment has to use this grown size, giving x = (640 - 300) / 2 = 170 and y = (480 -
// 100) / 2 = 190; centring the 200 x 50 that was set would put the window elsewhere.
TEST_F(TopLevelWidgetTest, GrowingToTheContentLaysOutAtTheRequiredSize)
{
    Top top("top");
    top.SetFlags(Top::kFlagGrowToRequired);
    top.SetXAlignment(Top::kAlignCentreX);
    top.SetYAlignment(Top::kAlignCentreY);
    top.SetWidth(200);
    top.SetHeight(50);
    top.SetBorder(10, 5);
    TestLeaf* leaf = static_cast<TestLeaf*>(top.CreateChild(Widget::kTypeLabel, "content"));
    ASSERT_NE(nullptr, leaf);
    leaf->SetWidth(280);
    leaf->SetHeight(90);
    top.Update(Qorv::kUserInputNone, 0.0f);
    float p[4];
    Placement(top, p);
    EXPECT_EQ(rect({170, 190, 300, 100}), rect(p)) << "300 x 100 centred, not 200 x 50";
    Placement(*leaf, p);
    EXPECT_EQ(rect({180, 195, 280, 90}), rect(p)) << "the child fills the inside of the border";
    // The window stays on layer 0 and its child goes one above it.
    EXPECT_EQ(1, leaf->GetLayer());
}

// The first Update gives a placement that fits, so there is something to keep. The second asks for
// 700 of the 640 available; layout is refused with one warning, and the old 600 x 40 rectangle
// remains in force.
TEST_F(TopLevelWidgetTest, AWindowTooBigForTheScreenSaysSoAndKeepsItsPlacement)
{
    Top top("top");
    top.SetFlags(Top::kFlagGrowToRequired);
    TestLeaf* leaf = static_cast<TestLeaf*>(top.CreateChild(Widget::kTypeLabel, "content"));
    leaf->SetWidth(600);
    leaf->SetHeight(40);
    top.Update(Qorv::kUserInputNone, 0.0f);
    float before[4];
    Placement(top, before);
    EXPECT_EQ(rect({0, 0, 600, 40}), rect(before));

    leaf->SetWidth(700);
    // Opened after the first Update, so the exact comparison below covers only what the second one
    // logs.
    QorvTest::LogCapture log;
    top.Update(Qorv::kUserInputNone, 0.0f);
    EXPECT_EQ(std::vector<std::string>{"gui: TOP LEVEL WINDOW DOESN'T FIT!!!!"}, log.Texts(Qorv::Log::kWarning));
    float after[4];
    Placement(top, after);
    EXPECT_EQ(rect(before), rect(after));
    float drawn[4];
    Drawn(top, drawn);
    EXPECT_EQ(rect(before), rect(drawn)) << "the transition still ran";
}

// Padding is taken off the outside first and the border off what remains. The right column starts
// at 102 + 8 + 180 = 290 and the bottom row at 53 + 6 + 102 = 161. Corners keep the border's size,
// edges stretch along one axis and the centre along both.
TEST_F(TopLevelWidgetTest, TheNineBackgroundPiecesFrameTheDrawnRectangle)
{
    Qorv::SpriteBank bank;
    ASSERT_EQ(1, bank.Create(Qorv::Tools::MetricsWriter().Image(0, 0, 0, 4, 4).Text().c_str(), nullptr, 0));
    Top top("top");
    for (uint32_t i = 0; i < Top::kBackgroundCount; ++i)
        top.SetBackgroundSprite(static_cast<Top::BackgroundSpriteId>(i), &bank, 0);
    top.SetBackgroundColor(Top::kBackgroundCentre, Qorv::Color(0, 0, 255, 200));
    top.SetOffset(100, 50);
    top.SetWidth(200);
    top.SetHeight(120);
    top.SetXPad(2);
    top.SetYPad(3);
    top.SetBorder(8, 6);
    top.SetLayer(4);
    // Layer, colour and geometry are set on the window above; this call carries them to the
    // sprites that the checks read.
    top.Update(Qorv::kUserInputNone, 0.0f);
    // x0 = 102, y0 = 53; the centre is 200 - 4 - 16 = 180 by 120 - 6 - 12 = 102.
    const float expected[Top::kBackgroundCount][4] = {
        {110, 59, 180, 102}, {102, 53, 8, 6},    {110, 53, 180, 6}, {290, 53, 8, 6},   {290, 59, 8, 102},
        {290, 161, 8, 6},    {110, 161, 180, 6}, {102, 161, 8, 6},  {102, 59, 8, 102},
    };
    // The expected rows follow the order of the piece ids: the centre, then clockwise from the top
    // left corner. Reordering the ids means reordering the table.
    for (uint32_t i = 0; i < Top::kBackgroundCount; ++i)
    {
        const Qorv::Sprite& s = top.GetBackground(static_cast<Top::BackgroundSpriteId>(i))->GetSprite();
        float x, y;
        s.GetPosition(x, y);
        EXPECT_EQ(rect(expected[i]), rect({x, y, s.GetWidth(), s.GetHeight()})) << "piece " << i;
        EXPECT_FALSE(s.IsHidden()) << "piece " << i;
        EXPECT_EQ(4, s.GetLayer()) << "piece " << i;
    }
    EXPECT_EQ(Qorv::Color(0, 0, 255, 200),
              top.GetBackground(Top::kBackgroundCentre)->GetSprite().GetCornerColor(Qorv::Sprite::kTopLeft));
    // Update has dealt with every pending change, so nothing is left marked for the current state.
    EXPECT_EQ(0, top.GetChangeMask(top.GetState()));

    // Unmapping hides the pieces once UpdateResources runs; no layout pass is needed for it.
    top.Map(false);
    top.UpdateResources();
    for (uint32_t i = 0; i < Top::kBackgroundCount; ++i)
        EXPECT_TRUE(top.GetBackground(static_cast<Top::BackgroundSpriteId>(i))->GetSprite().IsHidden());

    // The pieces are still hidden at this point, yet all nine are counted. Being registered with
    // the renderer is separate from being visible.
    Qorv::ResourceRenderer renderer;
    top.AddResourcesToRenderer(&renderer);
    EXPECT_EQ(9u, renderer.GetSpriteRenderer()->GetObjectCount());
    top.RemoveResourcesFromRenderer(&renderer);
    EXPECT_EQ(0u, renderer.GetSpriteRenderer()->GetObjectCount());
    bank.Destroy();
}

// SetLayer only records the change, and the next Update hands it to the pieces and reports it to
// the screen manager. Without a child the highest layer used is the window's own, 2.
TEST_F(TopLevelWidgetTest, ANewLayerReachesThePiecesOnlyThroughTheChangeMask)
{
    Top top("top");
    top.SetLayer(2);
    EXPECT_EQ(Widget::kChangeLayer, top.GetChangeMask(Widget::kStateNormal));
    top.Update(Qorv::kUserInputNone, 0.0f);
    EXPECT_EQ(2, top.GetBackground(Top::kBackgroundNorth)->GetLayer());
    EXPECT_EQ(2, Qorv::ScreenManager::Instance().GetHighestLayerUsed());
    top.SetLayer(2);
    EXPECT_EQ(0, top.GetChangeMask(Widget::kStateNormal)) << "the same layer marks nothing";
}

// Creating a second child replaces the first, so the pointer in first must not be used afterwards.
// The focus pointed at that child and has to be cleared with it, or the window would send input to
// a destroyed widget.
TEST_F(TopLevelWidgetTest, OneChildAtATimeAndTheFocusNeverOutlivesIt)
{
    Top top("top");
    // A container cannot be created as a child by type; the request gives null and the window
    // stays without one.
    EXPECT_EQ(nullptr, top.CreateChild(Widget::kTypeContainer, "abstract"));
    Widget* first = top.CreateChild(Widget::kTypeLabel, "first");
    top.SetFocusedWidget(first);
    Widget* second = top.CreateChild(Widget::kTypeLabel, "second");
    EXPECT_EQ(1u, top.GetChildCount());
    EXPECT_EQ(second, top.GetChild());
    EXPECT_EQ(nullptr, top.GetFocusedWidget());
    // This widget lives on the stack and is not the window's child, so DestroyChild has to leave
    // both it and the real child alone.
    TestLeaf stranger("stranger");
    top.DestroyChild(&stranger);
    EXPECT_EQ(second, top.GetChild());
    top.DestroyChild(second);
    EXPECT_EQ(nullptr, top.GetChild());
    float w, h;
    top.SetBorder(3, 4);
    top.SetXPad(1);
    // An empty window still needs its frame: 2 * 3 border + 2 * 1 padding = 8 wide, and 2 * 4
    // border = 8 high.
    top.GetRequiredSpace(w, h);
    EXPECT_EQ(8.0f, w);
    EXPECT_EQ(8.0f, h);
}

// HandleInput returns the widget that holds the focus afterwards, or null when there is none. The
// hook sees each input first, and returning true stops it there, so even a valid link to the right
// is not followed.
TEST_F(TopLevelWidgetTest, InputGoesToTheHookFirstThenToTheFocusedWidget)
{
    Top top("top");
    TestLeaf* a = static_cast<TestLeaf*>(top.CreateChild(Widget::kTypeLabel, "a"));
    EXPECT_EQ(nullptr, top.HandleInput(Qorv::kUserInputRight)) << "no focus: ignored";
    // Not a child of the window: the focus follows links, wherever they lead.
    TestLeaf b("b");
    a->SetLink(Widget::kLinkRight, &b);
    a->Select(true, Widget::kLinkNone, nullptr);
    top.SetFocusedWidget(a);

    struct SHook
    {
        bool consume = true;
        int calls = 0;
    } hook;
    top.SetInputHook(
        [](Qorv::UserInput, void* data) {
            SHook* h = static_cast<SHook*>(data);
            ++h->calls;
            return h->consume;
        },
        &hook);
    EXPECT_EQ(a, top.HandleInput(Qorv::kUserInputRight));
    EXPECT_TRUE(a->IsSelected()) << "consumed by the hook";
    hook.consume = false;
    EXPECT_EQ(a, top.HandleInput(Qorv::kUserInputLeft)) << "no link to the left: the focus stays";
    EXPECT_EQ(&b, top.HandleInput(Qorv::kUserInputRight));
    EXPECT_EQ(&b, top.GetFocusedWidget());
    EXPECT_TRUE(b.IsSelected());
    // Right, left and right again; the very first input came before the hook was set.
    EXPECT_EQ(3, hook.calls);
    // b is declared after top and is therefore destroyed first, so the window lets go of it while
    // it still exists.
    top.SetFocusedWidget(nullptr);
}

namespace {

// One row of the transition table: the type, the time of a single update, and what the window must
// look like then.
struct STransitionCase
{
    // A plain int, so that the table can also hold values outside the enumeration, such as -1.
    int type;
    float t;
    float x, y, w, h; // the drawn rectangle
    int alpha;
    // The value returned by the transition's Update, which says how far the child has faded in.
    float factor;
};

// Placement (100, 50) 200 x 200, border 8 x 6, phase ends 0.1, 0.3, 0.5, 0.7,
// one update of t seconds after the start.
const STransitionCase kTransitionCases[] = {
    {0, 0.2f, 100, 50, 200, 200, 255, 1.0f},   // pop
    {1, 0.15f, 100, 50, 200, 200, 127, 0.5f},  // fade: 0.15 of 0.3
    {2, 0.2f, 470, 50, 200, 12, 255, 0.0f},    // from the right, then down from the top, twice the border high
    {3, 0.2f, 470, 144, 200, 12, 255, 0.0f},   // ... centred
    {4, 0.2f, 470, 238, 200, 12, 255, 0.0f},   // ... up from the bottom
    {5, 0.2f, -50, 50, 200, 12, 255, 0.0f},    // from the left
    {6, 0.2f, -50, 144, 200, 12, 255, 0.0f},   //
    {7, 0.2f, -50, 238, 200, 12, 255, 0.0f},   //
    {8, 0.2f, 284, 365, 16, 200, 255, 0.0f},   // from the bottom, then sideways from the right edge
    {9, 0.2f, 192, 365, 16, 200, 255, 0.0f},   // ... centred
    {10, 0.2f, 100, 365, 16, 200, 255, 0.0f},  // ... from the left edge
    {11, 0.2f, 284, -75, 16, 200, 255, 0.0f},  // from the top
    {12, 0.2f, 192, -75, 16, 200, 255, 0.0f},  //
    {13, 0.2f, 100, -75, 16, 200, 255, 0.0f},  //
    {3, 0.4f, 100, 97, 200, 106, 255, 0.0f},   // in place, half grown from twice the border
    {3, 0.6f, 100, 50, 200, 200, 255, 0.5f},   // grown; the child half faded in
    {3, 0.7f, 100, 50, 200, 200, 255, 1.0f},   // at the duration every factor is 1
    {14, 0.2f, 470, 50, 200, 200, 255, 1.0f},  // slide from the right, halfway
    {14, 0.05f, 840, 50, 200, 200, 255, 0.0f}, // before the slide starts the child is out
    {15, 0.2f, -50, 50, 200, 200, 255, 1.0f},  // from the left
    {16, 0.2f, 100, 365, 200, 200, 255, 1.0f}, // from the bottom
    {17, 0.2f, 100, -75, 200, 200, 255, 1.0f}, // from the top
    {18, 0.2f, 100, 50, 200, 100, 255, 0.0f},  // expand down from the top edge, halfway
    {19, 0.2f, 100, 100, 200, 100, 255, 0.0f}, // from the middle
    {20, 0.2f, 100, 150, 200, 100, 255, 0.0f}, // up from the bottom edge
    {21, 0.2f, 200, 50, 100, 200, 255, 0.0f},  // left from the right edge
    {22, 0.2f, 150, 50, 100, 200, 255, 0.0f},  // from the middle
    {23, 0.2f, 100, 50, 100, 200, 255, 0.0f},  // right from the left edge
    {24, 0.2f, 150, 100, 100, 100, 255, 0.0f}, // both ways
    {24, 0.4f, 100, 50, 200, 200, 255, 0.5f},  // grown, the child half in
    {25, 0.2f, 0, 0, 0, 0, 0, 0.0f},           // none: the rectangle stays as it was
    {-1, 0.2f, 0, 0, 0, 0, 0, 0.0f},           //
};

} // namespace

// A slide starts just off the screen: from the right at 640 + 200 = 840, so halfway to 100 is 470;
// from the left at -200, so halfway is -50. In type 3 at 0.4 the height is halfway from 12 to 200,
// which is 106, and centring gives y = 50 + (200 - 106) / 2 = 97. Alpha is cut to a whole number:
// 255 * 0.5 gives 127.
TEST_F(TopLevelWidgetTest, EveryTransitionTypeDrawsItsRectangleAlphaAndFactor)
{
    const float params[4] = {0.1f, 0.3f, 0.5f, 0.7f};
    for (const STransitionCase& c : kTransitionCases)
    {
        Top top("top");
        // Sets the placement directly, with no alignment or fitting, so the expected numbers
        // depend on the transition alone.
        top.UpdatePlacement(100, 50, 200, 200, 0);
        top.SetBorder(8, 6);
        top.SetTransitionParams(static_cast<Top::TransitionType>(c.type), params);
        top.StartTransition(Top::kTransitionIn);
        // One step from zero to the row's time. The result must follow from the elapsed time, not
        // from the number of updates.
        const float factor = top.GetTransition().Update(&top, c.t);
        float d[4];
        Drawn(top, d);
        const std::string row = "type " + std::to_string(c.type) + " at " + std::to_string(c.t);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR((&c.x)[i], d[i], 1e-3f) << row << ": " << rect(d);
        EXPECT_EQ(c.alpha, top.GetBackgroundAlpha()) << row;
        EXPECT_NEAR(c.factor, factor, 1e-5f) << row;
    }
}

// The duration is the last parameter the type uses: type 18 takes three and so ends at 3, although
// a fourth is supplied. Parameters beyond the count stay 0, and types outside the known range take
// none.
TEST_F(TopLevelWidgetTest, EachTypeCopiesTheParamsItUsesAndEndsWithTheLast)
{
    const float params[4] = {1, 2, 3, 4};
    const struct
    {
        int type;
        unsigned copied;
        float duration;
    } cases[] = {{0, 0, 0},  {1, 2, 2},  {2, 4, 4},  {13, 4, 4}, {14, 2, 2},
                 {17, 2, 2}, {18, 3, 3}, {24, 3, 3}, {25, 0, 0}, {-3, 0, 0}};
    for (const auto& c : cases)
    {
        Top::TopLevelTransition transition;
        transition.SetParams(static_cast<Top::TransitionType>(c.type), params);
        EXPECT_EQ(c.duration, transition.GetDuration()) << "type " << c.type;
        for (unsigned i = 0; i < 4; ++i)
            EXPECT_EQ(i < c.copied ? params[i] : 0.0f, transition.GetParam(i)) << "type " << c.type << " p" << i;
    }
    Top::TopLevelTransition none;
    // Null parameters are accepted and leave the duration at 0, even for a type that uses two.
    none.SetParams(Top::kTransitionFade, nullptr);
    EXPECT_EQ(0.0f, none.GetDuration());
}

// Showing and hiding share one clock, which runs up for in and down for out. Alpha follows it:
// 0.25 * 255 gives 63, and after 0.1 of hiding 0.15 * 255 gives 38. Were the clock reset on a
// change of direction, the window would jump.
TEST_F(TopLevelWidgetTest, HidingDuringAFadeRunsTheClockBackFromWhereItStood)
{
    Top top("top");
    const float params[2] = {0.0f, 1.0f};
    top.SetTransitionParams(Top::kTransitionFade, params);
    top.StartTransition(Top::kTransitionIn);
    Top::TopLevelTransition& clock = top.GetTransition();
    clock.Update(&top, 0.25f);
    EXPECT_EQ(63, top.GetBackgroundAlpha());
    top.StartTransition(Top::kTransitionOut);
    EXPECT_FLOAT_EQ(0.25f, clock.GetElapsed()) << "starting keeps the clock";
    clock.Update(&top, 0.1f);
    EXPECT_EQ(38, top.GetBackgroundAlpha());
    EXPECT_EQ(Top::kTransitionOut, top.GetTransitionState());
    // 0.15 - 0.2 would pass zero; the clock stops there and the window becomes hidden.
    clock.Update(&top, 0.2f);
    EXPECT_EQ(Top::kTransitionHidden, top.GetTransitionState());
    EXPECT_EQ(0.0f, clock.GetElapsed());
    EXPECT_EQ(0, top.GetBackgroundAlpha());

    // Shown again, then hidden before the end: back from the middle, not from the end.
    top.StartTransition(Top::kTransitionIn);
    // Two seconds on a one second fade must leave the clock at 1. Left at 2, it would still stand
    // at 1.5 after the half second of hiding below, and the window would not have begun to fade.
    clock.Update(&top, 2.0f);
    EXPECT_EQ(Top::kTransitionShown, top.GetTransitionState());
    EXPECT_EQ(1.0f, clock.GetElapsed());
    top.StartTransition(Top::kTransitionOut);
    clock.Update(&top, 0.5f);
    EXPECT_EQ(127, top.GetBackgroundAlpha());

    Top pop("pop");
    pop.StartTransition(Top::kTransitionOut);
    pop.GetTransition().Update(&pop, 0.0f);
    EXPECT_EQ(Top::kTransitionHidden, pop.GetTransitionState()) << "a pop hides at once";
}

// With every phase end at 0 and no time passed, elapsed over length would be 0 / 0. Such a phase
// has to count as complete, in both directions, for a sample of the fading, sliding and expanding
// types.
TEST_F(TopLevelWidgetTest, APhaseOfNoLengthIsCompleteAtOnce)
{
    const float zeros[4] = {};
    for (int type : {1, 3, 14, 19, 24})
    {
        Top top("top");
        top.UpdatePlacement(10, 20, 100, 80, 0);
        top.SetBorder(4, 4);
        top.SetTransitionParams(static_cast<Top::TransitionType>(type), zeros);
        top.StartTransition(Top::kTransitionIn);
        const float factor = top.GetTransition().Update(&top, 0.0f);
        EXPECT_EQ(Top::kTransitionShown, top.GetTransitionState()) << "type " << type;
        EXPECT_EQ(1.0f, factor) << "type " << type;
        EXPECT_EQ(255, top.GetBackgroundAlpha()) << "type " << type;
        float d[4];
        top.GetDrawnRect(d[0], d[1], d[2], d[3]);
        EXPECT_EQ(rect({10, 20, 100, 80}), rect(d)) << "type " << type;
        top.StartTransition(Top::kTransitionOut);
        top.GetTransition().Update(&top, 0.0f);
        EXPECT_EQ(Top::kTransitionHidden, top.GetTransitionState()) << "type " << type;
    }
    // Mid-transition a phase of no length is a step: the slide is done the moment it starts.
    Top top("top");
    top.UpdatePlacement(10, 20, 100, 80, 0);
    // The slide begins and ends at 0.5, so at 0.4 it has not started and the window waits one full
    // width off the left edge, at x -100.
    const float slide[2] = {0.5f, 0.5f};
    top.SetTransitionParams(Top::kTransitionSlideLeft, slide);
    top.StartTransition(Top::kTransitionIn);
    top.GetTransition().Update(&top, 0.4f);
    float d[4];
    top.GetDrawnRect(d[0], d[1], d[2], d[3]);
    EXPECT_EQ(-100.0f, d[0]);
    EXPECT_FALSE(std::isnan(d[0]));
}
