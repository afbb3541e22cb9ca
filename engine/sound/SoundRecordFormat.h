#pragma once
// The level stream's sound records, shared by their readers and the data
// tools' writers. Numbers are big-endian.
//
// "SOUNDBANK": u32 name length, the name (no terminator), u32 flag, u32 index
//   size, the bank's index table (see Bank.h).
// "SOUNDREF": u32 sample index in the bank of the SOUNDBANK record before it.
// "AUDIOMARKERDATA": the record's size word is the marker count N; N markers
//   of u32 up index, u32 down index, u32 play position.
#include <cstdint>

namespace Qorv {
namespace Sound {

constexpr const char* kSoundBankTypeName = "SOUNDBANK";
constexpr const char* kSoundRefTypeName = "SOUNDREF";
constexpr const char* kAudioMarkerTypeName = "AUDIOMARKERDATA";
constexpr uint32_t kBankNameCapacity = 256; // with the terminator
constexpr uint32_t kAudioMarkerSize = 12;

} // namespace Sound
} // namespace Qorv
