/*
 * Shows part of a texture through one sprite that fills the placement less its padding.
 * UpdatePlacement records the rectangle, and UpdateResources then shows or hides the sprite and,
 * while mapped, positions it. Positioning also recomputes the source rectangle, so a texture of
 * another size gets a fitting one at the next PositionResources.
 */
#include "engine/gui/RenderAreaWidget.h"

#include "engine/gfx/texture/Raster.h"
#include "engine/gfx/texture/Texture.h"
#include "engine/gui/LayoutSupport.h"

namespace Qorv {

RenderAreaWidget::RenderAreaWidget(const char* name) : Widget(kTypeRenderArea, name)
{
    mSprite.SetColor(Color(255, 255, 255, 255));
}

RenderAreaWidget::~RenderAreaWidget()
{
    if (mpTexture)
        mpTexture->RemoveRef();
}

Widget* RenderAreaWidget::Create(const char* name)
{
    return new RenderAreaWidget(name);
}

void RenderAreaWidget::SetTexture(Texture* texture)
{
    // The new reference is taken before the old one is dropped, so setting the same texture again
    // cannot release its last reference in between.
    if (texture)
        texture->AddRef();
    if (mpTexture)
        mpTexture->RemoveRef();
    mpTexture = texture;
    mSprite.SetTexture(texture);
}

void RenderAreaWidget::SetRenderTargetSubRect(float width, float height)
{
    const Raster* raster = mpTexture ? mpTexture->GetRaster() : nullptr;
    if (!raster)
        return;
    const float tw = float(raster->GetWidth(0)), th = float(raster->GetHeight(0));
    float sourceWidth = width, sourceHeight = height;
    // An area larger than the texture in either direction gets the largest source of the same
    // shape that fits. With a 512 x 512 texture, an 800 x 400 area has aspect 2 and reads 512 x
    // 256, while a 400 x 800 area reads 256 x 512. The two height tests keep the divisions away
    // from zero.
    if (!(width <= tw && height <= th) && height > 0.0f && th > 0.0f)
    {
        const float aspect = width / height;
        if (aspect > tw / th)
        {
            sourceWidth = tw;
            sourceHeight = tw / aspect;
        }
        else
        {
            sourceWidth = th * aspect;
            sourceHeight = th;
        }
    }
    mSprite.SetSpriteSourceRect(0, 0, static_cast<uint16_t>(sourceWidth), static_cast<uint16_t>(sourceHeight));
}

void RenderAreaWidget::UpdateTransition(float fade)
{
    mSprite.SetFadeAlpha(FadeOf(fade));
}

void RenderAreaWidget::GetRequiredSpace(float& width, float& height)
{
    width = GetWidth() + 2.0f * GetXPad();
    height = GetHeight() + 2.0f * GetYPad();
}

void RenderAreaWidget::UpdatePlacement(float x, float y, float width, float height, uint16_t layer)
{
    _placeAndGrow(x, y, width, height, layer, layer);
}

void RenderAreaWidget::UpdateResources()
{
    ShowResources();
    PositionResources();
}

void RenderAreaWidget::ShowResources()
{
    if (IsMapped())
        mSprite.Show();
    else
        mSprite.Hide();
}

void RenderAreaWidget::PositionResources()
{
    // Returning here leaves the change mask alone, so a layer change made while unmapped is still
    // applied once the widget is mapped.
    if (!IsMapped())
        return;
    float x, y, width, height;
    GetPlacement(x, y, width, height);
    const float w = width - 2.0f * GetXPad(), h = height - 2.0f * GetYPad();
    mSprite.SetPosition(x + GetXPad(), y + GetYPad());
    mSprite.SetWidth(w);
    mSprite.SetHeight(h);
    SetRenderTargetSubRect(w, h);
    if (_hasChanged(kChangeLayer))
        mSprite.SetLayer(GetLayer());
    _clearChangeMask();
}

void RenderAreaWidget::AddResourcesToRenderer(ResourceRenderer* renderer)
{
    mSprite.AddToRenderer(renderer); // an invalid sprite stays out
}

void RenderAreaWidget::RemoveResourcesFromRenderer(ResourceRenderer* renderer)
{
    mSprite.RemoveFromRenderer(renderer);
}

} // namespace Qorv
