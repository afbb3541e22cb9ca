// Windows drawn headless by the OpenGL backend through the screen manager:
// a nine-piece border at three alignments; a slide, a fade and an expand
// stopped halfway; the button, checkbox and slider in each visual state in a
// grid; a bordered text window. References under images/ are regenerated with
// QORV_UPDATE_REFERENCE_IMAGES=1 and looked at before they are checked in.
#include "engine/2d/SpriteBank.h"
#include "engine/2d/SpriteBankManager.h"
#include "engine/gfx/texture/RasterDictionaryFile.h"
#include "engine/gfx/texture/RasterManager.h"
#include "engine/gui/ButtonWidget.h"
#include "engine/gui/CheckboxWidget.h"
#include "engine/gui/GridWidget.h"
#include "engine/gui/GuiLibraries.h"
#include "engine/gui/PackingWidget.h"
#include "engine/gui/ScreenManager.h"
#include "engine/gui/SliderWidget.h"
#include "engine/gui/TextLabelWidget.h"
#include "engine/gui/TopLevelWidget.h"
#include "tests/engine/gfx/RenderImageFixture.h"
#include "tests/engine/gui/GuiTestSupport.h"
#include "tests/support/HeadlessFrame.h"
#include "tools/lib/2d/MetricsWriter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace Gx = Qorv::Gx;
using Qorv::ScreenManager;
using Qorv::TopLevelWidget;
using Qorv::Widget;
using Top = TopLevelWidget;

namespace {

// Colours are packed with red in the top byte and alpha in the lowest. The page loader unpacks
// this layout, packed() builds it and the pixel checks compare against it, so a change of order
// has to reach them together.
constexpr uint32_t kRed = 0xFF0000FFu, kGreen = 0x00FF00FFu, kYellow = 0xFFFF00FFu, kMagenta = 0xFF00FFFFu,
                   kWhite = 0xFFFFFFFFu, kBlue = 0x2828A0FFu, kBlack = 0x000000FFu;

// Page "Frame0", 24 x 24: nine cells of 8 x 8, the corners red (top left),
// green (top right), magenta (bottom right) and yellow (bottom left), the
// edges white, the centre blue.
uint32_t loadFramePage()
{
    // The page is built in memory and sent through the dictionary writer and reader, so the test
    // needs no asset file. SetUp takes a result of 0 as a failed load.
    Qorv::Tools::SRasterImage image;
    image.name = "Frame0";
    image.width = image.height = 24;
    image.format = Qorv::ColorFormat::kR8G8B8A8;
    // The first index is the row and the second the column: pixel (17, 3) reads cells[0][2], the
    // green top right corner.
    const uint32_t cells[3][3] = {{kRed, kWhite, kGreen}, {kWhite, kBlue, kWhite}, {kYellow, kWhite, kMagenta}};
    for (uint32_t y = 0; y < 24; ++y)
        for (uint32_t x = 0; x < 24; ++x)
        {
            const uint32_t c = cells[y / 8][x / 8];
            // Shifting from the top byte down gives R, G, B, A order whatever the host's byte
            // order: kGreen, 0x00FF00FF, becomes 00 FF 00 FF.
            image.rgba.insert(image.rgba.end(), {uint8_t(c >> 24), uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c)});
        }
    Qorv::Tools::TextureDictionaryWriter writer;
    writer.AddRaster(image);
    std::vector<uint8_t> bytes = writer.Bytes();
    // The stream is opened on the vector's own memory, so bytes has to stay alive and unchanged
    // until Read returns.
    Qorv::MemSerialData stream;
    stream.Open(bytes.data(), static_cast<unsigned>(bytes.size()), nullptr);
    return Qorv::RasterDictionaryFile::Read(stream, nullptr);
}

// The nine cells as definitions in the order of the background pieces.
std::string frameMetrics()
{
    // The centre comes first, then the ring clockwise from the top left corner round to the west
    // edge. Window() and the controls test use one index both for the piece and for its sprite in
    // the bank, so reordering this table would put the wrong cell in a slot.
    const int cell[Top::kBackgroundCount][2] = {{8, 8},   {0, 0},  {8, 0},  {16, 0}, {16, 8},
                                                {16, 16}, {8, 16}, {0, 16}, {0, 8}};
    Qorv::Tools::MetricsWriter metrics("Frame", 1);
    for (unsigned i = 0; i < Top::kBackgroundCount; ++i)
        metrics.Image(int(i), cell[i][0], cell[i][1], 8, 8);
    return metrics.Text();
}

