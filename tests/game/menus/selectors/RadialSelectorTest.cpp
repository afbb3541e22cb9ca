// The pointer rings of the in-game menus: which entry a direction picks with
// and without "centertop", the dead zone, stepping past entries that are not
// allowed, the element count's limit, the ring following its target, and the
// psychokinesis ring's commands, follow rules and four entries, and the
// saucer-entry ring's codes, commands and refused entries.
#include "engine/core/math/Scalar.h"
#include "engine/core/math/Vector4.h"
#include "engine/shell/ShellData.h"
#include "engine/shell/Variable.h"
#include "framework/camera/CView.h"
#include "framework/camera/ViewManager.h"
#include "framework/render/RenderSys.h"
#include "game/menus/selectors/CPKMenuSelector.h"
#include "game/menus/selectors/CRadialWiiSelector.h"
#include "game/menus/selectors/CUFOEntrySelector.h"
#include "game/state/QexIni.h"
#include "game/state/CInventoryManager.h"
#include "game/state/CMissionManager.h"
#include "game/state/CPlayerManager.h"
#include "game/player/zeth/CZethPKMenuWii.h"
#include "game/player/zeth/CZethUFOEntryMenu.h"
#include "game/state/CSharedAvatarManager.h"
#include "tests/game/menus/selectors/RingTestSupport.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

using Qorv::Vector3;

// A ring whose allowed entries the test sets, with its steps in reach.
class TestRing : public CRadialWiiSelector
{
public:
    using CRadialWiiSelector::_updateFromPointer;
    // Entry i allowed when bit i - 1 is set.
    unsigned muAllowed = 0xFFu;
    int miChanges = 0;
    Vector3 mTarget{0.0f, 0.0f, 0.0f};
    Vector3 GetTargetPoint() const override { return mTarget; }

protected:
    Object* _newForClone() const override { return new TestRing; }
    bool _isAllowedIndex(int i) const override { return i >= 1 && i <= 32 && ((muAllowed >> (i - 1)) & 1u); }
    void _onCurrentIndexChanged() override { ++miChanges; }
};

class TestPKRing : public CPKMenuSelector
{
public:
    using CPKMenuSelector::_updateFromPointer;
};

class TestUFORing : public CUFOEntrySelector
{
public:
    using CUFOEntrySelector::_updateFromPointer;
};

class RadialSelectorTest : public QorvTest::RingTest
{};

// The saucer-entry ring with the switches it reads put back afterwards.
class UFOEntrySelectorTest : public QorvTest::RingTest
{
protected:
    void SetUp() override
    {
        RingTest::SetUp();
        mSavedIni = g_QexIniData;
        mbSavedSaucerUnlocked = CInventoryManager::Instance()->IsSaucerUnlocked(true);
        // The refusals below lean on a locked saucer: no cheat, no unlock.
        g_QexIniData.muCheatUnlockAll = 0;
        CInventoryManager::Instance()->SetSaucerUnlocked(false);
        // Travel needs a map besides the first.
        mbSavedMap2Unlocked = CInventoryManager::Instance()->IsMapUnlocked(2, true);
        CInventoryManager::Instance()->SetMapUnlocked(2, true);
    }
    void TearDown() override
    {
        CSharedAvatarManager::SetAlwaysAllowUfo(false);
        CMissionManager::SetCurrentMission(false, false);
        g_QexIniData = mSavedIni;
        CInventoryManager::Instance()->SetSaucerUnlocked(mbSavedSaucerUnlocked);
        CInventoryManager::Instance()->SetMapUnlocked(2, mbSavedMap2Unlocked);
        RingTest::TearDown();
    }
    // The direction of entry i of a five-entry ring centred on top (1 straight up, clockwise).
    static Vector3 Towards(int entry)
    {
        const float a = Qorv::kTwoPi * static_cast<float>(entry - 1) / 5.0f;
        return Vector3(0.5f * std::sin(a), 0.0f, 0.5f * std::cos(a));
    }
    SQexIniData mSavedIni;
    bool mbSavedSaucerUnlocked = false;
    bool mbSavedMap2Unlocked = false;
};

