// CPU skinning of a mesh's skin blocks into this frame's output. Vertices
// are taken in chunks that share their bones, so each chunk keeps its
// matrices in registers.
#include "engine/gfx/render/Mesh.h"
#include "engine/gfx/render/SkinData.h"

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace Qorv {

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
    const uint16_t* pairs = skin.GetPairs();
    uint32_t chunk = left;
    for (uint32_t slot = 0; slot < weights; ++slot)
    {
        if (cursor.remaining[slot] == 0)
        {
            if (cursor.next >= skin.GetPairCount())
                return 0;
            cursor.bone[slot] = pairs[2 * cursor.next] % Mesh::kMaxBones;
            cursor.remaining[slot] = pairs[2 * cursor.next + 1];
            ++cursor.next;
            if (cursor.remaining[slot] == 0)
                return 0;
        }
        if (cursor.remaining[slot] < chunk)
            chunk = cursor.remaining[slot];
    }
    for (uint32_t slot = 0; slot < weights; ++slot)
        cursor.remaining[slot] -= chunk;
    return chunk;
}

// The reciprocal square root from the hardware estimate and one Newton step.
// A zero-length normal stays zero rather than turning into NaNs.
inline float NormalScale(float d)
{
    if (!(d > 0.0f))
        return 0.0f;
#if defined(__SSE__)
    const float e = _mm_cvtss_f32(_mm_rsqrt_ss(_mm_set_ss(d)));
#else
    const float e = 1.0f / __builtin_sqrtf(d);
#endif
    return e * 0.5f * (3.0f - e * e * d);
}

inline void WriteNormal(float*& o, float nx, float ny, float nz)
{
    const float r = NormalScale(nx * nx + ny * ny + nz * nz);
    o[3] = nx * r;
    o[4] = ny * r;
    o[5] = nz * r;
}

} // namespace

uint32_t Mesh::_skinOneWeight(float*& out, const uint8_t* block, uint32_t count, SkinCursor& cursor) const
{
    const float* v = reinterpret_cast<const float*>(block);
    float* o = out;
    uint32_t left = count;
    while (left > 0)
    {
        const uint32_t chunk = NextChunk(cursor, *mpSkinData, 1, left);
        if (chunk == 0)
            break;
        const float* m = sgBoneMatrixArray[cursor.bone[0]].m;
        for (uint32_t i = 0; i < chunk; ++i, v += 3, o += 3)
        {
            const float x = v[0], y = v[1], z = v[2];
            o[0] = x * m[0] + y * m[4] + z * m[8] + m[12];
            o[1] = x * m[1] + y * m[5] + z * m[9] + m[13];
            o[2] = x * m[2] + y * m[6] + z * m[10] + m[14];
        }
        left -= chunk;
    }
    const auto bytes = static_cast<uint32_t>((o - out) * sizeof(float));
    out = o;
    return bytes;
}

uint32_t Mesh::_skin(float*& out, const uint8_t* block, uint32_t count, SkinCursor& cursor) const
{
    const uint32_t weights = mpSkinData->GetWeightsPerVertex();
    const float* v = reinterpret_cast<const float*>(block);
    const float* w = reinterpret_cast<const float*>(block + mpSkinData->GetVerticesPerBlock() * 12);
    float* o = out;
    uint32_t left = count;
    while (left > 0)
    {
        const uint32_t chunk = NextChunk(cursor, *mpSkinData, weights, left);
        if (chunk == 0)
            break;
        for (uint32_t i = 0; i < chunk; ++i, v += 3, w += weights, o += 3)
        {
            float x = 0.0f, y = 0.0f, z = 0.0f;
            for (uint32_t k = 0; k < weights; ++k)
            {
                const float* m = sgBoneMatrixArray[cursor.bone[k]].m;
                const float s = w[k];
                x += s * (v[0] * m[0] + v[1] * m[4] + v[2] * m[8] + m[12]);
                y += s * (v[0] * m[1] + v[1] * m[5] + v[2] * m[9] + m[13]);
                z += s * (v[0] * m[2] + v[1] * m[6] + v[2] * m[10] + m[14]);
            }
            o[0] = x;
            o[1] = y;
            o[2] = z;
        }
        left -= chunk;
    }
    const auto bytes = static_cast<uint32_t>((o - out) * sizeof(float));
    out = o;
    return bytes;
}

uint32_t Mesh::_skinWithNormalsOneWeight(float*& out, const uint8_t* block, uint32_t count, SkinCursor& cursor) const
{
    const float* v = reinterpret_cast<const float*>(block);
    float* o = out;
    uint32_t left = count;
    while (left > 0)
    {
        const uint32_t chunk = NextChunk(cursor, *mpSkinData, 1, left);
        if (chunk == 0)
            break;
        const float* m = sgBoneMatrixArray[cursor.bone[0]].m;
        for (uint32_t i = 0; i < chunk; ++i, v += 6, o += 6)
        {
            const float x = v[0], y = v[1], z = v[2], nx = v[3], ny = v[4], nz = v[5];
            o[0] = x * m[0] + y * m[4] + z * m[8] + m[12];
            o[1] = x * m[1] + y * m[5] + z * m[9] + m[13];
            o[2] = x * m[2] + y * m[6] + z * m[10] + m[14];
            WriteNormal(o, nx * m[0] + ny * m[4] + nz * m[8], nx * m[1] + ny * m[5] + nz * m[9],
                        nx * m[2] + ny * m[6] + nz * m[10]);
        }
        left -= chunk;
    }
    const auto bytes = static_cast<uint32_t>((o - out) * sizeof(float));
    out = o;
    return bytes;
}

