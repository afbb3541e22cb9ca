#pragma once
// A mesh's precompiled draw list. The bytes are big-endian: 0x00 pads; a draw
// is a primitive byte (1 triangles, 2 strip, 3 fan, 4 quads, 5 lines, 6 line
// strip, 7 points), a format-slot byte, a u16 vertex count, then per vertex
// one index per present attribute (position, normal, colour, texture
// coordinate), each as wide as the format's access says. The list is parsed
// once at load into draw calls and replayed into the command stream.
#include "engine/gfx/geometry/VertexFormat.h"
#include "platform/gx/Gx.h"

#include <cstdint>

namespace Qorv {

class DisplayList
{
public:
    enum EPrimitiveCode : uint8_t
    {
        kCodePad = 0,
        kCodeTriangles = 1,
        kCodeTriangleStrip = 2,
        kCodeTriangleFan = 3,
        kCodeQuads = 4,
        kCodeLines = 5,
        kCodeLineStrip = 6,
        kCodePoints = 7,
    };
    // Lists are built for this hardware format slot.
    static constexpr uint8_t kFormatSlot = 0;
    static constexpr uint32_t kAlignment = 32;

    struct Draw
    {
        Gx::EPrimitive mePrimitive;
        uint16_t muCount;
        uint32_t muFirstValue; // into the decoded index values
    };

    DisplayList() = default;
    ~DisplayList() { Clear(); }
    DisplayList(const DisplayList&) = delete;
    DisplayList& operator=(const DisplayList&) = delete;

    // Parses the bytes for the format (null: vertices carry no indices) whose
    // arrays hold vertexCount vertices. False, leaving the list empty, on an
    // unknown command, another format slot, a draw that runs past the bytes,
    // an index at or beyond vertexCount, or an attribute not fetched by index.
    bool Parse(const uint8_t* bytes, uint32_t size, const VertexFormat* format, uint32_t vertexCount);
    void Clear();
    bool IsEmpty() const { return muDrawCount == 0; }
    uint32_t GetDrawCount() const { return muDrawCount; }
    const Draw& GetDraw(uint32_t i) const { return mpDraws[i]; }
    uint32_t GetAttributesPerVertex() const { return muAttrCount; }
    uint16_t GetValue(uint32_t i) const { return mpValues[i]; }

    // The draws into the command stream; the format must be bound in slot 0.
    void Call() const;

private:
    Draw* mpDraws = nullptr;
    uint32_t muDrawCount = 0;
    uint16_t* mpValues = nullptr;
    uint32_t muValueCount = 0;
    uint32_t muAttrCount = 0;
    bool mab8Bit[Gx::kNumStreamAttrs] = {};
};

} // namespace Qorv