// Four entries: the sector of a direction, from the centre, by whether entry
// 1 is centred on straight up. Within 0.1 of the centre nothing changes.
TEST_F(RadialSelectorTest, ThePointersDirectionPicksTheEntryOfItsSector)
{
    struct SCase
    {
        const char* what;
        bool centreTop;
        Vector3 pointer;
        int expected; // from entry 3 as the current one
    };
    const float off = 0.2f; // a little counter-clockwise of the axis
    const SCase cases[] = {
        {"up, centred", true, {0.0f, 0.0f, 0.5f}, 1},
        {"right, centred", true, {0.5f, 0.0f, 0.0f}, 2},
        {"down, centred", true, {0.0f, 0.0f, -0.5f}, 3},
        {"left, centred", true, {-0.5f, 0.0f, 0.0f}, 4},
        {"left of up, centred", true, {-off, 0.0f, 0.5f}, 1},
        {"up, not centred", false, {0.0f, 0.0f, 0.5f}, 2},
        {"left of up, not centred", false, {-off, 0.0f, 0.5f}, 1},
        {"right, not centred", false, {0.5f, 0.0f, 0.0f}, 3},
        {"left of left, not centred", false, {-0.5f, 0.0f, -off}, 4},
        {"inside the dead zone", true, {0.0f, 0.0f, 0.09f}, 3},
        {"on the dead zone's edge", true, {0.1f, 0.0f, 0.0f}, 3},
    };
    for (const SCase& c : cases)
    {
        mRings.clear();
        TestRing* ring = Make<TestRing>({{"numelements", "4"}, {"centertop", c.centreTop ? "1" : "0"}});
        const Vector3 downRight(0.5f, 0.0f, -0.5f); // entry 3 either way
        ring->_updateFromPointer(&downRight);
        ASSERT_EQ(3, ring->GetCurrentIndex()) << c.what;
        ring->_updateFromPointer(&c.pointer);
        EXPECT_EQ(c.expected, ring->GetCurrentIndex()) << c.what;
        EXPECT_EQ(c.expected, Published("cur_selection")) << c.what;
    }
}

// A single entry owns the whole turn: pointing straight down, a full turn
// from its start, is still entry 1, never a second entry that is not there.
TEST_F(RadialSelectorTest, AFullTurnIsTheFirstEntryNotOnePastTheLast)
{
    TestRing* ring = Make<TestRing>({{"numelements", "1"}, {"centertop", "1"}});
    const Vector3 down(0.0f, 0.0f, -0.5f);
    ring->_updateFromPointer(&down);
    EXPECT_EQ(1, ring->GetCurrentIndex());
}

// The looks: 2 for the current entry, 3 for one not allowed, else 1; an entry
// not allowed is never chosen by pointing at it, and a choice is told once.
TEST_F(RadialSelectorTest, ElementVariablesShowTheCurrentAndTheRefusedEntries)
{
    TestRing* ring = Make<TestRing>({{"numelements", "3"}});
    ring->muAllowed = 0x5u; // 1 and 3
    const Vector3 right(0.5f, 0.0f, 0.0f);
    ring->_updateFromPointer(&right);
    EXPECT_EQ(0, ring->GetCurrentIndex()) << "entry 2 is refused";
    const Vector3 up(0.0f, 0.0f, 0.5f);
    ring->_updateFromPointer(&up);
    ring->_updateFromPointer(&up);
    EXPECT_EQ(1, ring->GetCurrentIndex());
    EXPECT_EQ(1, ring->miChanges);
    EXPECT_EQ(2, Published("element_1"));
    EXPECT_EQ(3, Published("element_2"));
    EXPECT_EQ(1, Published("element_3"));
    ring->Reset();
    EXPECT_EQ(0, ring->GetCurrentIndex());
    EXPECT_EQ(0, Published("cur_selection"));
}

