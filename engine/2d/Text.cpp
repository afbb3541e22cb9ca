#include "engine/2d/Text.h"

#include "engine/2d/Sprite.h"
#include "engine/2d/SpriteBank.h"
#include "engine/2d/SpriteRenderer.h"

#include <new>

namespace Qorv {

const unsigned short Text::skEmpty = 0;

Text::~Text()
{
    RemoveFromRenderer();
    for (unsigned i = 0; i < muCapacity; ++i)
        mpSprites[i].~Sprite();
    Memory::Free(mpSprites);
    Memory::Free(mpString);
}

void Text::SetSpriteBank(const SpriteBank* bank)
{
    mpBank = bank;
    _layout();
}

bool Text::ReserveBufferLength(unsigned length)
{
    if (mpRenderer || length <= muCapacity)
        return length <= muCapacity;
    auto* sprites = static_cast<Sprite*>(Memory::Malloc(sizeof(Sprite) * length, &Memory::DefaultToken));
    auto* string =
        static_cast<unsigned short*>(Memory::Malloc(sizeof(unsigned short) * (length + 1), &Memory::DefaultToken));
    if (!sprites || !string)
    {
        Memory::Free(sprites);
        Memory::Free(string);
        return false;
    }
    for (unsigned i = 0; i < length; ++i)
        new (&sprites[i]) Sprite();
    for (unsigned i = 0; i <= length; ++i)
        string[i] = i < muLength ? mpString[i] : 0;
    for (unsigned i = 0; i < muCapacity; ++i)
        mpSprites[i].~Sprite();
    Memory::Free(mpSprites);
    Memory::Free(mpString);
    mpSprites = sprites;
    mpString = string;
    muCapacity = length;
    _layout();
    return true;
}

void Text::SetPosition(float x, float y)
{
    mfX = x;
    mfY = y;
    _layout();
}

void Text::SetLineHeight(float height)
{
    mfLineHeight = height;
    _layout();
}

void Text::SetColor(const Color& color)
{
    mColor = color;
    _layout();
}

void Text::SetLayer(unsigned short layer)
{
    muLayer = layer;
    _layout();
}

void Text::SetFlags(unsigned flags)
{
    muFlags |= flags;
    _layout();
}

void Text::ClearFlags(unsigned flags)
{
    muFlags &= ~flags;
    _layout();
}

void Text::SetString(const unsigned short* text)
{
    muLength = 0;
    while (text && muLength < muCapacity && text[muLength])
    {
        mpString[muLength] = text[muLength];
        ++muLength;
    }
    if (mpString)
        mpString[muLength] = 0;
    _layout();
}

bool Text::AddToRenderer(SpriteRenderer* renderer)
{
    RemoveFromRenderer();
    if (!renderer)
        return false;
    for (unsigned i = 0; i < muCapacity; ++i)
    {
        if (!renderer->AddSprite(&mpSprites[i]))
        {
            for (unsigned j = 0; j < i; ++j)
                renderer->RemoveSprite(&mpSprites[j]);
            return false;
        }
    }
    mpRenderer = renderer;
    return true;
}

void Text::RemoveFromRenderer()
{
    if (!mpRenderer)
        return;
    for (unsigned i = 0; i < muCapacity; ++i)
        mpRenderer->RemoveSprite(&mpSprites[i]);
    mpRenderer = nullptr;
}

const Sprite* Text::GetCharacterSprite(unsigned index) const
{
    return index < muCapacity ? &mpSprites[index] : nullptr;
}

void Text::_layout()
{
    const float width = 0.5f * mfLineHeight;
    for (unsigned i = 0; i < muCapacity; ++i)
    {
        Sprite& sprite = mpSprites[i];
        const unsigned code = i < muLength && !IsHidden() ? mpString[i] : 0u;
        const SpriteDefinition* glyph = mpBank && code >= 32 ? mpBank->GetSpriteDefinition(code - 32) : nullptr;
        const bool shown = glyph || code > 32; // a blank without a glyph is an empty cell
        sprite.SetAlignment(Sprite::kAlignLeft, Sprite::kAlignTop);
        sprite.SetLayer(muLayer);
        sprite.SetPosition(mfX + width * static_cast<float>(i), mfY);
        sprite.SetWidth(shown ? width : 0.0f);
        sprite.SetHeight(shown ? mfLineHeight : 0.0f);
        sprite.SetColor(mColor);
        sprite.SetDefinition(glyph);
    }
}

} // namespace Qorv
