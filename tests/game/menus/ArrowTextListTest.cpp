// The arrow text list: cursor and scroll wrap, one open row whose line
// follows it, the once-a-frame toggle, the drag lock, "rowsdisplayed" cut to
// 12, variables republished only when dirty; and its three screens: the
// guide's locked entries, the statboard's sections and figures, the
// unlockables' groups and the held stick that opens the code entry.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/shell/Variable.h"
#include "game/hud/CConfirmBox.h"
#include "game/menus/CArrowTextList.h"
#include "game/menus/CGuideScreen.h"
#include "game/menus/CStatboardScreen.h"
#include "game/menus/CUnlockablesScreen.h"
#include "game/menus/CVerticalScrollBar.h"
#include "game/menus/ShellSequenceCreator.h"
#include "game/state/CInventoryManager.h"
#include "tests/engine/shell/ShellTestFixture.h"
#include "tests/support/LogCapture.h"
#include "tests/support/StringTableTexts.h"

#include "tests/support/ShellTestSupport.h"

#include <gtest/gtest.h>

namespace {

namespace Shell = Qorv::Shell;

// Reads the published variable back by name, so the tests compare what a screen would show and not
// the list's own members.
std::string GlobalString(const char* name)
{
    return QorvTest::NarrowText(Shell::Variable::GetVariableStringValue(name));
}

// The -99 stays when no variable answers to the name; the test of the twelve-row limit relies on
// that to show that arrow_13 does not exist.
int GlobalInt(const char* name)
{
    int value = -99;
    Shell::Variable::GetIntegerValue(name, value);
    return value;
}

// n rows "r0", "r1", ...; each an arrow line with `subRows` sub-rows while open.
class TestList : public CArrowTextList
{
public:
    TestList(int rows, int subRows) : miRows(rows), miSubRows(subRows) {}
    using CArrowTextList::_openRow;
    // Backs the pointer that _getRowLabelString returns. The next call refills it, so a label must
    // be used or copied before another is asked for.
    std::vector<unsigned short> mLabel;
    int miRows;
    int miSubRows;

protected:
    Object* _newForClone() const override { return new TestList(miRows, miSubRows); }
    // An open row's sub-rows count as rows, so 20 rows with 3 sub-rows report 23 while one is
    // open, and 20 again once it closes.
    int _getNumberOfRows() override { return miRows + _getNumberOfSubsetRows(); }
    int _getNumberOfSubsetRows() override { return IsRowOpen() ? miSubRows : 0; }
    const unsigned short* _getRowLabelString(int row) override
    {
        // Labels number the rows as they stand now, sub-rows included. A row outside the range
        // gives an empty text.
        const std::string text = row >= 0 && row < _getNumberOfRows() ? "r" + std::to_string(row) : "";
        mLabel.assign(text.begin(), text.end());
        mLabel.push_back(0);
        return mLabel.data();
    }
    const unsigned short* _getRowDataString(int) override { return kEmptyText; }
    bool _isArrowLine(int row) override { return row >= 0 && row < _getNumberOfRows(); }
};

class ArrowTextListTest : public QorvTest::ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        CInventoryManager::Instance()->Reset();
    }
    // The list is released while the shell that ShellTest set up still exists; left to the
    // member's own destructor it would outlive that teardown.
    void TearDown() override
    {
        mpList.reset();
        CInventoryManager::Instance()->Reset();
        ShellTest::TearDown();
    }
    // Builds a list, gives it its sequence variables before Init reads the sizes, and hands
    // ownership to mpList. The raw pointer returned is good until the next Make, which destroys
    // the former list after the new one is ready.
    template <class List, class... Args>
    List* Make(int rowsDisplayed, Args... args)
    {
        auto list = std::make_unique<List>(args...);
        Shell::VariableDictionary dict;
        dict.Set("rowsdisplayed", std::to_string(rowsDisplayed).c_str());
        dict.Set("rowheight", "20");
        list->SetSequenceVariables(dict);
        list->Init();
        list->Reset();
        List* raw = list.get();
        mpList = std::move(list);
        return raw;
    }
    // Plays the commands in order with no Update between them, so one call stands for one frame's
    // input. A command is split at its first space into a name and a single argument; the results
    // are dropped.
    static void Run(CArrowTextList* list, const std::vector<std::string>& commands)
    {
        for (const std::string& command : commands)
        {
            const size_t space = command.find(' ');
            if (space == std::string::npos)
                list->ExecuteCommand(command.c_str(), 0, nullptr);
            else
            {
                const std::string name = command.substr(0, space), arg = command.substr(space + 1);
                const char* argv[] = {arg.c_str()};
                list->ExecuteCommand(name.c_str(), 1, argv);
            }
        }
    }
    std::unique_ptr<CArrowTextList> mpList;
};