// "GuiFont": 'A' is the white north edge cell of the frame page, ' ' the blue centre.
std::string fontMetrics()
{
    return Qorv::Tools::MetricsWriter("Frame", 1).Glyph('A', 8, 0, 8, 8, 0).Glyph(' ', 8, 8, 8, 8, 0).Text();
}

// Fixture that owns what the windows draw with: the frame page, the bank cut from it, the font
// bank and a fresh screen manager. SetUp builds them in order of dependence, and TearDown releases
// the windows first and the render context last.
struct GuiImageTest : QorvTest::RenderImageTest
{
    uint32_t muPage = 0;
    Qorv::SpriteBank mBank;
    unsigned muFont = Qorv::SpriteBankManager::kNoBank;
    std::unique_ptr<QorvTest::ScreenManagerReset> mpScreens;
    // Owns the windows, since the screen manager is handed raw pointers. Holding them by
    // unique_ptr keeps those pointers valid when the vector grows.
    std::vector<std::unique_ptr<Top>> mWindows;

    void SetUp() override
    {
        // A skip inside the base SetUp returns from that function alone, so this one has to ask
        // IsSkipped() itself before it touches the render context.
        HeadlessGxTest::SetUp();
        if (IsSkipped())
            return;
        StartRenderContext();
        // Opaque black is the same value as kBlack, which is why pixels outside the windows can be
        // compared exactly.
        Gx::SetCopyClear(0, 0, 0, 255);
        Gx::CopyDisp(true);
        muPage = loadFramePage();
        ASSERT_NE(0u, muPage);
        // The metrics are written for "Frame" and the raster is called "Frame0", so the page is
        // loaded before either bank is created from its metrics.
        ASSERT_EQ(1, mBank.Create(frameMetrics().c_str(), nullptr, 0));
        // The font goes into the manager under a name because text resources and labels ask for
        // "GuiFont" by name. The frame bank is handed to sprites by pointer and needs no entry
        // there.
        muFont = Qorv::SpriteBankManager::Instance().AllocateBank("GuiFont");
        Qorv::SpriteBank* font = Qorv::SpriteBankManager::Instance().GetBankByID(muFont);
        ASSERT_NE(nullptr, font);
        ASSERT_EQ(1, font->Create(fontMetrics().c_str(), nullptr, 0));
        mpScreens = std::make_unique<QorvTest::ScreenManagerReset>(); // its renderer draws into this context
    }
    void TearDown() override
    {
        // TearDown also runs after a skipped SetUp or one stopped by a failed assertion, so it
        // checks for the GPU here and for the font and the page below before releasing them.
        if (!Qorv::Platform::GpuIsUp())
            return;
        // The order matters: the windows' sprites point into mBank, so the windows and the screen
        // manager's renderer go before the banks, the banks before the page they were cut from,
        // and the context last.
        mWindows.clear();
        mpScreens.reset();
        if (Qorv::SpriteBank* font = Qorv::SpriteBankManager::Instance().GetBankByID(muFont))
            font->Destroy();
        Qorv::SpriteBankManager::Instance().ReleaseBank(muFont);
        mBank.Destroy();
        if (muPage)
            Qorv::RasterManager::GetInstance()->RemoveRef(muPage, nullptr);
        RestoreStartUpStage();
        StopRenderContext();
    }

