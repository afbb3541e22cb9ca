/*
 * Queues shadow blobs and draws them as quads of two triangles each, in a single call. Init builds
 * the vertex buffer, the render states and the pointer list; Add fills the list, and Render has
 * UpdateVertices turn it into corners, draws them and empties it. All state is static, so there is
 * one list and one texture at a time, and blobs must be added again for each view. Shutdown
 * releases the buffer, format, texture and list, after which Add stores nothing until the next
 * Init.
 */
#include "framework/visual/ShadowBlobManager.h"

#include <cstring>

#include "engine/core/math/Matrix4.h"
#include "engine/core/memory/Memory.h"
#include "engine/gfx/device/FloatColor.h"
#include "engine/gfx/device/RenderContext.h"
#include "engine/gfx/device/RenderInternals.h"
#include "engine/gfx/geometry/VertexBuffer.h"
#include "engine/gfx/geometry/VertexFormat.h"
#include "engine/gfx/texture/Texture.h"
#include "framework/hooks/GameSpecific.h"
#include "framework/visual/CShadowBlob.h"
#include "platform/gx/Gx.h"

Qorv::VertexBuffer* ShadowBlobManager::spVertexBuffer = nullptr;
Qorv::VertexFormat* ShadowBlobManager::spVertexFormat = nullptr;
Qorv::Texture* ShadowBlobManager::spTexture = nullptr;
CShadowBlob** ShadowBlobManager::spList = nullptr;
unsigned int ShadowBlobManager::suCount = 0;
unsigned int ShadowBlobManager::suCapacity = 0;
Qorv::TextureStageState ShadowBlobManager::sTextureStageState;
Qorv::BlendState ShadowBlobManager::sBlendState;
Qorv::WriteMaskState ShadowBlobManager::sWriteMaskState;

namespace {

// Position, colour (the word 0xRRGGBBAA), texture coordinate.
struct BlobVertex
{
    float x, y, z;
    uint32_t colour;
    float u, v;
};
static_assert(sizeof(BlobVertex) == 24, "the blob format's stride");

// Follows the vertex order of UpdateVertices: u is 0 on the +forward side and 1 on the other, v is
// 0 on the +side edge and 1 opposite. Changing the order in one place means changing it in the
// other.
constexpr float kTexCoords[6][2] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}, {1, 0}, {0, 1}};

// Steps by the buffer's own stride, so at 24 bytes a vertex, vertex 7 starts 168 bytes in. Call it
// between Lock and Unlock, once GetVertices is known to be non-null.
BlobVertex* vertexAt(Qorv::VertexBuffer* buffer, unsigned int index)
{
    return reinterpret_cast<BlobVertex*>(buffer->GetVertices() + size_t(index) * buffer->GetStride());
}

} // namespace

// Can run again without a Shutdown: an existing buffer and list are kept, while the states are set
// afresh and the list is emptied. A failed CreateVertices is not reported here; Render then finds
// no buffer and draws nothing.
void ShadowBlobManager::Init()
{
    CreateVertices();
    sTextureStageState.muFunction = Qorv::TextureFunction::kModulate;
    sTextureStageState.mbEnabled = spTexture != nullptr;
    sTextureStageState.mbModified = true;
    sBlendState.mbEnabled = true;
    sBlendState.muOperation = Qorv::BlendOperation::kAdd;
    sBlendState.muSourceFactor = Qorv::BlendFactor::kSrcAlpha;
    // A blob colour with alpha 0.3 adds 30 percent of itself to 70 percent of what is already
    // drawn.
    sBlendState.muDestinationFactor = Qorv::BlendFactor::kInvSrcAlpha;
    sBlendState.mbModified = true;
    sWriteMaskState = Qorv::WriteMaskState();
    sWriteMaskState.mbDepthWrite = false;
    if (!spList)
    {
        suCapacity = GameSpecific::gu_MAX_BLOB_SHADOWS;
        spList = static_cast<CShadowBlob**>(
            Qorv::Memory::Malloc(sizeof(CShadowBlob*) * suCapacity, &Qorv::Memory::DefaultToken, 16));
        // Without a list the capacity must be 0, so that IsFull reports true and Add does not
        // write through the null pointer.
        if (!spList)
            suCapacity = 0;
    }
    suCount = 0;
}

