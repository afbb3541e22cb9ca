// The stick rings of the weapon menus: LEFT and RIGHT past refused entries,
// "radialSelect" by digit, the looks they publish, the entry count's limit,
// the alien's ring made by name from a chunk, with its copy, and two
// players' rings lighting their own entry buttons.
#include <memory>
#include <string>
#include <vector>

#include "engine/shell/Interactive.h"
#include "engine/shell/ShellData.h"
#include "game/menus/selectors/CShellRadialSelector.h"
#include "game/menus/selectors/CShellZethWeaponSelector.h"
#include "tests/game/menus/selectors/RingTestSupport.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

namespace {

// A stick ring whose allowed entries the test sets.
class TestStickRing : public CShellRadialSelector
{
public:
    // Entry i allowed when bit i - 1 is set.
    unsigned muAllowed = 0xFFu;
    int miChanges = 0;

protected:
    Object* _newForClone() const override { return new TestStickRing; }
    bool _isAllowedIndex(int i) const override { return i >= 1 && i <= 32 && ((muAllowed >> (i - 1)) & 1u); }
    void _onCurrentIndexChanged() override { ++miChanges; }
};

Qorv::Shell::Sequence* CreateTestStickRing(const char*, unsigned)
{
    return new TestStickRing;
}

class ShellRadialSelectorTest : public QorvTest::RingTest
{};

// The ring starts on entry 1; RIGHT and LEFT step from the published index
// past refused entries and wrap; with every other entry refused RIGHT stays
// and tells no change. The looks: 2 current, 3 refused, else 1.
TEST_F(ShellRadialSelectorTest, LeftAndRightStepPastRefusedEntriesAndStayWhenNoneIsLeft)
{
    TestStickRing* ring = Make<TestStickRing>({{"numweapons", "5"}});
    EXPECT_EQ(1, ring->GetCurrentIndex());
    EXPECT_EQ(1, Published("weap_desc"));
    ring->muAllowed = 0x1Du; // 1, 3, 4, 5
    ring->Update(0.0f);
    EXPECT_EQ(2, Published("weap1"));
    EXPECT_EQ(3, Published("weap2"));
    EXPECT_EQ(1, Published("weap3"));

    struct SStep
    {
        const char* command;
        int expected;
    };
    const SStep steps[] = {{"RIGHT", 3}, {"RIGHT", 4}, {"RIGHT", 5}, {"RIGHT", 1}, {"LEFT", 5}, {"LEFT", 4}};
    for (const SStep& s : steps)
    {
        EXPECT_EQ(1, ring->ExecuteCommand(s.command, 0, nullptr));
        EXPECT_EQ(s.expected, ring->GetCurrentIndex()) << s.command;
        ring->Update(0.0f);
        EXPECT_EQ(s.expected, Published("weap_desc")) << s.command;
    }
    EXPECT_EQ(6, ring->miChanges);

    ring->muAllowed = 0x8u; // only the current one
    ring->ExecuteCommand("RIGHT", 0, nullptr);
    ring->ExecuteCommand("LEFT", 0, nullptr);
    EXPECT_EQ(4, ring->GetCurrentIndex()) << "stays";
    EXPECT_EQ(6, ring->miChanges) << "no change told";
    EXPECT_EQ(1, ring->ExecuteCommand("GAINFOCUS", 0, nullptr));
    EXPECT_TRUE(ring->HasFocus());
    EXPECT_EQ(1, ring->ExecuteCommand("LOSEFOCUS", 0, nullptr));
    EXPECT_FALSE(ring->HasFocus());
    EXPECT_EQ(0, ring->ExecuteCommand("ACCEPT", 0, nullptr)) << "not the ring's, and no command bank";
}

// "radialSelect" takes the entry of its argument's first digit when that
// entry is there and allowed; anything else changes nothing.
TEST_F(ShellRadialSelectorTest, RadialSelectTakesTheAllowedEntryOfItsDigit)
{
    TestStickRing* ring = Make<TestStickRing>({{"numweapons", "4"}});
    ring->muAllowed = 0xBu; // 1, 2, 4
    struct SCase
    {
        const char* arg; // null: no argument
        int expected;    // from entry 1
    };
    const SCase cases[] = {{"4", 4}, {"2x", 2}, {"3", 1}, {"5", 1}, {"0", 1}, {"", 1}, {"-", 1}, {nullptr, 1}};
    for (const SCase& c : cases)
    {
        ring->ExecuteCommand("radialSelect", 0, nullptr);
        const char* argv[] = {"1"};
        ring->ExecuteCommand("radialSelect", 1, argv);
        ASSERT_EQ(1, ring->GetCurrentIndex());
        const char* arg[] = {c.arg};
        EXPECT_EQ(1, ring->ExecuteCommand("radialSelect", c.arg ? 1 : 0, c.arg ? arg : nullptr));
        EXPECT_EQ(c.expected, ring->GetCurrentIndex()) << (c.arg ? c.arg : "(none)");
    }
}

// The variables hold eight entries: "numweapons" 9 is limited to 8, and said;
// LEFT from entry 1 wraps to the eighth, which is published.
TEST_F(ShellRadialSelectorTest, NineWeaponsAreLimitedToEight)
{
    QorvTest::LogCapture log;
    TestStickRing* ring = Make<TestStickRing>({{"numweapons", "9"}});
    EXPECT_EQ(CShellRadialSelector::kMaxEntries, ring->GetEntryCount());
    EXPECT_EQ(std::vector<std::string>{"Shell: a radial selector's numweapons 9 is limited to 8"},
              log.Texts(Qorv::Log::kWarning));
    ring->ExecuteCommand("LEFT", 0, nullptr);
    EXPECT_EQ(8, ring->GetCurrentIndex());
    ring->Update(0.0f);
    EXPECT_EQ(2, Published("weap8"));
    EXPECT_EQ(nullptr, Qorv::Shell::VariableData::Find("weap9", Qorv::Shell::Sequence::GetCurrentLocalContextID()));

    TestStickRing* none = Make<TestStickRing>({{"numweapons", "-2"}});
    EXPECT_EQ(0, none->GetEntryCount());
    none->ExecuteCommand("RIGHT", 0, nullptr);
    EXPECT_EQ(1, none->GetCurrentIndex()) << "no entries to step to";
}

// A chunk makes the alien's ring by its movie type; the second player's copy
// keeps the count, its variables in that player's context. Without that
// player's menu or alien it shows no entry and offers none.
TEST_F(ShellRadialSelectorTest, AChunkMakesTheAliensRingByNameAndItsCopyKeepsTheCount)
{
    using namespace Qorv::Tools::ShellData;
    ASSERT_TRUE(
        Qorv::Shell::ObjectFactory::RegisterSequenceType("zeth_weapon_selector", 72, CreateShellZethWeaponSelector));
    SFrame ringFrame;
    ringFrame.hasVariables = true;
    ringFrame.variables = {{"movietype", "zeth_weapon_selector"}, {"numweapons", "7"}};
    SFrame page;
    page.objects = {SObject::Sequence(1, "ring", 100.0f, 50.0f)};
    SChunk source;
    source.bankName = "ZethMenus";
    source.frameArrays = {{1, {ringFrame}}, {0, {page}}};
    source.pages = {{1, "weapons", {}, {0, 0}, {0, 0}}};
    std::unique_ptr<Qorv::Shell::Chunk> chunk = Load(source);
    ASSERT_NE(nullptr, chunk);
    ASSERT_EQ(1, chunk->Init("weapons"));
    auto* ring = dynamic_cast<CShellZethWeaponSelector*>(chunk->GetCurrentPage()->FindSequence("ring"));
    ASSERT_NE(nullptr, ring);
    EXPECT_EQ(7, ring->GetEntryCount());
    EXPECT_EQ(0, ring->GetCurrentIndex()) << "no selector";
    ring->ExecuteCommand("RIGHT", 0, nullptr);
    ring->Update(0.0f);
    EXPECT_EQ(0, Published("weap_desc"));
    EXPECT_EQ(3, Published("weap1")) << "no player, no weapon";

    std::unique_ptr<Qorv::Shell::Chunk> copy(chunk->Clone());
    ASSERT_NE(nullptr, copy);
    copy->SetLocalContextID(1);
    ASSERT_EQ(1, copy->Init("weapons"));
    auto* copyRing = dynamic_cast<CShellZethWeaponSelector*>(copy->GetCurrentPage()->FindSequence("ring"));
    ASSERT_NE(nullptr, copyRing);
    EXPECT_NE(ring, copyRing);
    EXPECT_EQ(7, copyRing->GetEntryCount());
    copyRing->Update(0.0f);
    EXPECT_NE(nullptr, Qorv::Shell::VariableData::Find("weap7", 1)) << "the copy's own context";
    copy.reset();
    chunk.reset();
}

// A ring of three entries, each shown by a multi-state button of the ring's
// frame reading "weapN"; a copy of the menu per player, each in its player's
// context, as a two-player game makes them. Each player's buttons light that
// player's current entry; the first player's step leaves the second's alone.
TEST_F(ShellRadialSelectorTest, EachPlayersEntryButtonsShowThatPlayersRing)
{
    using namespace Qorv::Tools::ShellData;
    ASSERT_TRUE(Qorv::Shell::ObjectFactory::RegisterSequenceType("test_stick_ring", 90, CreateTestStickRing));
    // Two frames per look: 0 unused, 1 plain, 2 current, 3 refused.
    SFrameArray button;
    button.id = 2;
    button.frames.resize(8);
    button.frames[0].hasVariables = true;
    button.frames[0].variables = {{"movietype", "multistatebutton"}};
    SFrame ringFrame;
    ringFrame.hasVariables = true;
    ringFrame.variables = {{"movietype", "test_stick_ring"}, {"numweapons", "3"}};
    for (int i = 1; i <= 3; ++i)
    {
        SObject entry = SObject::Sequence(2, "entry" + std::to_string(i), 0.0f, 0.0f);
        entry.instanceVariables = {{"statevarname", "weap" + std::to_string(i)}};
        ringFrame.objects.push_back(entry);
    }
    SFrame page;
    page.objects = {SObject::Sequence(1, "ring", 0.0f, 0.0f)};
    SChunk source;
    source.bankName = "Rings";
    source.frameArrays = {button, {1, {ringFrame}}, {0, {page}}};
    source.pages = {{1, "weapons", {}, {0, 0}, {0, 0}}};
    std::unique_ptr<Qorv::Shell::Chunk> read = Load(source);
    ASSERT_NE(nullptr, read);

    struct SPlayerMenu
    {
        std::unique_ptr<Qorv::Shell::Chunk> mpChunk;
        TestStickRing* mpRing = nullptr;
        Qorv::Shell::CMultiStateButton* mapEntries[3] = {};
    } menus[2];
    for (int player = 0; player < 2; ++player)
    {
        SPlayerMenu& menu = menus[player];
        menu.mpChunk.reset(read->Clone());
        ASSERT_NE(nullptr, menu.mpChunk);
        menu.mpChunk->SetLocalContextID(player);
        ASSERT_EQ(1, menu.mpChunk->Init("weapons"));
        menu.mpRing = dynamic_cast<TestStickRing*>(menu.mpChunk->GetCurrentPage()->FindSequence("ring"));
        ASSERT_NE(nullptr, menu.mpRing);
        const Qorv::Shell::Frame* frame = menu.mpRing->GetFrameArray()->GetFrame(1);
        for (int i = 0; i < 3; ++i)
        {
            menu.mapEntries[i] = dynamic_cast<Qorv::Shell::CMultiStateButton*>(frame->GetObjectByIndex(i));
            ASSERT_NE(nullptr, menu.mapEntries[i]);
        }
    }
    menus[1].mpRing->muAllowed = 0x3u; // entry 3 refused to the second player
    for (int step = 0; step < 2; ++step)
    {
        menus[0].mpRing->ExecuteCommand("RIGHT", 0, nullptr);
        for (SPlayerMenu& menu : menus)
            menu.mpRing->Update(0.0f);
    }

    const int looks[2][3] = {{1, 1, 2}, {2, 1, 3}};
    for (int player = 0; player < 2; ++player)
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(looks[player][i], menus[player].mapEntries[i]->GetState())
                << "player " << player << " entry " << i + 1;
    EXPECT_EQ(5, menus[0].mapEntries[2]->GetShownFrame()) << "current, not focused";
    read.reset();
    EXPECT_EQ(nullptr, Qorv::Shell::VariableData::Find("weap1", -1)) << "the copies read no global look";
    for (SPlayerMenu& menu : menus)
        menu.mpChunk.reset();
}

} // namespace
