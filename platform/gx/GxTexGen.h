#pragma once
// Texture-coordinate generation from texture coordinates, positions or
// normals through 2 x 4 or 3 x 4 matrices, indirect texture stages and TEV
// swap tables: recorded for the backends, with the arithmetic they follow
// (the Eval functions) kept here so both sides agree.
//
// - A 2 x 4 matrix maps (x, y, z, 1) to (s, t); a 3 x 4 matrix to (s, t, q)
//   and the coordinate is (s / q, t / q) (projective).
// - Sources: texture coordinate 0 as (u, v, 1, 1), the position (x, y, z, 1)
//   or the normal (x, y, z, 1) as the vertex gives them: the matrix carries
//   any transform to view space.
// - A coordinate at or past the generation count is texture coordinate 0.
// - Indirect: the first two bytes of an indirect texel, less 128 where the
//   stage biases that component (else taken as signed 8-bit), multiplied by
//   the 2 x 3 indirect matrix (third column unused here) and by 2^exponent,
//   give an offset in texels of the texture the TEV stage samples; it is
//   added to the stage's generated coordinate.
#include "platform/gx/Gx.h"

#include <cstdint>

namespace Qorv {
namespace Gx {

enum ETexGenType : uint32_t
{
    kTgMtx3x4 = 0,
    kTgMtx2x4 = 1,
};

enum ETexGenSrc : uint32_t
{
    kTgPos = 0,
    kTgNrm = 1,
    kTgTex0 = 4,
};

enum EIndTexFormat : uint32_t
{
    kItf8 = 0,
};

enum EIndTexBias : uint32_t
{
    kItbNone = 0,
    kItbS = 1,
    kItbT = 2,
    kItbST = 3,
};

enum ETevSwapSel : uint32_t
{
    kTevSwap0 = 0,
    kTevSwap1 = 1,
    kTevSwap2 = 2,
    kTevSwap3 = 3,
};

enum ETevColorChan : uint32_t
{
    kChRed = 0,
    kChGreen = 1,
    kChBlue = 2,
    kChAlpha = 3,
};

constexpr uint32_t kMaxIndStages = 4;
constexpr uint32_t kMaxTexGens = 8;
// Texture matrix slots of LoadTexMtxImm and the texture coordinate generators.
constexpr uint32_t kTexMtx0 = 0;
constexpr uint32_t kTexMtx1 = 1;
constexpr uint32_t kTexMtx2 = 2;
constexpr uint32_t kIndTexMtxNone = 0;
constexpr uint32_t kIndTexMtx0 = 1;

// The calls below record kCmdSetTexCoordGen2 to kCmdSetTevSwapModeTable (Gx.h).

// Loads a 3 x 4 matrix (kCmdLoadTexMtx with 12 values).
void LoadTexMtxImm3x4(const float rows[3][4], uint32_t slot);
void SetTexCoordGen2(uint32_t coord, ETexGenType type, ETexGenSrc source, uint32_t matrixSlot);
void SetIndTexOrder(uint32_t indStage, uint32_t texCoord, uint32_t texMap);
// offsets: 2 x 3, each scaled by 2^exponent.
void SetIndTexMtx(uint32_t matrix, const float offsets[2][3], int32_t exponent);
void SetNumIndStages(uint32_t count);
void SetTevIndirect(uint32_t tevStage, uint32_t indStage, EIndTexFormat format, EIndTexBias bias, uint32_t matrix);
void SetTevDirect(uint32_t tevStage);
void SetTevSwapMode(uint32_t stage, ETevSwapSel rasTable, ETevSwapSel texTable);
void SetTevSwapModeTable(ETevSwapSel table, ETevColorChan red, ETevColorChan green, ETevColorChan blue,
                         ETevColorChan alpha);

// The library's swap tables at start-up: as is, then red, green and blue
// each copied to the three colours (alpha kept).
constexpr uint8_t kDefaultSwapTables[4][4] = {{0, 1, 2, 3}, {0, 0, 0, 3}, {1, 1, 1, 3}, {2, 2, 2, 3}};

// The indirect and swap state the commands above leave, for backends.
struct IndirectState
{
    struct SIndStage
    {
        uint8_t muTexCoord = kTexCoordNull;
        uint8_t muTexMap = kTexMapNull;
    };
    struct STevInd
    {
        uint8_t muIndStage = 0;
        uint8_t muBias = kItbNone;
        uint8_t muMatrix = kIndTexMtxNone; // none: direct
    };
    uint32_t muNumIndStages = 0;
    SIndStage maIndStages[kMaxIndStages];
    float maaafIndMtx[3][2][3] = {};
    int32_t maiIndExponent[3] = {};
    STevInd maTevInd[kMaxTevStages];
    uint8_t maaSwap[kMaxTevStages][2] = {}; // ras, tex table
    uint8_t maaSwapTable[4][4] = {{0, 1, 2, 3}, {0, 0, 0, 3}, {1, 1, 1, 3}, {2, 2, 2, 3}};
    // coordinate: type, source, matrix slot (kSetTexCoordGen too: 2 x 4 from coordinate 0)
    uint32_t muNumTexGens = 0;
    uint8_t maaTexGen[kMaxTexGens][2] = {{kTgMtx2x4, kTgTex0}, {kTgMtx2x4, kTgTex0}, {kTgMtx2x4, kTgTex0},
                                         {kTgMtx2x4, kTgTex0}, {kTgMtx2x4, kTgTex0}, {kTgMtx2x4, kTgTex0},
                                         {kTgMtx2x4, kTgTex0}, {kTgMtx2x4, kTgTex0}};
    uint32_t mauTexGenSlot[kMaxTexGens] = {kIdentityTexMtx, kIdentityTexMtx, kIdentityTexMtx, kIdentityTexMtx,
                                           kIdentityTexMtx, kIdentityTexMtx, kIdentityTexMtx, kIdentityTexMtx};
};
void TrackIndirect(IndirectState& state, const Command& command);

// (s, t) of a source vector (x, y, z) through rows, 2 or 3 of them.
void EvalTexGen(const float* rows, ETexGenType type, const float source[3], float out[2]);
// The coordinate offset of an indirect texel's first two bytes.
void EvalIndirectOffset(const uint8_t texel[2], EIndTexBias bias, const float offsets[2][3], int32_t exponent,
                        float out[2]);
// A colour's bytes rearranged through a swap table (red, green, blue, alpha sources).
void EvalSwap(const uint8_t in[4], const uint8_t table[4], uint8_t out[4]);

} // namespace Gx
} // namespace Qorv