// A null raster or a failed Create leaves spTexture null and switches the stage off, so Render
// falls back to the plain vertex colour.
void ShadowBlobManager::SetTexture(Qorv::Raster* raster)
{
    if (spTexture)
        spTexture->RemoveRef();
    spTexture = nullptr;
    if (raster)
    {
        spTexture = Qorv::Texture::Create();
        if (spTexture)
            spTexture->SetRaster(raster);
    }
    sTextureStageState.mbEnabled = spTexture != nullptr;
    sTextureStageState.mbModified = true;
}

// Clears each pointer after its release, so a second call does nothing and Init can build
// everything again. Freeing the list leaves the blobs alone, since it holds borrowed pointers.
void ShadowBlobManager::Shutdown()
{
    SetTexture(nullptr);
    if (spVertexBuffer)
        spVertexBuffer->RemoveRef();
    spVertexBuffer = nullptr;
    if (spVertexFormat)
        spVertexFormat->RemoveRef();
    spVertexFormat = nullptr;
    if (spList)
        Qorv::Memory::Free(spList);
    spList = nullptr;
    suCount = suCapacity = 0;
}

bool ShadowBlobManager::IsFull()
{
    return suCount >= suCapacity;
}

// Drops the blob silently when the list is full. A blob destroyed before the next Render has to be
// taken out with Remove first, or UpdateVertices would read freed memory.
void ShadowBlobManager::Add(CShadowBlob* blob)
{
    if (suCount < suCapacity)
        spList[suCount++] = blob;
}

void ShadowBlobManager::Remove(CShadowBlob* blob)
{
    for (unsigned int i = 0; spList && i < suCount; ++i)
    {
        if (spList[i] == blob)
        {
            // Removing B from A, B, C, D leaves A, D, C. The last entry is copied onto itself and
            // falls off with the count; a blob added twice loses one entry per call.
            spList[i] = spList[--suCount];
            return;
        }
    }
}

// A format made before a failed buffer is kept, so a later call goes on from there.
bool ShadowBlobManager::CreateVertices()
{
    if (spVertexBuffer)
        return true;
    if (!spVertexFormat)
    {
        Qorv::VertexFormat* format = Qorv::VertexFormat::Create();
        if (!format)
            return false;
        // The attributes must match BlobVertex field by field: 12 bytes of position, 4 of colour
        // and 8 of texture coordinate make its 24.
        format->ConfigAttr(Qorv::VERTEX_ATTR_POS, Qorv::VERTEX_DATA_FLOAT, 3, Qorv::VERTEX_ACCESS_INDEX16, false);
        format->ConfigAttr(Qorv::VERTEX_ATTR_COLOR, Qorv::VERTEX_DATA_RGBA8, 1, Qorv::VERTEX_ACCESS_INDEX16, false);
        format->ConfigAttr(Qorv::VERTEX_ATTR_TEXCOORD, Qorv::VERTEX_DATA_FLOAT, 2, Qorv::VERTEX_ACCESS_INDEX16, false);
        spVertexFormat = Qorv::VertexFormatManager::Share(format);
        if (!spVertexFormat)
            return false;
        if (!spVertexFormat->IsResolved())
            spVertexFormat->Resolve(nullptr);
    }
    const unsigned int vertices = kVerticesPerBlob * GameSpecific::gu_MAX_BLOB_SHADOWS;
    spVertexBuffer = Qorv::VertexBuffer::Create(Qorv::VertexBuffer::kDynamic);
    // Another stride counts as a failure too, since writes through BlobVertex would then land on
    // the wrong fields.
    if (!spVertexBuffer || !spVertexBuffer->Allocate(static_cast<int>(vertices), spVertexFormat, 0) ||
        spVertexBuffer->GetStride() != sizeof(BlobVertex))
    {
        if (spVertexBuffer)
            spVertexBuffer->RemoveRef();
        spVertexBuffer = nullptr;
        return false;
    }
    // Both halves of the buffer get the template, so later frames rewrite
    // only positions and colours.
    static constexpr float kTemplate[6][3] = {{-1, 0, -1}, {-1, 0, 1}, {1, 0, -1}, {1, 0, -1}, {-1, 0, 1}, {1, 0, 1}};
    const uint32_t colour =
        Qorv::FloatColor::Pack(Qorv::FloatColor(1.0f, 1.0f, 1.0f, 0.3f), Qorv::ColorFormat::kR8G8B8A8);
    spVertexBuffer->Lock(0, static_cast<int>(vertices), Qorv::DynamicVertexBuffer::kLockCopyToOther);
    if (spVertexBuffer->GetVertices())
    {
        for (unsigned int i = 0; i < vertices; ++i)
        {
            BlobVertex* v = vertexAt(spVertexBuffer, i);
            const unsigned int corner = i % kVerticesPerBlob;
            *v = BlobVertex{kTemplate[corner][0],  kTemplate[corner][1], kTemplate[corner][2], colour,
                            kTexCoords[corner][0], kTexCoords[corner][1]};
        }
    }
    spVertexBuffer->Unlock();
    return true;
}