TEST_F(ArrowTextListTest, CursorMovesWrapAndScrollAsTheWindowAllows)
{
    struct SCase
    {
        const char* name;
        int rows, shown;
        std::vector<std::string> commands;
        int cursor, offset;
    };
    const SCase cases[] = {
        {"UP on line 0 of a list shorter than its window", 3, 5, {"selectRow 1", "UP"}, 4, 0},
        {"UP on line 0 at the top of a long list", 20, 5, {"selectRow 1", "UP"}, 4, 15},
        {"DOWN past the last line scrolls", 20, 5, {"selectRow 5", "DOWN"}, 4, 1},
        {"DOWN on the last row wraps to row 0", 20, 5, {"selectRow 1", "UP", "DOWN"}, 0, 0},
        {"UP on line 0 of a scrolled list scrolls back",
         20,
         5,
         {"selectRow 5", "DOWN", "DOWN", "selectRow 1", "UP"},
         0,
         1},
        {"selectRow 10 selects line 9", 20, 12, {"selectRow 10"}, 9, 0},
        {"selectRow 3 selects line 2", 20, 12, {"selectRow 3"}, 2, 0},
        {"SCROLL_DOWN keeps the cursor's row", 20, 5, {"selectRow 3", "SCROLL_DOWN"}, 1, 1},
        {"SCROLL_UP at the top does nothing", 20, 5, {"selectRow 3", "SCROLL_UP"}, 2, 0},
    };
    for (const SCase& c : cases)
    {
        TestList* list = Make<TestList>(c.shown, c.rows, 0);
        Run(list, c.commands);
        EXPECT_EQ(c.cursor, list->GetCursorLine()) << c.name;
        EXPECT_EQ(c.offset, list->GetScrollOffset()) << c.name;
    }
}

TEST_F(ArrowTextListTest, TheOpenLineFollowsItsRowAndOpeningBelowAnOpenRowKeepsTheCursor)
{
    TestList* list = Make<TestList>(5, 20, 3);
    Run(list, {"selectRow 2", "ACCEPT"});
    list->Update(0.0f);
    ASSERT_TRUE(list->IsRowOpen());
    EXPECT_EQ(1, list->_openRow());
    Run(list, {"selectRow 5", "DOWN", "DOWN"}); // the window scrolls by two
    EXPECT_EQ(2, list->GetScrollOffset());
    EXPECT_EQ(-1, list->GetOpenLine()) << "the open line left the window with its row";
    EXPECT_EQ(1, list->_openRow());

    // Opening row 6 (line 4): the offset 2 is below the old row's 3 sub-rows.
    list->Update(0.0f);
    Run(list, {"ACCEPT"});
    EXPECT_EQ(0, list->GetScrollOffset());
    EXPECT_EQ(3, list->GetOpenLine()) << "marked where the row now stands";
    EXPECT_EQ(4, list->GetCursorLine()) << "the cursor stays";

    // A plain case: row 1 open with no scroll, row 4 opened stays on the cursor's line.
    list = Make<TestList>(8, 20, 2);
    Run(list, {"selectRow 2", "ACCEPT"});
    list->Update(0.0f);
    Run(list, {"selectRow 5", "DOWN", "DOWN", "DOWN", "DOWN"}); // offset 1
    ASSERT_EQ(1, list->GetScrollOffset());
    list->Update(0.0f);
    Run(list, {"ACCEPT"});
    EXPECT_EQ(0, list->GetScrollOffset());
    EXPECT_EQ(6, list->GetOpenLine());
    EXPECT_EQ(7, list->GetCursorLine());
}

