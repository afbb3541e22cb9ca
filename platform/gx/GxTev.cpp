/*
 * Reduces the pipeline state to a compact ProgramKey, finds programs by that key and generates
 * their GLSL vertex and fragment source from it. Packing keeps what shapes the source and drops
 * what cannot, so states that differ only in colours, matrices or other uniform values share a
 * program. The generators see the key alone, which means each packing function and the code that
 * unpacks its bits must change together. ProgramCache stores keys with program indexes and
 * remembers which program followed another after a stage change.
 */
#include "platform/gx/GxTev.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace Qorv {
namespace Gx {

namespace {

// Operation in bits 0 to 3, bias in 4 and 5, scale in 6 and 7, clamp in 8, destination register in
// 9 and 10. Scale 1 with clamp and the rest 0 gives 0x40 + 0x100 = 0x140. The stage functions read
// the fields at these places.
uint64_t packOp(const uint8_t* op)
{
    return uint64_t(op[0] & 0xF) | uint64_t(op[1] & 3) << 4 | uint64_t(op[2] & 3) << 6 | uint64_t(op[3] ? 1 : 0) << 8 |
           uint64_t(op[4] & 3) << 9;
}

TevStage stageOf(const ProgramKey& key, uint32_t index)
{
    TevStage stage;
    // The key holds a stage as raw bytes, so TevStage must stay trivially copyable and fit into
    // the key's words for one stage.
    std::memcpy(&stage, key.maaStages[index], sizeof(TevStage));
    return stage;
}

// A disabled channel depends on its material source only.
uint64_t packChannel(const ChanCtrl& c)
{
    // The other settings are left out because an unlit channel's source does not use them; keeping
    // them would make separate keys for identical programs.
    if (!c.mbEnabled)
        return uint64_t(c.meMaterialSrc & 1) << 2;
    // Fifteen bits: enabled 0, ambient source 1, material source 2, light mask 3 to 10, diffuse 11
    // and 12, attenuation 13 and 14. Light 0 alone with diffuse 2 and attenuation 1 gives 1 + 8 +
    // 0x1000 + 0x2000 = 0x3009.
    return 1u | uint64_t(c.meAmbientSrc & 1) << 1 | uint64_t(c.meMaterialSrc & 1) << 2 |
           uint64_t(c.muLightMask & 0xFF) << 3 | uint64_t(c.meDiffuse & 3) << 11 | uint64_t(c.meAttn & 3) << 13;
}

uint64_t packAlphaAndFog(const State& state)
{
    // The first compare goes to bits 7 to 9, the second to 10 to 12 and the operator to 13 and 14,
    // where GenerateFragmentSource reads them. The reference values stay out of the key because
    // the shader takes them from uAlphaRef.
    return uint64_t(state.meAlphaComp0 & 7) << 7 | uint64_t(state.meAlphaComp1 & 7) << 10 |
           uint64_t(state.meAlphaOp & 3) << 13;
}

// One stage that multiplies texture by rasterised colour: with a and d zero, b the texture and c
// the raster colour, d + lerp8(a, b, c) comes to texture x raster / 255, and alpha works the same
// way.
ProgramKey makeFixedKey()
{
    ProgramKey key;
    TevStage stage;
    const uint8_t colourIn[4] = {kCcZero, kCcTexC, kCcRasC, kCcZero};
    const uint8_t alphaIn[4] = {kCaZero, kCaTexA, kCaRasA, kCaZero};
    std::memcpy(stage.mauColorIn, colourIn, 4);
    std::memcpy(stage.mauAlphaIn, alphaIn, 4);
    stage.muTexCoord = 0;
    stage.muTexMap = 0;
    stage.muChannel = kChannelColor0A0;
    key.muHeader = 1u | 1u << 5;
    // Entries 0 and 2 are the colour and alpha of the first pair; entry 2 starts at bit 2 x 15 =
    // 30.
    key.muChannels = packChannel(ChanCtrl()) | packChannel(ChanCtrl()) << 30;
    PackProgramKeyStage(stage, 0, key);
    return key;
}

const ProgramKey kFixedKey = makeFixedKey();

// Texturing key fields (PackTexturingKey).
constexpr uint64_t kSourceTex0 = 0, kSourcePos = 1, kSourceNrm = 2;

// The texturing words of a key spread into one field per value, so that both generators read the
// same decoding.
struct STexturing
{
    uint32_t mauSource[kMaxTexGens];
    uint32_t muIndStages;
    uint32_t mauIndCoord[kMaxIndStages]; // 0xF: none
    uint32_t mauIndMap[kMaxIndStages];   // 0xF: none
    uint32_t maaTable[4][4];
    uint32_t mauIndMatrix[kMaxTevStages]; // 0: direct, else the matrix from 1
    // Has a meaning only where mauIndMatrix is not 0, as has the bias below.
    uint32_t mauIndStage[kMaxTevStages];
    // Bit 0 biases the first offset component, bit 1 the second.
    uint32_t mauIndBias[kMaxTevStages];
    uint32_t mauRasSwap[kMaxTevStages];
    uint32_t mauTexSwap[kMaxTevStages];
};

// The inverse of PackTexturingKey: shifts and masks here must match the ones there.
STexturing unpackTexturing(const ProgramKey& key)
{
    const uint64_t* w = key.mauTexturing;
    STexturing t;
    for (uint32_t coord = 0; coord < kMaxTexGens; ++coord)
        t.mauSource[coord] = static_cast<uint32_t>(w[0] >> (2 * coord)) & 3;
    // The stage count takes bits 16 to 18, and from bit 19 each indirect stage has eight bits,
    // coordinate in the low four and map in the high four.
    t.muIndStages = static_cast<uint32_t>(w[0] >> 16) & 7;
    for (uint32_t i = 0; i < kMaxIndStages; ++i)
    {
        t.mauIndCoord[i] = static_cast<uint32_t>(w[0] >> (19 + 8 * i)) & 0xF;
        t.mauIndMap[i] = static_cast<uint32_t>(w[0] >> (23 + 8 * i)) & 0xF;
    }
    // Swap entries are stored XORed with the defaults, so a zero word means the default tables.
    // Where the default is 2, stored bits 3 give 2 ^ 3 = 1.
    for (uint32_t table = 0; table < 4; ++table)
        for (uint32_t c = 0; c < 4; ++c)
            t.maaTable[table][c] =
                (static_cast<uint32_t>(w[1] >> (8 * table + 2 * c)) & 3) ^ kDefaultSwapTables[table][c];
    for (uint32_t stage = 0; stage < kMaxTevStages; ++stage)
    {
        // Ten stages of six bits fit into a word, so stage 12 is read from w[3], bits 12 to 17.
        const auto bits = static_cast<uint32_t>(w[2 + stage / 10] >> (6 * (stage % 10))) & 0x3F;
        t.mauIndMatrix[stage] = bits & 3;
        t.mauIndStage[stage] = (bits >> 2) & 3;
        t.mauIndBias[stage] = (bits >> 4) & 3;
        const auto swap = static_cast<uint32_t>(w[4] >> (4 * stage)) & 0xF;
        t.mauRasSwap[stage] = swap & 3;
        t.mauTexSwap[stage] = swap >> 2;
    }
    return t;
}

// ".rgba" rearranged by a swap table; empty for the identity.
std::string swizzle(const uint32_t table[4])
{
    if (table[0] == 0 && table[1] == 1 && table[2] == 2 && table[3] == 3)
        return "";
    // A table of {0, 0, 0, 3} gives ".rrra".
    std::string out = ".";
    for (int c = 0; c < 4; ++c)
        out += "rgba"[table[c] & 3];
    return out;
}

// Source text helpers.
void add(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
void add(std::string& out, const char* format, ...)
{
    // A formatted piece is cut after 511 characters, so long text has to be split over several
    // calls or appended to the string directly.
    char line[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof(line), format, args);
    va_end(args);
    out += line;
}

const char* colourArg(uint32_t arg)
{
    static const char* kArgs[16] = {"r0.rgb",     "ivec3(r0.a)", "r1.rgb",  "ivec3(r1.a)",  "r2.rgb",  "ivec3(r2.a)",
                                    "r3.rgb",     "ivec3(r3.a)", "tex.rgb", "ivec3(tex.a)", "ras.rgb", "ivec3(ras.a)",
                                    "ivec3(255)", "ivec3(128)",  "kon.rgb", "ivec3(0)"};
    // The mask lets callers pass the packed inputs shifted right by 4 for each argument, without
    // clearing the higher ones first.
    return kArgs[arg & 0xF];
}

const char* alphaArg(uint32_t arg)
{
    static const char* kArgs[8] = {"r0.a", "r1.a", "r2.a", "r3.a", "tex.a", "ras.a", "kon.a", "0"};
    // Same idea as colourArg, but alpha inputs are packed three bits apart.
    return kArgs[arg & 7];
}

// Konst fractions k / 8 of 255, rounded down.
int konstFraction(uint32_t selection)
{
    // Selection 0 gives 255, 4 gives 127 (127.5 cut) and 7 gives 31.
    return static_cast<int>((8 - selection) * 255 / 8);
}

// Below 8 the selection is a constant fraction. From kKSelK0R on, the low two bits name the
// register and every four selections move to the next component: six past kKSelK0R is uKonst[2].g.
// This needs kKSelK0R to be a multiple of four. Values outside the ranges give 0.
std::string konstColour(uint32_t sel)
{
    char text[48];
    if (sel < 8)
        std::snprintf(text, sizeof(text), "ivec3(%d)", konstFraction(sel));
    else if (sel >= kKSelK0 && sel <= kKSelK3)
        std::snprintf(text, sizeof(text), "uKonst[%u].rgb", sel - kKSelK0);
    else if (sel >= kKSelK0R && sel <= kKSelK3A)
        std::snprintf(text, sizeof(text), "ivec3(uKonst[%u].%c)", sel & 3, "rgba"[(sel - kKSelK0R) >> 2]);
    else
        std::snprintf(text, sizeof(text), "ivec3(0)");
    return text;
}

// Selections agree with konstColour except that a whole register, kKSelK0 to kKSelK3, supplies its
// alpha.
std::string konstAlpha(uint32_t sel)
{
    char text[48];
    if (sel < 8)
        std::snprintf(text, sizeof(text), "%d", konstFraction(sel));
    else if (sel >= kKSelK0R && sel <= kKSelK3A)
        std::snprintf(text, sizeof(text), "uKonst[%u].%c", sel & 3, "rgba"[(sel - kKSelK0R) >> 2]);
    else if (sel >= kKSelK0 && sel <= kKSelK3)
        std::snprintf(text, sizeof(text), "uKonst[%u].a", sel - kKSelK0);
    else
        std::snprintf(text, sizeof(text), "0");
    return text;
}

const char* biasText(uint32_t bias)
{
    return bias == kTevBiasAddHalf ? " + 128" : bias == kTevBiasSubHalf ? " - 128" : "";
}

// value scaled as the operation says, then clamped.
std::string scaled(const std::string& value, uint32_t scale, bool clamp)
{
    // The brackets make the scale apply to the sum with its bias, as in (cd + lerp8(ca, cb, cc) +
    // 128) * 2. Without them only the last term would be scaled.
    std::string s = "(" + value + ")";
    if (scale == kTevScale2)
        s += " * 2";
    else if (scale == kTevScale4)
        s += " * 4";
    else if (scale == kTevDivide2)
        s += " >> 1";
    // Unclamped results keep a signed range, so a later stage can take in negative values or
    // values above 255 through its d input.
    return std::string("clamp(") + s + (clamp ? ", 0, 255)" : ", -1024, 1023)");
}

// The packed value of a and b a compare mode looks at.
std::string comparand(const char* v, uint32_t op)
{
    // The low bit of a compare operation chooses between greater and equal, so clearing it lets
    // both share a case. In the widest form blue weighs most: b = 1, g = 2, r = 3 packs to 65536 +
    // 512 + 3 = 66051.
    switch (op & ~1u)
    {
        case kTevCompR8Gt:
            return std::string(v) + ".r";
        case kTevCompGR16Gt:
            return std::string("(") + v + ".g * 256 + " + v + ".r)";
        default:
            return std::string("(") + v + ".b * 65536 + " + v + ".g * 256 + " + v + ".r)";
    }
}

// Emits the colour half of a stage from four 4-bit inputs, a in the lowest bits, and the bits of
// packOp. Inputs a, b and c are clamped to 0 to 255, while d keeps the signed range of its
// register.
void addColourStage(std::string& out, uint32_t in, uint32_t opBits)
{
    const uint32_t op = opBits & 0xF, bias = (opBits >> 4) & 3, scale = (opBits >> 6) & 3;
    const bool clamp = (opBits >> 8) & 1;
    add(out, "        ivec3 ca = clamp(%s, 0, 255), cb = clamp(%s, 0, 255), cc = clamp(%s, 0, 255), cd = %s;\n",
        colourArg(in), colourArg(in >> 4), colourArg(in >> 8), colourArg(in >> 12));
    std::string value;
    if (op == kTevAdd || op == kTevSub)
        value = std::string("cd ") + (op == kTevAdd ? "+" : "-") + " lerp8(ca, cb, cc)" + biasText(bias);
    else
    {
        const bool equal = op & 1;
        // From this operation on, each channel is compared by itself: the bvec3 becomes 0 or 1 per
        // channel, and cc is added where it is 1. Lower operations make one comparison and add all
        // of cc or nothing.
        if (op >= kTevCompRGB8Gt)
            value = std::string("cd + cc * ivec3(") + (equal ? "equal" : "greaterThan") + "(ca, cb))";
        else
            value =
                "cd + ((" + comparand("ca", op) + (equal ? " == " : " > ") + comparand("cb", op) + ") ? cc : ivec3(0))";
    }
    // Scale applies to add and subtract; compare modes go out unscaled and leave the bias out too.
    // The test needs those two to be the lowest operation codes.
    add(out, "        res.rgb = %s;\n", scaled(value, op <= kTevSub ? scale : kTevScale1, clamp).c_str());
}

// Must follow addColourStage inside the same GLSL block, because the packed compare modes below
// refer to its ca and cb.
void addAlphaStage(std::string& out, uint32_t in, uint32_t opBits)
{
    const uint32_t op = opBits & 0xF, bias = (opBits >> 4) & 3, scale = (opBits >> 6) & 3;
    const bool clamp = (opBits >> 8) & 1;
    add(out, "        int aa = clamp(%s, 0, 255), ab = clamp(%s, 0, 255), ac = clamp(%s, 0, 255), ad = %s;\n",
        alphaArg(in), alphaArg(in >> 3), alphaArg(in >> 6), alphaArg(in >> 9));
    std::string value;
    if (op == kTevAdd || op == kTevSub)
        value = std::string("ad ") + (op == kTevAdd ? "+" : "-") + " lerp8(aa, ab, ac)" + biasText(bias);
    else
    {
        const char* relation = (op & 1) ? " == " : " > ";
        // From this operation on, alpha compares its own inputs aa and ab; the lower ones compare
        // the colour inputs and use the outcome to add ac.
        if (op >= kTevCompRGB8Gt)
            value = std::string("ad + ((aa") + relation + "ab) ? ac : 0)";
        else
            value = "ad + ((" + comparand("ca", op) + relation + comparand("cb", op) + ") ? ac : 0)";
    }
    add(out, "        res.a = %s;\n", scaled(value, op <= kTevSub ? scale : kTevScale1, clamp).c_str());
}

// The text is itself a printf format whose %d becomes the index of the reference value. The
// constant entries have no %d, and an extra argument to printf does no harm.
const char* compareText(uint32_t function)
{
    static const char* kText[8] = {"false",
                                   "a < uAlphaRef[%d]",
                                   "a == uAlphaRef[%d]",
                                   "a <= uAlphaRef[%d]",
                                   "a > uAlphaRef[%d]",
                                   "a != uAlphaRef[%d]",
                                   "a >= uAlphaRef[%d]",
                                   "true"};
    return kText[function & 7];
}

const char* rasterised(uint32_t channel)
{
    // The colour, alpha and pair names of a channel all give the full four components; the stage
    // inputs then pick rgb or a. An unknown channel reads as 0.
    switch (channel)
    {
        case kChannelColor0:
        case kChannelAlpha0:
        case kChannelColor0A0:
            return "q8(vColor0)";
        case kChannelColor1:
        case kChannelAlpha1:
        case kChannelColor1A1:
            return "q8(vColor1)";
        default:
            return "ivec4(0)";
    }
}

} // namespace

// Compares stages up to the count and no further: two keys with 2 stages are equal even if slot 5
// holds different leftovers. Taking the count from a suffices, as the headers were found equal
// before.
inline bool SameKey(const ProgramKey& a, const ProgramKey& b)
{
    if (a.muHeader != b.muHeader || a.muChannels != b.muChannels)
        return false;
    for (uint32_t i = 0; i < kTexturingWords; ++i)
        if (a.mauTexturing[i] != b.mauTexturing[i])
            return false;
    const uint32_t stages = a.NumStages() <= kMaxTevStages ? a.NumStages() : kMaxTevStages;
    for (uint32_t i = 0; i < stages; ++i)
        if (a.maaStages[i][0] != b.maaStages[i][0] || a.maaStages[i][1] != b.maaStages[i][1] ||
            a.maaStages[i][2] != b.maaStages[i][2])
            return false;
    return true;
}

bool operator==(const ProgramKey& a, const ProgramKey& b)
{
    return SameKey(a, b);
}

// Tells which parts of a key a command can change, so that the others need no repacking: bit n for
// stage n, so a command for stage 3 gives 8. A stage index out of range gives 0, in line with
// Track, which ignores such a command. Colours, lights and matrices also give 0 because the
// programs read them as uniforms.
uint32_t ProgramKeyPartsOf(const Command& command)
{
    switch (command.meKind)
    {
        case kCmdSetTevOrder:
        case kCmdSetTevColorIn:
        case kCmdSetTevAlphaIn:
        case kCmdSetTevColorOp:
        case kCmdSetTevAlphaOp:
        case kCmdSetTevKColorSel:
        case kCmdSetTevKAlphaSel:
            return command.mauArgs[0] < kMaxTevStages ? 1u << command.mauArgs[0] : 0u;
        case kCmdSetChanCtrl:
            return kKeyChannels;
        case kCmdSetNumTevStages:
        case kCmdSetNumChans:
        case kCmdSetAlphaCompare:
        case kCmdSetFog:
            return kKeyHeader;
        default:
            return 0;
    }
}

// Rewrites the header and channel words named in parts and leaves a word not named as it was, so
// the key must already hold valid contents for it.
void UpdateProgramKeyHeader(const State& state, ProgramKey& key, uint32_t parts)
{
    if (parts & kKeyHeader)
    {
        // A count outside 1 to kMaxTevStages packs as 1, so the generated source has at least one
        // stage.
        const uint32_t stages =
            state.muNumTevStages >= 1 && state.muNumTevStages <= kMaxTevStages ? state.muNumTevStages : 1;
        key.muHeader =
            stages | uint64_t(state.muNumChans & 3) << 5 | packAlphaAndFog(state) | uint64_t(state.meFog & 0xF) << 16;
    }
    if (parts & kKeyChannels)
    {
        // Cleared first because the loop ORs the entries in. Four entries of 15 bits fill 60 bits,
        // entry i starting at bit 15 x i.
        key.muChannels = 0;
        for (uint32_t i = 0; i < 4; ++i)
            key.muChannels |= packChannel(state.maChan[i]) << (15 * i);
    }
}

// Packs what the generators need to know about coordinates, indirect stages and swaps. Settings
// without effect are written as 0 or as one common code, so that they do not split equal programs
// into several keys.
void PackTexturingKey(const IndirectState& state, uint32_t numTevStages, uint64_t words[kTexturingWords])
{
    for (uint32_t i = 0; i < kTexturingWords; ++i)
        words[i] = 0;
    for (uint32_t coord = 0; coord < state.muNumTexGens && coord < kMaxTexGens; ++coord)
    {
        // Positions and normals have codes of their own; any other source is packed as
        // kSourceTex0, which is 0.
        const uint32_t source = state.maaTexGen[coord][1];
        const uint64_t code = source == kTgPos ? kSourcePos : source == kTgNrm ? kSourceNrm : kSourceTex0;
        words[0] |= code << (2 * coord);
    }
    const uint32_t indStages = state.muNumIndStages < kMaxIndStages ? state.muNumIndStages : kMaxIndStages;
    words[0] |= uint64_t(indStages) << 16;
    for (uint32_t i = 0; i < indStages; ++i)
    {
        // A coordinate or map out of range becomes 0xF, for which the fragment source emits no
        // lookup. Stage 1 with coordinate 2 and map 9 packs 0xF2 at bit 27.
        const uint32_t coord = state.maIndStages[i].muTexCoord, map = state.maIndStages[i].muTexMap;
        words[0] |= uint64_t((coord < kMaxTexGens ? coord : 0xF) | (map < 8 ? map : 0xF) << 4) << (19 + 8 * i);
    }
    for (uint32_t table = 0; table < 4; ++table)
        for (uint32_t c = 0; c < 4; ++c)
            words[1] |= uint64_t((state.maaSwapTable[table][c] ^ kDefaultSwapTables[table][c]) & 3)
                        << (8 * table + 2 * c);
    const uint32_t stages = numTevStages <= kMaxTevStages ? numTevStages : kMaxTevStages;
    for (uint32_t stage = 0; stage < stages; ++stage)
    {
        const IndirectState::STevInd& ind = state.maTevInd[stage];
        // A stage is indirect if it names one of the three matrices and an indirect stage within
        // the count. Otherwise its six bits stay 0, so a leftover bias or stage number on a direct
        // stage does not change the key.
        const bool indirect =
            ind.muMatrix >= kIndTexMtx0 && ind.muMatrix < kIndTexMtx0 + 3 && ind.muIndStage < indStages;
        if (indirect)
        {
            const uint64_t bits =
                uint64_t(ind.muMatrix) | uint64_t(ind.muIndStage & 3) << 2 | uint64_t(ind.muBias & 3) << 4;
            words[2 + stage / 10] |= bits << (6 * (stage % 10));
        }
        // Packed for direct stages too, as swaps apply to them as well: raster table in the low
        // two bits, texture table above.
        words[4] |= uint64_t((state.maaSwap[stage][0] & 3) | (state.maaSwap[stage][1] & 3) << 2) << (4 * stage);
    }
}

void PackProgramKey(const State& state, ProgramKey& key)
{
    UpdateProgramKey(state, key, kKeyAll);
}

void PackFixedProgramKey(const State& state, ProgramKey& key)
{
    key = kFixedKey;
    // An OR is enough, since makeFixedKey leaves the alpha compare bits at 0.
    key.muHeader |= packAlphaAndFog(state);
}

// Linear probing from the hash, wrapping at the end. The mask works because the slot count is a
// power of two, and the loop ends because Insert keeps slots free. Equal keys are not looked for.
void ProgramCache::_place(uint64_t hash, uint32_t words, uint32_t index)
{
    size_t at = static_cast<size_t>(hash) & (maSlots.size() - 1);
    while (maSlots[at].muIndex != kNone)
        at = (at + 1) & (maSlots.size() - 1);
    maSlots[at] = {hash, words, index};
}

// Appends the key to one flat array: header, channels, texturing words, then three words for each
// counted stage. The slot keeps an offset, not a pointer, so the array may reallocate. A key
// already present would be added a second time, so look it up before.
void ProgramCache::Insert(const ProgramKey& key, uint32_t index)
{
    const auto words = static_cast<uint32_t>(maWords.size());
    maWords.push_back(key.muHeader);
    maWords.push_back(key.muChannels);
    maWords.insert(maWords.end(), key.mauTexturing, key.mauTexturing + kTexturingWords);
    for (uint32_t i = 0; i < key.CountedStages(); ++i)
        maWords.insert(maWords.end(), key.maaStages[i], key.maaStages[i] + 3);
    ++muCount;
    // At most a quarter of the slots are taken, which keeps probes short. The first key makes 16
    // slots; the fifth (5 x 4 = 20 > 16) doubles them to 32.
    if (muCount * 4 > maSlots.size())
    {
        // Grow and place every key again.
        std::vector<SSlot> old(maSlots.empty() ? 16 : maSlots.size() * 2, SSlot{0, 0, kNone});
        old.swap(maSlots);
        for (const SSlot& slot : old)
            if (slot.muIndex != kNone)
                _place(slot.muHash, slot.muWords, slot.muIndex);
    }
    // Placed after any growth, so that the slot lands in the table that stays.
    _place(key.Hash(), words, index);
}

// Completes a miss that _selectByKey left in the cursor: once the new program has its index, the
// change that led to it is remembered, then muMissFrom is cleared so that it is not recorded
// again.
void ProgramCache::Insert(ProgramCursor& cursor, uint32_t index)
{
    _refreshHashes(cursor);
    Insert(cursor.mKey, index);
    if (cursor.muMissFrom != kNone)
        _remember(cursor.mKey, cursor.muMissStage, cursor.muMissFrom, index);
    cursor.muIndex = index;
    cursor.muMissFrom = kNone;
}

// Looks the whole key up. On a hit the step from missFrom is remembered at once; on a miss it is
// kept in the cursor until Insert supplies an index, and kNone is returned. A missFrom of kNone
// means there is no step to learn.
uint32_t ProgramCache::_selectByKey(ProgramCursor& cursor, uint32_t missFrom, uint32_t missStage)
{
    _refreshHashes(cursor);
    const uint32_t index = Find(cursor.mKey);
    if (index != kNone && missFrom != kNone)
        _remember(cursor.mKey, missStage, missFrom, index);
    cursor.muIndex = index;
    cursor.muMissFrom = index == kNone ? missFrom : kNone;
    cursor.muMissStage = missStage;
    return index;
}

// Records that, coming from program from, setting this stage to its present words leads to program
// to. Each entry keeps two such pairs for the same stage contents.
void ProgramCache::_remember(const ProgramKey& key, uint32_t stage, uint32_t from, uint32_t to)
{
    const uint64_t* words = key.maaStages[stage];
    // The stage number goes into the top byte of the third word, so equal contents in different
    // stages stay apart. That byte has to be 0 in the stage's own words.
    const uint64_t tagged = words[2] | uint64_t(stage) << 56;
    STransition& t = maTransitions[_transitionAt(words[0], words[1], tagged)];
    // Other stage contents sharing this place are evicted, and the entry is reset so that their
    // pairs are not read as belonging to the new words.
    if (t.mauWords[0] != words[0] || t.mauWords[1] != words[1] || t.mauWords[2] != tagged)
    {
        t = STransition();
        t.mauWords[0] = words[0];
        t.mauWords[1] = words[1];
        t.mauWords[2] = tagged;
    }
    // The newest in front; the older of the two makes way.
    t.mauFrom[1] = t.mauFrom[0];
    t.mauTo[1] = t.mauTo[0];
    t.mauFrom[0] = from;
    t.mauTo[0] = to;
}

// Lighting per vertex. A channel with lighting off is its material colour;
// lit, it is material x clamp(ambient + sum over its lights of
// colour x diffuse x attenuation, 0, 1), with
//   diffuse: none 1, sign N.L, clamp max(0, N.L);
//   spot attenuation: max(0, a0 + a1 c + a2 c^2) / (k0 + k1 d + k2 d^2),
//     c the cosine between the light's direction and the light-to-vertex ray,
//     d the distance to the light;
//   specular attenuation: with c = max(0, N.H) (H the light's direction field)
//     max(0, a0 + a1 c + a2 c^2) / (k0 + k1 c + k2 c^2), 0 when N.L <= 0.
// A directional light is a point far away against its direction.
std::string GenerateVertexSource(const ProgramKey& key)
{
    // The fixed part of the source, left open inside main. The depth line maps 0 to w onto
    // OpenGL's -w to w: z = 0 gives -w and z = w gives w. A zero normal stays zero, since
    // normalising it would be undefined.
    std::string out = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aTexCoord;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec3 aNormal;
uniform mat4 uProjection;
uniform mat4 uModel;
uniform mat3 uNormalMtx;
uniform vec4 uAmb[2];
uniform vec4 uMat[2];
uniform vec3 uLightPos[8];
uniform vec3 uLightDir[8];
uniform vec4 uLightColor[8];
uniform vec3 uLightA[8];
uniform vec3 uLightK[8];
uniform vec4 uTexMtx[24];
out vec2 vTexCoord;
out vec4 vColor0;
out vec4 vColor1;
out float vEyeZ;
vec4 lit(int i, vec3 P, vec3 N, int diffuse, int attn)
{
    vec3 toLight = uLightPos[i] - P;
    float d = length(toLight);
    vec3 L = d > 0.0 ? toLight / d : vec3(0.0, 0.0, 1.0);
    float nl = dot(N, L);
    float dif = diffuse == 0 ? 1.0 : diffuse == 1 ? nl : max(nl, 0.0);
    vec3 A = uLightA[i];
    vec3 K = uLightK[i];
    float att = 1.0;
    if (attn == 1)
    {
        float c = dot(-L, uLightDir[i]);
        float k = K.x + K.y * d + K.z * d * d;
        att = k > 0.0 ? max(0.0, A.x + A.y * c + A.z * c * c) / k : 0.0;
    }
    else if (attn == 0)
    {
        float c = max(dot(N, uLightDir[i]), 0.0);
        float k = K.x + K.y * c + K.z * c * c;
        att = nl > 0.0 && k > 0.0 ? max(0.0, A.x + A.y * c + A.z * c * c) / k : 0.0;
    }
    return uLightColor[i] * dif * att;
}
void main()
{
    vec4 view = uModel * vec4(aPosition, 1.0);
    vec4 clip = uProjection * view;
    gl_Position = vec4(clip.xy, 2.0 * clip.z - clip.w, clip.w);
    vTexCoord = aTexCoord;
    vEyeZ = -view.z;
    vec3 n = uNormalMtx * aNormal;
    vec3 N = dot(n, n) > 0.0 ? normalize(n) : vec3(0.0);
    vec3 P = view.xyz;
    vec4 chan[4];
)";
    // Coordinates from positions and normals are made here and divided per pixel.
    const STexturing texturing = unpackTexturing(key);
    // Gathered apart because main is already open in the text, while outputs have to be declared
    // at global scope.
    std::string declarations;
    for (uint32_t coord = 0; coord < kMaxTexGens; ++coord)
    {
        const uint32_t source = texturing.mauSource[coord];
        if (source == kSourceTex0)
            continue;
        add(declarations, "out vec3 vGen%u;\n", coord);
        // Each coordinate has a block of its own, so src can be declared again.
        add(out, "    {\n        vec4 src = vec4(%s, 1.0);\n", source == kSourcePos ? "aPosition" : "aNormal");
        add(out, "        vGen%u = vec3(dot(uTexMtx[%u], src), dot(uTexMtx[%u], src), dot(uTexMtx[%u], src));\n    }\n",
            coord, 3 * coord, 3 * coord + 1, 3 * coord + 2);
    }
    // The anchor must stay in the text above word for word: if it were not found, insert would
    // throw std::out_of_range.
    out.insert(out.find("out vec2 vTexCoord;"), declarations);
    const uint32_t numChans = (key.muHeader >> 5) & 3;
    for (uint32_t i = 0; i < 4; ++i)
    {
        const uint32_t c = static_cast<uint32_t>(key.muChannels >> (15 * i)) & 0x7FFF;
        // Entries 0 and 1 are colours, 2 and 3 alphas, so the low bit is the pair. With one
        // channel in use, entries 1 and 3 are set to 0.
        const uint32_t pair = i & 1;
        if (pair >= numChans)
        {
            add(out, "    chan[%u] = vec4(0.0);\n", i);
            continue;
        }
        const char* material = (c >> 2) & 1 ? "aColor" : (pair ? "uMat[1]" : "uMat[0]");
        if (!(c & 1))
        {
            add(out, "    chan[%u] = %s;\n", i, material);
            continue;
        }
        add(out, "    {\n        vec4 sum = %s;\n", (c >> 1) & 1 ? "aColor" : (pair ? "uAmb[1]" : "uAmb[0]"));
        // The lights are unrolled while generating, so the shader does not test the mask. With an
        // empty mask the sum is just the ambient colour.
        for (uint32_t light = 0; light < kMaxLights; ++light)
            if ((c >> (3 + light)) & 1)
                add(out, "        sum += lit(%u, P, N, %u, %u);\n", light, (c >> 11) & 3, (c >> 13) & 3);
        add(out, "        chan[%u] = %s * clamp(sum, 0.0, 1.0);\n    }\n", i, material);
    }
    out += "    vColor0 = vec4(chan[0].rgb, chan[2].a);\n    vColor1 = vec4(chan[1].rgb, chan[3].a);\n}\n";
    return out;
}

std::string GenerateFragmentSource(const ProgramKey& key)
{
    // The fixed part with its helpers. Stage arithmetic is done on integers, and lerp8 rounds to
    // nearest: between 0 and 255 at 128 it gives (32640 + 127) / 255 = 128. A zero divisor in a
    // projection is replaced by 1.
    std::string out = R"(#version 330 core
in vec2 vTexCoord;
in vec4 vColor0;
in vec4 vColor1;
in float vEyeZ;
uniform sampler2D uTex[8];
uniform int uTexBound;
uniform vec4 uTexMtx[24];
uniform vec3 uIndMtx[6];
uniform ivec4 uTevReg[4];
uniform ivec4 uKonst[4];
uniform int uAlphaRef[2];
uniform bool uAlphaTest;
uniform vec4 uFog;
uniform ivec4 uFogColor;
out vec4 oColor;
ivec4 q8(vec4 c)
{
    return ivec4(floor(clamp(c, 0.0, 1.0) * 255.0 + 0.5));
}
ivec3 lerp8(ivec3 a, ivec3 b, ivec3 c)
{
    return (a * (255 - c) + b * c + 127) / 255;
}
int lerp8(int a, int b, int c)
{
    return (a * (255 - c) + b * c + 127) / 255;
}
vec2 texCoord(int n)
{
    vec4 st = vec4(vTexCoord, 1.0, 1.0);
    float q = dot(uTexMtx[3 * n + 2], st);
    return vec2(dot(uTexMtx[3 * n], st), dot(uTexMtx[3 * n + 1], st)) / (q != 0.0 ? q : 1.0);
}
vec2 projected(vec3 g)
{
    return g.xy / (g.z != 0.0 ? g.z : 1.0);
}
// An indirect texel's offset: its alpha and blue bytes (the two bytes of an
// intensity-alpha texel), less 128 where biased, else signed.
vec2 indirectOffset(ivec4 texel, bvec2 biased, int matrix)
{
    ivec2 b = ivec2(texel.a, texel.b);
    vec2 v = vec2(biased.x ? b.x - 128 : (b.x >= 128 ? b.x - 256 : b.x),
                  biased.y ? b.y - 128 : (b.y >= 128 ? b.y - 256 : b.y));
    return vec2(dot(uIndMtx[2 * matrix].xy, v), dot(uIndMtx[2 * matrix + 1].xy, v));
}
void main()
{
    ivec4 r0 = uTevReg[0], r1 = uTevReg[1], r2 = uTevReg[2], r3 = uTevReg[3];
    ivec4 tex, ras, kon, res = ivec4(0);
)";
    const STexturing texturing = unpackTexturing(key);
    // Indexes the source table, so coord must be below kMaxTexGens; the calls below check or
    // replace it first.
    auto coordText = [&texturing](uint32_t coord) {
        char text[48];
        if (texturing.mauSource[coord] == kSourceTex0)
            std::snprintf(text, sizeof(text), "texCoord(%u)", coord);
        else
            std::snprintf(text, sizeof(text), "projected(vGen%u)", coord);
        return std::string(text);
    };
    std::string declarations;
    for (uint32_t coord = 0; coord < kMaxTexGens; ++coord)
        if (texturing.mauSource[coord] != kSourceTex0)
            add(declarations, "in vec3 vGen%u;\n", coord);
    // These inputs must match the outputs of the vertex source in name and type, which holds when
    // both are generated from the same key.
    out.insert(out.find("uniform sampler2D"), declarations);
    // Indirect texels, once per indirect stage; an unbound or unnamed map has none (ion false).
    for (uint32_t i = 0; i < texturing.muIndStages; ++i)
    {
        const uint32_t coord = texturing.mauIndCoord[i], map = texturing.mauIndMap[i];
        if (coord < kMaxTexGens && map < 8)
            add(out,
                "    bool ion%u = ((uTexBound >> %u) & 1) != 0;\n"
                "    ivec4 itex%u = ion%u ? q8(texture(uTex[%u], %s)) : ivec4(0);\n",
                i, map, i, i, map, coordText(coord).c_str());
        else
            add(out, "    bool ion%u = false;\n    ivec4 itex%u = ivec4(0);\n", i, i);
    }
    const uint32_t stages = key.NumStages();
    for (uint32_t i = 0; i < stages; ++i)
    {
        const TevStage st = stageOf(key, i);
        const uint32_t map = st.muTexMap;
        // A stage without a usable coordinate samples with coordinate 0.
        const uint32_t coord = st.muTexCoord < 8 ? st.muTexCoord : 0;
        add(out, "    // stage %u\n", i);
        // No map, or a map with nothing bound, reads as 255 in every channel, so a stage that
        // multiplies by the texture keeps its other factor.
        if (map < 8)
        {
            std::string at = coordText(coord);
            const uint32_t matrix = texturing.mauIndMatrix[i], ind = texturing.mauIndStage[i];
            // The offset is in texels and is divided by the size of the sampled map: 16 texels on
            // a map 64 wide move the coordinate by 0.25. Matrices count from 1 in the key and from
            // 0 in uIndMtx.
            if (matrix != 0)
            {
                const uint32_t bias = texturing.mauIndBias[i];
                char offset[160];
                std::snprintf(offset, sizeof(offset),
                              "(ion%u ? indirectOffset(itex%u, bvec2(%s, %s), %u) / vec2(textureSize(uTex[%u], 0)) "
                              ": vec2(0.0))",
                              ind, ind, bias & 1 ? "true" : "false", bias & 2 ? "true" : "false", matrix - 1, map);
                at += " + " + std::string(offset);
            }
            add(out, "    tex = ((uTexBound >> %u) & 1) != 0 ? q8(texture(uTex[%u], %s))%s : ivec4(255);\n", map, map,
                at.c_str(), swizzle(texturing.maaTable[texturing.mauTexSwap[i]]).c_str());
        }
        else
            out += "    tex = ivec4(255);\n";
        add(out, "    ras = %s%s;\n", rasterised(st.muChannel),
            swizzle(texturing.maaTable[texturing.mauRasSwap[i]]).c_str());
        add(out, "    kon = ivec4(%s, %s);\n", konstColour(st.muKColorSel).c_str(), konstAlpha(st.muKAlphaSel).c_str());
        // The braces let every stage declare ca, cb and the rest anew, and keep both halves in one
        // scope for the alpha half's use of ca and cb.
        out += "    {\n";
        const uint8_t* c = st.mauColorIn;
        const uint8_t* a = st.mauAlphaIn;
        addColourStage(out, (c[0] & 0xFu) | (c[1] & 0xFu) << 4 | (c[2] & 0xFu) << 8 | (c[3] & 0xFu) << 12,
                       static_cast<uint32_t>(packOp(st.mauColorOp)));
        addAlphaStage(out, (a[0] & 7u) | (a[1] & 7u) << 3 | (a[2] & 7u) << 6 | (a[3] & 7u) << 9,
                      static_cast<uint32_t>(packOp(st.mauAlphaOp)));
        out += "    }\n";
        // Registers are written after both halves are computed, so the alpha half still reads the
        // values from before this stage even where the colour half targets the same register.
        add(out, "    r%u.rgb = res.rgb;\n    r%u.a = res.a;\n", st.mauColorOp[4] & 3u, st.mauAlphaOp[4] & 3u);
    }
    // The pixel is the last stage's result, whichever register that stage writes. It may be
    // signed, hence the clamp.
    out += "    ivec4 pixel = clamp(res, 0, 255);\n";

    const uint32_t comp0 = (key.muHeader >> 7) & 7, comp1 = (key.muHeader >> 10) & 7, op = (key.muHeader >> 13) & 3;
    char first[48], second[48];
    std::snprintf(first, sizeof(first), compareText(comp0), 0);
    std::snprintf(second, sizeof(second), compareText(comp1), 1);
    // Both sides are booleans, so != serves as exclusive or and == as its inverse.
    static const char* kOps[4] = {"&&", "||", "!=", "=="};
    add(out, "    int a = pixel.a;\n    if (uAlphaTest && !((%s) %s (%s)))\n        discard;\n", first, kOps[op],
        second);

    // Fog factor from the eye depth z between start and end, t = (z - start) / (end - start) clamped:
    // linear t, exp 1 - 2^(-8t), exp2 1 - 2^(-8t^2), reverse exp 2^(-8(1-t)), reverse exp2 2^(-8(1-t)^2).
    const uint32_t fog = (key.muHeader >> 16) & 0xF;
    if (fog != kFogNone)
    {
        // The lower bound on the divisor keeps equal start and end from dividing by zero.
        out += "    float t = clamp((vEyeZ - uFog.x) / max(uFog.y - uFog.x, 1e-6), 0.0, 1.0);\n";
        switch (fog)
        {
            case kFogPerspExp:
                // Halfway, t = 0.5 gives 1 - 2^-4 = 0.9375, which becomes fi = 239 below.
                out += "    float f = 1.0 - exp2(-8.0 * t);\n";
                break;
            case kFogPerspExp2:
                out += "    float f = 1.0 - exp2(-8.0 * t * t);\n";
                break;
            case kFogPerspRevExp:
                out += "    float f = exp2(-8.0 * (1.0 - t));\n";
                break;
            case kFogPerspRevExp2:
                out += "    float f = exp2(-8.0 * (1.0 - t) * (1.0 - t));\n";
                break;
            default:
                out += "    float f = t;\n";
                break;
        }
        // Fog blends red, green and blue only; alpha keeps the value the alpha test saw.
        out += "    int fi = int(floor(f * 255.0 + 0.5));\n"
               "    pixel.rgb = lerp8(pixel.rgb, clamp(uFogColor.rgb, 0, 255), ivec3(fi));\n";
    }
    out += "    oColor = vec4(pixel) / 255.0;\n}\n";
    return out;
}

} // namespace Gx
} // namespace Qorv
