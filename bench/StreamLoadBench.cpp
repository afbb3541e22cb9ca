// Level-stream loading: a generated level of 10,000 placed objects (three
// property lists each) and a few hundred assets, loaded from a disc directory
// through the read-ahead, zip and object readers; beside it, plain zlib
// inflation of the same two chunks as the baseline.
#include "engine/core/asset/AssetManager.h"
#include "engine/core/asset/LuaHandler.h"
#include "engine/core/asset/StreamHandler.h"
#include "engine/core/asset/TextResource.h"
#include "engine/core/asset/UidListManager.h"
#include "engine/core/asset/UidRegistry.h"
#include "engine/core/io/FileIO.h"
#include "engine/core/memory/Memory.h"
#include "engine/core/property/CoreProperties.h"
#include "engine/core/property/GameProperties.h"
#include "engine/core/property/Property.h"
#include "engine/core/property/PropertyFactory.h"
#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyListRegistrar.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "tools/lib/AssetPayloads.h"
#include "tools/lib/DiscWriter.h"
#include "tools/lib/StreamWriter.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstddef>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

struct SBenchThing
{
    float mfValues[4];
    int miCount;
    void* mpAsset;
    void* mpLink;
};

Qorv::PropertyList gList;
SBenchThing gThings[2];
unsigned int guNext = 0;

// Objects go to a small ring: the benchmark measures reading, not memory.
void* CreateThing()
{
    return &gThings[guNext++ & 1];
}

void InitList()
{
    const struct
    {
        uint32_t type;
        const char* name;
        size_t offset;
    } fields[] = {{0, "A", offsetof(SBenchThing, mfValues)},      {0, "B", offsetof(SBenchThing, mfValues) + 4},
                  {0, "C", offsetof(SBenchThing, mfValues) + 8},  {1, "Count", offsetof(SBenchThing, miCount)},
                  {512, "Asset", offsetof(SBenchThing, mpAsset)}, {513, "Link", offsetof(SBenchThing, mpLink)}};
    for (const auto& field : fields)
    {
        Qorv::Property* property = Qorv::PropertyFactory::CreateProperty(field.type, false);
        if (!property)
            continue;
        property->SetName(field.name);
        property->SetOffset(static_cast<unsigned int>(field.offset));
        gList.AddProperty(property);
    }
}

Qorv::PropertyObjectFactory::ClassInfo gInfo("CBenchThing", CreateThing, nullptr);
Qorv::PropertyListRegistrant gRegistrant("CBenchThing", InitList, &gList);

struct SLevel
{
    std::vector<uint8_t> file;
    std::vector<uint8_t> assetChunk;
    std::vector<uint8_t> instanceChunk;
    std::string root;
};

const SLevel& Level()
{
    static SLevel level = [] {
        Qorv::PropertyFactory::Init();
        Qorv::CoreProperties::Init();
        Qorv::GameProperties::Init();
        Qorv::PropertyListRegistrar::Init();
        Qorv::AssetManager::Init();
        Qorv::TextResource::Init();
        Qorv::LuaHandler::Init();

        Qorv::Tools::StreamWriter writer;
        for (uint64_t id = 1; id <= 200; ++id)
            writer.AddAsset(id, id % 2 ? "TEXT" : "LUA",
                            id % 2 ? Qorv::Tools::AssetPayloads::Text(std::string(2000 + id, 'a' + id % 26))
                                   : Qorv::Tools::AssetPayloads::Lua("-- script " + std::to_string(id)));
        for (uint64_t id = 1; id <= 10000; ++id)
        {
            Qorv::Tools::PropertyListBuilder values, links, extra;
            values.Float("A", id * 0.5f).Float("B", 1.0f).Float("C", -2.0f).Int("Count", static_cast<int>(id));
            links.Asset("Asset", 1 + id % 200).Instance("Link", 1000000 + (id + 1) % 10000);
            extra.String("Unused", "consumed and dropped").Vector("Also", 1, 2, 3);
            writer.AddObject(1000000 + id, "CBenchThing", "Thing" + std::to_string(id))
                .List("CBenchThing", values)
                .List("CBenchThing", links)
                .List("CBenchThing", extra);
            if (id % 10 == 0)
                writer.AddAttachedList(1000000 + id, {1000000 + id - 1, 1000000 + id - 2, 1000000 + id - 3});
        }
        SLevel built;
        built.assetChunk = writer.BuildAssetChunk();
        built.instanceChunk = writer.BuildInstanceChunk();
        built.file = Qorv::Tools::StreamWriter::Assemble(built.assetChunk, built.instanceChunk);
        char pattern[] = "/tmp/qorv-bench-XXXXXX";
        built.root = mkdtemp(pattern) ? pattern : "/tmp";
        Qorv::Tools::WriteDiscFile(built.root, "Bench.stream", built.file);
        Qorv::FileIO::Init(Qorv::FileIO::kDeviceModeDisc, nullptr);
        Qorv::FileIO::SetDiscRoot(built.root.c_str());
        return built;
    }();
    return level;
}

void BM_LoadStream10000Objects(benchmark::State& state)
{
    const SLevel& level = Level();
    for (auto _ : state)
    {
        Qorv::UidRegistry::Init(&Qorv::Memory::DefaultToken);
        Qorv::UidListManager::Init(&Qorv::Memory::DefaultToken);
        if (!Qorv::StreamHandler::LoadStream("Bench.stream", false, false))
            state.SkipWithError("load failed");
        Qorv::UidListManager::Shutdown();
        Qorv::UidRegistry::Shutdown();
        Qorv::AssetManager::Instance()->DestroyAll();
    }
    state.SetItemsProcessed(state.iterations() * 10000);
    state.SetBytesProcessed(state.iterations() * (level.assetChunk.size() + level.instanceChunk.size()));
    state.counters["objects/s"] = benchmark::Counter(10000.0 * state.iterations(), benchmark::Counter::kIsRate);
}

// Baseline: inflating the same two chunks from memory with zlib alone.
void BM_InflateSameChunks(benchmark::State& state)
{
    const SLevel& level = Level();
    std::vector<uint8_t> assets = Qorv::Tools::StreamWriter::Compress(level.assetChunk);
    std::vector<uint8_t> instances = Qorv::Tools::StreamWriter::Compress(level.instanceChunk);
    std::vector<uint8_t> out(level.assetChunk.size() + level.instanceChunk.size());
    for (auto _ : state)
    {
        uLongf size = static_cast<uLongf>(level.assetChunk.size());
        uncompress(out.data(), &size, assets.data(), static_cast<uLong>(assets.size()));
        uLongf size2 = static_cast<uLongf>(level.instanceChunk.size());
        uncompress(out.data() + size, &size2, instances.data(), static_cast<uLong>(instances.size()));
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(state.iterations() * (level.assetChunk.size() + level.instanceChunk.size()));
}

} // namespace

BENCHMARK(BM_LoadStream10000Objects)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InflateSameChunks)->Unit(benchmark::kMillisecond);