TEST_F(ArrowTextListTest, OneToggleAFrameAndNoSelectionWhileDragging)
{
    TestList* list = Make<TestList>(5, 10, 2);
    Run(list, {"selectRow 2", "ACCEPT", "toggleRow 2"});
    EXPECT_TRUE(list->IsRowOpen()) << "the second toggle of the frame is dropped";
    list->Update(0.0f);
    Run(list, {"toggleRow 2"});
    EXPECT_FALSE(list->IsRowOpen()) << "a new frame toggles again";
    // Ends the frame of the last toggle, so that the refusals below come from the drag and not
    // from the limit of one toggle a frame.
    list->Update(0.0f);

    Run(list, {"START_DRAG", "selectRow 4", "ACCEPT", "toggleRow 4"});
    EXPECT_EQ(1, list->GetCursorLine());
    EXPECT_FALSE(list->IsRowOpen());
    EXPECT_EQ(0, list->ExecuteCommand("ACCEPT", 0, nullptr)) << "not taken while dragging";
    Run(list, {"DOWN", "RIGHT"});
    EXPECT_EQ(2, list->GetCursorLine()) << "moves act while dragging";
    EXPECT_TRUE(list->IsRowOpen());
    Run(list, {"END_DRAG"});
    EXPECT_FALSE(list->IsDragging());
}

TEST_F(ArrowTextListTest, VariablesArePublishedOnlyWhenDirtyAndRowsDisplayedStopsAtTwelve)
{
    // The capture has to exist before Make, because the warning is logged while the list takes in
    // its variables.
    QorvTest::LogCapture log;
    TestList* list = Make<TestList>(13, 30, 0);
    EXPECT_EQ(12, list->GetRowsDisplayed());
    const std::vector<std::string> warnings = log.Texts(Qorv::Log::kWarning);
    ASSERT_EQ(1u, warnings.size());
    EXPECT_NE(std::string::npos, warnings[0].find("rowsdisplayed 13 above 12")) << warnings[0];
    EXPECT_EQ(3, GlobalInt("arrow_1")) << "at creation";
    list->Update(0.0f);
    // Variable names count from 1 and rows from 0, so string_12 shows row 11. The field height is
    // the row count times the row height: 30 x 20 = 600, and 5 x 20 = 100 after the change below.
    EXPECT_EQ("r11", GlobalString("string_12"));
    EXPECT_EQ(-99, GlobalInt("arrow_13"));
    EXPECT_EQ(600, GlobalInt("scroll_field_height"));

    list->miRows = 5; // a change the list is not told of
    list->Update(0.0f);
    EXPECT_EQ("r11", GlobalString("string_12"));
    list->MarkDirty();
    list->Update(0.0f);
    EXPECT_EQ("", GlobalString("string_12")) << "rows past the end read empty";
    EXPECT_EQ(3, GlobalInt("arrow_12"));
    EXPECT_EQ(100, GlobalInt("scroll_field_height"));

    Run(list, {"selectRow 2", "ACCEPT"});
    list->Update(0.0f);
    EXPECT_EQ(2, GlobalInt("arrow_2"));
    EXPECT_EQ(2, GlobalInt("select_2"));
    EXPECT_EQ(1, GlobalInt("select_1"));
}