// Rewrites the front of the buffer, six vertices per blob: two blobs lock 12 vertices, and the
// second fills 6 to 11.
void ShadowBlobManager::UpdateVertices()
{
    if (!spVertexBuffer || suCount == 0)
        return;
    spVertexBuffer->Lock(0, static_cast<int>(kVerticesPerBlob * suCount), Qorv::DynamicVertexBuffer::kLockRotate);
    if (spVertexBuffer->GetVertices())
    {
        for (unsigned int i = 0; i < suCount; ++i)
        {
            const CShadowBlob& blob = *spList[i];
            const Qorv::Vector3& p = blob.GetCentre();
            const Qorv::Vector3& a = blob.GetSideAxis();
            const Qorv::Vector3& b = blob.GetForwardAxis();
            // The axes act as half extents: around a centre of 0, a side axis of 2 along x and a
            // forward axis of 3 along z span x from -2 to 2 and z from -3 to 3.
            const Qorv::Vector3 corners[6] = {p + a + b, p - a + b, p + a - b, p - a - b, p + a - b, p - a + b};
            const uint32_t colour = Qorv::FloatColor::Pack(blob.GetColor(), Qorv::ColorFormat::kR8G8B8A8);
            for (unsigned int c = 0; c < kVerticesPerBlob; ++c)
            {
                BlobVertex* v = vertexAt(spVertexBuffer, i * kVerticesPerBlob + c);
                v->x = corners[c].x;
                v->y = corners[c].y;
                v->z = corners[c].z;
                v->colour = colour;
            }
        }
    }
    spVertexBuffer->Unlock();
}

void ShadowBlobManager::Render()
{
    if (suCount == 0)
        return;
    Qorv::RenderContext* context = Qorv::RenderContext::GetCurrent();
    if (context && spVertexBuffer)
    {
        UpdateVertices();
        if (spTexture)
            Qorv::Texture::Bind(spTexture, 0);
        // Shaders program stage 0 directly: send the blob's stage again.
        sTextureStageState.mbModified = true;
        context->SetTextureStageState(0, &sTextureStageState);
        context->SetBlendState(&sBlendState);
        context->SetWriteMaskState(&sWriteMaskState);
        context->DispatchState(false);
        // One stage over the vertex colour, with the texture's coordinates as written.
        Qorv::Gx::SetNumTexGens(spTexture ? 1 : 0);
        Qorv::Gx::SetTexCoordGen(0, Qorv::Gx::kIdentityTexMtx);
        Qorv::Gx::SetNumTevStages(1);
        Qorv::Gx::SetTevOrder(0, spTexture ? 0 : Qorv::Gx::kTexCoordNull, spTexture ? 0 : Qorv::Gx::kTexMapNull,
                              Qorv::Gx::kChannelColor0A0);
        // The calls above go straight to Gx, so the engine's own stage count is set to match by
        // hand.
        Qorv::RenderInternals::suNumTevStages = 1;
        // The corners already include each blob's centre, so no object matrix may move them again.
        context->SetWorldMatrix(Qorv::Matrix4::IDENTITY);
        spVertexBuffer->RenderPrimitive(Qorv::PRIMITIVE_TRIANGLES, 0, static_cast<int>(kVerticesPerBlob * suCount));
        // Going back to the defaults keeps the blending and the disabled depth write from reaching
        // later draws.
        context->SetDefaultWriteMaskState();
        context->SetDefaultBlendState();
        context->SetDefaultTextureState(0);
        context->SetDefaultTextureGlobalState();
        context->DispatchState(false);
    }
    // Emptied even when there was no context or buffer, so undrawn blobs do not carry over into
    // the next view.
    suCount = 0;
}
