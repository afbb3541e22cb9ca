// The leaf widgets: sprite and text labels, the render area's source
// rectangle, and the button, checkbox and slider with their input, sizes,
// caption arrangements, columns and per-state resource sets.
#include "engine/2d/SpriteBank.h"
#include "engine/2d/SpriteBankManager.h"
#include "engine/gfx/texture/Raster.h"
#include "engine/gfx/texture/Texture.h"
#include "engine/gui/ButtonWidget.h"
#include "engine/gui/CheckboxWidget.h"
#include "engine/gui/LabelWidget.h"
#include "engine/gui/RenderAreaWidget.h"
#include "engine/gui/SliderWidget.h"
#include "engine/gui/TextLabelWidget.h"
#include "tests/engine/gui/GuiTestSupport.h"
#include "tools/lib/2d/MetricsWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Qorv::ButtonWidget;
using Qorv::CheckboxWidget;
using Qorv::SliderWidget;
using Qorv::Widget;
using Look = Qorv::ControlLayout::SCaptionedLook;

namespace {

// "CtlFont": glyphs 8 x 16 texels, so at a line height of 20 each is 10 wide.
struct ControlWidgetTest : testing::Test
{
    QorvTest::ScreenManagerReset mScreens;
    unsigned muFont = Qorv::SpriteBankManager::kNoBank;

    void SetUp() override
    {
        // The bank is found again by this name when Caption sets a text's font, and by its ID in
        // TearDown.
        muFont = Qorv::SpriteBankManager::Instance().AllocateBank("CtlFont");
        // The font has just the space and 'A', so the captions in these tests are built from those
        // two. A glyph's width is 8 / 16 x 20 = 10, which makes "AAAA" 40 wide.
        const std::string metrics =
            Qorv::Tools::MetricsWriter().Glyph(' ', 0, 0, 8, 16, 4).Glyph('A', 8, 0, 8, 16, 4).Text();
        Qorv::SpriteBank* bank = Qorv::SpriteBankManager::Instance().GetBankByID(muFont);
        ASSERT_NE(nullptr, bank);
        ASSERT_TRUE(bank->Create(metrics.c_str(), nullptr, 0));
    }
    void TearDown() override
    {
        // The lookup may give null, for instance if SetUp stopped early. The bank's content is
        // destroyed before its ID is released, since the ID is what finds it.
        if (Qorv::SpriteBank* bank = Qorv::SpriteBankManager::Instance().GetBankByID(muFont))
            bank->Destroy();
        Qorv::SpriteBankManager::Instance().ReleaseBank(muFont);
    }
    // Widens char by char, which suits the plain ASCII captions used here. The closing zero is
    // needed because SetString gets a bare pointer with no length.
    static std::vector<unsigned short> Units(const std::string& s)
    {
        std::vector<unsigned short> out(s.begin(), s.end());
        out.push_back(0);
        return out;
    }
    static void Caption(Qorv::GuiTextResource& text, const std::string& s)
    {
        text.SetSpriteBank("CtlFont");
        // The temporary vector lives until the end of this statement, so its pointer is good for
        // the call and no longer.
        text.SetString(Units(s).data());
    }
    // The widget's name and the reason go into the failure message, as one test calls this several
    // times on different widgets.
    static void Required(Widget& widget, float width, float height, const char* why = "")
    {
        float w, h;
        widget.GetRequiredSpace(w, h);
        EXPECT_FLOAT_EQ(width, w) << widget.GetName() << " " << why;
        EXPECT_FLOAT_EQ(height, h) << widget.GetName() << " " << why;
    }
    static void ExpectAt(const Qorv::DrawableResource& resource, float x, float y)
    {
        float rx, ry;
        resource.GetPosition(rx, ry);
        EXPECT_FLOAT_EQ(x, rx);
        EXPECT_FLOAT_EQ(y, ry);
    }
    // Reads the flag of the underlying sprite, so it tells what would be drawn and not what the
    // widget believes about its state.
    static bool Hidden(const Qorv::SpriteResource& sprite)
    {
        return (sprite.GetSprite().GetFlags() & Qorv::Sprite::kFlagHidden) != 0;
    }
};

} // namespace

