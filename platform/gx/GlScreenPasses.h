#pragma once
// The GPU side of copy targets and screen passes (GxCopy.h, GxScreenPass.h).
// Each target is a texture with a frame buffer of its own (and a second pair
// for the passes that work in place), found by the address of the target's
// image; texture row 0 is the picture's top row, as uploads have it. Colour
// targets are RGBA8 (an I8 one keeps the copied colour and is sampled as its
// red), depth targets depth textures that only the passes read. Copies are
// blits (box-filtered ones a small program); the passes are programs of
// integer arithmetic on fetched texels, so their results are the bytes the
// stages' formulas give, and those that write the frame blend into its
// colour alone, which lets them read its depth. Runs on the GL thread. The
// backend sets again what a copy or pass leaves: program, frame buffer,
// viewport, scissor, blending, depth, the colour mask and texture units
// kFirstUnit on.
#include "platform/gx/Gx.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace Qorv {
namespace Gx {

class GlScreenPasses
{
public:
    // The texture units the programs read (the stages use those below).
    static constexpr uint32_t kFirstUnit = 12;

    GlScreenPasses() = default;
    GlScreenPasses(const GlScreenPasses&) = delete;
    GlScreenPasses& operator=(const GlScreenPasses&) = delete;
    // The GL objects go with the context.
    ~GlScreenPasses() = default;

    // The programs, and the frame buffer the passes read (its colour and depth textures) and write.
    bool Create(uint32_t efbFrame, uint32_t efbColour, uint32_t efbDepth);

    void AddTarget(const void* address, uint32_t width, uint32_t height, uint32_t format, uint32_t serial);
    void Release(uint32_t serial);
    // The GL texture a draw samples for the object: that of the colour target
    // at its image, of its size; 0 when there is none.
    uint32_t SampledTexture(const TexObj& texture) const;

    // A rectangle of the frame (from its top left) into the target at
    // destination in the copy's format (colour or depth, as the target is),
    // box filtered when asked; false when destination is no target.
    bool Copy(const void* destination, uint32_t left, uint32_t top, uint32_t width, uint32_t height, uint32_t format,
              bool box);
    // The frame's GL pixels from (left, bottom) on into the bottom left of
    // another frame buffer, width x height: a draw, which the CPU need not wait for.
    void DrawFrame(uint32_t frame, uint32_t left, uint32_t bottom, uint32_t width, uint32_t height);
    // The target's texels into its image in its format; false when address is no target.
    bool ReadBack(const void* address);
    // Runs one of the screen-pass commands (payload as GxScreenPass.h lays it out).
    void Run(ECommand kind, const uint32_t* payload, uint32_t words);

private:
    struct STarget
    {
        uint32_t maTexture[2];
        uint32_t maFrame[2];
        uint32_t muCurrent; // the pair holding the picture; the other is the passes' scratch
        uint32_t muWidth;
        uint32_t muHeight;
        uint32_t muFormat;
        uint32_t muSerial;
        void* mpImage;
    };
    enum EProgram : uint32_t
    {
        kProgramShow,
        kProgramCopyBox,
        kProgramLuminance,
        kProgramSubtract,
        kProgramSpread,
        kProgramAddGlow,
        kProgramAcross,
        kProgramDown,
        kProgramDepthMix,
        kNumPrograms,
    };

    // A picture a pass reads: its texture, size and row order.
    struct SSource
    {
        uint32_t muTexture;
        uint32_t muWidth;
        uint32_t muHeight;
        int miFirstRow;
        int miRowStep;
    };

    bool _readSource(const uint32_t*& at, SSource& source) const;
    void _bindSource(uint32_t slot, const SSource& source, const char* name);
    STarget* _find(const void* address);
    const STarget* _find(const void* address) const;
    const STarget* _colour(const void* address) const;
    static uint32_t _other(const STarget& target) { return target.muCurrent ^ 1u; }
    void _makePair(STarget& target, uint32_t index);
    // Binds the program, the output (a target's pair, or the frame when null) and its region.
    uint32_t _begin(EProgram program, const STarget* output, uint32_t pair, uint32_t width, uint32_t height);
    void _source(uint32_t slot, uint32_t texture, const char* name);
    void _stretched(uint32_t slot, const STarget& image, uint32_t width, uint32_t height, uint32_t frameWidth,
                    uint32_t frameHeight, const char* name);
    void _draw();
    void _extract(const uint32_t* payload);
    void _spread(const uint32_t* payload);
    void _addGlow(const uint32_t* payload);
    void _blurAndShrink(const uint32_t* payload);
    void _depthMix(const uint32_t* payload);

    uint32_t maProgram[kNumPrograms] = {};
    uint32_t muVertexArray = 0;
    uint32_t muLinear = 0; // a sampler filtering bilinearly, clamped
    uint32_t muEfbFrame = 0;
    uint32_t muEfbColour = 0;
    uint32_t muEfbDepth = 0;
    uint32_t muEfbColourFrame = 0; // the frame's colour without its depth
    uint32_t muCurrentProgram = 0;
    std::unordered_map<uintptr_t, STarget> mTargets;
    std::vector<uint8_t> mRows; // read-back texels, kept from read to read
    std::vector<uint32_t> mDepth;
};

} // namespace Gx
} // namespace Qorv
