/*
 * Encodes PCM into DSP-ADPCM blocks and lays them out as a bank image with a matching index table.
 * AddSample or AddBlock collects the blocks; BuildImage and BuildIndexTable then each compute the
 * offsets through Layout. The two results therefore belong together only if no block is added
 * between the calls. SoundBankRecord wraps a finished table, not the image, for the level stream.
 */
#include "tools/lib/sound/BankWriter.h"

#include "platform/audio/DspAdpcm.h"
#include "tools/lib/io/BigEndianWriter.h"
#include "tools/lib/sound/AdpcmEncoder.h"

#include <cstring>

namespace Qorv {
namespace Tools {

namespace {

using Audio::AdpcmNibbleOfSample;

// Rounds up to a multiple of a non-zero alignment: 13 with 8 gives 16, while 16 stays 16.
uint32_t AlignUp(uint32_t value, uint32_t alignment)
{
    return (value + alignment - 1) / alignment * alignment;
}

// Writes the fields one by one in stored order, with the end before the start, instead of copying
// the structs, whose byte order and padding depend on the host. The total is 62 bytes.
void WriteHeader(BigEndianWriter& out, const SBankSampleBlock& block)
{
    out.U32(block.info.muLoopStart).U32(block.info.muLoopEnd).U32(block.info.muEnd).U32(block.info.muStart);
    for (int16_t coefficient : block.adpcm.maCoefficients)
        out.U16(uint16_t(coefficient));
    out.U16(block.adpcm.muGain).U16(block.adpcm.muPredScale);
    out.U16(uint16_t(block.adpcm.miHistory1)).U16(uint16_t(block.adpcm.miHistory2));
    out.U16(block.adpcm.muLoopPredScale);
    out.U16(uint16_t(block.adpcm.miLoopHistory1)).U16(uint16_t(block.adpcm.miLoopHistory2));
}

// Block offsets in image order.
std::vector<uint32_t> Layout(const std::vector<SBankSampleBlock>& blocks, uint32_t& imageSize)
{
    std::vector<uint32_t> offsets;
    uint32_t offset = 0;
    for (const SBankSampleBlock& block : blocks)
    {
        offsets.push_back(offset);
        // Data begins at an aligned place after the header: for a block at 0 that is 64, so 100
        // bytes of frames end at 164 and the next block starts at 168.
        uint32_t data = uint32_t(Sound::BankSampleDataOffset(offset));
        offset = AlignUp(data + uint32_t(block.data.size()), Sound::kBankImageAlignment);
    }
    imageSize = offset;
    return offsets;
}

} // namespace

bool BankWriter::AddSample(const std::vector<int16_t>& pcm, float sampleRate, bool loop, uint32_t loopStart,
                           uint32_t loopEnd)
{
    const uint32_t count = uint32_t(pcm.size());
    // Resolved before the range check, so that an end of 0 is tested as the real end.
    if (loop && loopEnd == 0)
        loopEnd = count;
    if (count == 0 || (loop && (loopStart >= loopEnd || loopEnd > count)))
        return false;
    // The encoder needs the loop start because the predictor, scale and history for re-entering
    // the loop come from the encoding at that point.
    SAdpcmEncoding encoding = EncodeAdpcm(pcm, loop ? loopStart : 0);
    SBankSampleBlock block;
    block.info.muStart = AdpcmNibbleOfSample(0);
    // Positions count nibbles and the end is inclusive, hence the - 1: a loop over [1000, 5000)
    // ends on sample 4999. Samples after the loop's end are still encoded but lie outside the
    // played range.
    block.info.muEnd = AdpcmNibbleOfSample((loop ? loopEnd : count) - 1);
    // Without a loop of its own, a sample looped by its event runs over the
    // whole of it, so the loop context is the initial one.
    block.info.muLoopStart = loop ? AdpcmNibbleOfSample(loopStart) : block.info.muStart;
    block.info.muLoopEnd = block.info.muEnd;
    std::memcpy(block.adpcm.maCoefficients, AdpcmCoefficients(), sizeof(block.adpcm.maCoefficients));
    block.adpcm.muPredScale = encoding.muPredScale;
    block.adpcm.muLoopPredScale = encoding.muLoopPredScale;
    block.adpcm.miLoopHistory1 = encoding.miLoopHistory1;
    block.adpcm.miLoopHistory2 = encoding.miLoopHistory2;
    block.data = std::move(encoding.data);
    block.mfSampleRate = sampleRate;
    block.muFlags = loop ? Sound::kBankSampleFlagLoop : 0;
    mBlocks.push_back(std::move(block));
    return true;
}

std::vector<uint8_t> BankWriter::BuildImage() const
{
    uint32_t size = 0;
    std::vector<uint32_t> offsets = Layout(mBlocks, size);
    // Zero filling supplies the padding between header, frames and next block.
    std::vector<uint8_t> image(size, 0);
    for (size_t i = 0; i < mBlocks.size(); ++i)
    {
        BigEndianWriter header;
        WriteHeader(header, mBlocks[i]);
        std::memcpy(&image[offsets[i]], header.Data().data(), header.Size());
        const std::vector<uint8_t>& data = mBlocks[i].data;
        // A block from AddBlock may have no frames; as the last block its data offset can equal
        // the image size, which must not be indexed.
        if (!data.empty())
            std::memcpy(&image[Sound::BankSampleDataOffset(offsets[i])], data.data(), data.size());
    }
    return image;
}

std::vector<uint8_t> BankWriter::BuildIndexTable(uint32_t tailBytes) const
{
    uint32_t size = 0;
    std::vector<uint32_t> offsets = Layout(mBlocks, size);
    BigEndianWriter out;
    // Each entry is 16 bytes, and its position in the table is the sample's index.
    for (size_t i = 0; i < mBlocks.size(); ++i)
        out.U32(offsets[i]).F32(mBlocks[i].mfSampleRate).U32(mBlocks[i].muUnused).U32(mBlocks[i].muFlags);
    std::vector<uint8_t> table = out.Data();
    table.resize(table.size() + tailBytes, 0);
    return table;
}

std::vector<uint8_t> BankWriter::SoundBankRecord(const std::string& name, uint32_t flag,
                                                 const std::vector<uint8_t>& indexTable)
{
    BigEndianWriter out;
    // The name and the table are each preceded by their byte length.
    out.U32(uint32_t(name.size())).Text(name).U32(flag).U32(uint32_t(indexTable.size()));
    out.Bytes(indexTable.data(), indexTable.size());
    return out.Data();
}

} // namespace Tools
} // namespace Qorv