    // A window with the nine-piece frame 8 pixels thick, its top left at the
    // alignment's corner moved by the offset.
    Top* Window(Top::XAlignment ax, Top::YAlignment ay, float ox, float oy, float w, float h)
    {
        // The caller gets a borrowed pointer, which stays valid until TearDown clears mWindows.
        mWindows.push_back(std::make_unique<Top>("window"));
        Top* top = mWindows.back().get();
        for (uint32_t i = 0; i < Top::kBackgroundCount; ++i)
            top->SetBackgroundSprite(static_cast<Top::BackgroundSpriteId>(i), &mBank, i);
        // The border is as thick as a cell is wide, so the corners are drawn at their own size and
        // a pixel check a few pixels in from a corner finds one flat colour.
        top->SetBorder(8, 8);
        top->SetXAlignment(ax);
        top->SetYAlignment(ay);
        // The offset is in screen directions, not inwards from the aligned edge. A window 120 wide
        // aligned right with ox = -20 starts at 640 - 120 - 20 = 500.
        top->SetOffset(ox, oy);
        top->SetWidth(w);
        top->SetHeight(h);
        return top;
    }
    std::vector<uint8_t> Shown()
    {
        // The drawn frame has to be copied out before ReadShownFrame can see it, so these three
        // calls keep this order. The tests call Update first, so that the windows are laid out by
        // then.
        ScreenManager::Instance().Render();
        Gx::CopyDisp(true);
        return QorvTest::ReadShownFrame(QorvTest::kFrameWidth, QorvTest::kFrameHeight);
    }
    static uint32_t At(const std::vector<uint8_t>& rgba, unsigned x, unsigned y)
    {
        return QorvTest::PixelAt(rgba, QorvTest::kFrameWidth, x, y);
    }
};

// Compares red, green and blue one by one, each within the tolerance, inclusive. The shift starts
// at 8, so the alpha byte is ignored and expected values may end in 00. The casts to int keep a
// difference below zero from wrapping.
bool near(uint32_t a, uint32_t b, int tolerance)
{
    for (int shift = 8; shift < 32; shift += 8)
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > tolerance)
            return false;
    return true;
}

} // namespace

TEST_F(GuiImageTest, ANinePieceFrameSurroundsWindowsAtThreeAlignments)
{
    ScreenManager& screens = ScreenManager::Instance();
    // The three rectangles don't overlap, so the order in which the windows are managed can't
    // change a sampled pixel.
    screens.Manage(Window(Top::kAlignLeft, Top::kAlignTop, 20, 20, 160, 100), ScreenManager::kPositionBack);
    screens.Manage(Window(Top::kAlignCentreX, Top::kAlignCentreY, 0, 0, 200, 120), ScreenManager::kPositionBack);
    screens.Manage(Window(Top::kAlignRight, Top::kAlignBottom, -20, -20, 120, 80), ScreenManager::kPositionBack);
    screens.Update(1.0f / 30.0f);
    const std::vector<uint8_t> pixels = Shown();

    // Top left at (20, 20): every piece in its place, the corners upright.
    EXPECT_EQ(kRed, At(pixels, 24, 24));
    // The window covers 20 to 180 across and 20 to 120 down, so its borders are 20 to 28 and 172
    // to 180 across, 20 to 28 and 112 to 120 down. The samples at 24, 175 and 115 fall inside
    // them, while 100 and 70 lie between.
    EXPECT_EQ(kWhite, At(pixels, 100, 24));
    EXPECT_EQ(kGreen, At(pixels, 175, 24));
    EXPECT_EQ(kWhite, At(pixels, 24, 70));
    EXPECT_EQ(kBlue, At(pixels, 100, 70));
    EXPECT_EQ(kWhite, At(pixels, 175, 70));
    EXPECT_EQ(kYellow, At(pixels, 24, 115));
    EXPECT_EQ(kMagenta, At(pixels, 175, 115));
    EXPECT_EQ(kBlack, At(pixels, 185, 70)) << "nothing right of it";
    // Centred: (220, 180) to (420, 300).
    EXPECT_EQ(kRed, At(pixels, 223, 183));
    // (640 - 200) / 2 = 220 and (480 - 120) / 2 = 180 give the corner. The right border is then
    // 412 to 420 and the bottom one 292 to 300.
    EXPECT_EQ(kGreen, At(pixels, 416, 183));
    EXPECT_EQ(kMagenta, At(pixels, 416, 296));
    EXPECT_EQ(kBlack, At(pixels, 218, 240));
    // Right and bottom, 20 pixels in: (500, 380) to (620, 460).
    EXPECT_EQ(kYellow, At(pixels, 504, 456));
    EXPECT_EQ(kMagenta, At(pixels, 616, 456));
    EXPECT_EQ(kBlack, At(pixels, 630, 456));
    // The samples above pin exact colours at a few points; the reference image covers the rest of
    // the frame.
    QorvTest::ExpectLikeReferenceImage(__FILE__, "borders.png", pixels, QorvTest::kFrameWidth, QorvTest::kFrameHeight);
}

