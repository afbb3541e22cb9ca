/*
 * Runs a long list through a short window of lines: commands move the cursor, scroll, or open and
 * close a row, and the result goes out as shell variables. Cursor and open row are kept as window
 * lines, where row = line + miScrollOffset, so code that scrolls must shift miOpenLine the
 * opposite way to keep the same row open. Commands change this state and set mbDirty; the next
 * Update publishes it in one go. The line count must be set before Init, which registers variables
 * for just that many lines.
 */
#include "game/menus/CArrowTextList.h"

#include <cstdio>
#include <cstring>

#include "engine/core/text/StringTableManager.h"
#include "game/hud/CShellSharedSoundParams.h"
#include "platform/Log.h"

namespace {

// Same order as EListVariable, since Init pairs names and variables by index; change both
// together.
const char* const kListVariableNames[] = {"scroll_field_height", "scroll_bar",  "scroll_up",   "scroll_down",
                                          "hint_icon_L",         "hint_text_L", "hint_icon_R", "hint_text_R"};

// Exact, case-sensitive match. Neither pointer may be null, so ExecuteCommand turns away a null
// name first.
bool isListCommand(const char* name, const char* command)
{
    return std::strcmp(name, command) == 0;
}

// "selectRow" and "toggleRow" name a line by one or two decimal digits, 1-based.
bool parseListLine(const char* text, int& line)
{
    // On failure line is left untouched. Otherwise "7" gives 6 and "12" gives 11; characters after
    // the second digit are ignored.
    if (!text || text[0] < '0' || text[0] > '9')
        return false;
    int n = text[0] - '0';
    if (text[1] >= '0' && text[1] <= '9')
        n = n * 10 + (text[1] - '0');
    line = n - 1;
    return true;
}

void playListSound(CShellSharedSoundParams::EShellSound sound)
{
    CShellSharedSoundParams::PlayShellSound(sound);
}

} // namespace

const unsigned short CArrowTextList::kEmptyText[1] = {0};

int CArrowTextList::Init()
{
    char name[Qorv::Shell::VariableData::kNameSize];
    // Lines count from 0 in the arrays but from 1 in the variable names, so maArrow[0] is bound to
    // "arrow_1".
    for (int i = 0; i < miRowsDisplayed; ++i)
    {
        const int n = i + 1;
        std::snprintf(name, sizeof name, "arrow_%i", n);
        maArrow[i].Register(name, -1);
        maArrow[i].SetIntegerValue(3);
        std::snprintf(name, sizeof name, "string_%i", n);
        maString[i].Register(name, -1);
        std::snprintf(name, sizeof name, "string_slider_%i", n);
        maStringSlider[i].Register(name, -1);
        maStringSlider[i].SetIntegerValue(1);
        std::snprintf(name, sizeof name, "data_%i", n);
        maData[i].Register(name, -1);
        std::snprintf(name, sizeof name, "data_slider_%i", n);
        maDataSlider[i].Register(name, -1);
        maDataSlider[i].SetIntegerValue(1);
        std::snprintf(name, sizeof name, "select_%i", n);
        maSelect[i].Register(name, -1);
        maSelect[i].SetIntegerValue(1);
    }
    for (int v = 0; v < kNumListVariables; ++v)
        maListVariables[v].Register(kListVariableNames[v], -1);
    // The field covers all rows, not just the visible ones: 30 rows of height 20 give 600, and an
    // offset of 5 puts the scroll bar at 100. This calls the subclass's row count, which must be
    // usable by now.
    maListVariables[kFieldHeight].SetIntegerValue(miRowHeight * _getNumberOfRows());
    maListVariables[kScrollBar].SetIntegerValue(miScrollOffset * miRowHeight);
    maListVariables[kScrollUp].SetIntegerValue(1);
    maListVariables[kScrollDown].SetIntegerValue(1);
    mbDirty = true;
    return 1;
}

void CArrowTextList::Reset()
{
    Sequence::Reset();
    // -1 means no cursor: LEFT, RIGHT and the toggles then do nothing until a command places one.
    miCursorLine = -1;
    miScrollOffset = 0;
    miOpenLine = 0;
    mbRowOpen = false;
    mbUpArrowLit = mbDownArrowLit = false;
    mbDragging = false;
    mbDirty = true;
}

