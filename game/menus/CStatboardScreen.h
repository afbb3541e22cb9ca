#pragma once
// The shell kind "statboard_screen": ten sections of game statistics, each
// opening to show its figures. Every figure is built in one shared buffer
// that the next figure overwrites, cut to 32 characters.
#include "game/menus/CArrowTextList.h"

#include <cstdint>

class CStatboardScreen : public CArrowTextList
{
public:
    static constexpr int kNumSections = 10;
    static constexpr int kMaxEntries = 24;
    static constexpr unsigned kFigureSize = 32; // characters before the terminator

    struct SEntry
    {
        uint8_t muFormat;
        uint8_t muGroup; // the inventory item group: 0 general, 1 AI event, 2 mission data
        uint8_t muIndex;
        uint8_t muSubIndex;
    };
    struct SSection
    {
        const char* mpHeaderTag;
        uint8_t muCount;
        SEntry maEntries[kMaxEntries];
    };
    static const SSection saSections[kNumSections];

    // The text of count in a display format (0-8), in the shared buffer; the
    // item gives format 0 its total. Empty for an unknown format.
    static const unsigned short* FormatFigure(int format, unsigned count, const SEntry& item);

protected:
    Object* _newForClone() const override { return new CStatboardScreen; }
    int _getNumberOfRows() override;
    int _getNumberOfSubsetRows() override;
    const unsigned short* _getRowLabelString(int row) override;
    const unsigned short* _getRowDataString(int row) override;
    bool _isArrowLine(int row) override;
    void _updateHintTexts(int row) override;

private:
    // The row's section (-1 past the last) and, for a sub-row, its entry index (else -1).
    void _locate(int row, int& section, int& entry);
};
