/*
 * Sets up the vertex format shared by 2D drawing and publishes it only after checking it against
 * Vertex2D. Later calls to lib_2d_init restore the token pointers and leave an existing format
 * alone, while a failed attempt leaves the pointer null so that the next call tries again.
 */
#include "engine/2d/Lib2D.h"

#include "engine/gfx/geometry/VertexBuffer.h"
#include "engine/gfx/geometry/VertexFormat.h"
#include "platform/Log.h"

#include <cstddef>

namespace Qorv {

Memory::Token g2DToken(Memory::kScope, "lib_2d", 4, 0);
Memory::Token g2DTempToken(Memory::kTemporary, "lib_2d", 4, 0);
Memory::Token* g_p2DToken = &g2DToken;
Memory::Token* g_p2DTempToken = &g2DTempToken;
VertexFormat* g_p2DVertexFormat = nullptr;

Vertex2D* Vertices2D(VertexBuffer* buffer)
{
    return buffer ? reinterpret_cast<Vertex2D*>(buffer->GetVertices()) : nullptr;
}

} // namespace Qorv

void lib_2d_init()
{
    using namespace Qorv;
    g_p2DToken = &g2DToken;
    g_p2DTempToken = &g2DTempToken;
    if (g_p2DVertexFormat)
        return;
    VertexFormat* format = VertexFormat::Create();
    if (!format)
        return;
    format->ConfigAttr(VERTEX_ATTR_POS, VERTEX_DATA_FLOAT, 3, VERTEX_ACCESS_INDEX16, false);
    format->ConfigAttr(VERTEX_ATTR_TEXCOORD, VERTEX_DATA_FLOAT, 2, VERTEX_ACCESS_INDEX16, false);
    format->ConfigAttr(VERTEX_ATTR_COLOR, VERTEX_DATA_RGBA8, 1, VERTEX_ACCESS_INDEX16, false);
    format->Resolve(nullptr);
    // Share may hand back a different format from the one passed in, so only its result is used
    // from here on, and resolved if need be.
    format = VertexFormatManager::Share(format);
    if (!format)
        return;
    if (!format->IsResolved())
        format->Resolve(nullptr);
    // The sprites write whole Vertex2D records.
    if (format->GetStride() != sizeof(Vertex2D) ||
        format->GetConfig(VERTEX_ATTR_COLOR).muOffset != offsetof(Vertex2D, colour) ||
        format->GetConfig(VERTEX_ATTR_TEXCOORD).muOffset != offsetof(Vertex2D, u))
    {
        // Vertex2D takes 24 bytes, with the colour at 12 and u at 16; any other layout is refused.
        Log::Error("2D", "the 2D vertex format resolved to a layout of %u bytes", format->GetStride());
        format->RemoveRef();
        return;
    }
    g_p2DVertexFormat = format;
}