// A scroll bar "scroll_bar" over a track of 8 x 8 pixels scaled to 8 x 144,
// for a visible height of 144; a field of the given height.
TEST_F(ArrowTextListTest, TheThumbShrinksWithTheFieldAndKeepsItsAuthoredSizeWhenAllIsVisible)
{
    using namespace Qorv::Tools::ShellData;
    // The type must be known before the chunk loads, since the movietype variable below is what
    // makes the sequence a CVerticalScrollBar; the dynamic_cast further down fails otherwise.
    ASSERT_TRUE(
        Shell::ObjectFactory::RegisterSequenceType("vertical_scrollbar", 80, CreateShellSequence<CVerticalScrollBar>));
    SFrame bar;
    bar.hasVariables = true;
    bar.variables = {{"movietype", "vertical_scrollbar"}, {"visibleheight", "144"}};
    SObject thumb = SObject::Image(1, 0.0f, 0.0f);
    thumb.drawInfo.mfScaleY = 18.0f;
    bar.objects.push_back(thumb);
    SFrame page;
    page.objects = {SObject::Sequence(1, "scroll_bar", 600.0f, 210.0f)};
    SChunk source;
    source.bankName = "Bars";
    source.images = {{1, 8, 8}};
    source.frameArrays = {{1, {bar}}, {0, {page}}};
    source.pages = {{1, "Main", {}, {0, 0}, {0, 0}}};
    std::unique_ptr<Shell::Chunk> chunk = Load(source);
    ASSERT_NE(nullptr, chunk);
    ASSERT_EQ(1, chunk->Init("Main"));
    auto* scrollBar = dynamic_cast<CVerticalScrollBar*>(chunk->GetCurrentPage()->FindSequence("scroll_bar"));
    ASSERT_NE(nullptr, scrollBar);
    ASSERT_NE(nullptr, scrollBar->GetThumb());
    // The test plays the list's part here: the bar reads the field's height from
    // scroll_field_height and the scroll position from a variable with the bar's own name.
    Shell::Variable field, position;
    field.Register("scroll_field_height", -1);
    position.Register("scroll_bar", -1);

    // The scale is 18 x 144 / field, held at 18 when the field is no taller than the view. For 288
    // it is 9, a thumb of 72 pixels, and its centre can move (144 - 72) / 2 = 36 either way;
    // position 288 - 144 = 144 is the end of the travel. A field of 0 must not reach the division.
    const struct
    {
        int field, position;
        float scale, y;
    } cases[] = {
        {100, 0, 18.0f, 0.0f},   // all visible: the authored thumb
        {144, 24, 18.0f, 0.0f},  // exactly visible
        {288, 0, 9.0f, -36.0f},  // half: a half thumb at the top
        {288, 144, 9.0f, 36.0f}, // scrolled to the end: at the bottom
        {0, 0, 18.0f, 0.0f},     // an empty field shows everything
    };
    for (const auto& c : cases)
    {
        field.SetIntegerValue(c.field);
        position.SetIntegerValue(c.position);
        scrollBar->Update(0.0f);
        EXPECT_FLOAT_EQ(c.scale, scrollBar->GetThumb()->mDrawInfo.mfScaleY) << c.field << " " << c.position;
        EXPECT_FLOAT_EQ(c.y, scrollBar->GetThumb()->mDrawInfo.mfY) << c.field << " " << c.position;
        EXPECT_FALSE(scrollBar->IsDragging());
    }
    EXPECT_EQ(1, scrollBar->ExecuteCommand("ACCEPT", 0, nullptr)) << "taken, doing nothing";
    // The hit rectangle is that of the thumb as last drawn, so Render has to come first. The last
    // case left the scale at 18, hence 8 x 18 = 144.
    scrollBar->Render(Shell::DrawInfo());
    int x = 0, y = 0, w = 0, h = 0;
    scrollBar->GetHitRect(x, y, w, h);
    EXPECT_EQ(8, w);
    EXPECT_EQ(144, h) << "the last thumb drawn, all visible";
    field.Unregister();
    position.Unregister();
    // Locals are destroyed in reverse order, which would take the two variables before the chunk;
    // the reset lets the chunk and its bar go first.
    chunk.reset();
}

