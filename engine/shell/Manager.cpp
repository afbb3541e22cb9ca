/*
 * Fills pooled sprites and texts from the DrawInfo of each draw and passes them to a single
 * renderer. Init has to come first; a frame is then a run of QueueSprite and QueueText calls, one
 * Render and one Clear, which rewinds the two counters so that the pools are used from their first
 * entry again. Font, display scale and squeeze are shared state read while a draw is queued, so
 * they must be set before the draws they are meant for.
 */
#include "engine/shell/Manager.h"

#include "engine/2d/Sprite.h"
#include "engine/2d/SpriteBankManager.h"
#include "engine/2d/SpriteRenderer.h"
#include "engine/2d/Text.h"
#include "engine/gfx/device/RenderContext.h"
#include "engine/shell/Objects.h"

namespace Qorv {
namespace Shell {

namespace {

SpriteRenderer* spRenderer = nullptr;
Sprite* spSprites = nullptr;
Qorv::Text* spTexts = nullptr;
unsigned suSpriteCount = 0;
unsigned suTextCount = 0;
unsigned suSkipped = 0;
SpriteBank* spFont = nullptr;
SpriteBank* spDefaultFont = nullptr;
float sfDisplayScaleX = 1.0f;
float sfSqueeze = 1.0f;
float sfSqueezeMiddle = 0.0f;

// Sixteen sublayers fit in one priority: priority 3 with sublayer 5 gives layer 53. The sublayer
// has to stay below 16 and the priority below 4096, or draws run into the next priority or wrap
// past 16 bits.
uint16_t layerOf(const DrawInfo& di)
{
    return static_cast<uint16_t>(di.muPriority * 16u + di.muSubLayer);
}

} // namespace

int Manager::Init()
{
    // Shutting down first lets Init be called again without leaking the pools. ObjectFactory::Init
    // empties the registry, so sequence kinds have to be registered after this method, not before
    // it.
    Shutdown();
    ObjectFactory::Init();
    spRenderer = new SpriteRenderer("ShellManager", kRendererCapacity, false);
    spSprites = new Sprite[kSpritePoolSize];
    spTexts = new Qorv::Text[kTextPoolSize];
    for (unsigned i = 0; spSprites && i < kSpritePoolSize; ++i)
    {
        Sprite& sprite = spSprites[i];
        // Every queued draw is centred on its position and starts at texel
        // (0, 0): pool sprites are the queue's own, so these are set once.
        sprite.SetAlignment(Sprite::kAlignCentreX, Sprite::kAlignCentreY);
        sprite.SetPosition(0.0f, 0.0f);
        sprite.SetSourceTopLeft(0.0f, 0.0f);
        sprite.SetSourceBottomRight(64.0f, 64.0f);
        sprite.SetWidth(1.0f);
        sprite.SetHeight(1.0f);
        sprite.SetColor(Color(255, 255, 255, 255));
    }
    suSpriteCount = suTextCount = suSkipped = 0;
    return 1;
}

void Manager::Shutdown()
{
    ObjectFactory::Shutdown();
    // The renderer is emptied before the pools go, so it is not left with deleted sprites or
    // texts. Display scale and squeeze are not reset and carry over into the next Init.
    if (spRenderer)
        spRenderer->RemoveAll();
    delete[] spSprites;
    delete[] spTexts;
    delete spRenderer;
    spSprites = nullptr;
    spTexts = nullptr;
    spRenderer = nullptr;
    suSpriteCount = suTextCount = 0;
    spFont = spDefaultFont = nullptr;
}

bool Manager::IsInitialised()
{
    return spRenderer != nullptr;
}

void Manager::InitDefaultFont(const char* bank)
{
    spDefaultFont = SpriteBankManager::Instance().GetBankByName(bank);
    spFont = spDefaultFont;
}

void Manager::SetDefaultFont()
{
    spFont = spDefaultFont;
}

void Manager::SetFont(const char* bank)
{
    spFont = SpriteBankManager::Instance().GetBankByName(bank);
}

void Manager::SetFont(SpriteBank* bank)
{
    spFont = bank;
}

SpriteBank* Manager::GetFont()
{
    return spFont;
}

void Manager::SetDisplayScale(float sx, float sy)
{
    if (spRenderer)
        spRenderer->SetScale(sx, sy);
    if (sx > 0.0f)
        sfDisplayScaleX = sx;
}

void Manager::SetSqueeze(float factor, float middle)
{
    sfSqueeze = factor > 0.0f ? factor : 1.0f;
    sfSqueezeMiddle = middle;
}

float Manager::GetSqueeze()
{
    return sfSqueeze;
}

float Manager::Squeezed(float x)
{
    // With factor 0.75 and middle 320, x = 0 lands on 80, 640 lands on 560 and 320 stays where it
    // is.
    return sfSqueezeMiddle + (x - sfSqueezeMiddle) * sfSqueeze;
}

void Manager::QueueSprite(const DrawInfo& di, Texture* texture, uint32_t width, uint32_t height, uint16_t imageFlags)
{
    if (!spRenderer || suSpriteCount == kSpritePoolSize)
    {
        ++suSkipped; // the pool is spent this frame
        return;
    }
    Sprite& sprite = spSprites[suSpriteCount++];
    sprite.SetPosition(di.mfX, di.mfY);
    sprite.SetSourceBottomRight(static_cast<float>(width), static_cast<float>(height));
    sprite.SetLayer(layerOf(di));
    sprite.SetWidth(di.mfScaleX * static_cast<float>(width));
    sprite.SetHeight(di.mfScaleY * static_cast<float>(height));
    sprite.SetTexture(texture);
    // The flags are set as a whole, so no flip stays from an earlier draw.
    sprite.ClearFlags(~0u);
    if ((imageFlags & ImageData::kFlagVFlip) && di.mfScaleX >= 0.0f && di.mfScaleY >= 0.0f)
        sprite.SetFlags(Sprite::kFlagVFlip);
    sprite.SetColor(Color(di.muRed, di.muGreen, di.muBlue, di.muAlpha));
    // Premultiplied blending is kept for fully opaque draws of images without the alpha flag; an
    // alpha of 254 already switches to alpha blending.
    sprite.SetBlendMode(di.muAlpha == 255 && !(imageFlags & ImageData::kFlagAlphaBlend) ? Sprite::kBlendPremultiplied
                                                                                        : Sprite::kBlendAlpha);
    sprite.SetRotation(di.mfRotation);
    // A fill as wide as the screen keeps the screen's width.
    unsigned screenWidth = 0, screenHeight = 0;
    RenderContext::GetFrameBufferDimensions(screenWidth, screenHeight);
    // The width is in 2D units and the screen in pixels, so the display scale comes in first: at
    // scale 2 a screen of 1280 pixels is filled from width 640 on.
    const bool fill = sprite.GetWidth() * sfDisplayScaleX >= static_cast<float>(screenWidth);
    sprite.SetSqueeze(fill ? 1.0f : sfSqueeze, sfSqueezeMiddle);
    spRenderer->AddSprite(&sprite);
}

void Manager::SetupTextObject(Qorv::Text* text, const unsigned short* string, int alignment, uint16_t lineHeight,
                              uint16_t wrapWidth)
{
    // The current font is taken here, so a text object keeps the bank that was set when it was
    // last set up.
    text->SetSpriteBank(spFont);
    const Sprite::SpriteXAlignment x = alignment == Shell::Text::kAlignCentre  ? Sprite::kAlignCentreX
                                       : alignment == Shell::Text::kAlignRight ? Sprite::kAlignRight
                                                                               : Sprite::kAlignLeft;
    text->SetAlignment(x, Sprite::kAlignTop);
    text->SetLineHeight(static_cast<float>(lineHeight));
    text->ClearFlags(~0u);
    text->SetLineWrapWidth(static_cast<float>(wrapWidth));
    const unsigned length = TextLength(string);
    if (text->GetReservedBufferSize() < length + 1)
        text->ReserveBufferLength(length + 1);
    text->SetString(string);
}

void Manager::QueueText(const DrawInfo& di, const unsigned short* string, int alignment, uint16_t lineHeight,
                        uint16_t wrapWidth, Qorv::Text* own)
{
    // An own text was set up when its string was set, so the string, alignment and size arguments
    // matter only for pool texts, and it takes no pool entry.
    Qorv::Text* text = own;
    if (!text)
    {
        if (!spRenderer || suTextCount == kTextPoolSize)
        {
            ++suSkipped;
            return;
        }
        text = &spTexts[suTextCount++];
        SetupTextObject(text, string, alignment, lineHeight, wrapWidth);
    }
    if (!spRenderer)
        return;
    text->SetRotation(di.mfRotation);
    text->SetPosition(di.mfX, di.mfY);
    text->SetScale(di.mfScaleX, di.mfScaleY);
    text->SetSqueeze(sfSqueeze, sfSqueezeMiddle);
    text->SetLayer(layerOf(di));
    text->SetColor(Color(di.muRed, di.muGreen, di.muBlue, di.muAlpha));
    text->AddToRenderer(spRenderer);
}

void Manager::Render()
{
    if (spRenderer)
        spRenderer->RenderSprites(false, nullptr);
}

void Manager::Clear()
{
    // Only the entries used since the last Clear can hold a texture; dropping it keeps idle
    // sprites from pointing at textures that may be freed before the next draw.
    for (unsigned i = 0; i < suSpriteCount; ++i)
        spSprites[i].SetTexture(nullptr);
    if (spRenderer)
        spRenderer->RemoveAll();
    suSpriteCount = suTextCount = suSkipped = 0;
}

SpriteRenderer* Manager::GetRenderer()
{
    return spRenderer;
}

unsigned Manager::GetQueuedSprites()
{
    return suSpriteCount;
}

unsigned Manager::GetQueuedTexts()
{
    return suTextCount;
}

// Has to be read before Clear, which sets it back to 0. Sprites and pool texts queued without a
// renderer count as well.
unsigned Manager::GetSkippedDraws()
{
    return suSkipped;
}

} // namespace Shell
} // namespace Qorv