// LEFT and RIGHT step from the published index past refused entries and
// wrap; with every other entry refused, RIGHT on the last one stays there.
TEST_F(RadialSelectorTest, LeftAndRightStepPastRefusedEntriesAndWrap)
{
    TestRing* ring = Make<TestRing>({{"numelements", "4"}});
    ring->muAllowed = 0xDu; // 1, 3, 4
    ring->ExecuteCommand("RIGHT", 0, nullptr);
    EXPECT_EQ(1, ring->GetCurrentIndex()) << "from none";
    ring->Update(0.0f); // publishes
    ring->ExecuteCommand("RIGHT", 0, nullptr);
    EXPECT_EQ(3, ring->GetCurrentIndex()) << "past 2";
    ring->Update(0.0f);
    ring->ExecuteCommand("LEFT", 0, nullptr);
    EXPECT_EQ(1, ring->GetCurrentIndex());
    ring->Update(0.0f);
    ring->ExecuteCommand("LEFT", 0, nullptr);
    EXPECT_EQ(4, ring->GetCurrentIndex()) << "wrapped";

    ring->muAllowed = 0x8u;
    ring->Update(0.0f);
    EXPECT_EQ(1, ring->ExecuteCommand("RIGHT", 0, nullptr));
    EXPECT_EQ(4, ring->GetCurrentIndex());
    EXPECT_EQ(1, ring->ExecuteCommand("GAINFOCUS", 0, nullptr));
    EXPECT_TRUE(ring->HasFocus());
    EXPECT_EQ(0, ring->ExecuteCommand("ACCEPT", 0, nullptr)) << "not the ring's, and no command bank";
}

// The variables hold eight entries: more is limited to eight, and said.
TEST_F(RadialSelectorTest, MoreThanEightElementsAreLimitedToEight)
{
    QorvTest::LogCapture log;
    TestRing* ring = Make<TestRing>({{"numelements", "12"}});
    EXPECT_EQ(CRadialWiiSelector::kMaxElements, ring->GetElementCount());
    const std::vector<std::string> warnings = log.Texts(Qorv::Log::kWarning);
    ASSERT_EQ(1u, warnings.size());
    EXPECT_EQ("Shell: a radial selector's numelements 12 is limited to 8", warnings[0]);
    ring->ExecuteCommand("LEFT", 0, nullptr);
    EXPECT_EQ(8, ring->GetCurrentIndex()) << "the eighth is the last";
    ring->Update(0.0f);
    EXPECT_EQ(2, Published("element_8"));

    TestRing* none = Make<TestRing>({{"numelements", "-3"}});
    EXPECT_EQ(0, none->GetElementCount());
    none->ExecuteCommand("RIGHT", 0, nullptr);
    const Vector3 up(0.0f, 0.0f, 0.5f);
    none->_updateFromPointer(&up);
    EXPECT_EQ(0, none->GetCurrentIndex()) << "no entries, no choice";
}

// The ring is drawn around the target, and the pointer is measured from it:
// with the target at the right edge, a pointer at the screen's centre points left.
TEST_F(RadialSelectorTest, TheRingFollowsItsTargetAndMeasuresThePointerFromIt)
{
    RegisterView0(Qorv::Vector4(0.0f, 0.0f, 640.0f, 480.0f));
    TestRing* ring = Make<TestRing>({{"numelements", "4"}});
    ring->mTarget = Vector3(1.0f, 0.0f, 0.5f);
    const Vector3 centre(0.0f, 0.0f, 0.0f);
    ring->_updateFromPointer(&centre);
    EXPECT_FLOAT_EQ(320.0f, ring->mDrawInfo.mfX);
    EXPECT_FLOAT_EQ(-120.0f, ring->mDrawInfo.mfY) << "up on the screen is less y";
    EXPECT_EQ(4, ring->GetCurrentIndex()) << "left of the target and below it";
}

