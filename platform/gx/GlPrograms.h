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
        int maiConstants[14] = {}; // the locations of the constants' uniforms, in GlPrograms.cpp's order
    };

    GlPrograms() = default;
    GlPrograms(const GlPrograms&) = delete;
    GlPrograms& operator=(const GlPrograms&) = delete;

    // Makes the state's program current (fixed: the plain 2D form, see
    // PackFixedProgramKey) and loads the state's constants into it; null when
    // the program does not build. keyParts: the parts of the key the commands
    // since the last call changed (ProgramKeyPartsOf). texGen: per texture
    // coordinate, the two rows that make it from coordinate 0.
    const Program* Use(const State& state, bool fixed, uint32_t keyParts, const float projection[16],
                       uint32_t boundTextureMaps, const float texGen[8][8]);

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