TEST_F(GuiImageTest, ASlideAFadeAndAnExpandStoppedHalfway)
{
    ScreenManager& screens = ScreenManager::Instance();
    struct
    {
        Top::TransitionType type;
        Top::YAlignment ay;
        float oy;
        // Values left out of a row's list are zero, so the slide and the fade pass 0, 1, 0, 0.
        float params[4];
    } windows[] = {
        {Top::kTransitionSlideRight, Top::kAlignTop, 40, {0.0f, 1.0f}},
        {Top::kTransitionFade, Top::kAlignCentreY, 0, {0.0f, 1.0f}},
        {Top::kTransitionExpandBoth, Top::kAlignBottom, -40, {0.0f, 1.0f, 1.0f}},
    };
    for (const auto& w : windows)
    {
        Top* top = Window(Top::kAlignLeft, w.ay, 40, w.oy, 200, 100);
        top->SetTransitionParams(w.type, w.params);
        // A red block inside, faded in by the transition's child factor.
        QorvTest::TestLeaf* inside = static_cast<QorvTest::TestLeaf*>(top->CreateChild(Widget::kTypeLabel, "inside"));
        // The pads inset the sprite within the leaf's placement, which leaves blue visible between
        // the frame and the red block for the checks below.
        inside->SetXPad(40);
        inside->SetYPad(20);
        inside->mSprite.SetSprite(&mBank, Top::kBackgroundNorthWest);
        screens.Manage(top, ScreenManager::kPositionBack);
    }
    // One step of 0.5 brings the three transitions, set up with 0 and 1, to their midpoints
    // together, so a single frame shows them all.
    screens.Update(0.5f);
    const std::vector<uint8_t> pixels = Shown();

    // The slide from the right is halfway: x = 40 x 0.5 + 0.5 x (640 + 200) = 440; its child is in.
    EXPECT_EQ(kBlack, At(pixels, 436, 60));
    // The corner piece covers 440 to 448 across and 40 to 48 down. The window's middle is (540,
    // 90), where the child hides the blue centre.
    EXPECT_EQ(kRed, At(pixels, 444, 44));
    EXPECT_EQ(kRed, At(pixels, 540, 90)) << "the child";
    // The fade is at half alpha over black, its child too.
    EXPECT_TRUE(near(0x14145000u, At(pixels, 60, 215), 3)) << std::hex << At(pixels, 60, 215);
    // The fade is applied twice here. The blue 2828A0 over black at half alpha gives 141450, and
    // the red child at alpha 127 over that gives 127 + 10 = 0x89 for red, with 0x0A and 0x28 left
    // of green and blue.
    EXPECT_TRUE(near(0x890A2800u, At(pixels, 140, 240), 3)) << std::hex << At(pixels, 140, 240);
    // The expand is half grown about its centre, (90, 365) 100 x 50; its child not yet in.
    EXPECT_EQ(kBlack, At(pixels, 86, 390));
    // The full window would be (40, 340) 200 x 100, with its centre at (140, 390). Halving it
    // about that point puts the corner piece at 90 to 98 across and 365 to 373 down. Blue at the
    // centre shows the child is still hidden, as it would be red there.
    EXPECT_EQ(kRed, At(pixels, 93, 368));
    EXPECT_EQ(kBlue, At(pixels, 140, 390));
    QorvTest::ExpectLikeReferenceImage(__FILE__, "transitions.png", pixels, QorvTest::kFrameWidth,
                                       QorvTest::kFrameHeight);
}