// Adds a string table in which each tag is its own text, so an expected string names the tag that
// a screen looked up. STAT_OF is the exception, as its spaces show in the figures.
class ArrowScreensTest : public ArrowTextListTest
{
protected:
    void SetUp() override
    {
        ArrowTextListTest::SetUp();
        std::map<std::string, std::string> texts;
        for (const char* tag :
             {"UNLOCK_LOCKED", "UNLOCK_ON", "UNLOCK_OFF", "UNLOCK_NAME_9", "HINT_LABEL_A", "HINT_SELECT", "HINT_TOGGLE",
              "HINT_EXPAND", "HINT_COLLAPSE", "STAT_SECTION_CARNAGE", "STAT_SECTION_ATOLL"})
            texts[tag] = tag;
        texts["STAT_OF"] = " of ";
        QorvTest::LoadTexts(texts);
    }
};

TEST_F(ArrowScreensTest, ALockedGuideEntryReadsLockedHasNoHintAndOpensNothing)
{
    // The inventory was reset, so unlocking hint 1 leaves entry 0 locked. Row 0 then shows the
    // locked text and row 1 the unlocked case, within one screen.
    CGuideScreen* guide = Make<CGuideScreen>(6);
    CInventoryManager::Instance()->SetGuideHintUnlocked(1);
    Run(guide, {"GAINFOCUS", "selectRow 1"});
    guide->Update(0.0f);
    EXPECT_EQ("UNLOCK_LOCKED", GlobalString("string_1"));
    EXPECT_EQ("", GlobalString("hint_text_L"));
    EXPECT_EQ(1, guide->ExecuteCommand("ACCEPT", 0, nullptr)) << "handled either way";
    EXPECT_FALSE(guide->IsRowOpen());
    Run(guide, {"DOWN"});
    guide->Update(0.0f);
    EXPECT_EQ("", GlobalString("string_2")) << "no guide parameters: no name";
    EXPECT_EQ("HINT_SELECT", GlobalString("hint_text_L"));
}

TEST_F(ArrowScreensTest, StatboardSectionsOpenWithTheirFiguresAndMap4ComesBeforeMap3)
{
    CStatboardScreen* board = Make<CStatboardScreen>(6);
    board->Update(0.0f);
    EXPECT_EQ("STAT_SECTION_ATOLL", GlobalString("string_4"));
    // The sections are stored out of map order, so a section's position must not be used as its
    // map number; the entries' own index tells which map is meant.
    for (int entry = 0; entry < 5; ++entry)
    {
        EXPECT_EQ(4, CStatboardScreen::saSections[3].maEntries[entry].muIndex) << "section 3 holds map 4";
        EXPECT_EQ(3, CStatboardScreen::saSections[4].maEntries[entry].muIndex) << "section 4 holds map 3";
    }

    Run(board, {"selectRow 6", "DOWN", "DOWN", "DOWN"}); // row 8, CARNAGE
    board->Update(0.0f);
    ASSERT_EQ(5, board->GetCursorLine());
    EXPECT_EQ("STAT_SECTION_CARNAGE", GlobalString("string_6"));
    EXPECT_EQ(200, GlobalInt("scroll_field_height"));
    Run(board, {"ACCEPT"});
    board->Update(0.0f);
    EXPECT_EQ(620, GlobalInt("scroll_field_height")) << "21 rows more";
    EXPECT_EQ("HINT_COLLAPSE", GlobalString("hint_text_L"));
    board->Update(0.0f);
    Run(board, {"ACCEPT"});
    board->Update(0.0f);
    EXPECT_EQ(200, GlobalInt("scroll_field_height"));
}

