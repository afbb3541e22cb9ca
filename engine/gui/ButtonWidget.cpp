/*
 * Draws a button as a nine-piece frame with a caption centred on it, holding a separate set of
 * both for each widget state. Layout asks GetRequiredSpace for the size and hands the result back
 * through UpdatePlacement. UpdateResources then shows the set of the current state and positions
 * it. The sets of all states are added to the renderer together, so a state change only hides one
 * and shows another.
 */
#include "engine/gui/ButtonWidget.h"

#include "engine/gui/LayoutSupport.h"

namespace Qorv {

Widget* ButtonWidget::Create(const char* name)
{
    return new ButtonWidget(name);
}

void ButtonWidget::UpdateTransition(float fade)
{
    const uint8_t alpha = FadeOf(fade);
    maCaptions[GetState()].SetFadeAlpha(alpha);
    for (SpriteResource& piece : maFrames[GetState()])
        piece.SetFadeAlpha(alpha);
}

void ButtonWidget::GetRequiredSpace(float& width, float& height)
{
    GuiTextResource& caption = maCaptions[GetState()];
    width = GetWidth();
    // Width 0 means the caption sets the width. It is measured unconstrained, at the current
    // height, so both setters must come before GetWidth.
    if (width == 0.0f && caption.IsValid())
    {
        if (_hasChanged(kChangeHeight))
        {
            caption.SetWidth(0.0f);
            caption.SetHeight(GetHeight());
        }
        width = caption.GetWidth();
    }
    // Padding and edge count on both sides: a 60 wide caption with pad 4, inner pad 3 and edge 5
    // needs 60 + 2 * 12 = 84.
    width += 2.0f * (GetXPad() + mfInnerXPad + mfEdgeWidth);
    height = GetHeight() + 2.0f * (GetYPad() + mfInnerYPad + mfEdgeHeight);
}

void ButtonWidget::UpdatePlacement(float x, float y, float width, float height, uint16_t layer)
{
    _placeAndGrow(x, y, width, height, layer, static_cast<uint16_t>(layer + 1));
}

void ButtonWidget::UpdateResources()
{
    ShowResources();
    PositionResources();
}

void ButtonWidget::_showSet(WidgetState state, bool shown)
{
    if (shown)
        maCaptions[state].Show();
    else
        maCaptions[state].Hide();
    for (SpriteResource& piece : maFrames[state])
    {
        if (shown)
            piece.Show();
        else
            piece.Hide();
    }
}

void ButtonWidget::ShowResources()
{
    // The old set must be hidden on a state change or two would overlap. An unmapped button hides
    // both sets, as the call below then hides the current one.
    if (GetState() != GetPreviousState() || !IsMapped())
        _showSet(GetPreviousState(), false);
    _showSet(GetState(), IsMapped());
}

void ButtonWidget::PositionResources()
{
    // Returning here leaves the change mask uncleared, so a layer change made while unmapped is
    // still applied once the button is mapped.
    if (!IsMapped())
        return;
    const WidgetState state = GetState();
    float px, py, pw, ph;
    GetPlacement(px, py, pw, ph);
    // The outer padding stays empty around the frame; it comes off both sides, hence twice in the
    // size.
    const float x0 = px + GetXPad(), y0 = py + GetYPad();
    const float w = pw - 2.0f * GetXPad(), h = ph - 2.0f * GetYPad();
    const bool relayer = _hasChanged(kChangeLayer);

    SpriteResource* pieces[ControlLayout::kPieceCount];
    for (unsigned i = 0; i < ControlLayout::kPieceCount; ++i)
    {
        pieces[i] = &maFrames[state][i];
        if (relayer)
            pieces[i]->SetLayer(GetLayer());
    }
    ControlLayout::SEdges edges;
    edges.mfLeft = edges.mfRight = mfEdgeWidth;
    edges.mfTop = edges.mfBottom = mfEdgeHeight;
    ControlLayout::PlaceNinePieces(pieces, x0, y0, w, h, edges);

    GuiTextResource& caption = maCaptions[state];
    caption.SetHeight(GetHeight());
    // The natural width has to be read before SetWidth passes 0 on to the caption; centring on 0
    // would start the text at the middle.
    const float textWidth = GetWidth() == 0.0f && caption.IsValid() ? caption.GetWidth() : GetWidth();
    caption.SetWidth(GetWidth());
    const float cw = w - 2.0f * mfEdgeWidth, ch = h - 2.0f * mfEdgeHeight;
    // Centres the text in the area within the edges. With w = 100, edges of 5 and text 60 wide, x
    // is x0 + 5 + 45 - 30 = x0 + 20.
    caption.SetPosition(x0 + mfEdgeWidth + cw * 0.5f - textWidth * 0.5f,
                        y0 + mfEdgeHeight + ch * 0.5f - GetHeight() * 0.5f);
    // One layer above the frame, so that the centre piece does not cover the text.
    if (relayer)
        caption.SetLayer(static_cast<uint16_t>(GetLayer() + 1));
    // Cleared last, since relayer was read from this mask.
    _clearChangeMask();
}

void ButtonWidget::AddResourcesToRenderer(ResourceRenderer* renderer)
{
    for (unsigned s = 0; s < kStateCount; ++s)
    {
        for (SpriteResource& piece : maFrames[s])
            if (piece.IsValid())
                piece.AddToRenderer(renderer);
        if (maCaptions[s].IsValid())
            maCaptions[s].AddToRenderer(renderer);
    }
}

void ButtonWidget::RemoveResourcesFromRenderer(ResourceRenderer* renderer)
{
    for (unsigned s = 0; s < kStateCount; ++s)
    {
        maCaptions[s].RemoveFromRenderer(renderer);
        for (SpriteResource& piece : maFrames[s])
            piece.RemoveFromRenderer(renderer);
    }
}

} // namespace Qorv