// The psychokinesis ring: focus and enabling mark it dirty; it takes no
// LEFT/RIGHT steps; entries past the fourth are never allowed; a choice
// writes the entry's value into the player's menu.
TEST_F(RadialSelectorTest, ThePKRingMarksItselfDirtyAndWritesTheEntrysValueIntoTheMenu)
{
    CPlayerManager::smiNumLocalPlayers = 1;
    TestPKRing* ring = Make<TestPKRing>({{"numelements", "8"}, {"forhumantarget", "1"}});
    EXPECT_TRUE(ring->IsForHumanTarget());
    EXPECT_TRUE(ring->IsEntryAllowed(4));
    EXPECT_FALSE(ring->IsEntryAllowed(5));
    EXPECT_FALSE(ring->IsEntryAllowed(0));
    for (const char* command : {"GAINFOCUS", "LOSEFOCUS", "ENABLED"})
    {
        ring->Reset();
        ring->Update(0.0f); // no player: nothing rebuilt, still dirty
        EXPECT_TRUE(ring->IsDirty()) << command;
        EXPECT_EQ(1, ring->ExecuteCommand(command, 0, nullptr)) << command;
        EXPECT_TRUE(ring->IsDirty()) << command;
    }
    ring->ExecuteCommand("RIGHT", 0, nullptr);
    EXPECT_EQ(0, ring->GetCurrentIndex()) << "the pointer alone chooses";

    CZethPKMenuWii menu;
    menu.SetSelectedValue(5);
    const Vector3 bottomLeft(-0.5f, 0.0f, -0.5f); // entry 6 of 8: past the four
    ring->_updateFromPointer(&bottomLeft);
    EXPECT_EQ(0, ring->GetCurrentIndex());
    const Vector3 up(0.0f, 0.0f, 0.5f);
    ring->_updateFromPointer(&up);
    EXPECT_EQ(1, ring->GetCurrentIndex());
    EXPECT_EQ(0, menu.GetSelectedValue()) << "entry 1 has no value until the alien's rules give one";
}

// A shell chunk makes the ring by its movie type with its frame's variables,
// and the second player's copy of the chunk copies the ring with its count
// and target kind, its variables in that player's context.
TEST_F(RadialSelectorTest, AChunkMakesThePKRingByNameAndItsCopyKeepsItsSettings)
{
    using namespace Qorv::Tools::ShellData;
    ASSERT_TRUE(Qorv::Shell::ObjectFactory::RegisterSequenceType("pk_menu_selector", 86, CreatePKMenuSelector));
    SFrame ringFrame;
    ringFrame.hasVariables = true;
    ringFrame.variables = {{"movietype", "pk_menu_selector"}, {"numelements", "12"}, {"forhumantarget", "1"}};
    SFrame page;
    page.objects = {SObject::Sequence(1, "ring", 100.0f, 50.0f)};
    SChunk source;
    source.bankName = "ZethMenus";
    source.frameArrays = {{1, {ringFrame}}, {0, {page}}};
    source.pages = {{1, "pk_human", {}, {0, 0}, {0, 0}}};
    QorvTest::LogCapture log;
    std::unique_ptr<Qorv::Shell::Chunk> chunk = Load(source);
    ASSERT_NE(nullptr, chunk);
    ASSERT_EQ(1, chunk->Init("pk_human"));
    auto* ring = dynamic_cast<CPKMenuSelector*>(chunk->GetCurrentPage()->FindSequence("ring"));
    ASSERT_NE(nullptr, ring);
    EXPECT_EQ(8, ring->GetElementCount());
    EXPECT_TRUE(ring->IsForHumanTarget());
    EXPECT_FALSE(log.Texts(Qorv::Log::kWarning).empty());

    std::unique_ptr<Qorv::Shell::Chunk> copy(chunk->Clone());
    ASSERT_NE(nullptr, copy);
    copy->SetLocalContextID(1);
    ASSERT_EQ(1, copy->Init("pk_human"));
    auto* copyRing = dynamic_cast<CPKMenuSelector*>(copy->GetCurrentPage()->FindSequence("ring"));
    ASSERT_NE(nullptr, copyRing);
    EXPECT_NE(ring, copyRing);
    EXPECT_EQ(8, copyRing->GetElementCount());
    EXPECT_TRUE(copyRing->IsForHumanTarget());
    copyRing->Update(0.0f);
    EXPECT_NE(nullptr, Qorv::Shell::VariableData::Find("cur_selection", 1)) << "the copy's own context";
    copy.reset();
    chunk.reset();
}