namespace {

std::vector<unsigned short> units(const char* s)
{
    // Widens plain ASCII to 16-bit units and adds the terminating zero. The callers pass data() of
    // the temporary result, so that pointer is valid only until the end of the calling statement.
    std::vector<unsigned short> out(s, s + std::strlen(s));
    out.push_back(0);
    return out;
}

// One tint per visual state: Disabled, DisabledSelected, Normal, Selected, Pressed.
const Qorv::Color kStateTints[Widget::kStateCount] = {Qorv::Color(110, 110, 110, 255), Qorv::Color(110, 110, 255, 255),
                                                      Qorv::Color(255, 255, 255, 255), Qorv::Color(255, 255, 0, 255),
                                                      Qorv::Color(0, 255, 255, 255)};

uint32_t packed(const Qorv::Color& c)
{
    // Alpha is set to opaque whatever the colour holds: (110, 110, 255) becomes 0x6E6EFFFF.
    return uint32_t(c.r) << 24 | uint32_t(c.g) << 16 | uint32_t(c.b) << 8 | 0xFFu;
}

// Flags giving the state: disabled, disabled and selected, normal, selected, pressed.
void putInState(Widget* widget, Widget::WidgetState state)
{
    // The states are reached through the widget's own calls. Normal matches none of the three
    // conditions and leaves the widget as it was created.
    if (state == Widget::kStateDisabled || state == Widget::kStateDisabledSelected)
        widget->Enable(false);
    if (state == Widget::kStateDisabledSelected || state == Widget::kStateSelected || state == Widget::kStatePressed)
        widget->Select(true, Widget::kLinkNone, nullptr);
    // Pressed comes in two steps: the condition above has already selected the widget, and the
    // accept input then presses it.
    if (state == Widget::kStatePressed)
        widget->HandleInput(Qorv::kUserInputAccept);
}

} // namespace

