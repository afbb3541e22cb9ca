/*
 * Sizes and places a scroll thumb from two shell variables and turns a pointer drag into scroll
 * commands for another sequence. Update looks up the thumb and the scrolled sequence until they
 * are found, lays out the thumb and runs the drag step. The bar does not move the list itself: it
 * sends commands, and the changed position comes back through the variable on a later update.
 * Render records the hit rectangle that the next drag step tests against.
 */
#include "game/menus/CVerticalScrollBar.h"

#include <cstdio>
#include <cstring>

#include "engine/input/PointerDevice.h"
#include "engine/shell/Chunk.h"
#include "engine/shell/ShellState.h"
#include "framework/render/RenderSys.h"

int CVerticalScrollBar::Init()
{
    mFieldHeight.Register("scroll_field_height", -1);
    mPosition.Register(GetName(), -1);
    mController.SetConfiguration(0);
    mController.SetConsoleController(0);
    _findThumb();
    return 1;
}

void CVerticalScrollBar::_findThumb()
{
    const Qorv::Shell::Frame* frame = mpFrameArray ? mpFrameArray->GetFrame(1) : nullptr;
    mpThumb = frame ? frame->GetObjectByIndex(0) : nullptr;
    if (!mpThumb)
        return;
    // The authored scale is kept as the full-length scale. Searching again is harmless: until an
    // image height is known, Update writes this same value back to the thumb.
    mfThumbScale = mpThumb->mDrawInfo.mfScaleY;
    if (mpThumb->GetObjectType() == Qorv::Shell::Object::kTypeImage)
        if (const Qorv::Shell::ImageBankEntry* entry = static_cast<Qorv::Shell::Image*>(mpThumb)->GetEntry())
        {
            mfThumbImageHeight = static_cast<float>(entry->muHeight);
            mfThumbImageWidth = static_cast<float>(entry->muWidth);
        }
    mfScaledThumbHeight = mfThumbImageHeight * mfThumbScale;
}

void CVerticalScrollBar::SetSequenceVariables(Qorv::Shell::VariableDictionary& dict)
{
    Sequence::SetSequenceVariables(dict);
    mfVisibleHeight = dict.GetF32("visibleheight", mfVisibleHeight);
    miBufferWidth = dict.GetS32("scrollbufferwidth", miBufferWidth);
    miBufferHeight = dict.GetS32("scrollbufferheight", miBufferHeight);
    std::snprintf(macScrolledObjectName, sizeof macScrolledObjectName, "%s",
                  dict.GetString("scrolledobjectname", macScrolledObjectName));
}

// Copies only the configured values. The thumb, the scrolled sequence and the drag state belong to
// one live bar, so the copy finds or builds its own.
bool CVerticalScrollBar::_cloneObjectData(Object* copy) const
{
    if (!Sequence::_cloneObjectData(copy))
        return false;
    CVerticalScrollBar* bar = static_cast<CVerticalScrollBar*>(copy);
    bar->mfVisibleHeight = mfVisibleHeight;
    bar->miBufferWidth = miBufferWidth;
    bar->miBufferHeight = miBufferHeight;
    std::memcpy(bar->macScrolledObjectName, macScrolledObjectName, sizeof macScrolledObjectName);
    return true;
}

void CVerticalScrollBar::SetGroupID(int id)
{
    Sequence::SetGroupID(id);
    mController.SetConsoleController(id);
}

int CVerticalScrollBar::ExecuteCommand(const char* name, int argc, const char* const* argv)
{
    if (!name)
        return 0;
    if (std::strcmp(name, "ACCEPT") == 0)
        return 1;
    // UP and DOWN are answered with 1 even when no scrolled sequence has been found yet, so they
    // do not reach the base class.
    if (std::strcmp(name, "UP") == 0 || std::strcmp(name, "DOWN") == 0)
    {
        if (mpScrolledObject)
            mpScrolledObject->ExecuteCommand(name, argc, argv);
        return 1;
    }
    return Sequence::ExecuteCommand(name, argc, argv);
}

void CVerticalScrollBar::_findScrolledObject()
{
    // Without a current page or a configured name the pointer stays null, and Update tries again
    // next time. Once found, it is not looked up again.
    const Qorv::Shell::Chunk* chunk = Qorv::Shell::ShellState::GetCurrentChunk();
    const Qorv::Shell::Page* page = chunk ? chunk->GetCurrentPage() : nullptr;
    if (page && macScrolledObjectName[0])
        mpScrolledObject = page->FindSequence(macScrolledObjectName);
}