TEST_F(ControlWidgetTest, ASliderStepsWithinItsRangeAndReportsEveryStep)
{
    SliderWidget slider("slider");
    QorvTest::EventLog log;
    log.Watch(slider);
    // One step is 0.1 of the 0 to 1 range, so 0.95 + 0.1 is cut to 1.0. The later step down from
    // 1.0 lands on 0.9, not on 0.95, as the overshoot is not remembered.
    slider.SetValue(0.95f);
    EXPECT_EQ(&slider, slider.HandleInput(Qorv::kUserInputRight));
    EXPECT_FLOAT_EQ(1.0f, slider.GetValue());
    EXPECT_EQ(&slider, slider.HandleInput(Qorv::kUserInputRight));
    EXPECT_FLOAT_EQ(1.0f, slider.GetValue()) << "kept at the maximum";
    slider.HandleInput(Qorv::kUserInputLeft);
    EXPECT_FLOAT_EQ(0.9f, slider.GetValue());
    // Three inputs give three events, including the second one, which left the value at 1.0. The
    // direct SetValue call reported nothing.
    EXPECT_EQ((std::vector<Widget::WidgetEvent>{Widget::kEventValueChanged, Widget::kEventValueChanged,
                                                Widget::kEventValueChanged}),
              log.Events());
    EXPECT_EQ(nullptr, slider.HandleInput(Qorv::kUserInputUp)) << "no link above: the selection stays";
}

TEST_F(ControlWidgetTest, ACheckboxTogglesOnLeftAndRightAndFollowsLinksUpAndDown)
{
    CheckboxWidget box("box"), below("below");
    QorvTest::EventLog log;
    log.Watch(box);
    box.HandleInput(Qorv::kUserInputLeft);
    EXPECT_TRUE(box.IsChecked());
    box.HandleInput(Qorv::kUserInputRight);
    EXPECT_FALSE(box.IsChecked());
    EXPECT_EQ((std::vector<Widget::WidgetEvent>{Widget::kEventValueChanged, Widget::kEventValueChanged}), log.Events());
    // Up and down do not toggle. HandleInput returns the linked widget, which becomes selected, or
    // null when there is no link in that direction.
    EXPECT_EQ(nullptr, box.HandleInput(Qorv::kUserInputUp));
    box.SetLink(Widget::kLinkDown, &below);
    EXPECT_EQ(&below, box.HandleInput(Qorv::kUserInputDown));
    EXPECT_TRUE(below.IsSelected());
}

TEST_F(ControlWidgetTest, ControlsMeasureTheirCaptionBodyGapPadsAndMargins)
{
    SliderWidget slider("slider");
    float bodyWidth, bodyHeight;
    slider.GetBodySize(bodyWidth, bodyHeight);
    EXPECT_FLOAT_EQ(110, bodyWidth);
    EXPECT_FLOAT_EQ(10, bodyHeight);
    Caption(slider.GetCaption(Widget::kStateNormal), "AAAA");
    // Side by side the widths add up: caption 40, body 110, gap 15. The height is the larger of
    // caption 20 and body 10.
    Required(slider, 40 + 110 + 15, 20);

    CheckboxWidget box("box");
    Caption(box.GetCaption(Widget::kStateNormal, false), "AAAA");
    box.GetLook().muArrangement = Qorv::ControlLayout::kCaptionAbove;
    // Stacked, the roles swap: the width is the larger of caption 40 and box 10, and the heights
    // add up as caption 20, gap 10, box 10.
    Required(box, 40, 20 + 10 + 10);
    box.GetLook().mContentMargins = {1, 2, 3, 4};
    box.SetXPad(5);
    // The X pad of 5 counts on both sides, giving 10. The margins add 3 across and 7 down.
    Required(box, 40 + 10 + 3, 40 + 7);
    // 7 names none of the arrangements, so the content counts as 0 x 0 and the margins are what
    // remains.
    box.GetLook().muArrangement = 7;
    box.SetXPad(0);
    Required(box, 3, 7, "an unknown arrangement measures nothing");
    // The checked box has a caption of its own, here six glyphs or 60 wide. It must not affect the
    // size until SetChecked makes it the current one.
    Caption(box.GetCaption(Widget::kStateNormal, true), "AAAAAA");
    box.SetChecked(true);
    box.GetLook().muArrangement = Qorv::ControlLayout::kBodyLeft;
    Required(box, 60 + 10 + 10 + 3, 20 + 7, "the checked caption counts once checked");

    ButtonWidget button("button");
    button.SetHeight(20);
    button.SetEdge(4, 3);
    button.SetInnerPad(2, 1);
    Caption(button.GetCaption(Widget::kStateNormal), "AAAAAAAA");
    // Eight glyphs make 80. The inner pad adds 2 x 2 and 2 x 1, the edge 2 x 4 and 2 x 3, so the
    // whole is 92 x 28.
    Required(button, 80 + 4 + 8, 20 + 2 + 6);
    // The requested width replaces the caption's 80 but not the frame around it: 50 + 4 + 8 = 62.
    button.SetWidth(50);
    Required(button, 50 + 4 + 8, 28, "a requested width wins");
}