TEST_F(GuiImageTest, EachControlDrawsTheResourceSetOfItsVisualState)
{
    // Comes before the first CreateChild of this test. The transitions test does without it
    // because its one child kind is registered by ScreenManagerReset.
    lib_gui_init();
    ScreenManager& screens = ScreenManager::Instance();
    Top* top = Window(Top::kAlignCentreX, Top::kAlignCentreY, 0, 0, 600, 440);
    auto* grid = static_cast<Qorv::GridWidget*>(top->CreateChild(Widget::kTypeGrid, "grid"));
    ASSERT_NE(nullptr, grid);
    grid->SetDimensions(3, Widget::kStateCount);
    std::vector<Widget*> buttons, checkboxes, sliders;
    for (uint16_t row = 0; row < Widget::kStateCount; ++row)
    {
        auto* button =
            static_cast<Qorv::ButtonWidget*>(grid->CreateGriddedChild(Widget::kTypeButton, "button", 0, row));
        auto* box = static_cast<Qorv::CheckboxWidget*>(grid->CreateGriddedChild(Widget::kTypeCheckbox, "box", 1, row));
        auto* slider =
            static_cast<Qorv::SliderWidget*>(grid->CreateGriddedChild(Widget::kTypeSlider, "slider", 2, row));
        ASSERT_TRUE(button && box && slider);
        button->SetWidth(120);
        button->SetHeight(16);
        button->SetEdge(8, 8);
        box->SetBoxSize(24, 24);
        // Rows 1 and 3 are checked and rows 0, 2 and 4 are not; the last checks of the test rely
        // on this.
        box->SetChecked(row % 2 == 1);
        box->GetLook().mFrameEdges = {4, 4, 4, 4};
        box->GetLook().mContentMargins = {6, 6, 6, 6};
        box->GetLook().mfLineHeight = 16;
        // The five rows give 0, 0.25, 0.5, 0.75 and 1, so both ends of the track are drawn.
        // Dividing by a float avoids integer division, which would leave 0 for the first four.
        slider->SetValue(row / 4.0f);
        slider->SetThumbSize(12, 20);
        slider->SetTrack(100, 8, 8);
        slider->GetLook().mfLineHeight = 16;
        // Only the set of the row's state gets its looks: the others stay
        // invalid, out of the renderer (whose 384 places all the sets would overflow).
        {
            const auto state = static_cast<Widget::WidgetState>(row);
            const Qorv::Color& tint = kStateTints[row];
            for (unsigned i = 0; i < Top::kBackgroundCount; ++i)
            {
                Qorv::SpriteResource& piece = button->GetFramePiece(state, i);
                piece.SetSprite(&mBank, i);
                piece.SetColor(tint);
                // Both variants get their looks, although a row shows just the one that matches
                // its checked flag.
                for (bool checked : {false, true})
                {
                    Qorv::SpriteResource& boxPiece =
                        box->GetSprite(state, checked, Qorv::CheckboxWidget::kSpriteFrame + i);
                    boxPiece.SetSprite(&mBank, i);
                    boxPiece.SetColor(tint);
                }
                Qorv::SpriteResource& sliderPiece = slider->GetSprite(state, Qorv::SliderWidget::kSpriteFrame + i);
                sliderPiece.SetSprite(&mBank, i);
                sliderPiece.SetColor(tint);
            }
            for (bool checked : {false, true})
            {
                // Unchecked: the blue centre cell; checked: the red corner.
                Qorv::SpriteResource& mark = box->GetSprite(state, checked, Qorv::CheckboxWidget::kSpriteBox);
                // The mark is given no tint, so the checks at the end can compare it with kRed and
                // kBlue exactly, even in the disabled and selected row, whose tint would darken
                // the red.
                mark.SetSprite(&mBank, checked ? Top::kBackgroundNorthWest : Top::kBackgroundCentre);
                Qorv::GuiTextResource& caption = box->GetCaption(state, checked);
                caption.SetSpriteBank("GuiFont");
                caption.SetString(units(checked ? "AAA" : "A").data());
                caption.SetColor(tint);
            }
            const unsigned trackCells[4] = {Top::kBackgroundWest, Top::kBackgroundNorth, Top::kBackgroundEast,
                                            Top::kBackgroundSouthEast};
            for (unsigned part = 0; part < 4; ++part)
            {
                Qorv::SpriteResource& sprite = slider->GetSprite(state, part);
                sprite.SetSprite(&mBank, trackCells[part]);
                // The west, north and east cells are white and so take on the tint unchanged. The
                // thumb is left at full white, which keeps its cell's own colour in each state.
                sprite.SetColor(part == Qorv::SliderWidget::kSpriteThumb ? Qorv::Color(255, 255, 255, 255) : tint);
            }
            for (Qorv::GuiTextResource* caption : {&button->GetCaption(state), &slider->GetCaption(state)})
            {
                caption->SetSpriteBank("GuiFont");
                caption->SetString(units("AA").data());
                // Black turns the white glyph cell black, so the caption stands out from the blue
                // centre whatever the state.
                caption->SetColor(Qorv::Color(0, 0, 0, 255));
            }
        }
        const auto state = static_cast<Widget::WidgetState>(row);
        for (Widget* w : {static_cast<Widget*>(button), static_cast<Widget*>(box), static_cast<Widget*>(slider)})
            putInState(w, state);
        buttons.push_back(button);
        checkboxes.push_back(box);
        sliders.push_back(slider);
    }
    screens.Manage(top, ScreenManager::kPositionBack);
    screens.Update(1.0f / 30.0f);
    const std::vector<uint8_t> pixels = Shown();

    for (unsigned row = 0; row < Widget::kStateCount; ++row)
    {
        SCOPED_TRACE(testing::Message() << "state " << row);
        // The state is asked of the button alone; the checkbox and the slider are judged by the
        // tint they draw.
        EXPECT_EQ(row, buttons[row]->GetState());
        const uint32_t tint = packed(kStateTints[row]);
        float x, y, w, h;
        buttons[row]->GetPlacement(x, y, w, h);
        // The north edge of the frame in the state's tint, the caption black in the blue centre.
        EXPECT_TRUE(near(tint, At(pixels, unsigned(x + w * 0.25f), unsigned(y + 3)), 2))
            << std::hex << At(pixels, unsigned(x + w * 0.25f), unsigned(y + 3));
        // The caption is two centred glyphs, so 4 pixels left of the middle lands in the first
        // one.
        EXPECT_EQ(kBlack, At(pixels, unsigned(x + w * 0.5f - 4), unsigned(y + h * 0.5f)));
        checkboxes[row]->GetPlacement(x, y, w, h);
        // The checkbox frame is only 4 thick, so the sample is taken 1 pixel down.
        EXPECT_TRUE(near(tint, At(pixels, unsigned(x + w * 0.5f), unsigned(y + 1)), 2));
        // The track, clear of the thumb at every value.
        sliders[row]->GetPlacement(x, y, w, h);
        EXPECT_TRUE(near(tint, At(pixels, unsigned(x + 67), unsigned(y + h * 0.5f)), 2))
            << std::hex << At(pixels, unsigned(x + 67), unsigned(y + h * 0.5f));
    }
    // The checked boxes (odd rows) show the red cell, the unchecked the blue one.
    float x, y, w, h;
    checkboxes[1]->GetPlacement(x, y, w, h);
    // The box sits at the right end, inside the 6 pixel margin. Going back another 12, half of its
    // 24, reaches its middle.
    EXPECT_EQ(kRed, At(pixels, unsigned(x + w - 6 - 12), unsigned(y + h * 0.5f)));
    checkboxes[2]->GetPlacement(x, y, w, h);
    EXPECT_EQ(kBlue, At(pixels, unsigned(x + w - 6 - 12), unsigned(y + h * 0.5f)));
    QorvTest::ExpectLikeReferenceImage(__FILE__, "controls.png", pixels, QorvTest::kFrameWidth, QorvTest::kFrameHeight);
}

