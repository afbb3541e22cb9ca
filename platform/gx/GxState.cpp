/*
 * Applies one FIFO command at a time to a State record, so that the record reflects the commands
 * passed to Track so far. Track switches on the command kind and decodes its argument words,
 * colour or float values into typed fields; the channel helpers spread one command over the colour
 * and alpha entries it names. The result depends on order, since a later command overwrites what
 * an earlier one set. Indexes and counts that are checked and found out of range leave the record
 * as it was, and kinds without a case change nothing.
 */
#include "platform/gx/Gx.h"

#include <cstring>

namespace Qorv {
namespace Gx {

namespace {

void setColour(uint8_t* to, const uint8_t* from)
{
    std::memcpy(to, from, 4);
}

// Colour-channel commands name a channel pair, one channel or the colour/alpha of channel 0 or 1.
void forChannels(State& state, uint32_t channel, const Command& command)
{
    const uint32_t* a = command.mauArgs;
    // Word 0 names the channel, so the settings start at word 1.
    auto apply = [&](uint32_t index) {
        ChanCtrl& ctrl = state.maChan[index];
        ctrl.mbEnabled = a[1] != 0;
        ctrl.meAmbientSrc = static_cast<EColorSrc>(a[2]);
        ctrl.meMaterialSrc = static_cast<EColorSrc>(a[3]);
        ctrl.muLightMask = a[4];
        ctrl.meDiffuse = static_cast<EDiffuseFn>(a[5]);
        ctrl.meAttn = static_cast<EAttnFn>(a[6]);
    };
    // A single channel is its own index. A pair updates its colour entry and the alpha entry two
    // further on: the second pair changes entries 1 and 3. Any other value changes nothing.
    if (channel <= kChannelAlpha1)
        apply(channel);
    else if (channel == kChannelColor0A0 || channel == kChannelColor1A1)
    {
        apply(channel - kChannelColor0A0);
        apply(channel - kChannelColor0A0 + 2);
    }
}

// Ambient and material registers are per channel pair: colour n and alpha n share register n.
uint32_t registerOf(uint32_t channel)
{
    // Unknown channels fall back to register 0, so the result is 0 or 1 whatever the command
    // holds.
    switch (channel)
    {
        case kChannelColor1:
        case kChannelAlpha1:
        case kChannelColor1A1:
            return 1;
        default:
            return 0;
    }
}

// Only the alpha of a register is set through an alpha channel, only red, green and blue through a colour channel.
void setChannelRegister(uint8_t* to, uint32_t channel, const uint8_t* rgba)
{
    // An alpha channel leaves the stored red, green and blue alone, and a colour channel the
    // stored alpha, so the two can be set by separate commands in either order. A pair, or any
    // other value, replaces all four bytes.
    if (channel == kChannelAlpha0 || channel == kChannelAlpha1)
        to[3] = rgba[3];
    else if (channel == kChannelColor0 || channel == kChannelColor1)
        std::memcpy(to, rgba, 3);
    else
        std::memcpy(to, rgba, 4);
}

} // namespace

void Track(State& state, const Command& command)
{
    const uint32_t* a = command.mauArgs;
    switch (command.meKind)
    {
        case kCmdSetCopyClear:
            setColour(state.mauCopyClear, command.mauColor);
            state.muCopyClearZ = command.muValue;
            break;
        case kCmdSetViewport:
            // The length comes from the State field, so the command must carry at least as many
            // values as the field holds.
            std::memcpy(state.mafViewport, command.mafValues, sizeof(state.mafViewport));
            break;
        case kCmdSetScissor:
            std::memcpy(state.mauScissor, a, sizeof(state.mauScissor));
            break;
        case kCmdSetBlendMode:
            state.meBlendType = static_cast<EBlendType>(a[0]);
            state.meBlendSrc = static_cast<EBlendFactor>(a[1]);
            state.meBlendDst = static_cast<EBlendFactor>(a[2]);
            state.meLogicOp = static_cast<ELogicOp>(a[3]);
            break;
        case kCmdSetZMode:
            // Two flags share word 0, bit 0 for the test and bit 1 for the update: 3 turns both
            // on, 1 tests without writing depth.
            state.mbZTest = (a[0] & 1u) != 0;
            state.mbZUpdate = (a[0] & 2u) != 0;
            state.meZCompare = static_cast<ECompare>(a[1]);
            break;
        case kCmdSetZCompLoc:
            state.mbZBeforeTexturing = a[0] != 0;
            break;
        case kCmdSetAlphaCompare:
            state.meAlphaComp0 = static_cast<ECompare>(a[0]);
            state.muAlphaRef0 = static_cast<uint8_t>(a[1]);
            state.meAlphaOp = static_cast<EAlphaOp>(a[2]);
            state.meAlphaComp1 = static_cast<ECompare>(a[3]);
            state.muAlphaRef1 = static_cast<uint8_t>(a[4]);
            break;
        case kCmdSetColorUpdate:
            state.mbColorUpdate = a[0] != 0;
            break;
        case kCmdSetAlphaUpdate:
            state.mbAlphaUpdate = a[0] != 0;
            break;
        case kCmdSetDither:
            state.mbDither = a[0] != 0;
            break;
        case kCmdSetCullMode:
            state.meCull = static_cast<ECullMode>(a[0]);
            break;
        case kCmdSetDispCopySrc:
            std::memcpy(state.mauDispCopySrc, a, sizeof(state.mauDispCopySrc));
            break;
        case kCmdSetDispCopyDst:
            std::memcpy(state.mauDispCopyDst, a, sizeof(state.mauDispCopyDst));
            break;
        case kCmdSetCopyFilter:
            state.mbCopyAntialias = a[0] != 0;
            state.mbCopyVerticalFilter = a[1] != 0;
            break;
        case kCmdSetPixelFormat:
            state.mePixelFormat = static_cast<EPixelFormat>(a[0]);
            break;
        case kCmdSetCurrentMtx:
            // The value serves as a matrix slot, so one past the last slot is dropped and the
            // previous slot stays current.
            if (a[0] < kMaxMatrixSlots)
                state.muCurrentMtx = a[0];
            break;
        case kCmdSetNumTevStages:
            // Zero stages is refused as well as too many; the earlier count then stands.
            if (a[0] >= 1 && a[0] <= kMaxTevStages)
                state.muNumTevStages = a[0];
            break;
        case kCmdSetTevOrder:
            if (a[0] < kMaxTevStages)
            {
                TevStage& stage = state.maTev[a[0]];
                stage.muTexCoord = static_cast<uint8_t>(a[1]);
                stage.muTexMap = static_cast<uint8_t>(a[2]);
                stage.muChannel = static_cast<uint8_t>(a[3]);
            }
            break;
        case kCmdSetTevColorIn:
        case kCmdSetTevAlphaIn:
            if (a[0] < kMaxTevStages)
            {
                TevStage& stage = state.maTev[a[0]];
                // Colour and alpha inputs have the same layout, the stage in word 0 and inputs a
                // to d in words 1 to 4, so one case serves both.
                uint8_t* in = command.meKind == kCmdSetTevColorIn ? stage.mauColorIn : stage.mauAlphaIn;
                for (int i = 0; i < 4; ++i)
                    in[i] = static_cast<uint8_t>(a[1 + i]);
            }
            break;
        case kCmdSetTevColorOp:
        case kCmdSetTevAlphaOp:
            if (a[0] < kMaxTevStages)
            {
                TevStage& stage = state.maTev[a[0]];
                // The five bytes are operation, bias, scale, clamp and destination register, the
                // order in which packOp in GxTev.cpp reads them.
                uint8_t* op = command.meKind == kCmdSetTevColorOp ? stage.mauColorOp : stage.mauAlphaOp;
                for (int i = 0; i < 5; ++i)
                    op[i] = static_cast<uint8_t>(a[1 + i]);
            }
            break;
        case kCmdSetTevColor:
            // Register colours are signed and may lie outside 0 to 255, hence the cast to int16_t:
            // a word of 0xFFFFFFFF is stored as -1. The konst colours below stay unsigned bytes.
            if (a[0] < 4)
                for (int i = 0; i < 4; ++i)
                    state.maaTevColor[a[0]][i] = static_cast<int16_t>(a[1 + i]);
            break;
        case kCmdSetTevKColor:
            if (a[0] < 4)
                setColour(state.maaTevKColor[a[0]], command.mauColor);
            break;
        case kCmdSetTevKColorSel:
            if (a[0] < kMaxTevStages)
                state.maTev[a[0]].muKColorSel = static_cast<uint8_t>(a[1]);
            break;
        case kCmdSetTevKAlphaSel:
            if (a[0] < kMaxTevStages)
                state.maTev[a[0]].muKAlphaSel = static_cast<uint8_t>(a[1]);
            break;
        case kCmdSetNumChans:
            // Unlike the stage count, 0 is accepted here: it means no lighting channel is in use.
            if (a[0] <= 2)
                state.muNumChans = a[0];
            break;
        case kCmdSetChanCtrl:
            forChannels(state, a[0], command);
            break;
        case kCmdSetChanAmbColor:
            // The channel is used twice: registerOf picks the register of its pair, then
            // setChannelRegister picks which bytes of it change.
            setChannelRegister(state.maaChanAmbColor[registerOf(a[0])], a[0], command.mauColor);
            break;
        case kCmdSetChanMatColor:
            setChannelRegister(state.maaChanMatColor[registerOf(a[0])], a[0], command.mauColor);
            break;
        case kCmdLoadLight:
            // The whole light is replaced, so a command has to carry every field of it.
            if (a[0] < kMaxLights)
                state.maLights[a[0]] = command.mLight;
            break;
        case kCmdSetFog:
            state.meFog = static_cast<EFogType>(a[0]);
            std::memcpy(state.mafFog, command.mafValues, sizeof(state.mafFog));
            setColour(state.mauFogColor, command.mauColor);
            break;
        default:
            break;
    }
}

} // namespace Gx
} // namespace Qorv
