#pragma once
// The generated GL programs of the backend: one per packed state (GxTev),
// compiled on first use and kept for the run. Runs on the GL thread.
#include "platform/gx/GxTev.h"

#include <cstdint>
#include <vector>

namespace Qorv {
namespace Gx {

class GlPrograms
{
public:
    struct Program
    {
        unsigned int muName = 0;
        int miProjection = -1;
        int miModel = -1;
        int miNormalMtx = -1;
        int miAlphaTest = -1;
        int maiConstants[15] = {}; // the locations of the constants' uniforms, in GlPrograms.cpp's order
    };

    GlPrograms() = default;
    GlPrograms(const GlPrograms&) = delete;
    GlPrograms& operator=(const GlPrograms&) = delete;

    // What texturing needs beyond State: per texture coordinate the three
    // rows that make it from its source (the third (0, 0, 0, 1) unless
    // projective), the indirect matrices scaled by their exponents, and the
    // texturing words of the key (PackTexturingKey).
    struct Texturing
    {
        float maafTexMtx[kMaxTexGens][12];
        float maafIndMtx[3][2][3];
        uint64_t mauKey[kTexturingWords];
    };

    // Makes the state's program current (fixed: the plain 2D form, see
    // PackFixedProgramKey) and loads the state's constants into it; null when
    // the program does not build. keyParts: the parts of the key the commands
    // since the last call changed (ProgramKeyPartsOf); a change of the
    // texturing words is found here.
    const Program* Use(const State& state, bool fixed, uint32_t keyParts, const float projection[16],
                       uint32_t boundTextureMaps, const Texturing& texturing);

private:
    const Program* _find(const ProgramKey& key);
    const Program* _build(const ProgramKey& key);

    ProgramCache mCache;
    std::vector<Program> maPrograms;
    ProgramCursor mCursor;
    ProgramKey mFixedKey;
};

// Programs compiled by every backend of the process so far.
uint32_t GlProgramsCompiled();

} // namespace Gx
} // namespace Qorv
