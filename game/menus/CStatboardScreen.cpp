/*
 * Presents a constant table of ten statistic sections as rows of an arrow text list, where opening
 * a section inserts its entries below its header. A row number is first resolved by _locate into a
 * section and perhaps an entry, and the label, figure and arrow-line methods work from that pair.
 * An entry's three index bytes name an inventory item, whose count is turned into text by the
 * entry's format number. Figures share one static buffer, so a caller has to use or copy one
 * before asking for the next.
 */
#include "game/menus/CStatboardScreen.h"

#include <cstdio>

#include "engine/core/text/NumberText.h"
#include "engine/core/text/StringTableManager.h"
#include "game/state/CInventoryManager.h"
#include "game/state/CMissionTotalsParamBlock.h"

namespace {

// Group 0 items have no sub-index, so 0xFF fills that byte: StatG(5, 37) becomes {5, 0, 37, 0xFF}.
constexpr CStatboardScreen::SEntry StatG(uint8_t format, uint8_t item)
{
    return {format, 0, item, 0xFF};
}
// Group 1 uses both index bytes: StatAI(1, 5, 0) becomes {1, 1, 5, 0}.
constexpr CStatboardScreen::SEntry StatAI(uint8_t format, uint8_t type, uint8_t event)
{
    return {format, 1, type, event};
}
// Group 2 takes the set first and the kind second, so StatM(0, 4, 3) becomes {0, 2, 4, 3}.
constexpr CStatboardScreen::SEntry StatM(uint8_t format, uint8_t set, uint8_t kind)
{
    return {format, 2, set, kind};
}

// The format byte is left out because it only affects how the count is displayed, not which item
// is counted.
CInventoryManager::InventoryItemSpec statItem(const CStatboardScreen::SEntry& entry)
{
    return CInventoryManager::InventoryItemSpec::Create_InventoryItemSpec(entry.muGroup, entry.muIndex,
                                                                          entry.muSubIndex);
}

// The one figure buffer every call writes.
unsigned short saStatFigure[CStatboardScreen::kFigureSize + 1];

// Builds a figure piece by piece in the shared buffer. Construction empties the buffer, so only
// one writer may be in use at a time; a second would wipe the text of the first while that one
// kept its old length.
class StatFigureWriter
{
public:
    StatFigureWriter() { saStatFigure[0] = 0; }
    void Append(const char* text)
    {
        // A null text adds nothing. The length stops at 32, which leaves index 32 of the
        // 33-element buffer for the terminator. The cast through unsigned char keeps bytes above
        // 127 from being sign-extended into wrong 16-bit characters.
        for (; text && *text && muLength < CStatboardScreen::kFigureSize; ++text)
            saStatFigure[muLength++] = static_cast<unsigned char>(*text);
        saStatFigure[muLength] = 0;
    }
    void Append(const char16_t* text)
    {
        for (; text && *text && muLength < CStatboardScreen::kFigureSize; ++text)
            saStatFigure[muLength++] = static_cast<unsigned short>(*text);
        saStatFigure[muLength] = 0;
    }
    void Append(const unsigned short* text) { Append(reinterpret_cast<const char16_t*>(text)); }
    void AppendGrouped(unsigned value)
    {
        // The largest 32-bit value, 4294967295, needs ten digits and a terminator, so 12 elements
        // are enough here and in the wide copy.
        char digits[12];
        std::snprintf(digits, sizeof digits, "%u", value);
        char16_t wide[12], grouped[CStatboardScreen::kFigureSize + 1];
        unsigned i = 0;
        // The digits are widened one by one because the separator helper works on char16_t; the
        // terminator is not copied by the loop and has to be added after it.
        for (; digits[i]; ++i)
            wide[i] = static_cast<char16_t>(digits[i]);
        wide[i] = 0;
        Qorv::AddNumericSeparators(grouped, wide, sizeof grouped / sizeof grouped[0], u',');
        Append(grouped);
    }

private:
    unsigned muLength = 0;
};

} // namespace