TEST_F(ControlWidgetTest, TheFourArrangementsCentreCaptionAndBodyAsAGroup)
{
    // Content 200 x 100 at the origin; caption 40 x 20, box 10 x 10, gap 10.
    struct
    {
        uint32_t arrangement;
        float captionX, captionY, boxX, boxY;
    } cases[] = {
        {Qorv::ControlLayout::kCaptionAbove, 80, 30, 95, 60},
        {Qorv::ControlLayout::kBodyLeft, 90, 40, 70, 45},
        {Qorv::ControlLayout::kBodyAbove, 80, 50, 95, 30},
        {Qorv::ControlLayout::kCaptionLeft, 70, 40, 120, 45},
        {9, 0, 0, 0, 0},
    };
    // With the caption above, the group is 20 + 10 + 10 = 40 high and starts at (100 - 40) / 2 =
    // 30, so the box is at 30 + 20 + 10 = 60; across, each part is centred by itself at 80 and 95.
    // With the caption left, the group is 60 wide, starts at 70 and has the box at 120. The
    // unknown arrangement 9 leaves both parts at the origin.
    for (const auto& c : cases)
    {
        CheckboxWidget box("box");
        box.GetLook().muArrangement = c.arrangement;
        Caption(box.GetCaption(Widget::kStateNormal, false), "AAAA");
        // The order matters: the state selects the resource set, the placement gives the
        // rectangle, and UpdateResources carries both over to the sprites and texts that are read
        // below.
        box.UpdateState();
        box.UpdatePlacement(0, 0, 200, 100, 0);
        box.UpdateResources();
        SCOPED_TRACE(testing::Message() << "arrangement " << c.arrangement);
        ExpectAt(box.GetCaption(Widget::kStateNormal, false), c.captionX, c.captionY);
        ExpectAt(box.GetSprite(Widget::kStateNormal, false, CheckboxWidget::kSpriteBox), c.boxX, c.boxY);
    }
}

TEST_F(ControlWidgetTest, AColumnTooNarrowForItsContentWidensAtTheOthersCost)
{
    float firstStart, firstWidth, secondStart, secondWidth;
    // Less the gap of 10, the columns share 90. Half of that cannot hold the first column's
    // content of 60, so it gets 60, the second starts at 60 + 10 = 70 and is left with 30.
    Qorv::ControlLayout::SplitColumns(0, 100, 0.5f, 10, 60, 10, firstStart, firstWidth, secondStart, secondWidth);
    EXPECT_FLOAT_EQ(60, firstWidth);
    EXPECT_FLOAT_EQ(70, secondStart);
    EXPECT_FLOAT_EQ(30, secondWidth);
    // The mirrored case: the second column needs 60, which leaves 30 for the first and puts the
    // second's start at 30 + 10 = 40.
    Qorv::ControlLayout::SplitColumns(0, 100, 0.5f, 10, 10, 60, firstStart, firstWidth, secondStart, secondWidth);
    EXPECT_FLOAT_EQ(30, firstWidth);
    EXPECT_FLOAT_EQ(40, secondStart);
    EXPECT_FLOAT_EQ(60, secondWidth);

    // A checkbox in columns: the caption right-aligned in the widened first column, the box centred in the second.
    CheckboxWidget box("box");
    Look& look = box.GetLook();
    look.mbColumnLayout = true;
    look.muCaptionAlign = Qorv::ControlLayout::kAlignRight;
    look.muBodyAlign = Qorv::ControlLayout::kAlignCentre;
    Caption(box.GetCaption(Widget::kStateNormal, false), "AAAAAA");
    box.UpdateState();
    box.UpdatePlacement(0, 0, 100, 40, 0);
    box.UpdateResources();
    // The caption is as wide as its widened column, 60, so right alignment still puts it at 0. The
    // box is centred in the 30 from 70 on: 70 + (30 - 10) / 2 = 80. Down the height of 40 they are
    // centred at 10 and 15.
    ExpectAt(box.GetCaption(Widget::kStateNormal, false), 0, 10);
    ExpectAt(box.GetSprite(Widget::kStateNormal, false, CheckboxWidget::kSpriteBox), 80, 15);
}