uint32_t Mesh::_skinWithNormalsTwoWeights(float*& out, const uint8_t* block, uint32_t count, SkinCursor& cursor) const
{
    const float* v = reinterpret_cast<const float*>(block);
    const float* w = reinterpret_cast<const float*>(block + mpSkinData->GetVerticesPerBlock() * 24);
    float* o = out;
    uint32_t left = count;
    while (left > 0)
    {
        const uint32_t chunk = NextChunk(cursor, *mpSkinData, 2, left);
        if (chunk == 0)
            break;
        const float* a = sgBoneMatrixArray[cursor.bone[0]].m;
        const float* b = sgBoneMatrixArray[cursor.bone[1]].m;
        for (uint32_t i = 0; i < chunk; ++i, v += 6, w += 2, o += 6)
        {
            const float x = v[0], y = v[1], z = v[2], nx = v[3], ny = v[4], nz = v[5];
            const float s = w[0], t = w[1];
            o[0] = s * (x * a[0] + y * a[4] + z * a[8] + a[12]) + t * (x * b[0] + y * b[4] + z * b[8] + b[12]);
            o[1] = s * (x * a[1] + y * a[5] + z * a[9] + a[13]) + t * (x * b[1] + y * b[5] + z * b[9] + b[13]);
            o[2] = s * (x * a[2] + y * a[6] + z * a[10] + a[14]) + t * (x * b[2] + y * b[6] + z * b[10] + b[14]);
            WriteNormal(o, s * (nx * a[0] + ny * a[4] + nz * a[8]) + t * (nx * b[0] + ny * b[4] + nz * b[8]),
                        s * (nx * a[1] + ny * a[5] + nz * a[9]) + t * (nx * b[1] + ny * b[5] + nz * b[9]),
                        s * (nx * a[2] + ny * a[6] + nz * a[10]) + t * (nx * b[2] + ny * b[6] + nz * b[10]));
        }
        left -= chunk;
    }
    const auto bytes = static_cast<uint32_t>((o - out) * sizeof(float));
    out = o;
    return bytes;
}

uint32_t Mesh::_skinWithNormals(float*& out, const uint8_t* block, uint32_t count, SkinCursor& cursor) const
{
    const uint32_t weights = mpSkinData->GetWeightsPerVertex();
    const uint32_t perBlock = mpSkinData->GetVerticesPerBlock();
    const float* v = reinterpret_cast<const float*>(block);
    const float* w = reinterpret_cast<const float*>(block + perBlock * 24);
    // A chunk never outgrows its block, so the accumulator holds a block.
    float acc[(WiiSkinData::suBlockSize / 24) * 6];
    float* o = out;
    uint32_t left = count;
    while (left > 0)
    {
        const uint32_t chunk = NextChunk(cursor, *mpSkinData, weights, left);
        if (chunk == 0)
            break;
        for (uint32_t i = 0; i < chunk * 6; ++i)
            acc[i] = 0.0f;
        for (uint32_t k = 0; k < weights; ++k)
        {
            const float* m = sgBoneMatrixArray[cursor.bone[k]].m;
            const float* p = v;
            float* a = acc;
            for (uint32_t i = 0; i < chunk; ++i, p += 6, a += 6)
            {
                const float s = w[i * weights + k];
                a[0] += s * (p[0] * m[0] + p[1] * m[4] + p[2] * m[8] + m[12]);
                a[1] += s * (p[0] * m[1] + p[1] * m[5] + p[2] * m[9] + m[13]);
                a[2] += s * (p[0] * m[2] + p[1] * m[6] + p[2] * m[10] + m[14]);
                a[3] += s * (p[3] * m[0] + p[4] * m[4] + p[5] * m[8]);
                a[4] += s * (p[3] * m[1] + p[4] * m[5] + p[5] * m[9]);
                a[5] += s * (p[3] * m[2] + p[4] * m[6] + p[5] * m[10]);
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
        v += chunk * 6;
        w += chunk * weights;
        left -= chunk;
    }
    const auto bytes = static_cast<uint32_t>((o - out) * sizeof(float));
    out = o;
    return bytes;
}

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
    SkinCursor cursor;
    const uint32_t perBlock = mpSkinData->GetVerticesPerBlock();
    const uint8_t* block = mpSkinData->GetBlocks();
    uint32_t bytes = 0;
    for (uint32_t remaining = mpSkinData->GetVertexCount(); remaining > 0; block += WiiSkinData::suBlockSize)
    {
        const uint32_t count = remaining < perBlock ? remaining : perBlock;
        bytes += (this->*routine)(out, block, count, cursor);
        remaining -= count;
    }
    return bytes;
}

} // namespace Qorv
