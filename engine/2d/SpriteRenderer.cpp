/*
 * Draws a linked list of sprites and texts, gathering neighbouring sprites that need no state
 * change into one draw call. Add and Remove link objects that the renderer does not own.
 * RenderSprites sorts the list if needed, sets the pass state, then writes each visible sprite's
 * vertices into a locked buffer and flushes when a state change or a text comes up.
 * Sprite::SetRenderState shares the static state objects and the stage cache with that pass; since
 * they serve every renderer, two passes must not overlap.
 */
#include "engine/2d/SpriteRenderer.h"

#include "engine/2d/Lib2D.h"
#include "engine/2d/Sprite.h"
#include "engine/2d/Text.h"
#include "engine/core/math/Vector3.h"
#include "engine/core/math/Vector4.h"
#include "engine/gfx/device/Color.h"
#include "engine/gfx/device/RenderContext.h"
#include "engine/gfx/device/RenderInternals.h"
#include "engine/gfx/device/RenderState.h"
#include "engine/gfx/geometry/VertexBuffer.h"
#include "engine/gfx/texture/Raster.h"
#include "engine/gfx/texture/Texture.h"
#include "engine/gfx/view/Camera.h"
#include "platform/gx/Gx.h"

#include <cstring>

namespace Qorv {

namespace {

// The library's shared state objects (process-wide, unguarded: main thread
// or the loading screen while it holds the context).
AlphaTestState sAlphaTestOff = [] {
    AlphaTestState s;
    s.mbEnabled = false;
    return s;
}();
BlendState sPassBlend = [] {
    BlendState s;
    s.mbEnabled = true;
    s.muSourceFactor = BlendFactor::kSrcAlpha;
    s.muDestinationFactor = BlendFactor::kInvSrcAlpha;
    return s;
}();
// Keeps its last settings between sprites and between passes, which is what kBlendKeep relies on.
BlendState sSpriteBlend;
DepthTestState sDepthOff = [] {
    DepthTestState s;
    s.mbEnabled = false;
    return s;
}();
CullingState sCullingOff;
TextureStageState sStage0;
LightingGlobalState sLightingOff;
SkinState sSkin;

// Within a pass the stage is programmed again only when a sprite's texturing
// differs from the last: -1 outside a pass (and after a text, which programs
// its own), else whether the last programmed stage was textured.
int gPassStage = -1;
// Set while RenderSprites walks its list. Outside that walk programStage ignores gPassStage and
// programs the stage on every call.
bool gInPass = false;

// One stage: the vertex colour, times the texture when there is one.
void programStage(bool textured)
{
    if (gInPass)
    {
        if (gPassStage == int(textured))
            return;
        gPassStage = int(textured);
    }
    Gx::SetNumChans(1);
    Gx::SetChanCtrl(Gx::kChannelColor0A0, false, Gx::kSrcRegister, Gx::kSrcVertex, 0, Gx::kDiffuseNone, Gx::kAttnNone);
    Gx::SetNumTexGens(textured ? 1 : 0);
    Gx::SetTexCoordGen(0, Gx::kIdentityTexMtx);
    Gx::SetNumTevStages(1);
    Gx::SetTevOrder(0, textured ? 0 : Gx::kTexCoordNull, textured ? 0 : Gx::kTexMapNull, Gx::kChannelColor0A0);
    Gx::SetTevOp(0, textured ? Gx::kTevModulate : Gx::kTevPassClr);
    RenderInternals::suNumTevStages = 1;
}

bool hasRaster(const Texture* texture)
{
    // A raster of zero size counts as none, so the sprite is drawn in plain vertex colour.
    const Raster* raster = texture ? texture->GetRaster() : nullptr;
    return raster && raster->GetWidth(0) > 0 && raster->GetHeight(0) > 0;
}

} // namespace

// Applies only the parts named in mask. Pending vertices must be drawn before the call, or they
// would be drawn with the new state.
void Sprite::SetRenderState(uint32_t mask) const
{
    if (IsHidden())
        return;
    RenderContext* context = RenderContext::GetCurrent();
    if (!context)
        return;
    if (mask & kStateTexture)
    {
        const bool textured = hasRaster(mpTexture);
        Texture::Bind(textured ? mpTexture : nullptr, 0);
        context->DispatchState(false);
        programStage(textured);
    }
    if (mask & kStateBlend)
    {
        switch (muBlendMode)
        {
            case kBlendOpaque:
                sSpriteBlend.mbEnabled = false;
                break;
            case kBlendAlpha:
                sSpriteBlend.mbEnabled = true;
                sSpriteBlend.muSourceFactor = BlendFactor::kSrcAlpha;
                sSpriteBlend.muDestinationFactor = BlendFactor::kInvSrcAlpha;
                break;
            case kBlendPremultiplied:
                sSpriteBlend.mbEnabled = true;
                sSpriteBlend.muSourceFactor = BlendFactor::kOne;
                sSpriteBlend.muDestinationFactor = BlendFactor::kInvSrcAlpha;
                break;
            default: // keep what the last sprite applied
                break;
        }
        sSpriteBlend.mbModified = true;
        context->SetBlendState(&sSpriteBlend);
    }
    if (mask & kStateAlphaTest)
    {
        sAlphaTestOff.mbModified = true;
        context->SetAlphaTestState(&sAlphaTestOff);
    }
}

SpriteRenderer::SpriteRenderer(const char* name, unsigned capacity, bool) : muCapacity(capacity)
{
    if (name)
        std::strncpy(macName, name, kNameSize - 1);
    lib_2d_init();
    mpCamera = Camera::Create();
    if (mpCamera)
    {
        mpCamera->SetProjectionMode(Camera::Orthographic);
        mpCamera->SetPosition(Vector3(0.0f, 0.0f, 6.0f));
        mpCamera->SetLeft(Vector3(-1.0f, 0.0f, 0.0f));
        mpCamera->SetUp(Vector3(0.0f, 1.0f, 0.0f));
        mpCamera->SetAt(Vector3(0.0f, 0.0f, -1.0f));
    }
    mpBuffer = g_p2DVertexFormat && capacity > 0 ? VertexBuffer::Create(VertexBuffer::kDynamic) : nullptr;
    if (mpBuffer && !mpBuffer->Allocate(static_cast<int>(capacity * 6), g_p2DVertexFormat, 0))
    {
        mpBuffer->RemoveRef();
        mpBuffer = nullptr;
    }
    // With no buffer the pass ends at the first visible sprite; texts ahead of it are still drawn.
    if (!mpBuffer)
        muCapacity = 0;
    _applyTarget(1.0f, 1.0f);
}

SpriteRenderer::~SpriteRenderer()
{
    // Comes first to clear the objects' back pointers; an object that outlives the renderer would
    // otherwise still point to it.
    RemoveAll();
    if (mpTarget)
        mpTarget->RemoveRef();
    if (mpCamera)
        mpCamera->RemoveRef();
    if (mpBuffer)
        mpBuffer->RemoveRef();
}

// The new raster is referenced before the old one is dropped, so setting the same raster again
// cannot free it in between. An earlier SetScale is undone: the scale goes back to 1.
void SpriteRenderer::SetRenderTargetColorRaster(Raster* raster)
{
    if (raster)
        raster->AddRef();
    if (mpTarget)
        mpTarget->RemoveRef();
    mpTarget = raster;
    // Render targets are the frame buffer on this device: the camera needs only its size.
    _applyTarget(1.0f, 1.0f);
}

void SpriteRenderer::SetScale(float sx, float sy)
{
    if (sx > 0.0f && sy > 0.0f)
        _applyTarget(sx, sy);
}

void SpriteRenderer::_applyTarget(float sx, float sy)
{
    unsigned width = 0, height = 0;
    if (mpTarget)
    {
        width = mpTarget->GetWidth(0);
        height = mpTarget->GetHeight(0);
    }
    // The display's rasters describe the frame buffer without a level table.
    if (width == 0 || height == 0)
        RenderContext::GetFrameBufferDimensions(width, height);
    muTargetWidth = static_cast<uint16_t>(width);
    muTargetHeight = static_cast<uint16_t>(height);
    if (!mpCamera)
        return;
    const float w = float(width), h = float(height);
    // A scale shrinks the visible range: a target 640 wide at sx 2 shows units 0 to 320, so
    // sprites look twice as large. Running from h / sy to 0 makes y grow downward.
    mpCamera->SetClipPlanes(0.0f, w / sx, h / sy, 0.0f, kNearClip, kFarClip);
    if (sx == 1.0f && sy == 1.0f)
        mpCamera->SetViewport(Vector4(0.0f, 0.0f, w, h));
}

void SpriteRenderer::Add(BaseObject2D* object)
{
    if (!object)
        return;
    // An object is in one list at a time. Adding it again to the same renderer unlinks it and
    // moves it to the tail.
    if (object->mpRenderer)
        object->mpRenderer->Remove(object);
    object->mpPrev = mpTail;
    object->mpNext = nullptr;
    if (mpTail)
        mpTail->mpNext = object;
    else
        mpHead = object;
    mpTail = object;
    object->mpRenderer = this;
    ++muCount;
    mbSortNeeded = true;
}

void SpriteRenderer::AddSprite(Sprite* sprite)
{
    Add(sprite);
}

void SpriteRenderer::Remove(BaseObject2D* object)
{
    // The links belong to the owning list, so another renderer's object is left alone. Removal
    // keeps the order of the rest, so it asks for no sort.
    if (!object || object->mpRenderer != this)
        return;
    (object->mpPrev ? object->mpPrev->mpNext : mpHead) = object->mpNext;
    (object->mpNext ? object->mpNext->mpPrev : mpTail) = object->mpPrev;
    object->mpPrev = object->mpNext = nullptr;
    object->mpRenderer = nullptr;
    --muCount;
}

void SpriteRenderer::RemoveSprite(Sprite* sprite)
{
    Remove(sprite);
}

void SpriteRenderer::RemoveAll()
{
    for (BaseObject2D* o = mpHead; o;)
    {
        BaseObject2D* next = o->mpNext;
        o->mpPrev = o->mpNext = nullptr;
        o->mpRenderer = nullptr;
        o = next;
    }
    mpHead = mpTail = nullptr;
    muCount = 0;
}

bool SpriteRenderer::Has(const BaseObject2D* object) const
{
    return object && object->mpRenderer == this;
}

bool SpriteRenderer::HasSprite(const Sprite* sprite) const
{
    return Has(sprite);
}

BaseObject2D* SpriteRenderer::GetNext(const BaseObject2D* object)
{
    return object ? object->mpNext : nullptr;
}

namespace {

// Layer first; within a layer sprites by texture address. Texts compare
// equal to everything of their layer.
bool less(const BaseObject2D* a, const BaseObject2D* b)
{
    if (a->GetLayer() != b->GetLayer())
        return a->GetLayer() < b->GetLayer();
    if (a->GetType() != BaseObject2D::kTypeSprite || b->GetType() != BaseObject2D::kTypeSprite)
        return false;
    // Address order means nothing on screen but puts sprites that share a texture side by side,
    // for longer batches. Overlapping sprites with different textures need different layers to get
    // a chosen order.
    return static_cast<const Sprite*>(a)->GetTexture() < static_cast<const Sprite*>(b)->GetTexture();
}

} // namespace

// A merge sort of the list in place: no allocation, O(n log n).
void SpriteRenderer::_sort()
{
    if (!mpHead)
        return;
    // Each round merges neighbouring runs of width objects into runs twice as long; a round with a
    // single merge has covered the whole list. Five objects take 3, 2 and 1 merges at widths 1, 2
    // and 4.
    for (unsigned width = 1;; width *= 2)
    {
        BaseObject2D* rest = mpHead;
        BaseObject2D* head = nullptr;
        BaseObject2D* tail = nullptr;
        unsigned merges = 0;
        while (rest)
        {
            ++merges;
            BaseObject2D* a = rest;
            unsigned aLen = 0;
            BaseObject2D* b = rest;
            while (b && aLen < width)
            {
                b = b->mpNext;
                ++aLen;
            }
            unsigned bLen = width;
            while (aLen > 0 || (bLen > 0 && b))
            {
                BaseObject2D* take;
                if (aLen == 0)
                {
                    take = b;
                    b = b->mpNext;
                    --bLen;
                }
                else if (bLen == 0 || !b || !less(b, a))
                {
                    // A tie takes from the first run, so objects that compare equal are not
                    // swapped by the merge.
                    take = a;
                    a = a->mpNext;
                    --aLen;
                }
                else
                {
                    take = b;
                    b = b->mpNext;
                    --bLen;
                }
                take->mpPrev = tail;
                (tail ? tail->mpNext : head) = take;
                tail = take;
            }
            rest = b;
        }
        // The last object may still point to an old neighbour; without this cut the list could
        // loop.
        tail->mpNext = nullptr;
        mpHead = head;
        mpTail = tail;
        if (merges <= 1)
            return;
    }
}

// Draws the pending vertices, then locks the buffer only from written on, leaving those just drawn
// alone. After three sprites batchStart is 0 and pending and written are 18; the next batch starts
// at 18. Pending above 0 implies that there is a buffer.
void SpriteRenderer::_flush(unsigned& batchStart, unsigned written, unsigned& pending)
{
    mpBuffer->Unlock();
    mpBuffer->RenderPrimitive(PRIMITIVE_TRIANGLES, static_cast<int>(batchStart), static_cast<int>(pending));
    ++muLastDrawCalls;
    mpBuffer->Lock(static_cast<int>(written), static_cast<int>(muCapacity * 6 - written), 6);
    batchStart = written;
    pending = 0;
}

void SpriteRenderer::RenderSprites(bool clear, const Color* clearColor)
{
    muLastDrawCalls = 0;
    muLastDrawn = 0;
    // An empty list returns before the clear, so the target is not cleared either.
    if (!mpHead)
        return;
    if (mbSortNeeded)
        _sort();
    mbSortNeeded = false;
    RenderContext* context = RenderContext::GetCurrent();
    if (!context || !mpCamera)
        return;

    context->SetAlphaTestState(&sAlphaTestOff);
    sPassBlend.mbModified = true;
    context->SetBlendState(&sPassBlend);
    context->SetDepthTestState(&sDepthOff);
    context->SetCullingState(&sCullingOff);
    sStage0.mbEnabled = true;
    sStage0.muFunction = TextureFunction::kModulate;
    sStage0.mbModified = true;
    context->SetTextureStageState(0, &sStage0);
    context->SetLightingGlobalState(&sLightingOff);
    context->SetSkinState(&sSkin);
    context->GetMatrix(RenderContext::kMatrixWorld) = Matrix4::IDENTITY;
    mpCamera->Begin();
    context->DispatchState(false);
    if (clear && clearColor)
    {
        RenderContext::ClearValues values;
        values.mColor = *clearColor;
        mpCamera->Clear(RenderContext::kClearColor, values);
    }

    unsigned written = 0, batchStart = 0, pending = 0;
    // Six vertices a sprite: capacity 100 gives 600, and the 101st visible sprite ends the pass,
    // along with any texts behind it.
    const unsigned limit = muCapacity * 6;
    gInPass = true;
    gPassStage = -1;
    if (mpBuffer)
        mpBuffer->Lock(0, static_cast<int>(limit), 5);
    const Sprite* previous = nullptr;
    // Objects must stay linked during the walk: Remove nulls mpNext, which would end the loop
    // early.
    for (BaseObject2D* object = mpHead; object; object = object->mpNext)
    {
        if (object->GetType() == BaseObject2D::kTypeText)
        {
            if (pending)
                _flush(batchStart, written, pending);
            static_cast<Text*>(object)->Render();
            ++muLastDrawn;
            // Forgetting the last sprite makes the next one apply its whole state after the text.
            previous = nullptr;
            gPassStage = -1;
            continue;
        }
        // Whatever is not a text is taken for a Sprite, so a new object type needs its own branch
        // above.
        const Sprite* sprite = static_cast<const Sprite*>(object);
        // Tested before the state comparison, so a hidden sprite takes no buffer space and does
        // not split a batch.
        if (sprite->IsHidden())
            continue;
        // What does not fit ends the pass: it and everything after it wait a frame.
        if (!mpBuffer || written + 6 > limit)
            break;
        const uint32_t mask = previous ? Sprite::RenderStateCompare(*sprite, *previous) : Sprite::kStateAll;
        // Flushed before SetRenderState because the pending vertices belong to the previous state.
        // A mask of 0 lets the sprite join the current batch.
        if (mask && pending)
            _flush(batchStart, written, pending);
        if (mask)
        {
            sprite->SetRenderState(mask);
            context->DispatchState(false);
        }
        written += sprite->UpdateVertices(mpBuffer, written);
        pending += 6;
        ++muLastDrawn;
        previous = sprite;
    }
    if (mpBuffer)
    {
        mpBuffer->Unlock();
        if (pending)
        {
            mpBuffer->RenderPrimitive(PRIMITIVE_TRIANGLES, static_cast<int>(batchStart), static_cast<int>(pending));
            ++muLastDrawCalls;
        }
    }
    gInPass = false;
    mpCamera->End();
    // Puts the defaults back so that later drawing does not inherit the pass's blending, depth or
    // culling settings; the last dispatch applies them.
    context->SetDefaultAlphaTestState();
    context->SetDefaultBlendState();
    context->SetDefaultDepthTestState();
    context->SetDefaultCullingState();
    context->SetDefaultTextureStageState(0);
    context->SetDefaultTextureState(0);
    context->SetDefaultLightingGlobalState();
    context->DispatchState(false);
}

} // namespace Qorv