TEST_F(ControlWidgetTest, TheThumbSitsAtTheValueAlongTheTrackAndAtItsStartForAnEmptyRange)
{
    // Body 110 x 10 alone in a 110 x 10 placement: the track runs from 5 to 105.
    struct
    {
        // The thumb's left edge lies 5 before its point on the track: at 0.5 the point is 5 + 50 =
        // 55 and the thumb is at 50. A value of 3 ends at the maximum, and the range 2..2 has no
        // length to divide by, so the thumb rests at the start.
        float minimum, maximum, value, thumbX;
    } cases[] = {{0, 1, 0.5f, 50}, {0, 1, 0, 0}, {0, 1, 3, 100}, {2, 2, 2, 0}, {2, 2, 7, 0}};
    for (const auto& c : cases)
    {
        SliderWidget slider("slider");
        // Without gap and line height the caption takes no room, and the body fills the 110 x 10
        // placement exactly.
        slider.GetLook().mfGap = 0;
        slider.GetLook().mfLineHeight = 0;
        slider.SetRange(c.minimum, c.maximum);
        slider.SetValue(c.value);
        slider.UpdateState();
        slider.UpdatePlacement(0, 0, 110, 10, 0);
        slider.UpdateResources();
        SCOPED_TRACE(testing::Message() << c.minimum << ".." << c.maximum << " at " << c.value);
        ExpectAt(slider.GetSprite(Widget::kStateNormal, SliderWidget::kSpriteThumb), c.thumbX, 0);
        // The track and its right end stay where they are whatever the value is; the thumb alone
        // moves.
        ExpectAt(slider.GetSprite(Widget::kStateNormal, SliderWidget::kSpriteTrack), 5, 2.5f);
        ExpectAt(slider.GetSprite(Widget::kStateNormal, SliderWidget::kSpriteRightEnd), 105, 2.5f);
    }
}

TEST_F(ControlWidgetTest, AStateChangeSwapsTheShownResourceSet)
{
    ButtonWidget button("button");
    button.UpdateState();
    button.UpdateResources();
    // Each state has frame pieces of its own, and just the current state's set is shown. Pieces 0
    // and 8 stand in for the whole set here.
    EXPECT_FALSE(Hidden(button.GetFramePiece(Widget::kStateNormal, 0)));
    EXPECT_TRUE(Hidden(button.GetFramePiece(Widget::kStateSelected, 0)));
    button.Select(true, Widget::kLinkNone, nullptr);
    button.UpdateState();
    button.UpdateResources();
    EXPECT_TRUE(Hidden(button.GetFramePiece(Widget::kStateNormal, 0)));
    EXPECT_FALSE(Hidden(button.GetFramePiece(Widget::kStateSelected, 8)));
    // Unmapping hides even the current set, and UpdateResources is enough for that; the state has
    // not changed.
    button.Map(false);
    button.UpdateResources();
    EXPECT_TRUE(Hidden(button.GetFramePiece(Widget::kStateSelected, 8)));

    CheckboxWidget box("box");
    box.UpdateState();
    box.UpdateResources();
    EXPECT_FALSE(Hidden(box.GetSprite(Widget::kStateNormal, false, CheckboxWidget::kSpriteBox)));
    // The checked flag picks the set along with the state: the widget stays in its normal state,
    // yet the shown box sprite changes.
    box.HandleInput(Qorv::kUserInputRight);
    box.UpdateState();
    box.UpdateResources();
    EXPECT_TRUE(Hidden(box.GetSprite(Widget::kStateNormal, false, CheckboxWidget::kSpriteBox)));
    EXPECT_FALSE(Hidden(box.GetSprite(Widget::kStateNormal, true, CheckboxWidget::kSpriteBox)));
}