// Maps 3 and 4 are listed as 4, then 3.
const CStatboardScreen::SSection CStatboardScreen::saSections[kNumSections] = {
    {"STAT_SECTION_PROGRESS",
     7,
     {StatG(5, 37), StatM(2, 0, 4), StatG(1, 30), StatM(0, 0, 0), StatM(0, 0, 1), StatM(0, 0, 2), StatM(0, 0, 3)}},
    {"STAT_SECTION_DOZERORA", 5, {StatM(2, 1, 4), StatM(0, 1, 0), StatM(0, 1, 1), StatM(0, 1, 2), StatM(0, 1, 3)}},
    {"STAT_SECTION_RIDUZIZOR", 5, {StatM(2, 2, 4), StatM(0, 2, 0), StatM(0, 2, 1), StatM(0, 2, 2), StatM(0, 2, 3)}},
    {"STAT_SECTION_ATOLL", 5, {StatM(2, 4, 4), StatM(0, 4, 0), StatM(0, 4, 1), StatM(0, 4, 2), StatM(0, 4, 3)}},
    {"STAT_SECTION_DORNVALE", 5, {StatM(2, 3, 4), StatM(0, 3, 0), StatM(0, 3, 1), StatM(0, 3, 2), StatM(0, 3, 3)}},
    {"STAT_SECTION_ZETH",
     13,
     {StatG(1, 34), StatG(4, 43), StatG(4, 44), StatG(3, 38), StatG(3, 39), StatG(1, 9), StatG(1, 10), StatG(1, 11),
      StatG(1, 12), StatG(1, 13), StatG(1, 14), StatG(1, 15), StatG(1, 16)}},
    {"STAT_SECTION_UFO",
     10,
     {StatG(1, 42), StatG(4, 46), StatG(1, 17), StatG(6, 56), StatG(1, 18), StatG(1, 19), StatG(1, 20), StatG(1, 21),
      StatG(1, 22), StatG(7, 60)}},
    {"STAT_SECTION_GORBO",
     10,
     {StatG(1, 32), StatG(4, 45), StatG(1, 24), StatG(5, 40), StatG(5, 41), StatG(1, 25), StatG(1, 26), StatG(1, 27),
      StatG(1, 28), StatG(7, 61)}},
    {"STAT_SECTION_CARNAGE", 21, {StatG(1, 0),     StatAI(1, 5, 0),  StatAI(1, 6, 0),  StatAI(1, 3, 0), StatAI(1, 1, 0),
                                  StatAI(1, 7, 0), StatAI(1, 12, 0), StatAI(1, 10, 0), StatAI(1, 2, 0), StatG(1, 1),
                                  StatG(1, 2),     StatG(1, 3),      StatG(7, 59),     StatG(6, 48),    StatG(6, 49),
                                  StatG(6, 50),    StatG(6, 51),     StatG(6, 52),     StatG(6, 53),    StatG(6, 54),
                                  StatG(6, 55)}},
    {"STAT_SECTION_MENTAL",
     7,
     {StatG(6, 57), StatG(8, 6), StatG(1, 35), StatG(1, 7), StatG(5, 8), StatG(6, 58), StatG(2, 62)}},
};

// Dispatches on the display format and returns the shared buffer, not a fresh string. The item
// matters only to format 0, which needs it to look up the total; the other formats work from the
// count alone.
const unsigned short* CStatboardScreen::FormatFigure(int format, unsigned count, const SEntry& item)
{
    StatFigureWriter out;
    char text[24];
    switch (format)
    {
        case 0:
        {
            // The count's own buffer holds 5 digits.
            std::snprintf(text, 6, "%u", count);
            // The limit of 6 passed above includes the terminator, so a count of 123456 is shown
            // as 12345.
            out.Append(text);
            out.Append(Qorv::StringTableManager::TextOrEmpty("STAT_OF"));
            const CMissionTotalsParamBlock* totals = CMissionTotalsParamBlock::GetInstance();
            // Without a totals block the total reads 0, so the line still has its full shape. The
            // number buffer can be reused here because the count has already been appended.
            std::snprintf(text, sizeof text, "%u", totals ? totals->GetMaxNumberForItem(statItem(item)) : 0u);
            out.Append(text);
            break;
        }
        case 1:
            out.AppendGrouped(count);
            break;
        case 2:
            std::snprintf(text, sizeof text, "%u%%", count);
            out.Append(text);
            break;
        case 3:
            out.AppendGrouped(count);
            out.Append(" m");
            break;
        case 4:
            // Integer division drops the remainder: 1999 shows as 1 km and 999 as 0 km.
            out.AppendGrouped(count / 1000);
            out.Append(" km");
            break;
        case 5:
            // The count is in seconds: 3725 gives 01:02:05. Hours are not wrapped, so 360000 gives
            // 100:00:00.
            std::snprintf(text, sizeof text, "%02u:%02u:%02u", count / 3600, count / 60 % 60, count % 60);
            out.Append(text);
            break;
        case 6:
            // Here the count is not an amount but a designer type, which is looked up for its
            // display name. A null name leaves the figure empty.
            out.Append(CInventoryManager::Instance()->GetDisplayStringForDesignerType(count));
            break;
        case 7:
            out.Append("$");
            out.AppendGrouped(count);
            break;
        case 8:
            out.AppendGrouped(count);
            out.Append(" kg");
            break;
        // The writer's constructor has already emptied the buffer, so an unknown format returns an
        // empty text and not the previous figure.
        default:
            break;
    }
    return saStatFigure;
}