void CArrowTextList::Update(float dt)
{
    // Allows one open or close between two Updates.
    mbToggledThisFrame = false;
    if (mbDirty)
        _publish();
    mfArrowTimer += dt;
    // UP and DOWN restart the timer, so their arrow goes out after 0.2 seconds; during a drag it
    // stays lit. The change marks the list dirty after this frame's publish, so it shows on the
    // next Update.
    if (!mbDragging && mfArrowTimer > kArrowLightTime && (mbUpArrowLit || mbDownArrowLit))
        _lightArrows(false, false);
    Sequence::Update(dt);
}

void CArrowTextList::_readRowsDisplayed(Qorv::Shell::VariableDictionary& dict)
{
    // The present count is handed in as the default, so an instance without its own value keeps
    // the sequence's.
    int rows = dict.GetS32("rowsdisplayed", miRowsDisplayed);
    if (rows > kMaxRowsDisplayed)
    {
        // The per-line variables exist for 12 lines only.
        Qorv::Log::Warning("Shell", "%s: rowsdisplayed %d above %d, showing %d", GetName(), rows, kMaxRowsDisplayed,
                           kMaxRowsDisplayed);
        rows = kMaxRowsDisplayed;
    }
    // The count bounds every loop over the per-line arrays, so it is held to 0..12: 15 becomes 12
    // and -3 becomes 0.
    miRowsDisplayed = rows < 0 ? 0 : rows;
}

void CArrowTextList::SetSequenceVariables(Qorv::Shell::VariableDictionary& dict)
{
    Sequence::SetSequenceVariables(dict);
    _readRowsDisplayed(dict);
    miRowHeight = dict.GetS32("rowheight", miRowHeight);
}

void CArrowTextList::SetInstanceVariables(Qorv::Shell::VariableDictionary& dict)
{
    Sequence::SetInstanceVariables(dict);
    _readRowsDisplayed(dict);
}

void CArrowTextList::SetGroupID(int id)
{
    Sequence::SetGroupID(id);
    miGroupId = id;
}

bool CArrowTextList::_cloneObjectData(Object* copy) const
{
    if (!Sequence::_cloneObjectData(copy))
        return false;
    // Only the layout is copied; cursor, scroll and open row stay the copy's own. The cast needs
    // copy to be a CArrowTextList.
    CArrowTextList* list = static_cast<CArrowTextList*>(copy);
    list->miRowsDisplayed = miRowsDisplayed;
    list->miRowHeight = miRowHeight;
    return true;
}

int CArrowTextList::ExecuteCommand(const char* name, int argc, const char* const* argv)
{
    if (!name)
        return 0;
    bool taken = true;
    if (isListCommand(name, "GAINFOCUS"))
    {
        mbHasFocus = true;
        mbDirty = true;
        _onGainFocus();
    }
    else if (isListCommand(name, "LOSEFOCUS"))
    {
        mbHasFocus = false;
        _onLoseFocus();
    }
    else if (isListCommand(name, "ENABLED"))
        mbDirty = true;
    else if (isListCommand(name, "LEFT"))
    {
        if (miCursorLine >= 0)
            _closeCurrentRow();
    }
    else if (isListCommand(name, "RIGHT"))
    {
        if (miCursorLine >= 0 && (!mbRowOpen || miOpenLine != miCursorLine))
            _openCurrentRow();
    }
    else if (isListCommand(name, "START_DRAG"))
        mbDragging = true;
    else if (isListCommand(name, "END_DRAG"))
    {
        mbDragging = false;
        _lightArrows(false, false);
    }
    else if (isListCommand(name, "SCROLL_UP"))
    {
        _scrollUp();
        if (mbDragging)
            _lightArrows(true, false);
    }
    else if (isListCommand(name, "UP"))
        _moveUp();
    else if (isListCommand(name, "SCROLL_DOWN"))
    {
        _scrollDown();
        if (mbDragging)
            _lightArrows(false, true);
    }
    else if (isListCommand(name, "DOWN"))
        _moveDown();
    else if (isListCommand(name, "selectRow"))
    {
        // Row commands are ignored during a drag, but the base sequence still gets them below.
        taken = !mbDragging;
        if (taken && argc == 1)
            _selectLine(argc, argv);
    }
    else if (isListCommand(name, "ACCEPT"))
    {
        taken = !mbDragging;
        if (taken)
            _toggleCurrentRow();
    }
    else if (isListCommand(name, "toggleRow"))
    {
        taken = !mbDragging;
        int line = 0;
        // A missing or unreadable argument leaves the cursor where it is, and the toggle then acts
        // on that row.
        if (taken && argc == 1 && parseListLine(argv[0], line))
            miCursorLine = line;
        if (taken)
            _toggleCurrentRow();
    }
    else if (isListCommand(name, "selectScrollUpArrow"))
        _lightArrows(true, false);
    else if (isListCommand(name, "selectScrollDownArrow"))
        _lightArrows(false, true);
    else if (isListCommand(name, "clearScrollArrowSelect"))
        _lightArrows(false, false);
    else
        taken = false;
    // Only the list's own commands answer for it; the last three never do.
    const bool counted = taken && !isListCommand(name, "selectRow") && !isListCommand(name, "ACCEPT") &&
                         !isListCommand(name, "toggleRow");
    // The base sees each command, taken or not, and after the list has acted on it.
    const int handled = Sequence::ExecuteCommand(name, argc, argv);
    return counted || handled ? 1 : 0;
}