TEST_F(GuiImageTest, ATextWindowDrawsItsLinesInsideItsBorderedBox)
{
    lib_gui_init();
    ScreenManager& screens = ScreenManager::Instance();
    // The width and height of 0 are no mistake: with kFlagGrowToRequired the window takes its size
    // from its content, plus the border.
    Top* top = Window(Top::kAlignCentreX, Top::kAlignBottom, 0, -40, 0, 0);
    top->SetFlags(Top::kFlagGrowToRequired | Top::kFlagNeverFocus);
    auto* container = static_cast<Qorv::PackingWidget*>(top->CreateChild(Widget::kTypePacking, "TextWindowContainer"));
    ASSERT_NE(nullptr, container);
    auto* label = static_cast<Qorv::TextLabelWidget*>(container->CreatePackedChild(
        Widget::kTypeTextLabel, "TextWindowText", Qorv::PackingWidget::kSideBottom, Qorv::PackingWidget::kFillNone,
        true, Qorv::PackingWidget::kXAlignCentre, Qorv::PackingWidget::kYAlignCentre));
    ASSERT_NE(nullptr, label);
    label->SetSpriteBank("GuiFont");
    // A glyph is 16 wide at this line height, so the 12 characters need 192 and don't fit in 150.
    // The text breaks after "AAAA AAAA", which gives the two lines.
    label->SetString(units("AAAA AAAA AA").data());
    label->SetWidth(150);
    label->SetHeight(16);
    label->SetXPad(6);
    label->SetYPad(4);
    screens.Manage(top, ScreenManager::kPositionBack);
    screens.Update(1.0f / 30.0f);
    const std::vector<uint8_t> pixels = Shown();

    // Two lines of 16 in a label 150 + 12 wide: the box is 178 x 56, centred, 40 above the bottom.
    float x, y, w, h;
    // The width is 150 + 2 x 6 + 2 x 8 = 178 and the height 2 x 16 + 2 x 4 + 2 x 8 = 56.
    top->GetDrawnRect(x, y, w, h);
    EXPECT_FLOAT_EQ(178, w);
    EXPECT_FLOAT_EQ(56, h);
    EXPECT_FLOAT_EQ(320 - 89, x);
    EXPECT_FLOAT_EQ(480 - 40 - 56, y);
    EXPECT_EQ(kRed, At(pixels, unsigned(x + 2), unsigned(y + 2)));
    EXPECT_EQ(kMagenta, At(pixels, unsigned(x + w - 2), unsigned(y + h - 2)));
    // 10 across is 2 past the border and still in the label's 6 pixel pad, so no glyph can cover
    // the blue.
    EXPECT_EQ(kBlue, At(pixels, unsigned(x + 10), unsigned(y + h * 0.5f)));
    // The first line's glyphs are white, centred: "AAAA AAAA" is 144 of the 150.
    EXPECT_EQ(kWhite, At(pixels, unsigned(x + 8 + 6 + 3 + 8), unsigned(y + 8 + 4 + 8)));
    EXPECT_EQ(kBlack, At(pixels, unsigned(x + w + 4), unsigned(y + 8))) << "nothing beside the box";
    QorvTest::ExpectLikeReferenceImage(__FILE__, "text_window.png", pixels, QorvTest::kFrameWidth,
                                       QorvTest::kFrameHeight);
}