// An open row outside the section table counts as having no entries, which keeps the table from
// being read out of range.
int CStatboardScreen::_getNumberOfSubsetRows()
{
    if (!IsRowOpen())
        return 0;
    const int open = _openRow();
    return open >= 0 && open < kNumSections ? saSections[open].muCount : 0;
}

int CStatboardScreen::_getNumberOfRows()
{
    return kNumSections + _getNumberOfSubsetRows();
}

// Undoes the shift that the open section causes. With section 2 open and its 5 entries showing,
// row 2 is its header, rows 3 to 7 are entries 0 to 4, and row 8 is the header of section 3 (8 -
// 5).
void CStatboardScreen::_locate(int row, int& section, int& entry)
{
    const int open = _openRow(), n = _getNumberOfSubsetRows();
    entry = -1;
    if (IsRowOpen() && open < row && row <= open + n)
    {
        section = open;
        entry = row - open - 1;
    }
    else
        section = (!IsRowOpen() || row <= open) ? row : row - n;
    // Callers index the table with the section, so they must test for -1 first.
    if (section < 0 || section >= kNumSections)
        section = -1;
}

bool CStatboardScreen::_isArrowLine(int row)
{
    int section = 0, entry = 0;
    _locate(row, section, entry);
    // An entry of -1 alone does not prove a header, since _locate also gives it for rows outside
    // the list; the range test rules those out.
    if (IsRowOpen())
        return entry < 0 && row >= 0 && row < _getNumberOfRows();
    return row >= 0 && row < kNumSections;
}

const unsigned short* CStatboardScreen::_getRowLabelString(int row)
{
    int section = 0, entry = 0;
    _locate(row, section, entry);
    if (section < 0 || row < 0)
        return kEmptyText;
    // Entries take their name from the inventory item, headers from the string table. A missing
    // item name becomes the empty text, so the caller gets no null from this branch.
    if (entry >= 0)
    {
        const char16_t* name =
            CInventoryManager::Instance()->GetDisplayStringForItem(statItem(saSections[section].maEntries[entry]));
        return name ? reinterpret_cast<const unsigned short*>(name) : kEmptyText;
    }
    return Qorv::StringTableManager::TextOrEmpty(saSections[section].mpHeaderTag);
}

const unsigned short* CStatboardScreen::_getRowDataString(int row)
{
    int section = 0, entry = 0;
    _locate(row, section, entry);
    // Headers carry no figure, and rows outside the list have no entry to read.
    if (section < 0 || entry < 0 || row < 0)
        return kEmptyText;
    const SEntry& item = saSections[section].maEntries[entry];
    return FormatFigure(item.muFormat, CInventoryManager::Instance()->GetItemCount(statItem(item)), item);
}

void CStatboardScreen::_updateHintTexts(int row)
{
    if (!_isArrowLine(row))
    {
        _clearLeftHintTexts();
        return;
    }
    // Collapse is offered only while the cursor is on the open line. On another header the hint
    // stays at expand, even though a section is open.
    const bool collapse = IsRowOpen() && GetOpenLine() == GetCursorLine();
    _setLeftHintTexts("HINT_LABEL_A", collapse ? "HINT_COLLAPSE" : "HINT_EXPAND");
}
