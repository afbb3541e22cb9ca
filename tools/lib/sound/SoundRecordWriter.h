#pragma once
// Payloads of the sound records a level stream carries beside "SOUNDBANK"
// (BankWriter::SoundBankRecord): "SOUNDREF", one sample of the bank before it,
// and "AUDIOMARKERDATA", a piece of music's marker table, whose record size
// word counts markers rather than bytes.
#include <cstdint>
#include <vector>

namespace Qorv {
namespace Tools {

class StreamWriter;

struct SAudioMarker
{
    uint32_t muUp;       // marker to continue at in the next more intense stream
    uint32_t muDown;     // ... in the next less intense one
    uint32_t muPosition; // play position in this stream
};

namespace SoundRecords {

std::vector<uint8_t> SoundRef(uint32_t sampleIndex);
std::vector<uint8_t> AudioMarkers(const std::vector<SAudioMarker>& markers);
// Adds an "AUDIOMARKERDATA" record with its marker count as the size word.
void AddAudioMarkers(StreamWriter& writer, uint64_t id, const std::vector<SAudioMarker>& markers);

} // namespace SoundRecords
} // namespace Tools
} // namespace Qorv
