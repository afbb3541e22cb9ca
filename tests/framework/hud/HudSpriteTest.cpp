// Placed HUD sprites: size from the bank, flashing over time and its end,
// post-processing and link failures, and the two switches.
#include "tests/framework/hud/HudTestSupport.h"

#include "engine/2d/HudElement.h"
#include "engine/2d/SpriteRenderer.h"
#include "framework/hud/CHudMultiSwitch.h"
#include "framework/hud/CHudSprite.h"
#include "framework/hud/CHudSwitch.h"
#include "framework/render/RenderSys.h"

namespace {

// The two flash colours differ only in red, and the sprite's own colour differs from both in alpha
// as well, so a colour left over from flashing cannot pass for a restored one.
const Qorv::Color kRed(255, 0, 0, 255);
const Qorv::Color kBlack(0, 0, 0, 255);
const Qorv::Color kOwn(10, 20, 30, 40);

class HudSpriteTest : public QorvTest::HudTest
{
protected:
    void SetUp() override
    {
        HudTest::SetUp();
        mpElement = Element("Panel");
        CHudManager::Instance().Start();
    }
    // Also makes the classes derived from the sprite. The bank, element, index and colour are all
    // set before Init, and Enable comes last and attaches the sprite.
    template <class T = CHudSprite>
    T* Sprite(const char* name, unsigned index = 0)
    {
        T* sprite = Make<T>(name);
        sprite->SetSpriteBank(&mBank);
        sprite->SetHudElement(mpElement);
        sprite->SetIndex(index);
        sprite->SetColor(kOwn);
        EXPECT_EQ(0u, sprite->Init());
        sprite->Enable();
        return sprite;
    }
    // A sprite flashing between red (#1) and black (#2).
    CHudSprite* Flashing(CHudSprite::EFlashType type, float duration, float period, float threshold = 0.0f)
    {
        CHudSprite* sprite = Sprite("Blink");
        // Parameters and colours are in place before the flash starts.
        sprite->SetFlashParams(duration, period, 0.0f, threshold);
        sprite->SetFlashColors(kRed, kBlack);
        sprite->StartFlashing(type);
        return sprite;
    }
    // The colour the atom draws with, which flashing changes while the sprite keeps its own for
    // later.
    static Qorv::Color Shown(const CHudSprite* sprite) { return sprite->GetAtom().GetColor(); }

