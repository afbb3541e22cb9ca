// CPU skinning of a mesh's skin blocks into this frame's output. Vertices
// are taken in chunks that share their bones, so each chunk keeps its
// matrices in registers.
#include "engine/gfx/render/Mesh.h"
#include "engine/gfx/render/SkinData.h"

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace Qorv {

// Where skinning stands in the run list: for each weight slot, the bone in use and how many
// vertices its run still covers. Slots run out independently yet draw from one shared list, so the
// pairs must be stored in the order in which the slots will ask for them.
struct Mesh::SkinCursor
{
    uint32_t remaining[WiiSkinData::kMaxWeights] = {};
    uint32_t bone[WiiSkinData::kMaxWeights] = {};
    uint32_t next = 0; // the next pair of the run list
};

namespace {

// Every slot whose run has ended takes the next pair, in slot order; the
// chunk is what is left of the block and of every slot's run. Zero when the
// list has run dry.
inline uint32_t NextChunk(Mesh::SkinCursor& cursor, const WiiSkinData& skin, uint32_t weights, uint32_t left)
{
    // With two slots holding 5 and 3 vertices and 10 left in the block, the chunk is 3 and the
    // slots keep 2 and 0. The next call then refills only the second slot.
    const uint16_t* pairs = skin.GetPairs();
    uint32_t chunk = left;
    for (uint32_t slot = 0; slot < weights; ++slot)
    {
        if (cursor.remaining[slot] == 0)
        {
            if (cursor.next >= skin.GetPairCount())
                return 0;
            // A pair is a bone index followed by a run length in vertices. The modulo keeps the
            // index below kMaxBones whatever the data holds.
            cursor.bone[slot] = pairs[2 * cursor.next] % Mesh::kMaxBones;
            cursor.remaining[slot] = pairs[2 * cursor.next + 1];
            ++cursor.next;
            // An empty run would allow a chunk of no vertices, so it ends the block just as a
            // finished list does.
            if (cursor.remaining[slot] == 0)
                return 0;
        }
        if (cursor.remaining[slot] < chunk)
            chunk = cursor.remaining[slot];
    }
    // The smallest run is known only after the loop above, so the subtraction needs a second pass.
    // No slot holds less than chunk, so none wraps below zero.
    for (uint32_t slot = 0; slot < weights; ++slot)
        cursor.remaining[slot] -= chunk;
    return chunk;
}

// The reciprocal square root from the hardware estimate and one Newton step.
// A zero-length normal stays zero rather than turning into NaNs.
inline float NormalScale(float d)
{
    // The test is negated so that a NaN takes this branch too.
    if (!(d > 0.0f))
        return 0.0f;
#if defined(__SSE__)
    const float e = _mm_cvtss_f32(_mm_rsqrt_ss(_mm_set_ss(d)));
#else
    const float e = 1.0f / __builtin_sqrtf(d);
#endif
    // For d = 4 and an estimate of 0.49, e * e * d is 0.9604 and the result is 0.245 * 2.0396,
    // about 0.4997, against the exact 0.5.
    return e * 0.5f * (3.0f - e * e * d);
}

// Fills floats 3 to 5 of an output vertex and leaves the position in floats 0 to 2 to the caller.
// Blending and scaled bones change a normal's length, so the result is brought back to unit length
// here.
inline void WriteNormal(float*& o, float nx, float ny, float nz)
{
    const float r = NormalScale(nx * nx + ny * ny + nz * nz);
    o[3] = nx * r;
    o[4] = ny * r;
    o[5] = nz * r;
}

// Walks a block's vertices chunk by chunk; body(chunk, o) writes a chunk's
// output at o and advances its own inputs. Returns the bytes written.
template <typename Body>
inline uint32_t SkinChunks(float*& out, Mesh::SkinCursor& cursor, const WiiSkinData& skin, uint32_t weights,
                           uint32_t count, uint32_t floatsPerVertex, Body body)
{
    float* o = out;
    uint32_t left = count;
    while (left > 0)
    {
        const uint32_t chunk = NextChunk(cursor, skin, weights, left);
        // The byte count then covers just the vertices written before the run list gave out.
        if (chunk == 0)
            break;
        // The body gets o by value, so its own stepping is lost on return and the next line has to
        // advance it.
        body(chunk, o);
        o += chunk * floatsPerVertex;
        left -= chunk;
    }
    // Ten vertices of six floats move the pointer by 60 floats, which is 240 bytes. The caller's
    // out moves too, so the next block's vertices follow directly.
    const auto bytes = static_cast<uint32_t>((o - out) * sizeof(float));
    out = o;
    return bytes;
}

// The translation sits in m[12] to m[14], and the coefficients for one output axis lie four floats
// apart. The three Point functions include the translation.
inline float PointX(const float* m, float x, float y, float z)
{
    return x * m[0] + y * m[4] + z * m[8] + m[12];
}
inline float PointY(const float* m, float x, float y, float z)
{
    return x * m[1] + y * m[5] + z * m[9] + m[13];
}
inline float PointZ(const float* m, float x, float y, float z)
{
    return x * m[2] + y * m[6] + z * m[10] + m[14];
}
// The Vector functions leave the translation out, because a normal is a direction and must not
// shift with the bone's position.
inline float VectorX(const float* m, float x, float y, float z)
{
    return x * m[0] + y * m[4] + z * m[8];
}
inline float VectorY(const float* m, float x, float y, float z)
{
    return x * m[1] + y * m[5] + z * m[9];
}
inline float VectorZ(const float* m, float x, float y, float z)
{
    return x * m[2] + y * m[6] + z * m[10];
}

} // namespace

// No weights are read here: the block is taken as packed positions of three floats. The lambda
// holds v by reference, so the input carries on from chunk to chunk.
uint32_t Mesh::_skinOneWeight(float*& out, const uint8_t* block, uint32_t count, SkinCursor& cursor) const
{
    const float* v = reinterpret_cast<const float*>(block);
    return SkinChunks(out, cursor, *mpSkinData, 1, count, 3, [&](uint32_t chunk, float* o) {
        // The bone cannot change within a chunk, so one lookup outside the loop is enough.
        const float* m = sgBoneMatrixArray[cursor.bone[0]].m;
        for (uint32_t i = 0; i < chunk; ++i, v += 3, o += 3)
        {
            const float x = v[0], y = v[1], z = v[2];
            o[0] = PointX(m, x, y, z);
            o[1] = PointY(m, x, y, z);
            o[2] = PointZ(m, x, y, z);
        }
    });
}

uint32_t Mesh::_skin(float*& out, const uint8_t* block, uint32_t count, SkinCursor& cursor) const
{
    const uint32_t weights = mpSkinData->GetWeightsPerVertex();
    const float* v = reinterpret_cast<const float*>(block);
    // Weights start after room for a full block of 12-byte positions, not after count of them, so
    // the offset also holds for a partly filled last block.
    const float* w = reinterpret_cast<const float*>(block + mpSkinData->GetVerticesPerBlock() * 12);
    return SkinChunks(out, cursor, *mpSkinData, weights, count, 3, [&](uint32_t chunk, float* o) {
        for (uint32_t i = 0; i < chunk; ++i, v += 3, w += weights, o += 3)
        {
            float x = 0.0f, y = 0.0f, z = 0.0f;
            for (uint32_t k = 0; k < weights; ++k)
            {
                const float* m = sgBoneMatrixArray[cursor.bone[k]].m;
                const float s = w[k];
                // The sum is not divided by the total weight, so the weights must add up to 1 for
                // the vertex to keep its scale.
                x += s * PointX(m, v[0], v[1], v[2]);
                y += s * PointY(m, v[0], v[1], v[2]);
                z += s * PointZ(m, v[0], v[1], v[2]);
            }
            o[0] = x;
            o[1] = y;
            o[2] = z;
        }
    });
}

uint32_t Mesh::_skinWithNormalsOneWeight(float*& out, const uint8_t* block, uint32_t count, SkinCursor& cursor) const
{
    const float* v = reinterpret_cast<const float*>(block);
    return SkinChunks(out, cursor, *mpSkinData, 1, count, 6, [&](uint32_t chunk, float* o) {
        const float* m = sgBoneMatrixArray[cursor.bone[0]].m;
        for (uint32_t i = 0; i < chunk; ++i, v += 6, o += 6)
        {
            const float x = v[0], y = v[1], z = v[2], nx = v[3], ny = v[4], nz = v[5];
            o[0] = PointX(m, x, y, z);
            o[1] = PointY(m, x, y, z);
            o[2] = PointZ(m, x, y, z);
            WriteNormal(o, VectorX(m, nx, ny, nz), VectorY(m, nx, ny, nz), VectorZ(m, nx, ny, nz));
        }
    });
}

// Slot count and weight stride are both fixed at 2, so this routine fits only skin data with two
// weights per vertex.
uint32_t Mesh::_skinWithNormalsTwoWeights(float*& out, const uint8_t* block, uint32_t count, SkinCursor& cursor) const
{
    const float* v = reinterpret_cast<const float*>(block);
    // Each vertex takes 24 bytes: a position and a normal of three floats each.
    const float* w = reinterpret_cast<const float*>(block + mpSkinData->GetVerticesPerBlock() * 24);
    return SkinChunks(out, cursor, *mpSkinData, 2, count, 6, [&](uint32_t chunk, float* o) {
        const float* a = sgBoneMatrixArray[cursor.bone[0]].m;
        const float* b = sgBoneMatrixArray[cursor.bone[1]].m;
        for (uint32_t i = 0; i < chunk; ++i, v += 6, w += 2, o += 6)
        {
            const float x = v[0], y = v[1], z = v[2], nx = v[3], ny = v[4], nz = v[5];
            const float s = w[0], t = w[1];
            o[0] = s * PointX(a, x, y, z) + t * PointX(b, x, y, z);
            o[1] = s * PointY(a, x, y, z) + t * PointY(b, x, y, z);
            o[2] = s * PointZ(a, x, y, z) + t * PointZ(b, x, y, z);
            WriteNormal(o, s * VectorX(a, nx, ny, nz) + t * VectorX(b, nx, ny, nz),
                        s * VectorY(a, nx, ny, nz) + t * VectorY(b, nx, ny, nz),
                        s * VectorZ(a, nx, ny, nz) + t * VectorZ(b, nx, ny, nz));
        }
    });
}

uint32_t Mesh::_skinWithNormals(float*& out, const uint8_t* block, uint32_t count, SkinCursor& cursor) const
{
    const uint32_t weights = mpSkinData->GetWeightsPerVertex();
    const float* v = reinterpret_cast<const float*>(block);
    const float* w = reinterpret_cast<const float*>(block + mpSkinData->GetVerticesPerBlock() * 24);
    // A chunk never outgrows its block, so the accumulator holds a block.
    float acc[(WiiSkinData::suBlockSize / 24) * 6];
    return SkinChunks(out, cursor, *mpSkinData, weights, count, 6, [&](uint32_t chunk, float* o) {
        for (uint32_t i = 0; i < chunk * 6; ++i)
            acc[i] = 0.0f;
        // Goes over the whole chunk once per bone, so a single matrix is in use at a time. The
        // blend collects in acc, and the output is written once, in the last loop.
        for (uint32_t k = 0; k < weights; ++k)
        {
            const float* m = sgBoneMatrixArray[cursor.bone[k]].m;
            const float* p = v;
            float* a = acc;
            for (uint32_t i = 0; i < chunk; ++i, p += 6, a += 6)
            {
                // Weights are stored vertex by vertex: with three per vertex, slot 1 of vertex 2
                // is w[2 * 3 + 1], or w[7].
                const float s = w[i * weights + k];
                a[0] += s * PointX(m, p[0], p[1], p[2]);
                a[1] += s * PointY(m, p[0], p[1], p[2]);
                a[2] += s * PointZ(m, p[0], p[1], p[2]);
                a[3] += s * VectorX(m, p[3], p[4], p[5]);
                a[4] += s * VectorY(m, p[3], p[4], p[5]);
                a[5] += s * VectorZ(m, p[3], p[4], p[5]);
            }
        }
        for (uint32_t i = 0; i < chunk; ++i, o += 6)
        {
            const float* a = acc + i * 6;
            o[0] = a[0];
            o[1] = a[1];
            o[2] = a[2];
            WriteNormal(o, a[3], a[4], a[5]);
        }
        // The inputs move on only after the last bone, since each pass starts again at the chunk's
        // first vertex.
        v += chunk * 6;
        w += chunk * weights;
    });
}

// Picks the routine once, then feeds it block by block. On return out is past the last vertex
// written and the result is the number of bytes in between. Without a known routine or skin data
// the result is 0 and out stays put.
uint32_t Mesh::DoSkin(float*& out) const
{
    using Routine = uint32_t (Mesh::*)(float*&, const uint8_t*, uint32_t, SkinCursor&) const;
    Routine routine = nullptr;
    switch (meSkinRoutine)
    {
        case kSkinOneWeight:
            routine = &Mesh::_skinOneWeight;
            break;
        case kSkinGeneral:
            routine = &Mesh::_skin;
            break;
        case kSkinWithNormalsOneWeight:
            routine = &Mesh::_skinWithNormalsOneWeight;
            break;
        case kSkinWithNormalsTwoWeights:
            routine = &Mesh::_skinWithNormalsTwoWeights;
            break;
        case kSkinWithNormals:
            routine = &Mesh::_skinWithNormals;
            break;
        default:
            return 0;
    }
    if (!mpSkinData)
        return 0;
    // One cursor serves all blocks, so a run may begin in one block and end in the next.
    SkinCursor cursor;
    const uint32_t perBlock = mpSkinData->GetVerticesPerBlock();
    const uint8_t* block = mpSkinData->GetBlocks();
    uint32_t bytes = 0;
    // Blocks lie suBlockSize bytes apart, however much of each the vertices fill.
    for (uint32_t remaining = mpSkinData->GetVertexCount(); remaining > 0; block += WiiSkinData::suBlockSize)
    {
        // 250 vertices at 100 per block give counts of 100, 100 and 50.
        const uint32_t count = remaining < perBlock ? remaining : perBlock;
        bytes += (this->*routine)(out, block, count, cursor);
        remaining -= count;
    }
    return bytes;
}

} // namespace Qorv
