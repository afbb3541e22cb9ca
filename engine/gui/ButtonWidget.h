#pragma once
// A framed, centred caption with one caption and one nine-piece frame per
// visual state; a state change swaps the shown set. The frame draws at the
// widget's layer, the caption one above.
#include "engine/gui/ControlLayout.h"
#include "engine/gui/GuiTextResource.h"
#include "engine/gui/SpriteResource.h"
#include "engine/gui/Widget.h"

namespace Qorv {

class ButtonWidget : public Widget
{
public:
    explicit ButtonWidget(const char* name) : Widget(kTypeButton, name) {}
    static Widget* Create(const char* name);

    bool IsOfType(WidgetTypeId type) const override { return type == kTypeAny || type == kTypeButton; }
    void UpdateTransition(float fade) override;
    // A requested width of 0 fits the caption; the height is the requested one.
    void GetRequiredSpace(float& width, float& height) override;
    void UpdatePlacement(float x, float y, float width, float height, uint16_t layer) override;
    void UpdateResources() override;
    void AddResourcesToRenderer(ResourceRenderer* renderer) override;
    void RemoveResourcesFromRenderer(ResourceRenderer* renderer) override;

    void ShowResources();
    void PositionResources();

    // look: one set per WidgetState
    GuiTextResource& GetCaption(WidgetState state) { return maCaptions[_index(state)]; }
    SpriteResource& GetFramePiece(WidgetState state, unsigned piece)
    {
        return maFrames[_index(state)][piece < ControlLayout::kPieceCount ? piece : 0];
    }
    // Space between the frame and the caption, counted only in the required size.
    void SetInnerPad(float x, float y)
    {
        mfInnerXPad = x;
        mfInnerYPad = y;
    }
    void SetEdge(float width, float height)
    {
        mfEdgeWidth = width;
        mfEdgeHeight = height;
    }

private:
    static unsigned _index(WidgetState state) { return state < kStateCount ? state : kStateNormal; }
    void _showSet(WidgetState state, bool shown);

    float mfInnerXPad = 0.0f;
    float mfInnerYPad = 0.0f;
    float mfEdgeWidth = 0.0f;
    float mfEdgeHeight = 0.0f;
    GuiTextResource maCaptions[kStateCount];
    SpriteResource maFrames[kStateCount][ControlLayout::kPieceCount];
};

} // namespace Qorv
