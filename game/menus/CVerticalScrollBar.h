#pragma once
// The shell kind "vertical_scrollbar": the thumb of an arrow text list's scroll
// bar, sized and placed from the list's "scroll_field_height" and the
// variable named like the bar (the list's "scroll_bar"), and a pointer drag
// on it that scrolls the list named by "scrolledobjectname" on the same page.
// The thumb is object 0 of the bar's frame.
#include "engine/input/Controller.h"
#include "engine/shell/Objects.h"
#include "engine/shell/Variable.h"

class CVerticalScrollBar : public Qorv::Shell::Sequence
{
public:
    static constexpr unsigned kNameSize = 32;

    CVerticalScrollBar() = default;
    ~CVerticalScrollBar() override = default;

    int Init() override;
    void Update(float dt) override;
    // Draws, then the hit rectangle (pixels) from the drawn thumb.
    void Render(const Qorv::Shell::DrawInfo& parent) override;
    // "visibleheight", "scrollbufferwidth", "scrollbufferheight", "scrolledobjectname".
    void SetSequenceVariables(Qorv::Shell::VariableDictionary& dict) override;
    // ACCEPT is taken; UP and DOWN go to the scrolled list.
    int ExecuteCommand(const char* name, int argc, const char* const* argv) override;
    void SetGroupID(int id) override;

    bool IsDragging() const { return mbDragging; }
    Qorv::Shell::Sequence* GetScrolledObject() const { return mpScrolledObject; }
    Qorv::Shell::Object* GetThumb() const { return mpThumb; }
    void GetHitRect(int& x, int& y, int& width, int& height) const
    {
        x = maiHitRect[0];
        y = maiHitRect[1];
        width = maiHitRect[2];
        height = maiHitRect[3];
    }

protected:
    Object* _newForClone() const override { return new CVerticalScrollBar; }
    bool _cloneObjectData(Object* copy) const override;

private:
    void _findThumb();
    void _findScrolledObject();
    void _dragStep();
    void _send(const char* command);

    float mfVisibleHeight = 0.0f;
    float mfThumbImageHeight = 0.0f;
    float mfThumbImageWidth = 0.0f;
    float mfThumbScale = 1.0f;
    float mfScaledThumbHeight = 0.0f;
    int miBufferWidth = 4;
    int miBufferHeight = 10;
    char macScrolledObjectName[kNameSize] = {};
    Qorv::Shell::Variable mFieldHeight;
    Qorv::Shell::Variable mPosition;
    Qorv::Shell::Object* mpThumb = nullptr;
    Qorv::Shell::Sequence* mpScrolledObject = nullptr;
    Qorv::Controls::Controller mController;
    int maiHitRect[4] = {};
    int miLastThumbPosition = 0;
    int miDragAnchor = 0;
    bool mbDragging = false;
};
