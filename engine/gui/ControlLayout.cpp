/*
 * Computes positions and sizes for a caption, a control body and a nine-piece frame without
 * keeping any state of its own. SCaptionedLook is the entry point for widgets: Measure gives the
 * size to ask for, then PlaceFrame and PlaceForeground divide the rectangle that was granted.
 * PlaceForeground either centres caption and body as one group or gives each its own column. Y
 * grows downwards, so the top edge has the smallest y. Measure and the placing functions use the
 * same line height, gap and content margins, and must stay in step.
 */
#include "engine/gui/ControlLayout.h"

namespace Qorv {

namespace ControlLayout {

namespace {

// For a column starting at 105, 95 wide, with content 15 wide, centre gives 105 + 47.5 - 7.5 = 145
// and right gives 185. Any other value falls back to the left edge.
float alignIn(uint32_t align, float start, float columnWidth, float contentWidth)
{
    if (align == kAlignCentre)
        return start + columnWidth * 0.5f - contentWidth * 0.5f;
    if (align == kAlignRight)
        return start + columnWidth - contentWidth;
    return start;
}

} // namespace

void PlaceNinePieces(SpriteResource* const pieces[kPieceCount], float x, float y, float width, float height,
                     const SEdges& e)
{
    const float l = e.mfLeft, r = e.mfRight, t = e.mfTop, b = e.mfBottom;
    // The centre takes what the edges leave: a width of 100 with edges 10 and 20 leaves 70, so the
    // east column starts at x + 80. The rectangle must be at least as large as its opposite edges
    // together, or the centre size turns negative.
    const float cw = width - l - r, ch = height - b - t;
    // The row order must match the piece order given at kPieceCount, since callers fill the array
    // by that index.
    const float rects[kPieceCount][4] = {
        {x + l, y + t, cw, ch},         // centre
        {x, y, l, t},                   // north-west
        {x + l, y, cw, t},              // north
        {x + l + cw, y, r, t},          // north-east
        {x + l + cw, y + t, r, ch},     // east
        {x + l + cw, y + t + ch, r, b}, // south-east
        {x + l, y + t + ch, cw, b},     // south
        {x, y + t + ch, l, b},          // south-west
        {x, y + t, l, ch},              // west
    };
    for (unsigned i = 0; i < kPieceCount; ++i)
    {
        if (!pieces[i])
            continue;
        pieces[i]->SetPosition(rects[i][0], rects[i][1]);
        pieces[i]->SetWidth(rects[i][2]);
        pieces[i]->SetHeight(rects[i][3]);
    }
}

void MeasureArrangement(uint32_t arrangement, float captionWidth, float lineHeight, float gap, float bodyWidth,
                        float bodyHeight, float& width, float& height)
{
    // Both outputs are set first, so an unknown arrangement still returns a defined size.
    width = height = 0.0f;
    switch (arrangement)
    {
        case kCaptionAbove:
        case kBodyAbove:
            width = captionWidth > bodyWidth ? captionWidth : bodyWidth;
            height = lineHeight + gap + bodyHeight;
            break;
        case kBodyLeft:
        case kCaptionLeft:
            width = captionWidth + bodyWidth + gap;
            height = lineHeight > bodyHeight ? lineHeight : bodyHeight;
            break;
        default:
            break;
    }
}

// The caption is tw x lh, the body kw x kh and g the gap. The group is centred along the stacking
// direction, and each part is centred on its own across it.
void Arrange(uint32_t arrangement, float x, float y, float width, float height, float tw, float lh, float g, float kw,
             float kh, SPoint& caption, SPoint& body)
{
    const float cx = x + width * 0.5f, cy = y + height * 0.5f;
    caption = SPoint();
    body = SPoint();
    switch (arrangement)
    {
        case kCaptionAbove:
        {
            // In a height of 100 with y = 0, line height 20, gap 10 and body height 30, the group
            // is 60 high: the caption starts at 50 - 30 = 20 and the body at 20 + 20 + 10 = 50.
            const float top = cy - (lh + g + kh) * 0.5f;
            caption = {cx - tw * 0.5f, top};
            body = {cx - kw * 0.5f, top + lh + g};
            break;
        }
        case kBodyLeft:
        {
            const float left = cx - (kw + g + tw) * 0.5f;
            body = {left, cy - kh * 0.5f};
            caption = {left + kw + g, cy - lh * 0.5f};
            break;
        }
        case kBodyAbove:
        {
            const float top = cy - (kh + g + lh) * 0.5f;
            body = {cx - kw * 0.5f, top};
            caption = {cx - tw * 0.5f, top + kh + g};
            break;
        }
        case kCaptionLeft:
        {
            const float left = cx - (tw + g + kw) * 0.5f;
            caption = {left, cy - lh * 0.5f};
            body = {left + tw + g, cy - kh * 0.5f};
            break;
        }
        default:
            break;
    }
}

void SplitColumns(float x, float width, float split, float gap, float firstContent, float secondContent,
                  float& firstStart, float& firstWidth, float& secondStart, float& secondWidth)
{
    // The gap straddles the split, half taken from each side. A width of 200 split at 0.5 with gap
    // 10 gives two columns of 95, the second starting at x + 105.
    const float s = width * split;
    firstStart = x;
    firstWidth = s - gap * 0.5f;
    secondStart = x + s + gap * 0.5f;
    secondWidth = width - (s + gap * 0.5f);
    // Widening moves the boundary and keeps the gap: first content of 120 in that example adds 25,
    // leaving the second column 70 wide from x + 130. Only one column is widened, and the first
    // has priority, so the second may end up narrower than its content.
    if (firstWidth < firstContent)
    {
        const float d = firstContent - firstWidth;
        firstWidth += d;
        secondStart += d;
        secondWidth -= d;
    }
    else if (secondWidth < secondContent)
    {
        const float d = secondContent - secondWidth;
        secondWidth += d;
        secondStart -= d;
        firstWidth -= d;
    }
}

void ArrangeInColumns(uint32_t arrangement, float x, float y, float width, float height, float split,
                      uint32_t captionAlign, uint32_t bodyAlign, float tw, float lh, float g, float kw, float kh,
                      SPoint& caption, SPoint& body)
{
    const float cy = y + height * 0.5f;
    const bool bodyFirst = arrangement == kBodyLeft;
    float firstStart, firstWidth, secondStart, secondWidth;
    // The contents are passed in column order, so the body's width guards the first column when
    // the body is on the left.
    SplitColumns(x, width, split, g, bodyFirst ? kw : tw, bodyFirst ? tw : kw, firstStart, firstWidth, secondStart,
                 secondWidth);
    if (bodyFirst)
    {
        body.mfX = alignIn(bodyAlign, firstStart, firstWidth, kw);
        caption.mfX = alignIn(captionAlign, secondStart, secondWidth, tw);
    }
    else
    {
        caption.mfX = alignIn(captionAlign, firstStart, firstWidth, tw);
        body.mfX = alignIn(bodyAlign, secondStart, secondWidth, kw);
    }
    caption.mfY = cy - lh * 0.5f;
    body.mfY = cy - kh * 0.5f;
}

} // namespace ControlLayout

} // namespace Qorv

