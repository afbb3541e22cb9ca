/*
 * Encodes a two-sample bank from a text description, puts it on a scratch disc and brings the
 * sound manager up on it, so tests go through the real loading path. Image and index table are
 * built on first use and shared afterwards. The order in StartSoundWithTestBank matters: the file
 * is written and mounted, the engine is shut down and initialised, and only then is the bank
 * loaded. Archetypes made here point to a sample and slot by references kept in static storage.
 */
#include "tests/framework/sound/SoundTestSupport.h"

#include "engine/sound/Bank.h"
#include "engine/sound/SoundMgr.h"
#include "framework/sound/CListener.h"
#include "framework/sound/CSoundSingleArchetype.h"
#include "framework/sound/SoundManager.h"
#include "tests/support/DiscScratch.h"
#include "tools/lib/sound/BankSource.h"
#include "tools/lib/sound/BankWriter.h"

#include <deque>

namespace QorvTest {

namespace {

// The position in the list is the sample number that tests pass to MakeSingleArchetype, so new
// samples belong at the end.
constexpr const char* kBankSource = R"({ "samples": [
    { "name": "blip", "tone": 1000, "rate": 22050, "seconds": 0.15, "amplitude": 0.5, "fade": 0.005 },
    { "name": "hum", "tone": 220, "rate": 32000, "seconds": 1, "amplitude": 0.4, "loop": true } ] })";

struct SBank
{
    std::vector<uint8_t> mImage;
    std::vector<uint8_t> mTable;
};

const SBank& bank()
{
    static SBank sBank;
    if (sBank.mImage.empty())
    {
        Qorv::Tools::BankWriter writer;
        std::string error;
        Qorv::Tools::BankSource::Build(kBankSource, "", writer, error);
        sBank.mImage = writer.BuildImage();
        sBank.mTable = writer.BuildIndexTable();
    }
    return sBank;
}

// References outlive any one test's archetypes.
std::deque<SoundRefHandler::SoundRefInfo>& references()
{
    // A deque keeps its elements in place when it grows at the end. With a vector, a later
    // push_back could invalidate the mpSoundRef of earlier archetypes.
    static std::deque<SoundRefHandler::SoundRefInfo> sReferences;
    return sReferences;
}

} // namespace

const std::vector<uint8_t>& TestBankImage()
{
    return bank().mImage;
}

const std::vector<uint8_t>& TestBankTable()
{
    return bank().mTable;
}

void WriteTestBank(DiscScratch& disc, const std::string& name)
{
    disc.Write(std::string(Qorv::Sound::kBankDirectory) + "ENG/" + name + Qorv::Sound::kBankFileExtension,
               TestBankImage());
    disc.Mount();
}

int LoadTestBank(const std::string& name)
{
    // LoadBank is handed a writable pointer, so it gets a copy and the shared table stays as
    // built. The path carries no extension, unlike the one used for writing.
    std::vector<uint8_t> table = TestBankTable();
    const std::string path = std::string(Qorv::Sound::kBankDirectory) + "ENG/" + name;
    return SoundManager::LoadBank(path.c_str(), table.data(), static_cast<int>(table.size()), false);
}

int StartSoundWithTestBank(DiscScratch& disc)
{
    WriteTestBank(disc);
    // Afresh: a suite before (a started game, say) may have left the engine
    // up without its mixer, and its events would end as they start. The
    // listeners let go of their engine records first: the shutdown frees them.
    if (Qorv::Sound::SoundMgr::IsInitialized())
        for (uint8_t i = 0; i < SoundManager::GetNumListeners(); ++i)
            if (CListener* listener = SoundManager::GetListener(i))
                listener->Deinitialize();
    Qorv::Sound::SoundMgr::Shutdown();
    SoundManager::Init(0);
    SoundManager::Reset(true);
    return LoadTestBank();
}

CSoundSingleArchetype* MakeSingleArchetype(const char* name, uint32_t category, int soundType, uint16_t sample,
                                           uint16_t slot)
{
    auto* archetype = new CSoundSingleArchetype();
    archetype->SetName(name);
    archetype->muCategory = category;
    archetype->miSoundType = soundType;
    references().push_back({sample, slot});
    archetype->mpSoundRef = &references().back();
    // Emptied so that nothing left by an earlier archetype enters the flags. ComputeFlags comes
    // last, once category, type and reference are set.
    CSoundArchetype::sShared = {};
    archetype->ComputeFlags();
    return archetype;
}

} // namespace QorvTest
