#pragma once
// Geometry the control widgets share: the nine-piece frame, the four ways of
// arranging a caption and a control body, and the two-column variant.
#include "engine/gui/SpriteResource.h"

namespace Qorv {

namespace ControlLayout {

enum : unsigned
{
    kPieceCount = 9, // centre, north-west, north, north-east, east, south-east, south, south-west, west
};

// How a caption and a control body are arranged.
enum EArrangement : uint32_t
{
    kCaptionAbove = 0,
    kBodyLeft = 1,
    kBodyAbove = 2,
    kCaptionLeft = 3,
};

// Alignment of a content in its column.
enum EColumnAlign : uint32_t
{
    kAlignLeft = 0,
    kAlignCentre = 1,
    kAlignRight = 2,
};

struct SEdges
{
    float mfLeft = 0.0f;
    float mfRight = 0.0f;
    float mfBottom = 0.0f;
    float mfTop = 0.0f;
};

struct SPoint
{
    float mfX = 0.0f;
    float mfY = 0.0f;
};

// Places the nine pieces (null entries are skipped) in the frame rectangle
// with the given edge thickness on each side.
void PlaceNinePieces(SpriteResource* const pieces[kPieceCount], float x, float y, float width, float height,
                     const SEdges& edges);

// The size of a caption (captionWidth x lineHeight) and a body arranged with
// the gap between them; any other arrangement measures 0 x 0.
void MeasureArrangement(uint32_t arrangement, float captionWidth, float lineHeight, float gap, float bodyWidth,
                        float bodyHeight, float& width, float& height);

// Caption and body centred as a group in the content rectangle; any other
// arrangement puts both at (0, 0).
void Arrange(uint32_t arrangement, float x, float y, float width, float height, float captionWidth, float lineHeight,
             float gap, float bodyWidth, float bodyHeight, SPoint& caption, SPoint& body);

// Arrangements with the body left or right of the caption, in two columns
// split at `split` of the width; a column too narrow for its content widens
// at the other's cost. Each content is aligned in its column.
void ArrangeInColumns(uint32_t arrangement, float x, float y, float width, float height, float split,
                      uint32_t captionAlign, uint32_t bodyAlign, float captionWidth, float lineHeight, float gap,
                      float bodyWidth, float bodyHeight, SPoint& caption, SPoint& body);

// The columns alone: start and width of each, after widening.
void SplitColumns(float x, float width, float split, float gap, float firstContent, float secondContent,
                  float& firstStart, float& firstWidth, float& secondStart, float& secondWidth);

} // namespace ControlLayout

} // namespace Qorv

namespace Qorv {

namespace ControlLayout {

// What a checkbox and a slider share: how the frame and the caption-and-body
// area sit in the placement and how the two are arranged.
struct SCaptionedLook
{
    bool mbColumnLayout = false;
    float mfColumnSplit = 0.5f; // share of the content width for the first column
    uint32_t muCaptionAlign = kAlignLeft;
    uint32_t muBodyAlign = kAlignLeft;
    SEdges mContentMargins; // inside the pads
    SEdges mFrameMargins;   // inside the pads
    SEdges mFrameEdges;
    float mfLineHeight = 20.0f;
    uint32_t muArrangement = kCaptionLeft;
    float mfGap = 10.0f;

    // The required size for a caption captionWidth wide and a body, pads added.
    void Measure(float captionWidth, float bodyWidth, float bodyHeight, float xPad, float yPad, float& width,
                 float& height) const;
    // The frame pieces in the placement (x0, y0, w, h), pads already taken off.
    void PlaceFrame(SpriteResource* const pieces[kPieceCount], float x0, float y0, float w, float h) const;
    // Caption and body positions in the placement, pads already taken off.
    void PlaceForeground(float x0, float y0, float w, float h, float captionWidth, float bodyWidth, float bodyHeight,
                         SPoint& caption, SPoint& body) const;
};

} // namespace ControlLayout

} // namespace Qorv