void CVerticalScrollBar::_send(const char* command)
{
    if (mpScrolledObject)
        mpScrolledObject->ExecuteCommand(command, 0, nullptr);
}

void CVerticalScrollBar::Update(float dt)
{
    Sequence::Update(dt);
    if (!mpScrolledObject)
        _findScrolledObject();
    if (mpThumb && mfThumbImageHeight <= 0.0f)
        _findThumb(); // the thumb's image may be bound after the bar
    if (!mpThumb)
        return;
    const float fieldHeight = static_cast<float>(mFieldHeight.GetIntegerValue());
    // An empty field shows everything: nothing to scroll.
    const float ratio = fieldHeight > 0.0f ? mfVisibleHeight / fieldHeight : 1.0f;
    // With 300 visible of a field of 1200 the ratio is 0.25. A ratio of 1 or more means that
    // everything fits.
    if (ratio < 1.0f && mfThumbImageHeight > 0.0f)
    {
        const float position = static_cast<float>(mPosition.GetIntegerValue());
        const int thumbPosition = static_cast<int>(position * ratio);
        // As the list scrolls, the anchor moves along with the thumb: at ratio 0.25, a position
        // going from 400 to 440 moves both by 10. This has to come before the drag step, which
        // compares the pointer with the anchor.
        if (mbDragging)
            miDragAnchor += thumbPosition - miLastThumbPosition;
        _dragStep();
        mpThumb->mDrawInfo.mfScaleY = ratio * mfScaledThumbHeight / mfThumbImageHeight;
        // The offset is measured from the centre. With a full height of 200, ratio 0.25 and a
        // field of 1200, position 0 gives -75 and the last position, 900, gives 75, so the thumb's
        // ends meet the ends of the track.
        mpThumb->mDrawInfo.mfY =
            0.5f * (ratio * mfScaledThumbHeight - mfScaledThumbHeight) + position / fieldHeight * mfScaledThumbHeight;
        miLastThumbPosition = thumbPosition;
    }
    else
    {
        mpThumb->mDrawInfo.mfScaleY = mfThumbScale;
        mpThumb->mDrawInfo.mfY = 0.0f;
    }
}

void CVerticalScrollBar::_dragStep()
{
    mController.Update();
    // A value of 0 means the button is up. END_DRAG is sent only if a drag was running, so it
    // pairs with one START_DRAG.
    if (mController.Value(0) == 0)
    {
        miDragAnchor = 0;
        if (mbDragging)
        {
            _send("END_DRAG");
            mbDragging = false;
        }
        return;
    }
    int x = 0, y = 0;
    if (Qorv::Controls::PointerDevice* pointer = mController.Pointer())
        pointer->GetPosition(&x, &y);
    const int* r = maiHitRect;
    // The buffer widens the bar to the left and right only; the height is tested exactly.
    const bool onBar = r[0] - miBufferWidth <= x && x < r[0] + r[2] + miBufferWidth && r[1] <= y && y < r[1] + r[3];
    if (onBar && !mbDragging)
    {
        miDragAnchor = y;
        mbDragging = true;
        _send("START_DRAG");
    }
    // A drag that has begun goes on when the pointer leaves the bar, until the button is released.
    if (!mbDragging)
        return;
    // With the anchor at 200 and a buffer of 10, 189 scrolls up, 211 scrolls down, and 190 to 210
    // sends nothing. The command repeats on each step while the pointer stays outside that band.
    if (y < miDragAnchor - miBufferHeight)
        _send("SCROLL_UP");
    else if (y > miDragAnchor + miBufferHeight)
        _send("SCROLL_DOWN");
}

void CVerticalScrollBar::Render(const Qorv::Shell::DrawInfo& parent)
{
    Sequence::Render(parent);
    const Qorv::Shell::DrawInfo di = _compose(parent);
    const float thumbScale = mpThumb ? mpThumb->mDrawInfo.mfScaleY : 1.0f;
    float px = 1.0f, py = 1.0f;
    RenderSys::GetLogicalPixelScale(px, py);
    const float w = di.mfScaleX * mfThumbImageWidth;
    const float h = thumbScale * di.mfScaleY * mfThumbImageHeight;
    // The composed position is the centre, so half the size is taken off to get the corner before
    // scaling to pixels.
    maiHitRect[0] = static_cast<int>((di.mfX - 0.5f * w) * px);
    maiHitRect[1] = static_cast<int>((di.mfY - 0.5f * h) * py);
    maiHitRect[2] = static_cast<int>(w * px);
    maiHitRect[3] = static_cast<int>(h * py);
}