void CArrowTextList::_selectLine(int, const char* const* argv)
{
    int line = 0;
    if (!parseListLine(argv[0], line))
        return;
    // Selecting the same line again makes no sound.
    if (line != miCursorLine)
    {
        miCursorLine = line;
        playListSound(CShellSharedSoundParams::kArrowMenuScrollUpDown);
    }
    mbDirty = true;
}

void CArrowTextList::_lightArrows(bool up, bool down)
{
    mbUpArrowLit = up;
    mbDownArrowLit = down;
    mbDirty = true;
}

void CArrowTextList::_moveUp()
{
    const int n = _getNumberOfRows(), d = miRowsDisplayed;
    if (--miCursorLine < 0)
    {
        if (miScrollOffset > 0)
        {
            --miScrollOffset;
            miCursorLine = 0;
            ++miOpenLine;
        }
        else
        {
            miCursorLine = d - 1;
            if (n > d)
            {
                miScrollOffset = n - d;
                miOpenLine -= miScrollOffset;
            }
        }
    }
    playListSound(CShellSharedSoundParams::kArrowMenuScrollUpDown);
    mbUpArrowLit = true;
    mfArrowTimer = 0.0f;
    mbDirty = true;
}

void CArrowTextList::_moveDown()
{
    const int n = _getNumberOfRows(), d = miRowsDisplayed;
    if (++miCursorLine >= d)
    {
        if (miCursorLine + miScrollOffset < n)
        {
            ++miScrollOffset;
            miCursorLine = d - 1;
            --miOpenLine;
        }
        else
        {
            miCursorLine = 0;
            miOpenLine += miScrollOffset;
            miScrollOffset = 0;
        }
    }
    playListSound(CShellSharedSoundParams::kArrowMenuScrollUpDown);
    mbDownArrowLit = true;
    mfArrowTimer = 0.0f;
    mbDirty = true;
}

void CArrowTextList::_scrollUp()
{
    if (miScrollOffset <= 0)
        return;
    --miScrollOffset;
    // The cursor line moves against the scroll to stay on its row, until the window edge stops it
    // and it takes the next row instead.
    if (++miCursorLine > miRowsDisplayed - 1)
        miCursorLine = miRowsDisplayed - 1;
    ++miOpenLine;
    mbDirty = true;
    playListSound(CShellSharedSoundParams::kArrowMenuScrollUpDown);
}

void CArrowTextList::_scrollDown()
{
    // With 20 rows and 12 lines scrolling stops at offset 8. If all rows fit, the limit is zero or
    // less and nothing scrolls.
    if (miScrollOffset >= _getNumberOfRows() - miRowsDisplayed)
        return;
    ++miScrollOffset;
    if (--miCursorLine < 0)
        miCursorLine = 0;
    --miOpenLine;
    mbDirty = true;
    playListSound(CShellSharedSoundParams::kArrowMenuScrollUpDown);
}

