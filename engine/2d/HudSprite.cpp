/*
 * Keeps two sets of flags: muFlags is what the atom itself asks for, while the sprite's copy also
 * takes on the element's hiding in Place. Showing a set-up atom loads its bank definition into the
 * sprite before the renderer gets it. SetupResources replays that path for an atom that was made
 * visible earlier.
 */
#include "engine/2d/HudSprite.h"

#include "engine/2d/HudElement.h"
#include "engine/2d/SpriteBank.h"
#include "engine/2d/SpriteRenderer.h"

namespace Qorv {

HudSprite::HudSprite()
{
    mSprite.SetFlags(muFlags);
    mSprite.SetWidth(1.0f);
    mSprite.SetHeight(1.0f);
}

HudSprite::~HudSprite()
{
    if (mpElement)
        mpElement->RemoveSprite(this);
    ReleaseResources();
}

void HudSprite::SetIndex(unsigned index)
{
    const bool changed = index != muIndex;
    muIndex = index;
    // Before set-up the index is only stored; _show loads its definition later.
    if (changed && mbSetUp && mpBank)
        mpBank->InitSprite(index, &mSprite);
}

void HudSprite::SetVisible(bool visible)
{
    if (visible == IsVisible())
        return;
    if (visible)
    {
        if (mbSetUp)
            _show();
        _setFlag(Sprite::kFlagHidden, false);
        return;
    }
    if (mbSetUp && mpRenderer)
        mpRenderer->RemoveSprite(&mSprite);
    _setFlag(Sprite::kFlagHidden, true);
}

void HudSprite::SetXAlignment(Sprite::SpriteXAlignment alignment)
{
    mSprite.SetAlignment(alignment, mSprite.GetYAlignment());
}

void HudSprite::SetYAlignment(Sprite::SpriteYAlignment alignment)
{
    mSprite.SetAlignment(mSprite.GetXAlignment(), alignment);
}

void HudSprite::SetupResources(SpriteRenderer* renderer)
{
    mpRenderer = renderer;
    mbSetUp = true;
    if (!IsVisible())
        return;
    // Shown through the atom's own rule, as if it had just been made visible.
    _setFlag(Sprite::kFlagHidden, true);
    // The call is virtual, so a derived atom prepares its sprite in its own way here.
    SetVisible(true);
}

void HudSprite::ReleaseResources()
{
    // A hidden atom was already taken out by SetVisible, so it is not removed a second time.
    if (mbSetUp && mpRenderer && IsVisible())
        mpRenderer->RemoveSprite(&mSprite);
    mpRenderer = nullptr;
    mbSetUp = false;
}

void HudSprite::Place(float anchorX, float anchorY, bool elementHidden)
{
    if (elementHidden || !IsVisible())
        mSprite.SetFlags(Sprite::kFlagHidden);
    else
        mSprite.ClearFlags(Sprite::kFlagHidden);
    mSprite.SetPosition(anchorX + mfX, anchorY + mfY);
    // The element stays where it is anchored; its atoms narrow towards that point.
    mSprite.SetSqueeze(BaseObject2D::GetScreenSqueeze(), anchorX);
}

void HudSprite::_setFlag(unsigned flag, bool on)
{
    // muFlags is the master copy. The sprite is wiped before it is rewritten so that a flag
    // switched off disappears there too.
    muFlags = on ? muFlags | flag : muFlags & ~flag;
    mSprite.ClearFlags(~0u);
    mSprite.SetFlags(muFlags);
}

void HudSprite::_show()
{
    if (mpBank)
        mpBank->InitSprite(muIndex, &mSprite);
    if (mpRenderer)
        mpRenderer->AddSprite(&mSprite);
}

} // namespace Qorv
