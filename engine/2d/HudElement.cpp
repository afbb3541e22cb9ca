/*
 * Groups sprites and texts, its atoms, around one anchor point. Init lends them the renderer,
 * Update works out the anchor and places them there, and Shutdown releases them. An atom is in one
 * element at a time, recorded in its mpElement, and is never deleted here.
 */
#include "engine/2d/HudElement.h"

#include "engine/2d/HudSprite.h"
#include "engine/2d/HudText.h"
#include "engine/gfx/device/RenderContext.h"
#include "platform/Log.h"

namespace Qorv {

namespace {

// Removes entry i of a pointer array, keeping the order of the others.
template <class T>
void removeAt(T** entries, unsigned& count, unsigned i)
{
    for (unsigned j = i + 1; j < count; ++j)
        entries[j - 1] = entries[j];
    --count;
}

} // namespace

HudElement::HudElement()
{
    // The right and bottom edges are read once, so the frame buffer needs its size before an
    // element is built.
    unsigned width = 0, height = 0;
    RenderContext::GetFrameBufferDimensions(width, height);
    mfRight = static_cast<float>(width);
    mfBottom = static_cast<float>(height);
}

HudElement::~HudElement()
{
    // Taking the last entry shifts nothing, and each removal clears the atom's mpElement, so atoms
    // that outlive the element keep no stale pointer.
    while (muSpriteCount)
        RemoveSprite(mapSprites[muSpriteCount - 1]);
    while (muTextCount)
        RemoveText(mapTexts[muTextCount - 1]);
}

bool HudElement::AddSprite(HudSprite* sprite)
{
    return _addAtom(sprite, mapSprites, muSpriteCount, kMaxSprites, "sprites");
}

void HudElement::RemoveSprite(HudSprite* sprite)
{
    _removeAtom(sprite, mapSprites, muSpriteCount);
}

bool HudElement::AddText(HudText* text)
{
    return _addAtom(text, mapTexts, muTextCount, kMaxTexts, "texts");
}

void HudElement::RemoveText(HudText* text)
{
    _removeAtom(text, mapTexts, muTextCount);
}

template <class T>
bool HudElement::_addAtom(T* atom, T** atoms, unsigned& count, unsigned capacity, const char* kind)
{
    // An atom held by another element is refused; it has to be removed there first.
    if (!atom || (atom->mpElement && atom->mpElement != this))
        return false;
    if (atom->mpElement == this)
        return true;
    if (count == capacity)
    {
        Log::Warning("HudElement", "full at %u %s", capacity, kind);
        return false;
    }
    atoms[count++] = atom;
    atom->mpElement = this;
    // Joining a started element sets the atom up at once, since Init has already gone through the
    // lists.
    if (mbStarted)
        atom->SetupResources(mpRenderer);
    return true;
}

template <class T>
void HudElement::_removeAtom(T* atom, T** atoms, unsigned& count)
{
    for (unsigned i = 0; i < count; ++i)
    {
        if (atoms[i] != atom)
            continue;
        atom->ReleaseResources();
        removeAt(atoms, count, i);
        atom->mpElement = nullptr;
        return;
    }
}

void HudElement::Init(SpriteRenderer* renderer)
{
    mpRenderer = renderer;
    mbStarted = true;
    for (unsigned i = 0; i < muSpriteCount; ++i)
        mapSprites[i]->SetupResources(renderer);
    for (unsigned i = 0; i < muTextCount; ++i)
        mapTexts[i]->SetupResources(renderer);
}

void HudElement::Shutdown()
{
    // A second Shutdown, or one without an Init, releases nothing.
    if (!mbStarted)
        return;
    for (unsigned i = 0; i < muSpriteCount; ++i)
        mapSprites[i]->ReleaseResources();
    for (unsigned i = 0; i < muTextCount; ++i)
        mapTexts[i]->ReleaseResources();
    mpRenderer = nullptr;
    mbStarted = false;
}

void HudElement::Update()
{
    if (!mbStarted)
        return;
    // Hidden atoms are placed too, with the flag passed along.
    float x, y;
    GetAnchor(x, y);
    for (unsigned i = 0; i < muSpriteCount; ++i)
        mapSprites[i]->Place(x, y, mbHidden);
    for (unsigned i = 0; i < muTextCount; ++i)
        mapTexts[i]->Place(x, y, mbHidden);
}

// With edges at 0 and 640 and mfX at 10, x alignments 0, 1 and 2 give 10, 330 and 650, so a
// right-aligned anchor needs a negative mfX to stay inside.
void HudElement::GetAnchor(float& x, float& y) const
{
    switch (muXAlignment)
    {
        case 0:
            x = mfLeft + mfX;
            break;
        case 1:
            x = mfX + (mfLeft + mfRight) * 0.5f;
            break;
        case 2:
            x = mfRight + mfX;
            break;
        default:
            x = 0.0f;
            break;
    }
    // Counts upwards from the bottom edge: 0 is bottom, 1 middle, 2 top.
    switch (muYAlignment)
    {
        case 0:
            y = mfBottom + mfY;
            break;
        case 1:
            y = mfY + (mfTop + mfBottom) * 0.5f;
            break;
        case 2:
            y = mfTop + mfY;
            break;
        default: // an unknown y alignment loses both coordinates
            x = 0.0f;
            y = 0.0f;
            break;
    }
}

} // namespace Qorv
