/*
 * Declares, through one short-lived macro, the functions whose addresses fill the table that
 * Harnesses() returns.
 */
#pragma once
// The harness bodies and their seeds, one pair per fuzz/harnesses/ file.
// A body returns true when the reader accepted the input.
#include "fuzz/FuzzSupport.h"

namespace QorvFuzz {

// QORV_FUZZ_DECLARE(Zip) declares the body Zip and the seed maker ZipSeeds. Their signatures match
// Body and SeedMaker, so both fit straight into an SHarness.
#define QORV_FUZZ_DECLARE(Name)                                                                                        \
    bool Name(const uint8_t* data, size_t size);                                                                       \
    std::vector<SSeed> Name##Seeds();

// A declaration alone makes nothing run: a harness is found by name only once it has a row in the
// table.
QORV_FUZZ_DECLARE(AudStream)
QORV_FUZZ_DECLARE(Collision)
QORV_FUZZ_DECLARE(CommandLine)
QORV_FUZZ_DECLARE(Conversation)
QORV_FUZZ_DECLARE(Cutscene)
QORV_FUZZ_DECLARE(Geometry)
QORV_FUZZ_DECLARE(GfxProperty)
QORV_FUZZ_DECLARE(Hierarchy)
QORV_FUZZ_DECLARE(HostConfig)
QORV_FUZZ_DECLARE(Ini)
QORV_FUZZ_DECLARE(Level)
std::vector<std::string> LevelDictionary();
// The order here is free, since the table names each function itself.
QORV_FUZZ_DECLARE(LobbyAnnouncement)
QORV_FUZZ_DECLARE(Lua)
QORV_FUZZ_DECLARE(Mesh)
QORV_FUZZ_DECLARE(Mixer)
QORV_FUZZ_DECLARE(Movie)
QORV_FUZZ_DECLARE(Net)
QORV_FUZZ_DECLARE(PropertyList)
QORV_FUZZ_DECLARE(RenderObject)
QORV_FUZZ_DECLARE(RenderWorld)
QORV_FUZZ_DECLARE(Save)
QORV_FUZZ_DECLARE(ShaderData)
QORV_FUZZ_DECLARE(ShellData)
QORV_FUZZ_DECLARE(ScriptedInput)
QORV_FUZZ_DECLARE(SoundAssets)
QORV_FUZZ_DECLARE(SoundBank)
QORV_FUZZ_DECLARE(SpriteMetrics)
QORV_FUZZ_DECLARE(Spline)
QORV_FUZZ_DECLARE(Stream)
QORV_FUZZ_DECLARE(StringTable)
QORV_FUZZ_DECLARE(TextLayout)
QORV_FUZZ_DECLARE(TextureDictionary)
QORV_FUZZ_DECLARE(Zip)

#undef QORV_FUZZ_DECLARE

} // namespace QorvFuzz
