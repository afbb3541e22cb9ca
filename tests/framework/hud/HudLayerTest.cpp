// The HUD layers: anchoring, starting and stopping elements and their atoms,
// hiding, and the nesting of the manager's Hide and Show.
#include "tests/framework/hud/HudTestSupport.h"

#include "engine/2d/Hud.h"
#include "engine/2d/HudElement.h"
#include "engine/2d/HudSprite.h"
#include "engine/2d/HudText.h"
#include "engine/2d/HudTextureSprite.h"
#include "engine/2d/SpriteRenderer.h"
#include "engine/gfx/device/ColorFormat.h"
#include "engine/gfx/texture/Raster.h"
#include "engine/gfx/texture/Texture.h"
#include "framework/hud/CHudSprite.h"
#include "platform/gx/Gx.h"
#include "tests/support/RecordingGxBackend.h"

#include <string>
#include <vector>

namespace {

using QorvTest::HudTest;

// Copies the atom's string up to its terminating zero into a type that compares with u"" literals.
std::u16string text(const Qorv::HudText& atom)
{
    std::u16string out;
    for (const unsigned short* c = atom.GetString(); *c; ++c)
        out.push_back(static_cast<char16_t>(*c));
    return out;
}

TEST(HudElementAnchorTest, TheAnchorFollowsTheAlignmentsOnA640By480FrameBuffer)
{
    struct SCase
    {
        unsigned x, y;
        float posX, posY;
        float anchorX, anchorY;
    };
    // Horizontally 0, 1 and 2 start from 0, 320 and 640; vertically they start from 480, 240 and
    // 0, and the position is added. So (2, 2) with -10 gives 640 - 10 = 630. An unknown horizontal
    // value zeroes x alone, as in the case with 7, while an unknown vertical one, 9, leaves both
    // at 0.
    const SCase cases[] = {
        {2, 2, -10.0f, 0.0f, 630.0f, 0.0f}, {0, 0, 5.0f, -20.0f, 5.0f, 460.0f}, {1, 1, 10.0f, 10.0f, 330.0f, 250.0f},
        {0, 2, 0.0f, 12.0f, 0.0f, 12.0f},   {7, 2, 3.0f, 4.0f, 0.0f, 4.0f},     {0, 9, 3.0f, 4.0f, 0.0f, 0.0f},
    };
    for (const SCase& c : cases)
    {
        Qorv::HudElement element;
        element.SetAlignment(c.x, c.y);
        element.SetPosition(c.posX, c.posY);
        // Neither value is an expected anchor, so an output left unwritten fails the test.
        float x = -1.0f, y = -1.0f;
        element.GetAnchor(x, y);
        EXPECT_EQ(c.anchorX, x) << "alignment " << c.x << "," << c.y;
        EXPECT_EQ(c.anchorY, y) << "alignment " << c.x << "," << c.y;
    }
}

TEST(HudElementAtomTest, AtomsAreSetUpOnlyWhileTheirElementIsStartedAndDrawOnlyWhenShown)
{
    Qorv::SpriteRenderer renderer("Hud", 64, false);
    Qorv::Hud hud;
    Qorv::HudElement element;
    Qorv::HudSprite shown, hiddenAtom;
    // Atoms begin hidden; hiddenAtom is never shown, so it serves as the counterexample
    // throughout.
    shown.SetVisible(true);
    element.SetAlignment(2, 0);
    element.SetPosition(-10.0f, 0.0f);
    shown.SetPosition(-5.0f, -5.0f);
    ASSERT_TRUE(hud.AddElement(&element));
    element.AddSprite(&shown);
    element.AddSprite(&hiddenAtom);
    EXPECT_FALSE(shown.IsSetUp()) << "an atom of a stopped element waits for the start";
    EXPECT_EQ(0u, renderer.GetObjectCount());

    hud.Start(&renderer);
    hud.Update();
    EXPECT_TRUE(shown.IsSetUp());
    EXPECT_TRUE(renderer.HasSprite(shown.GetSprite()));
    EXPECT_FALSE(renderer.HasSprite(hiddenAtom.GetSprite())) << "only visible atoms join the renderer";
    // The anchor is (640 - 10, 480) = (630, 480), and the atom's own offset of (-5, -5) gives
    // (625, 475).
    EXPECT_EQ(625.0f, shown.GetSprite()->GetX());
    EXPECT_EQ(475.0f, shown.GetSprite()->GetY());

    // Hiding an element flags its sprites as hidden but leaves them in the renderer, unlike an
    // atom that is itself invisible, which never joins it.
    element.Hide();
    hud.Update();
    EXPECT_TRUE(renderer.HasSprite(shown.GetSprite())) << "a hidden element keeps its atoms";
    EXPECT_TRUE(shown.GetSprite()->IsHidden());
    element.Show();
    hud.Update();
    EXPECT_FALSE(shown.GetSprite()->IsHidden());
    EXPECT_TRUE(hiddenAtom.GetSprite()->IsHidden()) << "showing restores only atoms visible themselves";

    Qorv::HudElement late;
    Qorv::HudSprite lateSprite;
    lateSprite.SetVisible(true);
    // Attached before the element joins the HUD, so this sprite too has to wait for the second
    // start.
    late.AddSprite(&lateSprite);
    hud.AddElement(&late);
    EXPECT_FALSE(late.IsStarted()) << "an element added to a running HUD waits for the next start";

    // Stopping empties the renderer but keeps both elements, so the next start picks up late along
    // with the first one.
    hud.Stop();
    EXPECT_EQ(0u, renderer.GetObjectCount());
    EXPECT_EQ(2u, hud.GetElementCount()) << "stopping keeps the elements";
    EXPECT_TRUE(shown.IsVisible()) << "releasing keeps the atom's own visibility";
    hud.Start(&renderer);
    EXPECT_TRUE(late.IsStarted());
    EXPECT_TRUE(renderer.HasSprite(lateSprite.GetSprite()));
    hud.Stop();
}

TEST(HudElementAtomTest, TextAtomsStartHiddenFitTheirReservationToEachStringAndKeep287Characters)
{
    Qorv::SpriteRenderer renderer("Hud", 512, false);
    Qorv::HudElement element;
    Qorv::HudText atom;
    EXPECT_FALSE(atom.IsVisible());
    element.AddText(&atom);
    element.Init(&renderer);
    const std::u16string shortText = u"12";
    // The cast only changes the pointer type: char16_t and unsigned short have the same size here.
    // The string is set while the atom is hidden, so it must be remembered until the atom is
    // shown.
    atom.SetString(reinterpret_cast<const unsigned short*>(shortText.c_str()));
    EXPECT_EQ(0u, renderer.GetObjectCount()) << "a hidden text is not in the renderer";
    atom.SetVisible(true);
    EXPECT_EQ(1u, renderer.GetObjectCount());
    // The reservation is the length plus one: 3 for "12", 6 for "12:05". It is made anew only when
    // the length changes, so "13:10" keeps the 6 and a return to "12" goes back to 3.
    EXPECT_EQ(3u, atom.GetText().GetReservedBufferSize()) << "the string's length and one";
    const std::u16string longer = u"12:05";
    atom.SetString(reinterpret_cast<const unsigned short*>(longer.c_str()));
    EXPECT_EQ(6u, atom.GetText().GetReservedBufferSize()) << "a longer string is reserved anew";
    EXPECT_EQ(5u, atom.GetText().GetLength());
    EXPECT_EQ(u"12:05", text(atom));
    const std::u16string sameLength = u"13:10";
    atom.SetString(reinterpret_cast<const unsigned short*>(sameLength.c_str()));
    EXPECT_EQ(6u, atom.GetText().GetReservedBufferSize()) << "the same length reuses the reservation";
    EXPECT_EQ(u"13:10", text(atom));
    atom.SetString(reinterpret_cast<const unsigned short*>(shortText.c_str()));
    EXPECT_EQ(3u, atom.GetText().GetReservedBufferSize()) << "a shorter one is reserved anew, to its length";
    EXPECT_EQ(2u, atom.GetText().GetLength());
    EXPECT_EQ(1u, renderer.GetObjectCount()) << "and drawn again";
    // A null string counts as an empty one. The text gives up its storage but stays in the
    // renderer, and the next string shows that it can still be used.
    atom.SetString(nullptr);
    EXPECT_EQ(0u, atom.GetText().GetReservedBufferSize()) << "an empty string frees the text's storage";
    EXPECT_EQ(1u, renderer.GetObjectCount());
    atom.SetString(reinterpret_cast<const unsigned short*>(shortText.c_str()));
    EXPECT_EQ(u"12", text(atom));

    // 400 characters and a terminator, well past the limit. The atom belongs to no element, so the
    // cut has to happen in SetString itself.
    std::vector<unsigned short> tooLong(400, u'x');
    tooLong.push_back(0);
    Qorv::HudText detached;
    detached.SetString(tooLong.data());
    EXPECT_EQ(Qorv::HudText::kMaxLength, detached.GetLength()) << "cut, never copied past the buffer";
    atom.SetVisible(false);
    EXPECT_EQ(0u, renderer.GetObjectCount());
    element.Shutdown();
}

// Corners are fractions of the texture: texel u (width - 1), v (height - 1);
// showing the atom takes the whole texture; without a raster nothing moves.
TEST(HudElementAtomTest, TextureAtomsTakeTheirCornersFromTheRasterAndTheWholeTextureWhenShown)
{
    // At 65 by 33 the factors width - 1 and height - 1 are 64 and 32, which makes the expected
    // texels exact in floating point.
    Qorv::Texture* texture = Qorv::Texture::Create();
    Qorv::Raster* raster = Qorv::Raster::Create();
    ASSERT_TRUE(texture && raster);
    ASSERT_TRUE(raster->Allocate(65, 33, 1, Qorv::ColorFormat::kR8G8B8A8, 0, Qorv::Raster::MemoryPool(0)));
    // Never given a raster, so it has no size from which corners could be computed.
    Qorv::Texture* bare = Qorv::Texture::Create();
    {
        // The inner scope destroys the atom, element and renderer before the references to the
        // textures are dropped.
        Qorv::SpriteRenderer renderer("Hud", 8, false);
        Qorv::HudElement element;
        Qorv::HudTextureSprite atom;
        float u = 0.0f, v = 0.0f;
        atom.SetTexture(bare);
        atom.SetTextureCoords(0.5f, 0.5f, 1, 0, 0, 1, 0.5f, 0.5f);
        atom.GetSprite()->GetSourceTopLeft(u, v);
        EXPECT_EQ(0.0f, u) << "no raster: the corners stay";
        texture->SetRaster(raster);
        atom.SetTexture(texture);
        // The first pair is the top left corner and the last the bottom right: 0.5 x 64 = 32 and
        // 0.25 x 32 = 8, then 1 x 64 = 64 and 0.5 x 32 = 16.
        atom.SetTextureCoords(0.5f, 0.25f, 1, 0, 0, 1, 1, 0.5f);
        atom.GetSprite()->GetSourceTopLeft(u, v);
        EXPECT_EQ(32.0f, u);
        EXPECT_EQ(8.0f, v);
        atom.GetSprite()->GetSourceBottomRight(u, v);
        EXPECT_EQ(64.0f, u);
        EXPECT_EQ(16.0f, v);

        element.AddSprite(&atom);
        element.Init(&renderer);
        EXPECT_EQ(0u, renderer.GetObjectCount()) << "a new atom is hidden";
        // Showing the atom discards the corners set above and takes (0, 0) to (64, 32).
        atom.SetVisible(true);
        EXPECT_TRUE(renderer.HasSprite(atom.GetSprite()));
        atom.GetSprite()->GetSourceTopLeft(u, v);
        EXPECT_EQ(0.0f, u);
        EXPECT_EQ(0.0f, v);
        atom.GetSprite()->GetSourceBottomRight(u, v);
        EXPECT_EQ(64.0f, u);
        EXPECT_EQ(32.0f, v);
        element.Shutdown();
        EXPECT_EQ(0u, renderer.GetObjectCount());
        element.RemoveSprite(&atom);
    }
    // Gives back the reference that each Create handed to this test.
    raster->RemoveRef();
    texture->RemoveRef();
    bare->RemoveRef();
}

TEST(HudElementAtomTest, TextAtomsHandTheirAlignmentWrapAndShadowToTheirText)
{
    // The atom has neither element nor renderer, so these settings must reach its text without any
    // setup.
    Qorv::HudText atom;
    atom.SetHeight(10.0f);
    atom.SetXAlignment(Qorv::Sprite::kAlignRight);
    atom.SetYAlignment(Qorv::Sprite::kAlignBottom);
    atom.SetJustification(1);
    atom.SetMaxLineWidth(64.0f);
    atom.SetPosition(100.0f, 50.0f);
    // Adds the given anchor to the atom's own position: 100 + 5 = 105 and 50 + 6 = 56.
    atom.Place(5.0f, 6.0f, false);
    // A reference, so the shadow set further down is visible through it. Inside this test the name
    // hides the helper text().
    const Qorv::Text& text = atom.GetText();
    EXPECT_EQ(105.0f, text.GetX());
    EXPECT_EQ(56.0f, text.GetY());
    Qorv::Sprite::SpriteXAlignment x;
    Qorv::Sprite::SpriteYAlignment y;
    text.GetAlignment(x, y);
    EXPECT_EQ(Qorv::Sprite::kAlignRight, x);
    EXPECT_EQ(Qorv::Sprite::kAlignBottom, y);
    atom.SetDropShadowParams(true, Qorv::Color(0, 0, 0, 255), 2.0f, 2.0f);
    EXPECT_EQ(12u, text.GetVerticesPerCharacter());
}

TEST_F(HudTest, HidesNestAndSurplusShowsDoNotBankUp)
{
    CHudManager& huds = CHudManager::Instance();
    Qorv::Hud* layer0 = huds.GetHud(CHudManager::kLayer0);
    Qorv::Hud* layer1 = huds.GetHud(CHudManager::kLayer1);
    ASSERT_TRUE(layer0 && layer1);
    // Two hides need two shows, so the layer is still hidden after the first. The surplus show
    // must leave the count at 0: if it fell to -1, the next hide would only bring it back to 0 and
    // the layer would stay visible.
    huds.Hide(CHudManager::kLayer0);
    huds.Hide(CHudManager::kLayer0);
    huds.Show(CHudManager::kLayer0);
    EXPECT_TRUE(layer0->IsHidden());
    huds.Show(CHudManager::kLayer0);
    EXPECT_FALSE(layer0->IsHidden());
    huds.Show(CHudManager::kLayer0);
    EXPECT_FALSE(layer0->IsHidden());
    huds.Hide(CHudManager::kLayer0);
    EXPECT_TRUE(layer0->IsHidden()) << "the surplus show did not bank up";
    huds.Show(CHudManager::kLayer0);

    // Raises the count of each layer by one. Showing layer 1 then lowers only its own, and layer 0
    // stays hidden.
    huds.Hide(CHudManager::kBothLayers);
    EXPECT_TRUE(layer0->IsHidden());
    EXPECT_TRUE(layer1->IsHidden());
    EXPECT_EQ(1, huds.GetHideCount(CHudManager::kLayer1));
    huds.Show(CHudManager::kLayer1);
    EXPECT_FALSE(layer1->IsHidden());
    EXPECT_TRUE(layer0->IsHidden());
}

TEST_F(HudTest, ElementsJoinTheirLayerHiddenShowWhenEnabledAndLeaveWhenDestroyed)
{
    CHudManager& huds = CHudManager::Instance();
    CHudElement* element = Make<CHudElement>("Panel");
    // Set before Init, because Init is where the element joins the layer it names.
    SetProperty("CHudElement", element, "HUD Layer", "1");
    ASSERT_EQ(0u, element->Init());
    Qorv::Hud* layer1 = huds.GetHud(CHudManager::kLayer1);
    EXPECT_TRUE(layer1->HasElement(element->GetHudElement()));
    // Init adds the element in a hidden state; Enable and Disable then switch both its visibility
    // and its activity.
    EXPECT_TRUE(element->GetHudElement()->IsHidden());
    element->Enable();
    EXPECT_FALSE(element->GetHudElement()->IsHidden());
    EXPECT_TRUE(element->IsActive());
    element->Disable();
    EXPECT_TRUE(element->GetHudElement()->IsHidden());
    EXPECT_FALSE(element->IsActive());

    huds.Start();
    EXPECT_TRUE(element->GetHudElement()->IsStarted());
    // Saved because the game object cannot be asked once it is destroyed. The test uses the
    // pointer only as a key for the lookup. The object is destroyed while the HUD runs, so it has
    // to leave a started layer.
    Qorv::HudElement* engineElement = element->GetHudElement();
    CGameObject::DestroyObject(element);
    EXPECT_FALSE(layer1->HasElement(engineElement));

    CHudElement* stray = Make<CHudElement>("Stray");
    SetProperty("CHudElement", stray, "HUD Layer", "5");
    ASSERT_EQ(0u, stray->Init());
    EXPECT_EQ(0u, stray->GetLayer()) << "a layer other than 0 and 1 falls back to layer 0";
    EXPECT_TRUE(huds.GetHud(CHudManager::kLayer0)->HasElement(stray->GetHudElement()));
}

TEST_F(HudTest, ALayerDrawsItsShownSpritesOnlyWhileStartedAndNotHidden)
{
    namespace Gx = Qorv::Gx;
    std::vector<uint32_t> fifo(4096);
    // Gx may already be running. It is started here, and shut down at the end, only when this test
    // owns it; fifo is declared outside the block so that it lives until then.
    const bool ownGx = !Gx::IsInitialized();
    if (ownGx)
        Gx::Init(fifo.data(), static_cast<unsigned>(fifo.size() * sizeof(uint32_t)));
    {
        // The inner block ends the recorder before Gx is shut down.
        QorvTest::RecordingGxBackend gpu;
        CHudElement* element = Element("Panel", 0, 2, 0);
        auto* sprite = Make<CHudSprite>("Icon");
        sprite->SetSpriteBank(&mBank);
        sprite->SetHudElement(element);
        sprite->SetPosition(-40.0f, 0.0f);
        ASSERT_EQ(0u, sprite->Init());
        sprite->Enable();
        CHudManager& huds = CHudManager::Instance();
        // Flushes first so that pending commands reach the recorder. The count runs from the
        // recorder's creation, so a result that stays at 1 means that no further draw was issued.
        auto quads = [&] {
            Gx::Flush();
            return gpu.Of(Gx::kCmdDraw).size();
        };
        huds.Render(CHudManager::kLayer0);
        EXPECT_EQ(0u, quads()) << "nothing draws before the layer starts";
        huds.Start();
        huds.Update();
        huds.Render(CHudManager::kLayer0);
        ASSERT_EQ(1u, quads());
        float left, top;
        sprite->GetAtom().GetSprite()->GetTopLeft(left, top);
        // The element is anchored at (640, 480), and the sprite's offset of -40 puts its left edge
        // at 600.
        EXPECT_FLOAT_EQ(600.0f, left) << "left edge at the right edge less 40";
        EXPECT_FLOAT_EQ(480.0f, top) << "a top-aligned sprite starts at the bottom edge";
        huds.Hide(CHudManager::kLayer0);
        huds.Render(CHudManager::kLayer0);
        EXPECT_EQ(1u, quads()) << "a hidden layer draws nothing";
        // Shows the layer again, so that only the disabled element can keep the sprite from
        // drawing in the next check.
        huds.Show(CHudManager::kLayer0);
        element->Disable();
        huds.Update();
        huds.Render(CHudManager::kLayer0);
        EXPECT_EQ(1u, quads()) << "a hidden element's sprites stay undrawn";
        huds.Stop();
    }
    if (ownGx)
        Gx::Shutdown();
}

TEST(HudElementAtomTest, AtomsDrawInLayerOrderWithTheirFlipsAndRotation)
{
    Qorv::SpriteBank bank;
    // The definition gives left, top, right and bottom: 8, 0, 23 and 15.
    ASSERT_EQ(1, bank.Create("1\n0 s 8 0 23 15 0 0\n", nullptr, 0));
    Qorv::SpriteRenderer renderer("Hud", 8, false);
    Qorv::HudElement element;
    Qorv::HudSprite top, flipped, turned;
    Qorv::HudSprite* atoms[] = {&top, &flipped, &turned};
    for (Qorv::HudSprite* atom : atoms)
    {
        atom->SetSpriteBank(&bank);
        atom->SetWidth(20.0f);
        atom->SetHeight(10.0f);
        atom->SetVisible(true);
        element.AddSprite(atom);
    }
    // The atom on the highest layer is added first, so it can end up last only if the renderer
    // orders by layer and not by arrival.
    top.SetLayer(6);
    flipped.SetLayer(4);
    flipped.SetHFlip(true);
    turned.SetLayer(4);
    // A quarter turn in radians.
    turned.SetRotation(1.5707963f);
    element.Init(&renderer);
    element.Update();
    renderer.RenderSprites(false, nullptr);
    const Qorv::BaseObject2D* first = renderer.GetFirst();
    const Qorv::BaseObject2D* second = Qorv::SpriteRenderer::GetNext(first);
    // The order of the two atoms on layer 4 is left open; only their place ahead of layer 6 is
    // checked.
    EXPECT_EQ(4, first->GetLayer());
    EXPECT_EQ(4, second->GetLayer());
    EXPECT_EQ(top.GetSprite(), Qorv::SpriteRenderer::GetNext(second)) << "layer 6 last";
    EXPECT_TRUE(flipped.GetSprite()->GetFlags() & Qorv::Sprite::kFlagHFlip);
    EXPECT_FLOAT_EQ(1.5707963f, turned.GetSprite()->GetRotation());
    float u, v;
    top.GetSprite()->GetSourceBottomRight(u, v);
    // The size of 20 by 10 set above stretches the sprite on screen and leaves its source
    // rectangle alone.
    EXPECT_EQ(23.0f, u) << "the bank's rectangle, in texels";
    EXPECT_EQ(15.0f, v);
    element.Shutdown();
}

// An element whose pre-render update counts its calls, as a script menu reads its pad.
class CountingElement : public CHudElement
{
public:
    void PreRenderUpdate(float) override { ++miCalls; }
    int miCalls = 0;
};

TEST_F(HudTest, EnabledElementsRunTheirPreRenderUpdateOncePerFrame)
{
    auto* element = Make<CountingElement>("Menu");
    ASSERT_EQ(0u, element->Init());
    // The element is initialised but not yet enabled, so this frame must not count. The two
    // enabled frames bring the count to 2, and the frame after Disable leaves it there.
    Frame(0.016f);
    EXPECT_EQ(0, element->miCalls);
    element->Enable();
    Frame(0.016f);
    Frame(0.016f);
    EXPECT_EQ(2, element->miCalls);
    element->Disable();
    Frame(0.016f);
    EXPECT_EQ(2, element->miCalls);
}

} // namespace
