// Reads arbitrary bytes as one of the level stream's sound records, the way
// the asset chunk reader hands it over (a view bounded to the payload). The
// first byte picks "SOUNDBANK" (0), "SOUNDREF" (1) or "AUDIOMARKERDATA" (2);
// a marker record takes its size word (the marker count) from the next two
// bytes. A record fails or loads whole: a marker table holds exactly the
// markers its size word names.
#include "engine/core/io/BoundedSerialData.h"
#include "engine/core/io/MemSerialData.h"
#include "framework/sound/AudioMarkerHandler.h"
#include "framework/sound/SoundBankHandler.h"
#include "framework/sound/SoundManager.h"
#include "framework/sound/SoundRefHandler.h"
#include "fuzz/Harnesses.h"
#include "tools/lib/sound/BankWriter.h"
#include "tools/lib/sound/SoundRecordWriter.h"

#include <cstdlib>
#include <vector>

namespace QorvFuzz {

bool SoundAssets(const uint8_t* data, size_t size)
{
    if (size < 1)
        return false;
    const uint8_t kind = data[0] % 3;
    unsigned int sizeWord = 0;
    size_t start = 1;
    if (kind == 2)
    {
        if (size < 3)
            return false;
        sizeWord = (unsigned(data[1]) << 8) | data[2];
        start = 3;
    }
    std::vector<uint8_t> record(data + start, data + size);
    const unsigned int bytes = static_cast<unsigned int>(record.size());
    if (kind != 2)
        sizeWord = bytes;
    Qorv::MemSerialData stream;
    stream.Open(record.data(), bytes, nullptr);
    Qorv::BoundedSerialData payload(&stream, bytes);
    void* asset = nullptr;
    bool loaded = false;
    switch (kind)
    {
        case 0:
        {
            // A bank that fails to load may turn sound off for the run: not for the next input.
            const SoundManager::SBankBookkeeping before = SoundManager::GetBankBookkeeping();
            loaded = SoundBankHandler::HandleAssetFn(payload, sizeWord, asset);
            if (asset)
                std::abort(); // a bank makes no asset
            SoundManager::SetBankBookkeeping(before);
            break;
        }
        case 1:
            loaded = SoundRefHandler::HandleAssetFn(payload, sizeWord, asset);
            if (loaded != (asset != nullptr))
                std::abort();
            SoundRefHandler::DestroyAssetFn(asset);
            break;
        default:
            loaded = AudioMarkerHandler::HandleAssetFn(payload, sizeWord, asset);
            if (loaded != (asset != nullptr) || (asset && static_cast<AudioMarkerHandler*>(asset)->muCount != sizeWord))
                std::abort();
            AudioMarkerHandler::DestroyAssetFn(asset);
            break;
    }
    if (stream.GetPosition() > record.size())
        std::abort();
    return loaded;
}

std::vector<SSeed> SoundAssetsSeeds()
{
    namespace Records = Qorv::Tools::SoundRecords;
    std::vector<uint8_t> markers = Records::AudioMarkers({{1, 0, 0}, {2, 0, 32000}, {2, 1, 64000}});
    markers.insert(markers.begin(), {0, 3});
    return {{"bank", WithControl(0, Qorv::Tools::BankWriter::SoundBankRecord("Missing", 1, {}))},
            {"ref", WithControl(1, Records::SoundRef(7))},
            {"markers", WithControl(2, markers)}};
}

} // namespace QorvFuzz
