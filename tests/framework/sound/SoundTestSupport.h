#pragma once
// The sound layer on a real bank: the demo bank (sample 0 a 0.15 s blip, 1 a
// looping hum) written on a scratch disc and loaded into the sound manager,
// and archetypes over its samples.
#include <cstdint>
#include <string>
#include <vector>

class CSoundSingleArchetype;
class DiscScratch;

namespace QorvTest {

// The demo bank's ".vbk" image and index table (encoded once per run).
const std::vector<uint8_t>& TestBankImage();
const std::vector<uint8_t>& TestBankTable();
// Writes "AUDIO/VBK/ENG/<name>.vbk" on the disc and mounts it.
void WriteTestBank(DiscScratch& disc, const std::string& name = "Demo");
// Loads the bank written by WriteTestBank through the sound manager: its slot, or -1.
int LoadTestBank(const std::string& name = "Demo");
// The sound manager started afresh with the demo bank written on the disc and
// loaded: the bank's slot, or -1.
int StartSoundWithTestBank(DiscScratch& disc);

// An archetype of one sample of a bank slot, post-processed as a loaded one
// would be; the caller deletes it (or hands it to the object registry).
CSoundSingleArchetype* MakeSingleArchetype(const char* name, uint32_t category, int soundType, uint16_t sample = 0,
                                           uint16_t slot = 0);

} // namespace QorvTest