namespace Qorv {

namespace ControlLayout {

void SCaptionedLook::Measure(float captionWidth, float bodyWidth, float bodyHeight, float xPad, float yPad,
                             float& width, float& height) const
{
    // The column split plays no part in the size. At exactly this width it still fits: caption 80,
    // gap 10 and body 10 make 100, and a 0.5 split then widens the first column from 45 to 80,
    // leaving 10 for the body.
    MeasureArrangement(muArrangement, captionWidth, mfLineHeight, mfGap, bodyWidth, bodyHeight, width, height);
    width += 2.0f * xPad + mContentMargins.mfLeft + mContentMargins.mfRight;
    height += 2.0f * yPad + mContentMargins.mfBottom + mContentMargins.mfTop;
}

void SCaptionedLook::PlaceFrame(SpriteResource* const pieces[kPieceCount], float x0, float y0, float w, float h) const
{
    // Frame margins are separate from content margins and are not added by Measure, so they move
    // the frame without changing the required size.
    const SEdges& m = mFrameMargins;
    PlaceNinePieces(pieces, x0 + m.mfLeft, y0 + m.mfTop, w - m.mfLeft - m.mfRight, h - m.mfBottom - m.mfTop,
                    mFrameEdges);
}

void SCaptionedLook::PlaceForeground(float x0, float y0, float w, float h, float captionWidth, float bodyWidth,
                                     float bodyHeight, SPoint& caption, SPoint& body) const
{
    const SEdges& m = mContentMargins;
    const float ix = x0 + m.mfLeft, iy = y0 + m.mfTop;
    const float iw = w - m.mfLeft - m.mfRight, ih = h - m.mfBottom - m.mfTop;
    // Columns only make sense side by side; the stacked arrangements ignore the column setting and
    // are centred as a group.
    if (mbColumnLayout && (muArrangement == kBodyLeft || muArrangement == kCaptionLeft))
        ArrangeInColumns(muArrangement, ix, iy, iw, ih, mfColumnSplit, muCaptionAlign, muBodyAlign, captionWidth,
                         mfLineHeight, mfGap, bodyWidth, bodyHeight, caption, body);
    else
        Arrange(muArrangement, ix, iy, iw, ih, captionWidth, mfLineHeight, mfGap, bodyWidth, bodyHeight, caption, body);
}

} // namespace ControlLayout

} // namespace Qorv