// In a split screen the ring does not follow its target along the split:
// across for side-by-side views, up and down for stacked ones.
TEST_F(RadialSelectorTest, InASplitScreenThePKRingDoesNotFollowAlongTheSplit)
{
    struct SCase
    {
        int players;
        float aspect;
        bool followX, followZ;
    };
    const SCase cases[] = {
        {1, RenderSys::kAspectRatioWide, true, true},
        {2, RenderSys::kAspectRatioWide, false, true},
        {2, RenderSys::kAspectRatioStandard, true, false},
    };
    for (const SCase& c : cases)
    {
        CPlayerManager::smiNumLocalPlayers = c.players;
        RenderSys::SetScreenAspectRatio(c.aspect);
        TestPKRing* ring = Make<TestPKRing>({{"numelements", "4"}});
        ring->Reset();
        EXPECT_EQ(c.followX, ring->FollowsX()) << c.players << " players, aspect " << c.aspect;
        EXPECT_EQ(c.followZ, ring->FollowsZ()) << c.players << " players, aspect " << c.aspect;
    }
}

// The codes follow "ufopresent" once focus marks them dirty; the entry
// pointed at writes its code into the menu, ACCEPT sets the menu's chosen
// flag, and ENABLED clears the choice until the pointer or a step chooses again.
TEST_F(UFOEntrySelectorTest, TheRingWritesItsEntrysCodeIntoTheMenuAndAcceptChoosesIt)
{
    CSharedAvatarManager::SetAlwaysAllowUfo(true);
    CZethUFOEntryMenu menu;
    struct SCase
    {
        const char* present;
        int codes[CUFOEntrySelector::kNumEntries];
    };
    const SCase cases[] = {
        {"1", {1, 2, 3, 4, 6}},
        {"0", {6, 5, 3, 0, 0}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "ufopresent " << c.present);
        TestUFORing* ring = Make<TestUFORing>({{"numelements", "5"}, {"ufopresent", c.present}});
        EXPECT_EQ(0, ring->GetActionCode(1)) << "nothing before the focus";
        EXPECT_EQ(1, ring->ExecuteCommand("GAINFOCUS", 0, nullptr));
        EXPECT_TRUE(ring->IsDirty());
        ring->Update(0.0f);
        EXPECT_FALSE(ring->IsDirty());
        for (int i = 1; i <= CUFOEntrySelector::kNumEntries; ++i)
            EXPECT_EQ(c.codes[i - 1], ring->GetActionCode(i)) << "entry " << i;
        EXPECT_EQ(0, ring->GetActionCode(0));
        EXPECT_EQ(0, ring->GetActionCode(6));
    }

    TestUFORing* ring = Make<TestUFORing>({{"numelements", "5"}, {"ufopresent", "1"}});
    ring->ExecuteCommand("GAINFOCUS", 0, nullptr);
    ring->Update(0.0f);
    const Vector3 right = Towards(2);
    ring->_updateFromPointer(&right);
    EXPECT_EQ(2, ring->GetCurrentIndex());
    EXPECT_EQ(CZethUFOEntryMenu::kEntryStarmap, menu.GetCurrentIndex());
    const Vector3 upLeft = Towards(5);
    ring->_updateFromPointer(&upLeft);
    EXPECT_EQ(2, ring->GetCurrentIndex()) << "no mech to summon: entry 5 is refused";
    const Vector3 downLeft = Towards(4);
    ring->_updateFromPointer(&downLeft);
    EXPECT_EQ(CZethUFOEntryMenu::kEntryResearch, menu.GetCurrentIndex()) << "entry 4 of the saucer's ring";
    EXPECT_FALSE(menu.IsChosen());
    EXPECT_EQ(1, ring->ExecuteCommand("ACCEPT", 0, nullptr));
    EXPECT_TRUE(menu.IsChosen());

    EXPECT_EQ(1, ring->ExecuteCommand("ENABLED", 0, nullptr));
    EXPECT_EQ(0, ring->GetCurrentIndex());
    ring->_updateFromPointer(nullptr);
    EXPECT_EQ(0, Published("cur_selection")) << "no choice until the pointer moves";
    ring->ExecuteCommand("RIGHT", 0, nullptr);
    EXPECT_EQ(1, ring->GetCurrentIndex());
    EXPECT_EQ(CZethUFOEntryMenu::kEntryEnterUfo, menu.GetCurrentIndex());
}

