/*
 * Turns recorded draws into flat vertex and element arrays. Track stores the state that arrives as
 * commands, and Resolve reads it when a draw comes, so state commands have to be tracked before
 * the draw that relies on them. Resolve packs the indices of one stream vertex into a key,
 * _vertexFor looks that key up in a hash table, and _decode runs only for a key not yet met in
 * this draw. Attribute slots are fixed by position: 0 position, 1 normal, 2 colour, 3 texture
 * coordinate.
 */
#include "platform/gx/VertexFetch.h"

#include <cmath>
#include <cstring>

namespace Qorv {
namespace Gx {

namespace {

// Marks a free table entry through its muVertex. The key cannot do that, since four indices of
// 0xFFFF pack into a key of all ones.
constexpr uint32_t kFree = ~0u;

// The result indexes mauDesc, maaFormats and maArrays alike; -1 makes Track skip the attribute.
int streamIndexOf(uint32_t attr)
{
    for (uint32_t i = 0; i < kNumStreamAttrs; ++i)
        if (kStreamAttrs[i] == attr)
            return static_cast<int>(i);
    return -1;
}

// Has to agree with component(): whatever is not an 8 or 16-bit integer is read there as a 4-byte
// float.
uint32_t componentSize(uint32_t type)
{
    switch (type)
    {
        case kU8:
        case kS8:
            return 1;
        case kU16:
        case kS16:
            return 2;
        default:
            return 4;
    }
}

// One fixed-point or float component in host byte order.
float component(const uint8_t* at, uint32_t type, uint8_t frac)
{
    float value;
    switch (type)
    {
        case kU8:
            value = at[0];
            break;
        case kS8:
            value = static_cast<int8_t>(at[0]);
            break;
        case kU16:
        case kS16:
        {
            // Copied rather than read through a cast pointer, because a stride may put the value
            // at an odd address.
            uint16_t bits;
            std::memcpy(&bits, at, 2);
            value = type == kU16 ? float(bits) : float(static_cast<int16_t>(bits));
            break;
        }
        default:
            // Floats return here, so the fraction bits scale integers only.
            std::memcpy(&value, at, 4);
            return value;
    }
    // Divides by 2 to the power of frac: a 16-bit 384 with 8 fraction bits gives 1.5.
    return std::ldexp(value, -static_cast<int>(frac & 31));
}

// Fills the low bits with the value's own top bits, so full scale reaches 255. With 5 bits, 31
// gives 248 | 7 = 255 and 16 gives 128 | 4 = 132. The shifts need bits to be from 4 to 8.
uint8_t expandVertexColour(uint32_t value, uint32_t bits)
{
    return static_cast<uint8_t>((value << (8 - bits)) | (value >> (2 * bits - 8)));
}

void colour(const uint8_t* at, uint32_t count, uint32_t type, uint8_t* rgba)
{
    uint16_t half = 0;
    uint32_t word = 0;
    switch (type)
    {
        case kRGB565:
            std::memcpy(&half, at, 2);
            rgba[0] = expandVertexColour(half >> 11, 5);
            rgba[1] = expandVertexColour((half >> 5) & 63, 6);
            rgba[2] = expandVertexColour(half & 31, 5);
            rgba[3] = 255;
            break;
        case kRGB8:
            std::memcpy(rgba, at, 3);
            rgba[3] = 255;
            break;
        case kRGBA4:
            std::memcpy(&half, at, 2);
            // Times 17 repeats the nibble in both halves of the byte: 8 becomes 136 and 15 becomes
            // 255.
            for (int i = 0; i < 4; ++i)
                rgba[i] = static_cast<uint8_t>(((half >> (12 - 4 * i)) & 15) * 17);
            break;
        case kRGBA6:
            // Built byte by byte, most significant first, so the result does not depend on the
            // host's byte order; red is the top 6 of the 24 bits.
            word = uint32_t(at[0]) << 16 | uint32_t(at[1]) << 8 | at[2];
            for (int i = 0; i < 4; ++i)
                rgba[i] = expandVertexColour((word >> (18 - 6 * i)) & 63, 6);
            break;
        default: // RGBX8 and RGBA8: the word 0xRRGGBBAA
            std::memcpy(&word, at, 4);
            for (int i = 0; i < 4; ++i)
                rgba[i] = static_cast<uint8_t>(word >> (24 - 8 * i));
            if (type == kRGBX8)
                rgba[3] = 255;
            break;
    }
    // The component count overrides the type: a format with alpha bits still decodes as opaque
    // when the attribute is declared RGB.
    if (count == kClrRGB)
        rgba[3] = 255;
}

bool fetchedPrimitive(uint32_t primitive, EFetchedPrimitive& out)
{
    switch (primitive)
    {
        case kPrimQuads:
        case kPrimTriangles:
            // Quads report as triangles because Resolve splits them in its element list.
            out = kFetchedTriangles;
            return true;
        case kPrimTriangleStrip:
            out = kFetchedTriangleStrip;
            return true;
        case kPrimTriangleFan:
            out = kFetchedTriangleFan;
            return true;
        case kPrimLines:
            out = kFetchedLines;
            return true;
        case kPrimLineStrip:
            out = kFetchedLineStrip;
            return true;
        case kPrimPoints:
            out = kFetchedPoints;
            return true;
        default:
            // Leaves out as it was, so after a refused draw GetPrimitive still gives the earlier
            // primitive.
            return false;
    }
}

} // namespace

// A state command counts as taken even when its attribute or format slot is not kept here, so true
// does not mean that anything was stored.
bool VertexFetch::Track(const Command& command)
{
    const uint32_t* a = command.mauArgs;
    if (command.meKind == kCmdSetVtxDesc)
    {
        const int i = streamIndexOf(a[0]);
        if (i >= 0)
            mauDesc[i] = a[1];
        return true;
    }
    if (command.meKind == kCmdSetVtxAttrFmt)
    {
        const int i = streamIndexOf(a[1]);
        if (a[0] < kMaxVtxFmtSlots && i >= 0)
            maaFormats[a[0]][i] = {a[2], a[3], static_cast<uint8_t>(a[4])};
        return true;
    }
    if (command.meKind == kCmdSetArray)
    {
        const int i = streamIndexOf(a[0]);
        if (i >= 0)
            maArrays[i] = {static_cast<const uint8_t*>(GetArrayBase(command)), a[3]};
        return true;
    }
    return false;
}

void VertexFetch::_decode(const uint16_t* indices, uint32_t slot, Vertex& vertex, float* normal) const
{
    vertex = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, {255, 255, 255, 255}}; // no colour attribute: white
    const SFormat* formats = maaFormats[slot];
    const SFormat& pos = formats[0];
    const uint8_t* at = maArrays[0].mpBase + size_t(indices[0]) * maArrays[0].muStride;
    // Components lie one after another without padding, so the type's size is the step between
    // them.
    const uint32_t step = componentSize(pos.muType);
    vertex.mfX = component(at, pos.muType, pos.muFrac);
    vertex.mfY = component(at + step, pos.muType, pos.muFrac);
    // Two-component positions keep the z of 0 set above.
    if (pos.muCount == kPosXYZ)
        vertex.mfZ = component(at + 2 * step, pos.muType, pos.muFrac);
    normal[0] = normal[1] = 0.0f;
    normal[2] = 1.0f;
    // Descriptor types below kAttrIndex8 carry no index. An indexed attribute whose array was not
    // set keeps its default, though its index still takes bytes in the stream and is part of the
    // key.
    if (mauDesc[1] >= kAttrIndex8 && maArrays[1].mpBase)
    {
        const SFormat& nrm = formats[1];
        const uint8_t* n = maArrays[1].mpBase + size_t(indices[1]) * maArrays[1].muStride;
        const uint32_t size = componentSize(nrm.muType);
        for (uint32_t c = 0; c < 3; ++c)
            normal[c] = component(n + c * size, nrm.muType, nrm.muFrac);
    }
    if (mauDesc[2] >= kAttrIndex8 && maArrays[2].mpBase)
        colour(maArrays[2].mpBase + size_t(indices[2]) * maArrays[2].muStride, formats[2].muCount, formats[2].muType,
               vertex.mauColor);
    if (mauDesc[3] >= kAttrIndex8 && maArrays[3].mpBase)
    {
        const SFormat& tex = formats[3];
        const uint8_t* uv = maArrays[3].mpBase + size_t(indices[3]) * maArrays[3].muStride;
        vertex.mfU = component(uv, tex.muType, tex.muFrac);
        if (tex.muCount == kTexST)
            vertex.mfV = component(uv + componentSize(tex.muType), tex.muType, tex.muFrac);
    }
}

// Finds the vertex of an index tuple by linear probing, or appends and decodes a new one. Resolve
// must have cleared the table for this draw, as a leftover entry would name a vertex that no
// longer exists.
uint32_t VertexFetch::_vertexFor(uint64_t key, const uint16_t* indices, uint32_t slot)
{
    const size_t mask = maTable.size() - 1;
    // The mask works as a modulus only while the table size is a power of two.
    size_t at = static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> 32) & mask;
    // Ends because Resolve keeps at least half of the entries free.
    while (maTable[at].muVertex != kFree)
    {
        if (maTable[at].muKey == key)
            return maTable[at].muVertex;
        at = (at + 1) & mask;
    }
    const auto vertex = static_cast<uint32_t>(maVertices.size());
    maTable[at] = {key, vertex};
    maVertices.emplace_back();
    mafNormals.resize(mafNormals.size() + 3);
    // The addresses are taken after both vectors have grown, since growing can move their storage.
    _decode(indices, slot, maVertices.back(), &mafNormals[mafNormals.size() - 3]);
    return vertex;
}

