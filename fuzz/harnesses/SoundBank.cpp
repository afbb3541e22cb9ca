// Loads random and mutated sound banks: an index table and a bank file. The
// first input byte picks raw bytes (split into table and file by the next two)
// or a valid bank with the input's bytes written over its table and file.
// Nothing may crash or leak, and every address a loaded bank offers a voice
// must lie inside its image.
#include "engine/core/io/FileIO.h"
#include "engine/core/memory/Memory.h"
#include "engine/sound/Bank.h"
#include "engine/sound/SoundMgr.h"
#include "fuzz/Harnesses.h"
#include "platform/audio/DspAdpcm.h"
#include "tools/lib/io/DiscWriter.h"
#include "tools/lib/sound/BankWriter.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace Qorv::Sound;

struct STemplate
{
    std::vector<uint8_t> table;
    std::vector<uint8_t> image;
};

const STemplate& Template()
{
    static STemplate bank = [] {
        Qorv::Tools::BankWriter writer;
        std::vector<int16_t> pcm(100);
        for (size_t i = 0; i < pcm.size(); ++i)
            pcm[i] = int16_t(i * 300);
        writer.AddSample(pcm, 22050.0f);
        writer.AddSample(pcm, 32000.0f, true, 20, 90);
        return STemplate{writer.BuildIndexTable(), writer.BuildImage()};
    }();
    return bank;
}

// Plays every sample of a loaded bank over its whole range, as a voice would.
void PlayEverySample(const Bank& bank)
{
    for (unsigned short sample = 0; sample < bank.GetEntryCount(); ++sample)
    {
        Bank::IndexTableEntry entry;
        SampleInfo info;
        ADPCMInfo adpcm;
        const uint8_t* data = bank.GetSampleData(sample);
        if (!bank.GetEntry(sample, entry) || !bank.GetSampleInfo(sample, info) || !bank.GetADPCMInfo(sample, adpcm) ||
            !data)
            std::abort();
        uint32_t last = info.muEnd;
        if ((entry.muFlags & kBankSampleFlagLoop) && info.muLoopEnd > last)
            last = info.muLoopEnd;
        if (data + last / 2 >= bank.GetImage() + bank.GetImageSize())
            std::abort();
        Qorv::Audio::AdpcmState state;
        for (int i = 0; i < 16; ++i)
            state.maCoefficients[i] = adpcm.maCoefficients[i];
        state.muPredScale = adpcm.muPredScale;
        for (uint32_t nibble = info.muStart; nibble <= info.muEnd && nibble - info.muStart < 4096;
             nibble = Qorv::Audio::NextAdpcmNibble(nibble))
            Qorv::Audio::DecodeAdpcmAt(data, nibble, state);
    }
}

} // namespace

namespace QorvFuzz {

bool SoundBank(const uint8_t* data, size_t size)
{
    if (size < 3)
        return false;
    std::vector<uint8_t> table;
    std::vector<uint8_t> image;
    if (data[0] & 1)
    {
        table = Template().table;
        image = Template().image;
        for (size_t i = 1; i + 2 < size; i += 3)
        {
            std::vector<uint8_t>& target = (data[i] & 1) ? table : image;
            target[(size_t(data[i]) << 8 | data[i + 1]) % target.size()] = data[i + 2];
        }
    }
    else
    {
        size_t split = 3 + (size_t(data[1]) << 8 | data[2]) % (size - 2);
        table.assign(data + 3, data + split);
        image.assign(data + split, data + size);
    }
    const std::string& root = ScratchDirectory("sound_bank");
    if (!Qorv::Tools::WriteDiscFile(root, "AUDIO/VBK/ENG/Fuzz.vbk", image))
        std::abort();
    DiscScope disc(root); // after the write: the disc indexes its files when mounted
    // The device's tokens and a pool of one bank, as the game sets them up.
    const bool ownDevice = !SoundMgr::IsInitialized();
    if (ownDevice)
    {
        InitStruct record;
        record.uNumBanks = 1;
        SoundMgr::Init(record);
    }
    Bank* bank = Bank::GetBank(Bank::BankAllocate());
    if (!bank)
        std::abort();
    const bool loaded = bank->Load("AUDIO/VBK/ENG/Fuzz", table.data(), uint32_t(table.size()), 0, false);
    if (loaded)
        PlayEverySample(*bank);
    else if (bank->IsLoaded() || bank->GetImage() || bank->GetIndexTable())
        std::abort();
    bank->Free();
    if (ownDevice)
        SoundMgr::Shutdown();
    return loaded;
}

std::vector<SSeed> SoundBankSeeds()
{
    const STemplate& bank = Template();
    // Raw form: the next two bytes split the rest into table and file.
    std::vector<uint8_t> raw = {0, uint8_t(bank.table.size() >> 8), uint8_t(bank.table.size())};
    raw.insert(raw.end(), bank.table.begin(), bank.table.end());
    raw.insert(raw.end(), bank.image.begin(), bank.image.end());
    // Overwrite form: this one writes the image's first byte back as it is.
    return {{"template", raw}, {"mutate", {1, 0, 0, bank.image[0]}}};
}

} // namespace QorvFuzz
