#pragma once
// Writes sound banks: the ".vbk" sample image, its index table and the
// "SOUNDBANK" record that carries the table in a level stream.
//
// Samples follow one another in the image, each block starting on an 8-byte
// boundary: its SampleInfo and ADPCMInfo (62 bytes), padding up to
// (B + 69) & ~7, then the ADPCM frames. The image's size is a multiple of 8.
#include "engine/sound/Bank.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Qorv {
namespace Tools {

// One sample block as it is written.
struct SBankSampleBlock
{
    Sound::SampleInfo info;
    Sound::ADPCMInfo adpcm;
    std::vector<uint8_t> data; // ADPCM frames
    float mfSampleRate = 32000.0f;
    uint32_t muFlags = 0; // Sound::kBankSampleFlag...
    uint32_t muUnused = 0;
};

class BankWriter
{
public:
    // Encodes pcm (at least one sample). With loop set the sample carries its
    // own loop over samples [loopStart, loopEnd), loopEnd 0 meaning the end,
    // and plays to the loop's end. False, adding nothing, for an empty sample
    // or a loop outside it.
    bool AddSample(const std::vector<int16_t>& pcm, float sampleRate, bool loop = false, uint32_t loopStart = 0,
                   uint32_t loopEnd = 0);
    // Writes the block as it stands, whatever its fields say.
    void AddBlock(const SBankSampleBlock& block) { mBlocks.push_back(block); }

    size_t GetSampleCount() const { return mBlocks.size(); }
    std::vector<uint8_t> BuildImage() const;
    // The entries, then tailBytes zero bytes (fewer than an entry's 16): some
    // tables made for the console end in such a tail, which readers ignore.
    std::vector<uint8_t> BuildIndexTable(uint32_t tailBytes = 0) const;

    // Payload of a "SOUNDBANK" asset record.
    static std::vector<uint8_t> SoundBankRecord(const std::string& name, uint32_t flag,
                                                const std::vector<uint8_t>& indexTable);

private:
    std::vector<SBankSampleBlock> mBlocks;
};

} // namespace Tools
} // namespace Qorv
