/*
 * Runs a window that holds one child inside a nine-piece background. Update drives each frame:
 * input goes to the focused widget, the window is sized, aligned and fitted to the screen, and
 * then the transition and the resources are updated. The transition reports the rectangle and
 * alpha to draw through _setDrawn, and both the background and the child are placed from that
 * rectangle rather than from the layout's placement. UpdateTransition must therefore run before
 * UpdateResources, or the background would lag behind the child.
 */
#include "engine/gui/TopLevelWidget.h"

#include "engine/gfx/device/RenderContext.h"
#include "engine/gfx/texture/Raster.h"
#include "engine/gui/ScreenManager.h"
#include "engine/gui/WidgetFactory.h"
#include "platform/Log.h"

namespace Qorv {

namespace {

// One axis of FitRectangle.
void fitAxis(float& outPosition, float& outSize, float position, float size, float areaStart, float areaSize)
{
    outPosition = position;
    outSize = size;
    // A size larger than the area takes the whole area; otherwise the size is kept and only the
    // position moves. In an area from 0 to 640, position 600 with size 100 would end at 700, so
    // the position becomes 540.
    if (size > areaSize)
    {
        outPosition = areaStart;
        outSize = areaSize;
    }
    else if (position < areaStart)
    {
        outPosition = areaStart;
    }
    else if (position + size > areaStart + areaSize)
    {
        outPosition = areaStart + areaSize - size;
    }
}

} // namespace

TopLevelWidget::TopLevelWidget(const char* name) : ContainerWidget(kTypeTopLevel, name)
{}

TopLevelWidget::~TopLevelWidget()
{
    // The manager must not keep a window its owner destroys.
    if (mbManaged)
        ScreenManager::Instance().Unmanage(this);
}

void TopLevelWidget::GetScreenSize(float& width, float& height)
{
    unsigned w = 0, h = 0;
    if (RenderContext* context = RenderContext::GetCurrent())
    {
        if (Raster* frame = context->GetFrameBuffer(RenderContext::kBufferFront))
        {
            // The size is copied out before the reference to the frame buffer is dropped.
            w = frame->GetWidth(0);
            h = frame->GetHeight(0);
            frame->RemoveRef();
        }
    }
    // The display's rasters may describe the frame buffer without a level table.
    if (w == 0 || h == 0)
        RenderContext::GetFrameBufferDimensions(w, h);
    width = float(w);
    height = float(h);
}

Widget* TopLevelWidget::Create(const char* name)
{
    return new TopLevelWidget(name);
}

Widget* TopLevelWidget::HandleInput(UserInput input)
{
    // The hook sees the input first, and returning true consumes it, so the focused widget never
    // receives it.
    if (mpInputHook && mpInputHook(input, mpInputHookData))
        return mpFocused;
    if (mpFocused)
    {
        // The focused widget names its successor; null leaves the focus where it is.
        if (Widget* next = mpFocused->HandleInput(input))
            mpFocused = next;
    }
    return mpFocused;
}

void TopLevelWidget::Update(UserInput input, float dt)
{
    if (input != kUserInputNone)
        HandleInput(input);
    UpdateState();

    float x = 0.0f, y = 0.0f, placedWidth = 0.0f, placedHeight = 0.0f;
    GetPlacement(x, y, placedWidth, placedHeight);
    float width = GetWidth(), height = GetHeight();
    float screenWidth = 0.0f, screenHeight = 0.0f;
    GetScreenSize(screenWidth, screenHeight);
    float requiredWidth = 0.0f, requiredHeight = 0.0f;
    // Without this flag the required size stays zero, so a window cut down to the screen is
    // accepted below. With it, the same figures become the minimum the fitted rectangle must keep.
    if (muTopFlags & kFlagGrowToRequired)
    {
        GetRequiredSpace(requiredWidth, requiredHeight);
        if (width < requiredWidth)
            width = requiredWidth;
        if (height < requiredHeight)
            height = requiredHeight;
    }
    _align(x, y, width, height, screenWidth, screenHeight);

    float fitX = 0.0f, fitY = 0.0f, fitWidth = 0.0f, fitHeight = 0.0f;
    if (FitRectangle(fitX, fitY, fitWidth, fitHeight, x, y, width, height, 0.0f, 0.0f, screenWidth, screenHeight,
                     requiredWidth, requiredHeight))
        UpdatePlacement(fitX, fitY, fitWidth, fitHeight, muLayer);
    else
        Log::Warning("gui", "%s", kDoesNotFitMessage); // the previous placement stays

    // Repeats the window's own mapped state to the child on each update, so a child created after
    // the window was mapped catches up before its resources are updated.
    Map(IsMapped());
    UpdateTransition(dt);
    UpdateResources();
}

void TopLevelWidget::_align(float& x, float& y, float& width, float& height, float screenWidth,
                            float screenHeight) const
{
    switch (meXAlignment)
    {
        case kAlignLeft:
            x = mfXOffset;
            break;
        case kAlignCentreX:
            // On a screen 640 wide, a width of 200 and an offset of 10 give 10 + 320 - 100 = 230.
            x = mfXOffset + screenWidth * 0.5f - width * 0.5f;
            break;
        case kAlignRight:
            x = mfXOffset + screenWidth - width;
            break;
    }
    switch (meYAlignment)
    {
        case kAlignBottom:
            y = mfYOffset + screenHeight - height;
            break;
        case kAlignCentreY:
            y = mfYOffset + screenHeight * 0.5f - height * 0.5f;
            break;
        case kAlignTop:
            y = mfYOffset;
            break;
    }
    // Full screen comes last because it replaces the aligned position and the grown size, offsets
    // included.
    if (muTopFlags & kFlagFullScreen)
    {
        x = y = 0.0f;
        width = screenWidth;
        height = screenHeight;
    }
}

bool TopLevelWidget::FitRectangle(float& outX, float& outY, float& outWidth, float& outHeight, float x, float y,
                                  float width, float height, float areaX, float areaY, float areaWidth,
                                  float areaHeight, float minWidth, float minHeight)
{
    fitAxis(outX, outWidth, x, width, areaX, areaWidth);
    fitAxis(outY, outHeight, y, height, areaY, areaHeight);
    // The outputs are written even when the result is false, so the caller must check it before
    // using them. A minimum width of 700 on a screen of 640 fails, while a size equal to its
    // minimum passes.
    return !(outWidth < minWidth) && !(outHeight < minHeight);
}

// Here the argument is elapsed time, while the child receives a fade factor. The transition must
// be updated first, because it refreshes the alpha and drawn rectangle read below.
void TopLevelWidget::UpdateTransition(float dt)
{
    const float factor = mTransition.Update(this, dt);
    for (SpriteResource& piece : maBackground)
        piece.SetFadeAlpha(muBackgroundAlpha);
    Widget* child = GetChild();
    if (!child)
        return;
    // Padding and border are taken off both sides: a drawn width of 200 with padding 4 and border
    // 6 leaves the child 180, starting 10 in.
    const float insetX = GetXPad() + mfBorderWidth;
    const float insetY = GetYPad() + mfBorderHeight;
    child->UpdatePlacement(mafDrawn[0] + insetX, mafDrawn[1] + insetY, mafDrawn[2] - 2.0f * insetX,
                           mafDrawn[3] - 2.0f * insetY, static_cast<uint16_t>(muLayer + 1));
    child->UpdateTransition(factor);
}

void TopLevelWidget::GetRequiredSpace(float& width, float& height)
{
    width = 0.0f;
    height = 0.0f;
    // Without a child the window still asks for its borders and padding.
    if (Widget* child = GetChild())
        child->GetRequiredSpace(width, height);
    width += 2.0f * mfBorderWidth + 2.0f * GetXPad();
    height += 2.0f * mfBorderHeight + 2.0f * GetYPad();
}

void TopLevelWidget::UpdatePlacement(float x, float y, float width, float height, uint16_t layer)
{
    _placeAndGrow(x, y, width, height, layer, layer);
}

void TopLevelWidget::UpdateResources()
{
    if (IsMapped())
    {
        _placeBackground();
        // Read before the mask is cleared below, or the pieces would miss the new layer.
        const bool relayer = _hasChanged(kChangeLayer);
        for (SpriteResource& piece : maBackground)
        {
            piece.Show();
            // A layer change re-sorts the renderer: only when it really changed.
            if (relayer)
                piece.SetLayer(muLayer);
        }
        _clearChangeMask();
    }
    else
    {
        // The change mask is not cleared on this path, so a layer change made while hidden is not
        // dropped here.
        for (SpriteResource& piece : maBackground)
            piece.Hide();
    }
    // The child is updated even when the window is unmapped, so that it can hide its own
    // resources.
    if (Widget* child = GetChild())
        child->UpdateResources();
}

void TopLevelWidget::_placeBackground()
{
    const float x0 = mafDrawn[0] + GetXPad();
    const float y0 = mafDrawn[1] + GetYPad();
    const float ew = mfBorderWidth, eh = mfBorderHeight;
    // The centre gets what padding and borders leave. With a drawn width of 200, padding 4 and
    // border 6 it is 180 wide, and the east column runs from 190 to 196.
    const float cw = mafDrawn[2] - 2.0f * GetXPad() - 2.0f * ew;
    const float ch = mafDrawn[3] - 2.0f * GetYPad() - 2.0f * eh;
    struct SPiece
    {
        float x, y, w, h;
    };
    const SPiece pieces[kBackgroundCount] = {
        {x0 + ew, y0 + eh, cw, ch},           // centre
        {x0, y0, ew, eh},                     // north-west
        {x0 + ew, y0, cw, eh},                // north
        {x0 + ew + cw, y0, ew, eh},           // north-east
        {x0 + ew + cw, y0 + eh, ew, ch},      // east
        {x0 + ew + cw, y0 + eh + ch, ew, eh}, // south-east
        {x0 + ew, y0 + eh + ch, cw, eh},      // south
        {x0, y0 + eh + ch, ew, eh},           // south-west
        {x0, y0 + eh, ew, ch},                // west
    };
    // Rows are matched to sprites by index, so the table must keep the order of the background
    // sprite ids.
    for (unsigned i = 0; i < kBackgroundCount; ++i)
    {
        maBackground[i].SetPosition(pieces[i].x, pieces[i].y);
        maBackground[i].SetWidth(pieces[i].w);
        maBackground[i].SetHeight(pieces[i].h);
    }
}

void TopLevelWidget::Map(bool mapped)
{
    Widget::Map(mapped);
    if (Widget* child = GetChild())
        child->Map(mapped);
}

void TopLevelWidget::AddResourcesToRenderer(ResourceRenderer* renderer)
{
    // The outer pivot is put back at the end, so this window's pivot applies only to its own
    // pieces and its child's resources.
    const float* outer = renderer ? renderer->GetAddingPivot() : nullptr;
    if (renderer)
        renderer->SetAddingPivot(&mfSqueezePivot);
    for (SpriteResource& piece : maBackground)
        if (piece.IsValid())
            piece.AddToRenderer(renderer);
    if (Widget* child = GetChild())
        child->AddResourcesToRenderer(renderer);
    if (renderer)
        renderer->SetAddingPivot(outer);
}

void TopLevelWidget::RemoveResourcesFromRenderer(ResourceRenderer* renderer)
{
    for (SpriteResource& piece : maBackground)
        piece.RemoveFromRenderer(renderer);
    if (Widget* child = GetChild())
        child->RemoveResourcesFromRenderer(renderer);
}

Widget* TopLevelWidget::CreateChild(WidgetTypeId type, const char* name)
{
    Widget* child = WidgetFactory::Instance().CreateWidget(type, name);
    // The new child is created before the old one is destroyed, so a failed creation leaves the
    // present child and focus untouched.
    if (!child)
        return nullptr;
    DestroyChild(GetChild());
    mChildren.PushBack(&child->GetListNode());
    return child;
}

void TopLevelWidget::DestroyChild(Widget* child)
{
    if (!child || child != GetChild())
        return;
    // Every descendant goes with the child, so the focus cannot stay on one.
    mpFocused = nullptr;
    // Unlinked before it is destroyed, so the list never holds a dead node.
    mChildren.Remove(&child->GetListNode());
    Widget::Destroy(child);
}

void TopLevelWidget::SetBackgroundSprite(BackgroundSpriteId id, const SpriteBank* bank, unsigned index)
{
    if (id < kBackgroundCount)
        maBackground[id].SetSprite(bank, index);
}

void TopLevelWidget::SetBackgroundColor(BackgroundSpriteId id, const Color& color)
{
    if (id < kBackgroundCount)
        maBackground[id].SetColor(color);
}

void TopLevelWidget::SetLayer(uint16_t layer)
{
    // Compared before the assignment, since an unchanged layer must not cause the pieces to be
    // layered again.
    if (layer != muLayer)
        _markChanged(kChangeLayer);
    muLayer = layer;
}

void TopLevelWidget::FocusLost()
{
    if (mpFocusLost)
        mpFocusLost(mpFocusLostData);
}

void TopLevelWidget::FocusGained()
{
    if (mpFocusGained)
        mpFocusGained(mpFocusGainedData);
}

void TopLevelWidget::_setDrawn(float x, float y, float width, float height, uint8_t alpha)
{
    mafDrawn[0] = x;
    mafDrawn[1] = y;
    mafDrawn[2] = width;
    mafDrawn[3] = height;
    // For a window at x 100 and 200 wide, the pivot below is 100, 200 or 300 for left, centre or
    // right alignment.
    muBackgroundAlpha = alpha;
    // A wide screen narrows the window towards the point it is aligned by.
    mfSqueezePivot = meXAlignment == kAlignLeft ? x : meXAlignment == kAlignRight ? x + width : x + 0.5f * width;
}

} // namespace Qorv
