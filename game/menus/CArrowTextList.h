#pragma once
// A window of up to 12 lines over a longer list of rows, the widget behind the
// guide, statboard and unlockables screens. Rows marked as arrow lines open
// to show their sub-rows below them, one row open at a time. Everything shown
// goes out through global shell variables ("arrow_1", "string_1", ...,
// "scroll_bar"), republished only when something changed, so one list is on
// screen at a time. Subclasses supply the rows; rows at or past the row count
// are asked for too and must answer empty texts and no arrow.
#include "engine/shell/Objects.h"
#include "engine/shell/Variable.h"

class CArrowTextList : public Qorv::Shell::Sequence
{
public:
    static constexpr int kMaxRowsDisplayed = 12;
    static constexpr float kArrowLightTime = 0.2f;
    static const unsigned short
        kEmptyText[1]; // what rows past the end answer // s a scroll arrow stays lit after UP or DOWN

    CArrowTextList() = default;
    ~CArrowTextList() override = default;

    // Creates and binds the per-line and list variables; dirty.
    int Init() override;
    void Reset() override;
    void Update(float dt) override;
    // "rowsdisplayed" (at most 12; more is logged and cut) and "rowheight".
    void SetSequenceVariables(Qorv::Shell::VariableDictionary& dict) override;
    void SetInstanceVariables(Qorv::Shell::VariableDictionary& dict) override;
    // True when a list command was taken or the base sequence handled it.
    int ExecuteCommand(const char* name, int argc, const char* const* argv) override;
    void SetGroupID(int id) override;

    int GetRowsDisplayed() const { return miRowsDisplayed; }
    int GetCursorLine() const { return miCursorLine; }
    int GetOpenLine() const { return miOpenLine; }
    int GetScrollOffset() const { return miScrollOffset; }
    bool IsRowOpen() const { return mbRowOpen; }
    bool IsDragging() const { return mbDragging; }
    bool IsDirty() const { return mbDirty; }
    void MarkDirty() { mbDirty = true; }

protected:
    virtual int _getNumberOfRows() = 0;
    // The sub-rows of the open row.
    virtual int _getNumberOfSubsetRows() = 0;
    virtual const unsigned short* _getRowLabelString(int row) = 0;
    virtual const unsigned short* _getRowDataString(int row) = 0;
    virtual bool _isArrowLine(int) { return true; }
    virtual void _onGainFocus() { _clearLeftHintTexts(); }
    virtual void _onLoseFocus() { _clearLeftHintTexts(); }
    // Called with the cursor's row when publishing.
    virtual void _updateHintTexts(int) {}

    // The left hint pair becomes the string-table texts of the two tags.
    void _setLeftHintTexts(const char* iconTag, const char* textTag);
    void _clearLeftHintTexts();
    // The cursor's row, or -1 without a cursor.
    int _cursorRow() const { return miCursorLine < 0 ? -1 : miCursorLine + miScrollOffset; }
    int _openRow() const { return miOpenLine + miScrollOffset; }
    bool _cloneObjectData(Object* copy) const override;

private:
    enum EListVariable : int
    {
        kFieldHeight,
        kScrollBar,
        kScrollUp,
        kScrollDown,
        kHintIconL,
        kHintTextL,
        kHintIconR,
        kHintTextR,
        kNumListVariables
    };
    void _readRowsDisplayed(Qorv::Shell::VariableDictionary& dict);
    void _publish();
    void _moveUp();
    void _moveDown();
    void _scrollUp();
    void _scrollDown();
    void _selectLine(int argc, const char* const* argv);
    void _toggleCurrentRow();
    void _openCurrentRow();
    void _closeCurrentRow();
    void _keepCursorInRows();
    void _lightArrows(bool up, bool down);

    Qorv::Shell::Variable maArrow[kMaxRowsDisplayed];
    Qorv::Shell::Variable maString[kMaxRowsDisplayed];
    Qorv::Shell::Variable maData[kMaxRowsDisplayed];
    Qorv::Shell::Variable maStringSlider[kMaxRowsDisplayed];
    Qorv::Shell::Variable maDataSlider[kMaxRowsDisplayed];
    Qorv::Shell::Variable maSelect[kMaxRowsDisplayed];
    Qorv::Shell::Variable maListVariables[kNumListVariables];

    int miRowsDisplayed = 0;
    int miCursorLine = -1;
    int miOpenLine = 0;
    int miScrollOffset = 0;
    int miRowHeight = 0;
    int miGroupId = 0;
    float mfArrowTimer = 0.0f;
    bool mbHasFocus = false;
    bool mbRowOpen = false;
    bool mbUpArrowLit = false;
    bool mbDownArrowLit = false;
    bool mbDirty = false;
    bool mbDragging = false;
    bool mbToggledThisFrame = false;
};