TEST_F(ControlWidgetTest, ATextLabelIsAsWideAsItsLongestLineOrWrapsAtItsWidth)
{
    Qorv::TextLabelWidget label("label");
    label.SetSpriteBank("CtlFont");
    label.SetHeight(20);
    label.SetString(Units("AAAA AAAAAAAAAAAA AA").data());
    // Unwrapped, the 20 characters make one line of 200.
    Required(label, 200, 20);
    label.SetWidth(150);
    // "AAAA" and the twelve glyphs after it would need 170, so the break falls at the first space.
    // The second line, twelve glyphs, a space and two more, is exactly 150 and still fits. Two
    // lines of 20 give 40.
    Required(label, 150, 40, "wrapped into two lines");
    label.SetXPad(3);
    label.SetYPad(2);
    Required(label, 156, 44);

    Qorv::TextLabelWidget noFont("noFont");
    noFont.SetSpriteBank("NoSuchFont");
    noFont.SetString(Units("AAAA").data());
    noFont.SetWidth(42);
    noFont.SetHeight(24);
    Required(noFont, 42, 24, "an invalid text measures nothing: the requested size");
}

TEST_F(ControlWidgetTest, ARenderAreaShowsTheTexturesTopLeftAtItsAspectRatio)
{
    struct
    {
        // The area is 200 x 100. A texture of 512 covers it, so the source rectangle is the area's
        // own size. With 128 the width is cut to 128 and the height follows the 2:1 ratio to 64,
        // not to 100.
        uint32_t side;
        float right, bottom;
    } cases[] = {{512, 200, 100}, {128, 128, 64}};
    for (const auto& c : cases)
    {
        Qorv::Raster* raster = Qorv::Raster::Create();
        ASSERT_TRUE(raster->Allocate(c.side, c.side, 1, Qorv::ColorFormat::kR8G8B8A8, 0, Qorv::Raster::kPoolDefault));
        Qorv::Texture* texture = Qorv::Texture::Create();
        texture->SetRaster(raster);
        // The test gives up its own reference once the texture has the raster, and does the same
        // with the texture once the area has it. From then on the area keeps both alive.
        raster->RemoveRef();
        Qorv::RenderAreaWidget area("area");
        area.SetTexture(texture);
        texture->RemoveRef();
        EXPECT_TRUE(area.GetSprite().IsValid());
        area.SetWidth(200);
        area.SetHeight(100);
        area.UpdateState();
        // The placement has no size of its own, so the 200 x 100 expected below comes from the
        // requested width and height.
        area.UpdatePlacement(10, 10, 0, 0, 0);
        area.UpdateResources();
        float u, v;
        area.GetSprite().GetSprite().GetSourceTopLeft(u, v);
        EXPECT_FLOAT_EQ(0, u);
        EXPECT_FLOAT_EQ(0, v);
        area.GetSprite().GetSprite().GetSourceBottomRight(u, v);
        EXPECT_FLOAT_EQ(c.right, u) << c.side;
        EXPECT_FLOAT_EQ(c.bottom, v) << c.side;
    }
    Qorv::RenderAreaWidget bare("bare");
    bare.SetRenderTargetSubRect(200, 100); // no texture: nothing to do
    EXPECT_FALSE(bare.GetSprite().IsValid());
}

TEST_F(ControlWidgetTest, ALabelFillsItsPlacementLessThePadsAtItsLayer)
{
    Qorv::LabelWidget label("label");
    label.SetWidth(30);
    label.SetHeight(20);
    label.SetXPad(2);
    label.SetYPad(1);
    Required(label, 34, 22);
    label.UpdateState();
    // The position moves in by the pads to 12 and 21, and the width is 50 - 2 x 2 = 46. The height
    // of 10 is below the required 22, so it grows to 22 and leaves 20 between the pads.
    label.UpdatePlacement(10, 20, 50, 10, 3);
    label.UpdateResources();
    ExpectAt(label.GetSprite(), 12, 21);
    EXPECT_FLOAT_EQ(46, label.GetSprite().GetWidth());
    EXPECT_FLOAT_EQ(20, label.GetSprite().GetHeight()) << "the placement grew to the required height";
    EXPECT_EQ(3u, label.GetSprite().GetLayer());
}