TEST_F(ArrowScreensTest, FiguresTakeTheirFormatsAndAreCutToTheirBuffers)
{
    const CStatboardScreen::SEntry item = {0, 0, 37, 0xFF};
    // Expected texts show the rounding and the grouping: 3725 s is 3600 + 120 + 5, so 01:02:05,
    // and 15500 is cut to 15 km, not rounded up. Format 9 has no text at all.
    const struct
    {
        int format;
        unsigned count;
        const char* text;
    } cases[] = {
        {5, 3725, "01:02:05"},
        {7, 1234567, "$1,234,567"},
        {4, 15500, "15 km"},
        {1, 999, "999"},
        {3, 1000, "1,000 m"},
        {2, 47, "47%"},
        {8, 12345, "12,345 kg"},
        {0, 1234567, "12345 of 0"}, // the count's own buffer holds five digits
        {9, 1, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.text, QorvTest::NarrowText(CStatboardScreen::FormatFigure(c.format, c.count, item)))
            << "format " << c.format << " count " << c.count;
    // The second call overwrites what the first returned, so the first pointer now reads "2". A
    // caller that needs two figures at once must copy the first, as the loop above does by
    // narrowing it straight away.
    const unsigned short* first = CStatboardScreen::FormatFigure(1, 1, item);
    EXPECT_EQ(first, CStatboardScreen::FormatFigure(1, 2, item)) << "one shared buffer";
    EXPECT_EQ("2", QorvTest::NarrowText(first));
}

TEST_F(ArrowScreensTest, UnlockablesSwitchInGroupsAndTheHeldStickOpensTheCodeEntry)
{
    CInventoryManager* inventory = CInventoryManager::Instance();
    inventory->SetUnlockSelection(8, true);
    // Entries 8 and 9 share a group, so switching 9 on switches 8 off.
    CUnlockablesScreen::ToggleSelection(9);
    EXPECT_FALSE(inventory->IsUnlockableSelected(8));
    EXPECT_TRUE(inventory->IsUnlockableSelected(9));
    CUnlockablesScreen::ToggleSelection(16);
    EXPECT_TRUE(inventory->IsUnlockableSelected(9)) << "16 is in no group";
    // Switching 13 on leaves 9 on, which is why the next toggle of 9 switches it off; had 13
    // cleared it, that toggle would have switched it on again.
    CUnlockablesScreen::ToggleSelection(13);
    CUnlockablesScreen::ToggleSelection(9);
    EXPECT_FALSE(inventory->IsUnlockableSelected(9)) << "switching off is always allowed";
    EXPECT_TRUE(inventory->IsUnlockableSelected(13));

    CUnlockablesScreen* screen = Make<CUnlockablesScreen>(12);
    // Row 9 on screen is unlockable 8, which the toggles above left off; once unlocked, ACCEPT
    // turns it on. The name tags count from 1 as well.
    inventory->SetUnlockState(8, true);
    Run(screen, {"selectRow 9", "ACCEPT"});
    screen->Update(0.0f);
    EXPECT_EQ("UNLOCK_NAME_9", GlobalString("string_9"));
    EXPECT_EQ("UNLOCK_ON", GlobalString("data_9"));

    CConfirmBox box;
    const float frame = 0.25f; // exact in binary, so eight frames are exactly 2 s
    // Six frames are 1.5 s, short of the limit, and the centred stick then clears the count. The
    // next eight make exactly 2.0 s, which is not yet enough; the ninth, at 2.25 s, opens the box
    // and clears the count again.
    for (int i = 0; i < 6; ++i)
        screen->UpdateCodeEntryHold(-0.95f, frame);
    screen->UpdateCodeEntryHold(0.0f, frame);
    EXPECT_EQ(0.0f, screen->GetHoldTime()) << "released: counts from 0";
    for (int i = 0; i < 8; ++i)
        screen->UpdateCodeEntryHold(-0.95f, frame);
    EXPECT_FALSE(box.IsActive()) << "exactly 2 s";
    screen->UpdateCodeEntryHold(-0.95f, frame);
    EXPECT_TRUE(box.IsActive());
    EXPECT_EQ(CConfirmBox::PAGE_UNLOCK_ENTRY, box.GetPageKind());
    EXPECT_EQ(0.0f, screen->GetHoldTime());
    box.SetActive(false);
}

} // namespace
