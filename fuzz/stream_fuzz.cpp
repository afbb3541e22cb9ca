// Loads random and mutated level streams. The first input byte picks the
// target: a whole ".stream" file through the loader (raw bytes, or a valid
// generated level with the input's bytes written over it), or an inflated
// asset or instance chunk straight into its reader. Nothing may crash, leak
// or read out of bounds, whatever the bytes.
#include "engine/core/asset/AssetHandler.h"
#include "engine/core/asset/AssetManager.h"
#include "engine/core/asset/StreamHandler.h"
#include "engine/core/asset/UidListManager.h"
#include "engine/core/asset/UidRegistry.h"
#include "engine/core/io/FileIO.h"
#include "engine/core/io/MemSerialData.h"
#include "engine/core/memory/Memory.h"
#include "engine/core/property/CoreProperties.h"
#include "engine/core/property/GameProperties.h"
#include "engine/core/property/PropertyFactory.h"
#include "engine/core/property/PropertyListRegistrar.h"
#include "engine/core/text/StringTableManager.h"
#include "engine/gfx/texture/RasterManager.h"
#include "framework/main/Game.h"
#include "tools/lib/AssetPayloads.h"
#include "tools/lib/DiscWriter.h"
#include "tools/lib/StreamWriter.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace Payloads = Qorv::Tools::AssetPayloads;

std::string gRoot;

void InitOnce()
{
    Qorv::PropertyFactory::Init();
    Qorv::CoreProperties::Init();
    Qorv::GameProperties::Init();
    Qorv::PropertyListRegistrar::Init();
    Game::InitAssetHandlers();
    char pattern[] = "/tmp/qorv-stream-fuzz-XXXXXX";
    gRoot = mkdtemp(pattern) ? pattern : "/tmp";
    Qorv::FileIO::Init(Qorv::FileIO::kDeviceModeDisc, nullptr);
    Qorv::StringTableManager::Init(&Qorv::Memory::DefaultToken, "LANG");
}

// A small valid level with one record of most kinds, for the mutations.
const std::vector<uint8_t>& Template()
{
    static std::vector<uint8_t> file = [] {
        std::vector<Payloads::SAnimEvent> events = {{0.5f, 1, "Step"}};
        Qorv::Tools::StreamWriter writer;
        writer.AddAsset(1, "TEXT", Payloads::Text("text"));
        writer.AddAsset(2, "LUA", Payloads::Lua("x = 1"));
        writer.AddAsset(3, "TEXTUREDICT", Payloads::TextureDictionary({"rock"}));
        writer.AddAsset(4, "TEXTUREREF", Payloads::TextureRef("rock"));
        writer.AddAsset(5, "ANIM", Payloads::Anim(&events, {1, 2}));
        writer.AddAsset(6, "SOUNDBANK", Payloads::Blob({1, 2, 3}));
        writer.AddAsset(7, "CUTSCENEDATA", Payloads::CutsceneData("C", 1, {"a"}, {{0, 1, 0.5f}}));
        writer.AddAttachedList(10, {11, 12});
        writer.AddObject(10, "CStringTable", "Table")
            .List("CStringTable", Qorv::Tools::PropertyListBuilder().String("Table Name", "Missing"));
        return writer.Build();
    }();
    return file;
}

void LoadFile(const std::vector<uint8_t>& bytes)
{
    if (!Qorv::Tools::WriteDiscFile(gRoot, "Fuzz.stream", bytes))
        std::abort();
    Qorv::FileIO::SetDiscRoot(gRoot.c_str());
    Qorv::StreamHandler::LoadStream("Fuzz.stream", (bytes.size() & 1) != 0, true);
}

void ReadChunk(const uint8_t* data, size_t size, bool assets)
{
    std::vector<uint8_t> copy(data, data + size);
    Qorv::MemSerialData stream;
    stream.Open(copy.empty() ? nullptr : copy.data(), static_cast<unsigned int>(copy.size()), nullptr);
    if (assets)
        Qorv::AssetHandler::HandleAssetChunk(stream);
    else
        Qorv::StreamHandler::HandlePropertyObjectChunk(stream);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool sbReady = (InitOnce(), true);
    (void)sbReady;
    if (size < 1)
        return 0;
    Qorv::UidRegistry::Init(&Qorv::Memory::DefaultToken);
    Qorv::UidListManager::Init(&Qorv::Memory::DefaultToken);
    switch (data[0] & 3)
    {
        case 0:
            LoadFile(std::vector<uint8_t>(data + 1, data + size));
            break;
        case 1:
        {
            // Overwrite the template at positions and values the input picks.
            std::vector<uint8_t> file = Template();
            for (size_t i = 1; i + 2 < size; i += 3)
                file[((data[i] << 8) | data[i + 1]) % file.size()] = data[i + 2];
            if (size > 1 && (data[1] & 0x80))
                file.resize(file.size() * data[size - 1] / 255);
            LoadFile(file);
            break;
        }
        case 2:
            ReadChunk(data + 1, size - 1, true);
            break;
        default:
            ReadChunk(data + 1, size - 1, false);
            break;
    }
    Qorv::StreamHandler::ClearStoredInstanceChunks();
    Qorv::UidListManager::Shutdown();
    Qorv::UidRegistry::Shutdown();
    Qorv::AssetManager::Instance()->DestroyAll();
    Qorv::StringTableManager::Instance()->Clear(false);
    Qorv::RasterManager::DestroyInstance();
    return 0;
}
