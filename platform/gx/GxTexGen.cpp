/*
 * Records texture-coordinate, indirect and swap settings as commands, rebuilds them as state on
 * the reading side, and does the matching arithmetic on the CPU. The setters put their arguments
 * as 32-bit words into space from ReserveCommand and check no ranges. TrackIndirect takes the
 * commands one at a time and stores the words in an IndirectState; the bounds are applied there.
 * The word order of a setter and of its case in TrackIndirect must therefore change together. The
 * Eval functions share no state and work only on what they are passed.
 */
#include "platform/gx/GxTexGen.h"

#include <cmath>
#include <cstring>
#include <initializer_list>

namespace Qorv {
namespace Gx {

namespace {

// Float arguments travel in the command words as bit patterns, so 1.0f goes in as 0x3F800000 and
// bitsFloat gives back exactly the same value. A plain conversion to uint32_t would lose the
// fraction and the sign.
uint32_t floatBits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

float bitsFloat(uint32_t bits)
{
    float value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

void emitTexGen(ECommand kind, std::initializer_list<uint32_t> args)
{
    // When no space is given the command is dropped without a report, so callers cannot tell that
    // a setting was lost.
    if (uint32_t* at = ReserveCommand(kind, static_cast<uint32_t>(args.size())))
        for (uint32_t word : args)
            *at++ = word;
}

} // namespace

// The payload is 13 words: the slot, then the 12 floats row by row. The copy relies on the rows
// lying together in memory, as a two-dimensional array does.
void LoadTexMtxImm3x4(const float rows[3][4], uint32_t slot)
{
    if (uint32_t* at = ReserveCommand(kCmdLoadTexMtx, 13))
    {
        at[0] = slot;
        std::memcpy(at + 1, rows, 12 * sizeof(float));
    }
}

void SetTexCoordGen2(uint32_t coord, ETexGenType type, ETexGenSrc source, uint32_t matrixSlot)
{
    emitTexGen(kCmdSetTexCoordGen2, {coord, type, source, matrixSlot});
}

void SetIndTexOrder(uint32_t indStage, uint32_t texCoord, uint32_t texMap)
{
    emitTexGen(kCmdSetIndTexOrder, {indStage, texCoord, texMap});
}

void SetIndTexMtx(uint32_t matrix, const float offsets[2][3], int32_t exponent)
{
    // The exponent comes before the six matrix values, which is the order TrackIndirect reads. A
    // negative exponent survives the cast: -1 travels as 0xFFFFFFFF and is cast back to int32_t
    // there.
    emitTexGen(kCmdSetIndTexMtx, {matrix, static_cast<uint32_t>(exponent), floatBits(offsets[0][0]),
                                  floatBits(offsets[0][1]), floatBits(offsets[0][2]), floatBits(offsets[1][0]),
                                  floatBits(offsets[1][1]), floatBits(offsets[1][2])});
}

void SetNumIndStages(uint32_t count)
{
    emitTexGen(kCmdSetNumIndStages, {count});
}

void SetTevIndirect(uint32_t tevStage, uint32_t indStage, EIndTexFormat format, EIndTexBias bias, uint32_t matrix)
{
    emitTexGen(kCmdSetTevIndirect, {tevStage, indStage, format, bias, matrix});
}

// A stage counts as direct when its matrix is kIndTexMtxNone; the other arguments only fill the
// command.
void SetTevDirect(uint32_t tevStage)
{
    SetTevIndirect(tevStage, 0, kItf8, kItbNone, kIndTexMtxNone);
}

void SetTevSwapMode(uint32_t stage, ETevSwapSel rasTable, ETevSwapSel texTable)
{
    emitTexGen(kCmdSetTevSwapMode, {stage, rasTable, texTable});
}

void SetTevSwapModeTable(ETevSwapSel table, ETevColorChan red, ETevColorChan green, ETevColorChan blue,
                         ETevColorChan alpha)
{
    emitTexGen(kCmdSetTevSwapModeTable, {table, red, green, blue, alpha});
}

// The state is cumulative: each command changes only its own entry, so commands must be passed in
// the order they were recorded. Entries with an index out of range are ignored, while counts are
// clamped and table selectors are masked.
void TrackIndirect(IndirectState& state, const Command& command)
{
    const uint32_t* a = command.mauArgs;
    switch (static_cast<uint32_t>(command.meKind))
    {
        case static_cast<uint32_t>(kCmdSetTexCoordGen2):
            if (a[0] < kMaxTexGens)
            {
                state.maaTexGen[a[0]][0] = static_cast<uint8_t>(a[1]);
                state.maaTexGen[a[0]][1] = static_cast<uint8_t>(a[2]);
                state.mauTexGenSlot[a[0]] = a[3];
            }
            break;
        case static_cast<uint32_t>(kCmdSetTexCoordGen):
            if (a[0] < kMaxTexGens)
            {
                // This command carries only a slot. Type and source have to be set here as well,
                // or an earlier kCmdSetTexCoordGen2 for the same coordinate would leave its own
                // behind.
                state.maaTexGen[a[0]][0] = kTgMtx2x4;
                state.maaTexGen[a[0]][1] = kTgTex0;
                state.mauTexGenSlot[a[0]] = a[1];
            }
            break;
        case static_cast<uint32_t>(kCmdSetNumTexGens):
            // The clamp keeps the count usable as a loop bound over maaTexGen: a request for 12 is
            // stored as 8.
            state.muNumTexGens = a[0] < kMaxTexGens ? a[0] : kMaxTexGens;
            break;
        case static_cast<uint32_t>(kCmdSetIndTexOrder):
            if (a[0] < kMaxIndStages)
                state.maIndStages[a[0]] = {static_cast<uint8_t>(a[1]), static_cast<uint8_t>(a[2])};
            break;
        case static_cast<uint32_t>(kCmdSetIndTexMtx):
            // Matrix numbers start at 1 because 0 means none, so they are one more than the array
            // index: matrix 2 is kept at index 1.
            if (a[0] >= kIndTexMtx0 && a[0] < kIndTexMtx0 + 3)
            {
                const uint32_t m = a[0] - kIndTexMtx0;
                state.maiIndExponent[m] = static_cast<int32_t>(a[1]);
                // The six values follow the matrix number and the exponent, row by row: i = 4
                // reads a[6] into row 1, column 1.
                for (uint32_t i = 0; i < 6; ++i)
                    state.maaafIndMtx[m][i / 3][i % 3] = bitsFloat(a[2 + i]);
            }
            break;
        case static_cast<uint32_t>(kCmdSetNumIndStages):
            state.muNumIndStages = a[0] < kMaxIndStages ? a[0] : kMaxIndStages;
            break;
        case static_cast<uint32_t>(kCmdSetTevIndirect):
            // The format in a[2] is not kept; the bias and matrix come from a[3] and a[4].
            if (a[0] < kMaxTevStages)
                state.maTevInd[a[0]] = {static_cast<uint8_t>(a[1]), static_cast<uint8_t>(a[3]),
                                        static_cast<uint8_t>(a[4])};
            break;
        case static_cast<uint32_t>(kCmdSetTevSwapMode):
            if (a[0] < kMaxTevStages)
            {
                // The mask keeps the selector inside the four swap tables, which are indexed by
                // it.
                state.maaSwap[a[0]][0] = static_cast<uint8_t>(a[1] & 3);
                state.maaSwap[a[0]][1] = static_cast<uint8_t>(a[2] & 3);
            }
            break;
        case static_cast<uint32_t>(kCmdSetTevSwapModeTable):
            for (uint32_t i = 0; i < 4; ++i)
                state.maaSwapTable[a[0] & 3][i] = static_cast<uint8_t>(a[1 + i] & 3);
            break;
        default:
            break;
    }
}

// The matrix is read row by row, four floats each, so rows must hold 12 floats for kTgMtx3x4 and 8
// for kTgMtx2x4.
void EvalTexGen(const float* rows, ETexGenType type, const float source[3], float out[2])
{
    const float v[4] = {source[0], source[1], source[2], 1.0f};
    float r[3];
    const uint32_t count = type == kTgMtx3x4 ? 3 : 2;
    for (uint32_t i = 0; i < count; ++i)
        r[i] = rows[4 * i] * v[0] + rows[4 * i + 1] * v[1] + rows[4 * i + 2] * v[2] + rows[4 * i + 3] * v[3];
    if (type == kTgMtx3x4)
    {
        // A q of zero is replaced by 1 to avoid dividing by zero, which leaves s and t undivided.
        // Otherwise a result of (2, 4, 2) gives (1, 2).
        const float q = r[2] != 0.0f ? r[2] : 1.0f;
        out[0] = r[0] / q;
        out[1] = r[1] / q;
        return;
    }
    out[0] = r[0];
    out[1] = r[1];
}

void EvalIndirectOffset(const uint8_t texel[2], EIndTexBias bias, const float offsets[2][3], int32_t exponent,
                        float out[2])
{
    float v[2];
    for (int i = 0; i < 2; ++i)
    {
        // Bit 0 of the bias belongs to the first component and bit 1 to the second. A byte of 200
        // becomes 72 when biased and -56 when read as signed.
        const bool biased = (bias >> i) & 1;
        v[i] = biased ? static_cast<float>(texel[i]) - 128.0f : static_cast<float>(static_cast<int8_t>(texel[i]));
    }
    // The exponent may be negative: -1 halves the offset and 3 multiplies it by 8.
    const float scale = std::ldexp(1.0f, exponent);
    for (int row = 0; row < 2; ++row)
        out[row] = (offsets[row][0] * v[0] + offsets[row][1] * v[1]) * scale;
}

// The arrays must not overlap, because out is written while in is still being read. With the table
// {1, 1, 1, 3} green lands in all three colours and alpha stays.
void EvalSwap(const uint8_t in[4], const uint8_t table[4], uint8_t out[4])
{
    for (int i = 0; i < 4; ++i)
        out[i] = in[table[i] & 3];
}

} // namespace Gx
} // namespace Qorv