// Entries are refused by their codes: the saucer and the navigation computer
// by their switches (the computer also during a mission or by the ini), a
// summons without the vehicle; cancel never.
TEST_F(UFOEntrySelectorTest, EntriesAreRefusedByTheirCodesSwitches)
{
    struct SCase
    {
        const char* what;
        bool ufoAllowed, disableStarmap, inMission;
        int looks[CUFOEntrySelector::kNumEntries]; // 1 plain, 3 refused
    };
    const SCase cases[] = {
        {"all allowed", true, false, false, {1, 1, 1, 1, 3}},
        {"no saucer", false, false, false, {3, 3, 1, 1, 3}},
        {"starmap off by the ini", true, true, false, {1, 3, 1, 1, 3}},
        {"in a mission", true, false, true, {1, 3, 1, 1, 3}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        CSharedAvatarManager::SetAlwaysAllowUfo(c.ufoAllowed);
        g_QexIniData.mbDisableStarmap = c.disableStarmap;
        CMissionManager::SetCurrentMission(c.inMission, false);
        mRings.clear();
        TestUFORing* ring = Make<TestUFORing>({{"numelements", "5"}, {"ufopresent", "1"}});
        ring->ExecuteCommand("GAINFOCUS", 0, nullptr);
        ring->Update(0.0f);
        ring->Update(0.0f);
        for (int i = 1; i <= CUFOEntrySelector::kNumEntries; ++i)
        {
            char name[16];
            std::snprintf(name, sizeof name, "element_%d", i);
            EXPECT_EQ(c.looks[i - 1], Published(name)) << name;
        }
    }
    // Without the saucer at hand: the two summonses are refused with no vehicle to call.
    mRings.clear();
    TestUFORing* empty = Make<TestUFORing>({{"numelements", "3"}, {"ufopresent", "0"}});
    empty->ExecuteCommand("GAINFOCUS", 0, nullptr);
    empty->Update(0.0f);
    empty->ExecuteCommand("RIGHT", 0, nullptr);
    EXPECT_EQ(3, empty->GetCurrentIndex()) << "only cancel is left";
}

// A chunk makes the saucer-entry ring by its movie type; the second player's
// copy keeps whether the saucer is at hand.
TEST_F(UFOEntrySelectorTest, AChunkMakesTheRingByNameAndItsCopyKeepsUfoPresent)
{
    using namespace Qorv::Tools::ShellData;
    ASSERT_TRUE(Qorv::Shell::ObjectFactory::RegisterSequenceType("ufo_entry_selector", 85, CreateUFOEntrySelector));
    SFrame ringFrame;
    ringFrame.hasVariables = true;
    ringFrame.variables = {{"movietype", "ufo_entry_selector"}, {"numelements", "5"}, {"ufopresent", "1"}};
    SFrame page;
    page.objects = {SObject::Sequence(1, "ring", 100.0f, 50.0f)};
    SChunk source;
    source.bankName = "ZethMenus";
    source.frameArrays = {{1, {ringFrame}}, {0, {page}}};
    source.pages = {{1, "ufo_entry", {}, {0, 0}, {0, 0}}};
    std::unique_ptr<Qorv::Shell::Chunk> chunk = Load(source);
    ASSERT_NE(nullptr, chunk);
    ASSERT_EQ(1, chunk->Init("ufo_entry"));
    auto* ring = dynamic_cast<CUFOEntrySelector*>(chunk->GetCurrentPage()->FindSequence("ring"));
    ASSERT_NE(nullptr, ring);
    EXPECT_TRUE(ring->IsUfoPresent());
    EXPECT_EQ(5, ring->GetElementCount());

    std::unique_ptr<Qorv::Shell::Chunk> copy(chunk->Clone());
    ASSERT_NE(nullptr, copy);
    copy->SetLocalContextID(1);
    ASSERT_EQ(1, copy->Init("ufo_entry"));
    auto* copyRing = dynamic_cast<CUFOEntrySelector*>(copy->GetCurrentPage()->FindSequence("ring"));
    ASSERT_NE(nullptr, copyRing);
    EXPECT_NE(ring, copyRing);
    EXPECT_TRUE(copyRing->IsUfoPresent());
    copy.reset();
    chunk.reset();
}

} // namespace
