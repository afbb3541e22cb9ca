/*
 * Ties one sprite to a widget, with a bank or texture deciding whether it is valid. Only a valid
 * sprite enters the renderer, and it starts hidden, so it needs both AddToRenderer and Show before
 * it can be seen. The colour is held apart from the sprite's own, which may be faded.
 */
#include "engine/gui/SpriteResource.h"

#include "engine/2d/SpriteBank.h"
#include "engine/2d/SpriteRenderer.h"
#include "engine/gui/ResourceRenderer.h"

namespace Qorv {

SpriteResource::SpriteResource() : DrawableResource(kTypeSprite)
{
    mSprite.SetFlags(Sprite::kFlagHidden);
}

DrawableResource* SpriteResource::Create()
{
    return new SpriteResource;
}

void SpriteResource::AddToRenderer(ResourceRenderer* renderer)
{
    // A second add is ignored until RemoveFromRenderer has cleared the flag.
    if (!mbValid || mbInRenderer || !renderer || !renderer->GetSpriteRenderer())
        return;
    mSprite.SetSqueezePivotSource(renderer->GetAddingPivot());
    renderer->GetSpriteRenderer()->AddSprite(&mSprite);
    mbInRenderer = true;
}

void SpriteResource::RemoveFromRenderer(ResourceRenderer*)
{
    if (!mbInRenderer)
        return;
    // The sprite knows the renderer it is in; there is only the one.
    if (SpriteRenderer* in = mSprite.GetRenderer())
        in->RemoveSprite(&mSprite);
    mbInRenderer = false;
}

void SpriteResource::SetSprite(const SpriteBank* bank, unsigned index)
{
    mbValid = bank && bank->InitSprite(index, &mSprite) != 0;
}

void SpriteResource::SetTexture(Texture* texture)
{
    mSprite.SetTexture(texture);
    mbValid = texture != nullptr;
}

void SpriteResource::SetSpriteSourceRect(uint16_t left, uint16_t top, uint16_t right, uint16_t bottom)
{
    mSprite.SetSourceTopLeft(float(left), float(top));
    mSprite.SetSourceBottomRight(float(right), float(bottom));
}

void SpriteResource::SetColor(const Color& color)
{
    mColor = color;
    mSprite.SetColor(color);
}

void SpriteResource::SetFadeAlpha(uint8_t fade)
{
    Color drawn = mColor;
    // Scaling starts from the stored colour, so repeated fades do not compound: alpha 200 with
    // fade 128 draws 100, and a later fade of 255 draws 200 again.
    drawn.a = static_cast<uint8_t>(unsigned(mColor.a) * fade / 255u);
    mSprite.SetColor(drawn);
}

} // namespace Qorv
