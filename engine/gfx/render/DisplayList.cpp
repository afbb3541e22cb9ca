/*
 * Turns the bytes of a big-endian draw list into an array of draws plus one flat array of 16-bit
 * indices, and replays them as Gx calls. Parse walks the bytes twice: the first pass checks them
 * and counts, the second decodes into arrays of exactly that size. The second pass repeats no
 * check, so a new command or rule has to be added to both. Call relies on the widths Parse saved
 * to send each index as it was stored.
 */
#include "engine/gfx/render/DisplayList.h"

#include "engine/gfx/device/GfxMemTokens.h"
#include "platform/Log.h"

namespace Qorv {

namespace {

// Indexed by the command byte. Entry 0 is filler, because a pad byte is consumed before the
// lookup.
const Gx::EPrimitive kPrimitives[] = {Gx::kPrimTriangles,   Gx::kPrimTriangles, Gx::kPrimTriangleStrip,
                                      Gx::kPrimTriangleFan, Gx::kPrimQuads,     Gx::kPrimLines,
                                      Gx::kPrimLineStrip,   Gx::kPrimPoints};

} // namespace

void DisplayList::Clear()
{
    Memory::Free(mpDraws);
    Memory::Free(mpValues);
    mpDraws = nullptr;
    mpValues = nullptr;
    muDrawCount = muValueCount = muAttrCount = 0;
}

bool DisplayList::Parse(const uint8_t* bytes, uint32_t size, const VertexFormat* format, uint32_t vertexCount)
{
    Clear();
    uint32_t widths[Gx::kNumStreamAttrs] = {};
    uint32_t attrs = 0;
    uint32_t bytesPerVertex = 0;
    // A null format ends the loop at once, leaving attrs and bytesPerVertex at 0; draws then keep
    // a vertex count but no values.
    for (uint32_t a = VERTEX_ATTR_POS; format && a <= VERTEX_ATTR_TEXCOORD; ++a)
    {
        const VertexAttr attr = static_cast<VertexAttr>(a);
        if (!format->IsPresent(attr))
            continue;
        const uint32_t access = format->GetConfig(attr).muAccess;
        if (access != VERTEX_ACCESS_INDEX8 && access != VERTEX_ACCESS_INDEX16)
        {
            Log::Error("Gfx", "display list over attribute %u that is not fetched by index", a);
            return false;
        }
        widths[attrs++] = access == VERTEX_ACCESS_INDEX8 ? 1 : 2;
        bytesPerVertex += widths[attrs - 1];
    }

    // First pass: validate and count.
    uint32_t draws = 0, values = 0;
    for (uint32_t at = 0; at < size;)
    {
        const uint8_t code = bytes[at];
        if (code == kCodePad)
        {
            ++at;
            continue;
        }
        // The four header bytes must fit before the slot and count are read. It also keeps size -
        // at from wrapping below, since at never passes size.
        if (code > kCodePoints || size - at < 4)
        {
            Log::Error("Gfx", "display list command 0x%02x at byte %u of %u", code, at, size);
            return false;
        }
        if (bytes[at + 1] != kFormatSlot)
        {
            Log::Error("Gfx", "display list draw for format slot %u", bytes[at + 1]);
            return false;
        }
        const uint32_t count = uint32_t(bytes[at + 2]) << 8 | bytes[at + 3];
        at += 4;
        const uint64_t need = uint64_t(count) * bytesPerVertex;
        if (need > size - at)
        {
            Log::Error("Gfx", "display list draw of %u vertices runs past its %u bytes", count, size);
            return false;
        }
        for (uint32_t v = 0; v < count; ++v)
            for (uint32_t a = 0; a < attrs; ++a)
            {
                // Two-byte indices have the high byte first: 0x01 0x2C is 300.
                const uint32_t index = widths[a] == 1 ? bytes[at] : (uint32_t(bytes[at]) << 8 | bytes[at + 1]);
                at += widths[a];
                if (index >= vertexCount)
                {
                    Log::Error("Gfx", "display list index %u beyond the %u vertices", index, vertexCount);
                    return false;
                }
            }
        ++draws;
        values += count * attrs;
    }

    // A list of pads alone allocates nothing and parses successfully as an empty list.
    if (draws > 0)
    {
        mpDraws = static_cast<Draw*>(Memory::Malloc(sizeof(Draw) * draws, &GfxOsMemTokenDefault, 16));
        if (values > 0)
            mpValues = static_cast<uint16_t*>(Memory::Malloc(sizeof(uint16_t) * values, &GfxOsMemTokenDefault, 32));
        if (!mpDraws || (values > 0 && !mpValues))
        {
            Clear();
            return false;
        }
    }
    // Second pass: decode.
    uint32_t draw = 0, value = 0;
    for (uint32_t at = 0; at < size;)
    {
        const uint8_t code = bytes[at];
        if (code == kCodePad)
        {
            ++at;
            continue;
        }
        const uint16_t count = static_cast<uint16_t>(bytes[at + 2] << 8 | bytes[at + 3]);
        at += 4;
        // The draw remembers where its values begin. With two attributes, a first draw of 3
        // vertices fills values 0 to 5 and the next draw starts at 6.
        mpDraws[draw++] = Draw{kPrimitives[code], count, value};
        // With no attributes the loop has no rounds, so the modulo never divides by zero.
        for (uint32_t i = 0; i < uint32_t(count) * attrs; ++i)
        {
            const uint32_t width = widths[i % attrs];
            mpValues[value++] = width == 1 ? bytes[at] : static_cast<uint16_t>(bytes[at] << 8 | bytes[at + 1]);
            at += width;
        }
    }
    muDrawCount = draws;
    muValueCount = values;
    muAttrCount = attrs;
    for (uint32_t a = 0; a < attrs; ++a)
        mab8Bit[a] = widths[a] == 1;
    return true;
}

void DisplayList::Call() const
{
    for (uint32_t d = 0; d < muDrawCount; ++d)
    {
        const Draw& draw = mpDraws[d];
        Gx::Begin(draw.mePrimitive, kFormatSlot, draw.muCount);
        const uint16_t* v = mpValues ? mpValues + draw.muFirstValue : nullptr;
        for (uint32_t i = 0; i < uint32_t(draw.muCount) * muAttrCount; ++i)
        {
            // Values were widened to 16 bits when decoded, but the bound format still expects the
            // original width, which repeats once per vertex.
            if (mab8Bit[i % muAttrCount])
                Gx::Index8(static_cast<uint8_t>(v[i]));
            else
                Gx::Index16(v[i]);
        }
        Gx::End();
    }
}

} // namespace Qorv
