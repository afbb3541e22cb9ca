// HUD objects made by class name from stream records: their property lists,
// init data shared between records, references resolved and checked at link.
#include "tests/framework/hud/HudTestSupport.h"
#include "tests/framework/level/ObjectRecordSupport.h"

#include "engine/core/property/Property.h"
#include "engine/core/property/PropertyList.h"
#include "engine/2d/Hud.h"
#include "engine/2d/HudElement.h"
#include "engine/2d/SpriteRenderer.h"
#include "framework/hud/CHudFlashingParams.h"
#include "framework/hud/CHudMeter.h"
#include "framework/hud/CHudMultiSwitch.h"
#include "framework/hud/CHudSprite.h"
#include "framework/hud/CHudSwitch.h"
#include "framework/hud/CHudText.h"
#include "framework/hud/CHudTimedisplay.h"
#include "framework/hud/CHudTimer.h"
#include "framework/render/RenderSys.h"
#include "framework/windows/CSpriteBank.h"
#include "tools/lib/stream/StreamWriter.h"

#include <string>
#include <utility>
#include <vector>

using Qorv::Tools::PropertyListBuilder;
using Qorv::Tools::SObjectRecord;

namespace {

using QorvTest::Label;
using namespace QorvTest::PropertyType;

// The ids by which one record refers to another. References are resolved from these at link, so
// the records hold no pointers.
constexpr uint64_t kPanel = 0x700000001ull;
constexpr uint64_t kBlink = 0x700000002ull;

// Copies the atom's zero-terminated 16-bit string, without the terminator, into a type that
// compares with u"" literals.
std::u16string shown(const CHudText* text)
{
    std::u16string out;
    for (const unsigned short* c = text->GetAtom().GetString(); *c; ++c)
        out.push_back(static_cast<char16_t>(*c));
    return out;
}

class HudStreamTest : public QorvTest::HudTest
{
protected:
    void SetUp() override
    {
        HudTest::SetUp();
        // The init data is static and keeps what the last record put there. Without this reset,
        // values from one test would fill in for properties left out in the next.
        CHudText::sInitData = CHudText::SInitData();
        CHudElement::sInitData = CHudElement::SInitData();
        ASSERT_TRUE(QorvTest::StartObjectRecords());
    }
    // The HUD is taken down first, while the object records are still in place, so this is not the
    // mirror image of SetUp.
    void TearDown() override
    {
        HudTest::TearDown();
        QorvTest::StopObjectRecords();
    }
    template <class T>
    static T* Read(const SObjectRecord& record)
    {
        return QorvTest::ReadObjectRecordAs<T>(record);
    }
    static void LinkAndInit() { QorvTest::LinkAndInitPlacedObjects(); }
    // Start Enabled belongs to the "CNamedObject" list of a record, not to the list of the HUD
    // class itself.
    static PropertyListBuilder Enabled() { return PropertyListBuilder().Bool("Start Enabled", 1); }
};

TEST_F(HudStreamTest, EachClassListsItsEditorLabelsWithTheirTypesInOrder)
{
    // The sixteen index labels differ only in their ordinal, so they are built in a loop between
    // the first and the last entry, 18 labels in all.
    std::vector<Label> multiSwitch = {{"Number of States", kInt}};
    const char* ordinals[] = {"1st", "2nd",  "3rd",  "4th",  "5th",  "6th",  "7th",  "8th",
                              "9th", "10th", "11th", "12th", "13th", "14th", "15th", "16th"};
    for (const char* ordinal : ordinals)
        multiSwitch.emplace_back(std::string("Sprite Index ") + ordinal + " State", kInt);
    multiSwitch.emplace_back("Starting State", kInt);
    // The labels must match to the letter, including the space at the end of "Flip Horizontally ".
    // Each list holds only what its own class adds: a timer's text settings come from a separate
    // "CHudText" list in its record, as the clock record in the next test shows.
    const std::vector<std::pair<Qorv::PropertyList*, std::vector<Label>>> cases = {
        {&CHudElement::sPropertyList,
         {{"X Position", kFloat},
          {"Y Position", kFloat},
          {"X Alignment", kEnum},
          {"Y Alignment", kEnum},
          {"HUD Layer", kEnum}}},
        {&CHudFlashingParams::sPropertyList,
         {{"Flashing Duration", kFloat}, {"Period", kFloat}, {"Flash Color 0", kColor}, {"Flash Color 1", kColor}}},
        {&CHudSprite::sPropertyList,
         {{"Sprite Bank", kAsset},
          {"Sprite Index", kInt},
          {"Attach To Element", kInstance},
          {"Layer (Default = 4)", kInt},
          {"Color", kColor},
          {"Start Visible", kBool},
          {"X Position", kFloat},
          {"Y Position", kFloat},
          {"X Alignment", kEnum},
          {"Y Alignment", kEnum},
          {"Override Default Size", kBool},
          {"Width", kFloat},
          {"Height", kFloat},
          {"Rotation (Degrees)", kFloat},
          {"Rotation Center X", kFloat},
          {"Rotation Center Y", kFloat},
          {"Flip Horizontally ", kBool},
          {"Flip Vertically", kBool},
          {"Flash at Start", kBool},
          {"Flash Type", kEnum},
          {"Flash Color #1", kColor},
          {"Flash Color #2", kColor},
          {"Flashing Duration (secs)", kFloat},
          {"Flash Period", kFloat},
          {"Disable when Done", kBool}}},
        {&CHudText::sPropertyList,
         {{"Attach To Element", kInstance},
          {"Font Name", kString},
          {"Text Tag", kString},
          {"Text Height", kFloat},
          {"Max Line Width", kFloat},
          {"Text Justification", kEnum},
          {"Text Color", kColor},
          {"DropShadow", kBool},
          {"DropShadow Color", kColor},
          {"DropShadow X Offset", kFloat},
          {"DropShadow Y Offset", kFloat},
          {"Layer (Default = 6)", kInt},
          {"X Position", kFloat},
          {"Y Position", kFloat},
          {"X Alignment", kEnum},
          {"Y Alignment", kEnum},
          {"Flashing Params", kInstance}}},
        {&CHudMeter::sPropertyList,
         {{"Flash background when meter flashes", kBool},
          {"Background CHudSprite", kInstance},
          {"Left Endcap", kInstance},
          {"Right Endcap", kInstance}}},
        {&CHudTimer::sPropertyList, {{"Decimal Precision", kInt}, {"Timer Format", kEnum}}},
        {&CHudTimedisplay::sPropertyList, {{"Flash on Time Less Than", kFloat}}},
        {&CHudSwitch::sPropertyList, {{"Off Sprite Index", kInt}, {"On Sprite Index", kInt}, {"Start On", kBool}}},
        {&CHudMultiSwitch::sPropertyList, multiSwitch},
    };
    // The order counts as well as the content, and a failure is reported with the first label of
    // the list, which tells the classes apart.
    for (const auto& [list, expected] : cases)
        EXPECT_EQ(QorvTest::ListedLabels(*list), expected) << expected.front().first;
}

TEST_F(HudStreamTest, ALevelsHudObjectsLinkToTheirElementAndShareTheirInitData)
{
    SObjectRecord panel{kPanel, "CHudElement", "Panel", {}};
    panel.List("CNamedObject", Enabled());
    // Alignment 2 anchors the element at the right edge, so the negative x moves it inwards: 640 -
    // 10 = 630. Layer 1 is where the test later looks for the element.
    panel.List("CHudElement",
               PropertyListBuilder().Float("X Position", -10.0f).Enum("X Alignment", 2).Enum("HUD Layer", 1));
    SObjectRecord blink{kBlink, "CHudFlashingParams", "Blink", {}};
    blink.List("CHudFlashingParams", PropertyListBuilder().Float("Flashing Duration", -1.0f).Float("Period", 0.5f));
    SObjectRecord score{0x700000003ull, "CHudText", "Score", {}};
    score.List("CNamedObject", Enabled());
    score.List("CHudText", PropertyListBuilder()
                               .Instance("Attach To Element", kPanel)
                               .Instance("Flashing Params", kBlink)
                               .String("Text Tag", "HUD_SCORE")
                               .Float("Text Height", 12.0f)
                               .Color("Text Color", 1, 2, 3, 4));
    SObjectRecord clock{0x700000004ull, "CHudTimer", "Clock", {}};
    clock.List("CNamedObject", Enabled());
    // Names its element again because references are not shared between records. Height and colour
    // are left out on purpose, to be taken from the score record.
    clock.List("CHudText", PropertyListBuilder().Instance("Attach To Element", kPanel));
    clock.List("CHudTimer", PropertyListBuilder().Enum("Timer Format", 2));
    // The element and the period are valid, so the missing bank is the only thing that can make
    // this one fail.
    SObjectRecord bankless{0x700000005ull, "CHudSprite", "Bankless", {}};
    bankless.List("CHudSprite",
                  PropertyListBuilder().Instance("Attach To Element", kPanel).Float("Flash Period", 1.0f));
    SObjectRecord misattached{0x700000006ull, "CHudText", "Misattached", {}};
    // The id exists but belongs to flashing parameters. The reference is found and then turned
    // down because the object is not an element.
    misattached.List("CHudText", PropertyListBuilder().Instance("Attach To Element", kBlink));

    // The text table is filled before the records are read, so the tag has a text to resolve to.
    SetTexts({{"HUD_SCORE", "Score"}});
    auto* element = Read<CHudElement>(panel);
    auto* params = Read<CHudFlashingParams>(blink);
    // The score has to be read before the clock: the clock takes the height and the colours its
    // record leaves out from the shared init data the score left behind.
    auto* text = Read<CHudText>(score);
    auto* timer = Read<CHudTimer>(clock);
    ASSERT_TRUE(element && params && text && timer);
    // Only the result is checked and no pointer is kept, because these two do not survive the
    // link.
    ASSERT_NE(nullptr, Read<CHudSprite>(bankless));
    ASSERT_NE(nullptr, Read<CHudText>(misattached));
    LinkAndInit();
    CHudManager::Instance().Start();
    // One update is run before the checks, so that positions and layers are those of a running
    // HUD.
    CHudManager::Instance().Update();

    // Six records were read. The panel, the parameters, the score and the clock are left.
    EXPECT_EQ(4u, CGameObject::GetPlacedList()->GetCount()) << "no bank, or an element of the wrong class, fail link";
    EXPECT_TRUE(CHudManager::Instance().GetHud(CHudManager::kLayer1)->HasElement(element->GetHudElement()));
    EXPECT_EQ(-10.0f, element->GetX());
    EXPECT_EQ(element, text->GetHudElement());
    EXPECT_EQ(params, text->GetFlashParams());
    EXPECT_EQ(element->GetHudElement(), text->GetAtom().GetElement());
    EXPECT_TRUE(text->GetAtom().IsVisible());
    EXPECT_EQ(630.0f, text->GetAtom().GetText().GetX()) << "anchored at the right edge, 10 in";
    EXPECT_EQ(u"Score", shown(text));
    EXPECT_EQ(Qorv::Color(1, 2, 3, 4), text->GetAtom().GetColor());
    EXPECT_EQ(12.0f, timer->GetAtom().GetHeight()) << "init data the timer's record left out";
    EXPECT_EQ(Qorv::Color(1, 2, 3, 4), timer->GetAtom().GetColor());
    EXPECT_EQ(nullptr, timer->GetFlashParams()) << "references are the object's own";
    // Format 2 from the record is in use: 65 whole seconds, then 50 hundredths.
    timer->Reset(65.5f);
    EXPECT_EQ(u"65:50", shown(timer));

    // The text has no flash settings of its own and flashes with the parameters object its record
    // refers to.
    text->FlashStart();
    Frame(0.1f);
    EXPECT_TRUE(text->IsFlashing());
}

TEST_F(HudStreamTest, AReferenceToAnObjectThatFailedItsLinkResolvesToNothing)
{
    SObjectRecord panel{kPanel, "CHudElement", "Panel", {}};
    SObjectRecord bankless{0x700000010ull, "CHudSprite", "Bankless", {}};
    bankless.List("CHudSprite",
                  PropertyListBuilder().Instance("Attach To Element", kPanel).Float("Flash Period", 1.0f));
    SObjectRecord label{0x700000011ull, "CHudText", "Label", {}};
    // Refers to the sprite that fails for want of a bank. When that sprite is dropped the label
    // has no element and fails as well.
    label.List("CHudText", PropertyListBuilder().Instance("Attach To Element", 0x700000010ull));
    ASSERT_NE(nullptr, Read<CHudElement>(panel));
    ASSERT_NE(nullptr, Read<CHudSprite>(bankless));
    ASSERT_NE(nullptr, Read<CHudText>(label));
    LinkAndInit();
    // Of the three records only the panel is left, so one failure has taken the object that
    // depended on it along.
    EXPECT_EQ(1u, CGameObject::GetPlacedList()->GetCount());
}

// "Sprite Bank" names a placed sprite-bank object; the sprite draws that
// object's bank, its definition (0, 0, 31, 15) one texel short and scaled.
TEST_F(HudStreamTest, ASpriteDrawsTheBankOfTheSpriteBankObjectItNamesAtThePixelScale)
{
    // Set before anything is read. The drawn size follows from it: 31 x 2 = 62 and 15 x 2 = 30.
    RenderSys::SetLogicalPixelScale(2.0f, 2.0f);
    CSpriteBank::sAssets = CSpriteBank::SAssets();
    // Metrics as text: the number of definitions, then one line for each, with its index first and
    // its rectangle after the letter.
    CSpriteBank::sAssets.mpMetrics = "2\n0 s 0 0 31 15 0 0\n1 s 0 0 7 7 0 0\n";
    // The sprite refers to its bank by the id of the placed object, the same way it refers to its
    // element.
    constexpr uint64_t kIcons = 0x700000020ull;
    SObjectRecord icons{kIcons, "CSpriteBank", "Icons", {}};
    SObjectRecord panel{kPanel, "CHudElement", "Panel", {}};
    panel.List("CNamedObject", Enabled());
    SObjectRecord icon{0x700000021ull, "CHudSprite", "Icon", {}};
    icon.List("CNamedObject", Enabled());
    icon.List("CHudSprite", PropertyListBuilder()
                                .Asset("Sprite Bank", kIcons)
                                .Instance("Attach To Element", kPanel)
                                .Color("Color", 255, 255, 255, 255)
                                .Float("Flash Period", 1.0f));
    // Its element and period are fine, so the failure can only come from the bank reference, which
    // names the panel.
    SObjectRecord stray{0x700000022ull, "CHudSprite", "Stray", {}};
    stray.List("CHudSprite", PropertyListBuilder()
                                 .Asset("Sprite Bank", kPanel)
                                 .Instance("Attach To Element", kPanel)
                                 .Float("Flash Period", 1.0f));
    auto* bank = Read<CSpriteBank>(icons);
    ASSERT_NE(nullptr, bank);
    ASSERT_NE(nullptr, Read<CHudElement>(panel));
    auto* sprite = Read<CHudSprite>(icon);
    ASSERT_NE(nullptr, sprite);
    ASSERT_NE(nullptr, Read<CHudSprite>(stray));
    LinkAndInit();
    CHudManager::Instance().Start();
    CHudManager::Instance().Update();
    // The assets are static and would reach later tests. They are put back before the checks
    // because a failed ASSERT leaves the test at once.
    CSpriteBank::sAssets = CSpriteBank::SAssets();

    // Four records were read and the stray is gone, which leaves the bank, the panel and the icon.
    EXPECT_EQ(3u, CGameObject::GetPlacedList()->GetCount()) << "a bank reference to an element fails the link";
    ASSERT_NE(nullptr, bank->GetBank());
    // The pointers are compared, not the contents: the sprite and its atom use the very bank the
    // placed object holds.
    EXPECT_EQ(bank->GetBank(), sprite->GetBank());
    EXPECT_EQ(bank->GetBank(), sprite->GetAtom().GetSpriteBank());
    EXPECT_EQ(62.0f, sprite->GetAtom().GetWidth());
    EXPECT_EQ(30.0f, sprite->GetAtom().GetHeight());
    // The source corner is in texels of the bank and is not scaled. Only the size on screen
    // doubles, so 31 x 15 texels are drawn as 62 x 30.
    float right = 0.0f, bottom = 0.0f;
    sprite->GetAtom().GetSprite()->GetSourceBottomRight(right, bottom);
    EXPECT_EQ(31.0f, right);
    EXPECT_EQ(15.0f, bottom);
    // The panel names no layer and so is on layer 0. The sprite is drawn by the renderer of its
    // element's layer.
    EXPECT_TRUE(CHudManager::Instance().GetRenderer(CHudManager::kLayer0)->HasSprite(sprite->GetAtom().GetSprite()));
}

} // namespace