bool VertexFetch::Resolve(const Command& draw, const uint8_t* stream, uint32_t bytes)
{
    maVertices.clear();
    mafNormals.clear();
    maElements.clear();
    const uint32_t primitive = draw.mauArgs[0];
    const uint32_t slot = draw.mauArgs[1];
    const uint32_t count = draw.mauArgs[2];
    if (!fetchedPrimitive(primitive, mePrimitive) || slot >= kMaxVtxFmtSlots || count == 0)
        return false;
    if (mauDesc[0] < kAttrIndex8 || !maArrays[0].mpBase)
        return false; // positions come only through an array here
    uint32_t perVertex = 0;
    // Only indexed attributes take stream bytes: two 16-bit indices and one 8-bit index make 5
    // bytes per vertex.
    for (uint32_t type : mauDesc)
        perVertex += type == kAttrIndex16 ? 2 : type == kAttrIndex8 ? 1 : 0;
    if (!stream || uint64_t(perVertex) * count > bytes)
        return false;

    size_t tableSize = 16;
    // At least two entries per stream vertex, rounded up to a power of two: 100 vertices need 200
    // and get 256. A table grown by an earlier draw is kept at its size.
    while (tableSize < size_t(count) * 2)
        tableSize *= 2;
    if (maTable.size() < tableSize)
        maTable.resize(tableSize);
    else
        tableSize = maTable.size();
    for (SEntry& entry : maTable)
        entry.muVertex = kFree;
    maOrder.resize(count);

    const uint8_t* at = stream;
    for (uint32_t v = 0; v < count; ++v)
    {
        uint16_t indices[kNumStreamAttrs] = {};
        uint64_t key = 0;
        for (uint32_t i = 0; i < kNumStreamAttrs; ++i)
        {
            if (mauDesc[i] == kAttrIndex16)
            {
                std::memcpy(&indices[i], at, 2);
                at += 2;
            }
            else if (mauDesc[i] == kAttrIndex8)
                indices[i] = *at++;
            // Sixteen bits per slot, with 0 for an absent attribute: indices 1, 2, 3, 4 give
            // 0x0004000300020001.
            key |= uint64_t(indices[i]) << (16 * i);
        }
        maOrder[v] = _vertexFor(key, indices, slot);
    }

    if (primitive == kPrimQuads)
    {
        // Each quad becomes corners 0, 1, 2 and 0, 2, 3. Vertices left over after the last whole
        // quad are dropped, so six vertices give six elements and three give none.
        for (uint32_t q = 0; q + 4 <= count; q += 4)
            for (uint32_t corner : {0u, 1u, 2u, 0u, 2u, 3u})
                maElements.push_back(maOrder[q + corner]);
    }
    else
        maElements.assign(maOrder.begin(), maOrder.end());
    return !maElements.empty();
}

} // namespace Gx
} // namespace Qorv