    CHudElement* mpElement = nullptr;
};

TEST_F(HudSpriteTest, TheSizeIsTheDefinitionRectangleOneTexelShortTimesThePixelScale)
{
    CHudSprite* sprite = Sprite("Icon");
    Frame(0.0f);
    EXPECT_EQ(31.0f, sprite->GetAtom().GetWidth()) << "a 0,0,31,15 definition is 31 x 15, not 32 x 16";
    EXPECT_EQ(15.0f, sprite->GetAtom().GetHeight());
    // Definition 1 is 63 x 31 when drawn unscaled, so this scale makes it 63 x 2 = 126 wide and
    // 46.5, rounded to 47, high.
    RenderSys::SetLogicalPixelScale(2.0f, 1.5f);
    sprite->SetIndex(1);
    Frame(0.0f);
    EXPECT_EQ(126.0f, sprite->GetAtom().GetWidth());
    EXPECT_EQ(47.0f, sprite->GetAtom().GetHeight()) << "trunc(0.5 + 31 x 1.5)";
    // The pixel scale goes back to 1 so that only the sprite's own scale counts: 63 x 2 and 31 x
    // 2.
    RenderSys::SetLogicalPixelScale(1.0f, 1.0f);
    sprite->SetScale(2.0f);
    Frame(0.0f);
    EXPECT_EQ(126.0f, sprite->GetAtom().GetWidth()) << "the override is the bank size times the scale";
    EXPECT_EQ(62.0f, sprite->GetAtom().GetHeight());
}

TEST_F(HudSpriteTest, VisibilityReachesTheRendererOnlyWhileAttached)
{
    CHudSprite* sprite = Sprite("Icon");
    Qorv::SpriteRenderer* renderer = CHudManager::Instance().GetRenderer(CHudManager::kLayer0);
    EXPECT_TRUE(sprite->IsAttached());
    EXPECT_TRUE(renderer->HasSprite(sprite->GetAtom().GetSprite()));
    // Hiding takes the sprite out of the renderer although it stays attached. Disabling detaches
    // it, and from then on a change of visibility is only remembered until Enable applies it.
    sprite->SetVisible(false);
    EXPECT_FALSE(renderer->HasSprite(sprite->GetAtom().GetSprite()));
    sprite->Disable();
    EXPECT_FALSE(sprite->IsAttached());
    sprite->SetVisible(true);
    EXPECT_FALSE(renderer->HasSprite(sprite->GetAtom().GetSprite())) << "stored until attached again";
    sprite->Enable();
    EXPECT_TRUE(renderer->HasSprite(sprite->GetAtom().GetSprite()));
}

TEST_F(HudSpriteTest, FlashColoursFollowTheWaveOfEachType)
{
    struct SStep
    {
        float dt;
        Qorv::Color expected;
    };
    struct SCase
    {
        const char* name;
        CHudSprite::EFlashType type;
        float threshold;
        std::vector<SStep> steps;
    };
    // The steps add up, so with a period of 1 the square wave is read at 0.25, 0.75 and 1.25. The
    // ramp gives 255 x 0.5 = 127 and 255 x 0.75 = 191, both cut down to whole numbers. At 1.25 it
    // has jumped back to colour 2 and started over, hence 63; a ramp sloping down again would show
    // 191 there.
    const SCase cases[] = {
        {"square: colour 2 in the first half, colour 1 in the second",
         CHudSprite::kFlashSquare,
         0.5f,
         {{0.25f, kBlack}, {0.5f, kRed}, {0.5f, kBlack}}},
        {"ramp: from colour 2 to colour 1 in one period, then back",
         CHudSprite::kFlashRamp,
         0.0f,
         {{0.5f, Qorv::Color(127, 0, 0, 255)},
          {0.25f, Qorv::Color(191, 0, 0, 255)},
          {0.5f, Qorv::Color(63, 0, 0, 255)}}},
        {"sine: full at a quarter period", CHudSprite::kFlashSine, 0.0f, {{0.25f, kRed}, {0.5f, kBlack}}},
    };
    for (const SCase& c : cases)
    {
        // A duration of -1 sets no end, so the flash is still running after more than one period.
        CHudSprite* sprite = Flashing(c.type, -1.0f, 1.0f, c.threshold);
        for (const SStep& step : c.steps)
        {
            Frame(step.dt);
            // Red is enough to compare, since green and blue are 0 in both flash colours.
            EXPECT_EQ(step.expected.r, Shown(sprite).r) << c.name;
        }
        sprite->StopFlashing();
        EXPECT_EQ(kOwn, Shown(sprite)) << c.name << ": stopping restores the own colour";
        CGameObject::DestroyObject(sprite);
    }
}

TEST_F(HudSpriteTest, ATimedFlashEndsWithItsOwnColourAndCanDisableTheSprite)
{
    CHudSprite* keeps = Flashing(CHudSprite::kFlashSquare, 1.0f, 0.25f, 0.5f);
    CHudSprite* leaves = Flashing(CHudSprite::kFlashSquare, 1.0f, 0.25f, 0.5f);
    // Set when the flash is already running: the property is looked at when the time is up, not at
    // the start.
    SetProperty("CHudSprite", leaves, "Disable when Done", "1");
    // Starting again during a flash must not take the current flash colour for the sprite's own.
    // The check for kOwn at the end depends on that.
    keeps->StartFlashing(CHudSprite::kFlashRamp);
    Frame(0.5f);
    EXPECT_TRUE(keeps->IsFlashing());
    // 0.5 + 0.49 = 0.99, just inside the duration of 1. The last hundredth ends it.
    Frame(0.49f);
    EXPECT_TRUE(keeps->IsFlashing());
    Frame(0.01f);
    EXPECT_FALSE(keeps->IsFlashing());
    EXPECT_EQ(kOwn, Shown(keeps));
    EXPECT_TRUE(keeps->IsEnabled());
    EXPECT_FALSE(leaves->IsFlashing());
    EXPECT_FALSE(leaves->IsEnabled()) << "disabled when the time is up";
    EXPECT_FALSE(leaves->IsAttached());
}

TEST_F(HudSpriteTest, PostProcessingScalesAndRefusesAPeriodOfZero)
{
    // Different factors for the two axes show that each position uses its own: 10 x 2 = 20 and 10
    // x 3 = 30.
    RenderSys::SetLogicalPixelScale(2.0f, 3.0f);
    auto* placed = static_cast<CHudSprite*>(CHudSprite::CreateOb());
    SetProperty("CHudSprite", placed, "X Position", "10");
    SetProperty("CHudSprite", placed, "Y Position", "10");
    SetProperty("CHudSprite", placed, "Flash Period", "0.5");
    // This value goes into a switch shared by the class, which the next construction clears. So
    // each sprite has to be post-processed before another one is created.
    SetProperty("CHudSprite", placed, "Flash at Start", "1");
    ASSERT_TRUE(CHudSprite::StaticPostStuff(placed));
    EXPECT_EQ(20.0f, placed->GetX());
    EXPECT_EQ(30.0f, placed->GetY());
    EXPECT_TRUE(placed->IsFlashing());

    auto* next = static_cast<CHudSprite*>(CHudSprite::CreateOb());
    SetProperty("CHudSprite", next, "Flash Period", "0.5");
    ASSERT_TRUE(CHudSprite::StaticPostStuff(next));
    EXPECT_FALSE(next->IsFlashing()) << "each construction resets the shared switch";

    // No period is set here, and the 0.5 given to the sprite before does not carry over.
    auto* zero = static_cast<CHudSprite*>(CHudSprite::CreateOb());
    EXPECT_FALSE(CHudSprite::StaticPostStuff(zero)) << "a period of 0 is refused";

    // Neither has a bank nor an element: both fail to link and are gone.
    CGameObject::LinkAllPlacedObjects();
    EXPECT_TRUE(CGameObject::GetPlacedList()->IsEmpty());
}

TEST_F(HudSpriteTest, ASwitchTurnsOnOnceAndAMultiSwitchKeepsItsStatesInRange)
{
    // The index 5 given at creation is replaced as soon as the switch is enabled. Without any
    // properties the off index is 0 and the on index is 1.
    auto* off = Sprite<CHudSwitch>("Off", 5);
    EXPECT_EQ(0u, off->GetAtom().GetIndex()) << "enable shows the off index";
    off->TurnOn();
    EXPECT_EQ(1u, off->GetAtom().GetIndex());

    auto* started = Make<CHudSwitch>("On");
    started->SetSpriteBank(&mBank);
    started->SetHudElement(mpElement);
    SetProperty("CHudSwitch", started, "On Sprite Index", "7");
    // With this set, Enable shows the on index at once and no call to TurnOn is needed.
    SetProperty("CHudSwitch", started, "Start On", "1");
    ASSERT_EQ(0u, started->Init());
    started->Enable();
    EXPECT_TRUE(started->IsOn());
    EXPECT_EQ(7u, started->GetAtom().GetIndex());

    auto* multi = Make<CHudMultiSwitch>("Multi");
    multi->SetSpriteBank(&mBank);
    multi->SetHudElement(mpElement);
    // The labels count from 1 and the states from 0, so "4th State" is state 3. States without an
    // index of their own show the sprite of the same number, as 2 and 15 do here.
    SetProperty("CHudMultiSwitch", multi, "Sprite Index 4th State", "9");
    SetProperty("CHudMultiSwitch", multi, "Starting State", "2");
    ASSERT_EQ(0u, multi->Init());
    multi->Enable();
    EXPECT_EQ(2u, multi->GetAtom().GetIndex());
    multi->SetState(3);
    EXPECT_EQ(9u, multi->GetAtom().GetIndex());
    // States run from 0 to 15. One outside that range is ignored, and both the state and the
    // sprite stay as they were.
    multi->SetState(16);
    EXPECT_EQ(3u, multi->GetState()) << "a 17th state does not exist";
    EXPECT_EQ(9u, multi->GetAtom().GetIndex());
    multi->SetState(15);
    EXPECT_EQ(15u, multi->GetAtom().GetIndex());
}

} // namespace