void CArrowTextList::_toggleCurrentRow()
{
    // Rows without an arrow have nothing to open, so the command has no effect on them.
    if (miCursorLine < 0 || !_isArrowLine(_cursorRow()))
        return;
    if (mbRowOpen && miOpenLine == miCursorLine)
        _closeCurrentRow();
    else
        _openCurrentRow();
}

void CArrowTextList::_openCurrentRow()
{
    if (mbToggledThisFrame || miCursorLine < 0 || !_isArrowLine(_cursorRow()))
        return;
    if (!mbRowOpen)
        miOpenLine = miCursorLine;
    else if (miOpenLine < miCursorLine)
    {
        // The old row's sub-rows above the cursor go away first.
        miScrollOffset -= _getNumberOfSubsetRows();
        if (miScrollOffset < 0)
        {
            miOpenLine = miCursorLine + miScrollOffset;
            miScrollOffset = 0;
        }
        else
            miOpenLine = miCursorLine;
    }
    else
        miOpenLine = miCursorLine;
    mbRowOpen = true;
    playListSound(CShellSharedSoundParams::kArrowMenuExpand);
    _keepCursorInRows();
    mbDirty = true;
    mbToggledThisFrame = true;
}

void CArrowTextList::_closeCurrentRow()
{
    // Closes only when the cursor is on the open row itself, not on one of its sub-rows.
    if (mbRowOpen && miOpenLine == miCursorLine && !mbToggledThisFrame)
    {
        mbRowOpen = false;
        mbToggledThisFrame = true;
        playListSound(CShellSharedSoundParams::kArrowMenuCollapse);
    }
    _keepCursorInRows();
    mbDirty = true;
}

void CArrowTextList::_keepCursorInRows()
{
    const int n = _getNumberOfRows();
    if (miCursorLine + miScrollOffset > n)
        miCursorLine = n - miScrollOffset;
}

void CArrowTextList::_publish()
{
    for (int i = 0; i < miRowsDisplayed; ++i)
    {
        const int row = i + miScrollOffset;
        const int selected = i == miCursorLine ? 2 : 1;
        maStringSlider[i].SetIntegerValue(selected);
        maDataSlider[i].SetIntegerValue(selected);
        maSelect[i].SetIntegerValue(selected);
        // 3 is no arrow, 2 an open row, 1 a closed one. When the open row is scrolled out of the
        // window, miOpenLine matches no line and none shows as open.
        maArrow[i].SetIntegerValue(!_isArrowLine(row) ? 3 : (mbRowOpen && i == miOpenLine) ? 2 : 1);
        const unsigned short* label = _getRowLabelString(row);
        // A null text from the subclass is published as the empty string.
        maString[i].SetStringValue(label ? label : kEmptyText);
        const unsigned short* data = _getRowDataString(row);
        maData[i].SetStringValue(data ? data : kEmptyText);
    }
    maListVariables[kFieldHeight].SetIntegerValue(miRowHeight * _getNumberOfRows());
    maListVariables[kScrollBar].SetIntegerValue(miScrollOffset * miRowHeight);
    maListVariables[kScrollUp].SetIntegerValue(mbUpArrowLit ? 2 : 1);
    maListVariables[kScrollDown].SetIntegerValue(mbDownArrowLit ? 2 : 1);
    _updateHintTexts(miCursorLine + miScrollOffset);
    // Cleared last, so a MarkDirty made by a row or hint hook during publishing is lost.
    mbDirty = false;
}

void CArrowTextList::_setLeftHintTexts(const char* iconTag, const char* textTag)
{
    // Written straight to the shell variables, without waiting for a publish.
    maListVariables[kHintIconL].SetStringValue(Qorv::StringTableManager::TextOrEmpty(iconTag));
    maListVariables[kHintTextL].SetStringValue(Qorv::StringTableManager::TextOrEmpty(textTag));
}

void CArrowTextList::_clearLeftHintTexts()
{
    maListVariables[kHintIconL].SetStringValue(kEmptyText);
    maListVariables[kHintTextL].SetStringValue(kEmptyText);
}
