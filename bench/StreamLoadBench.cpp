// Level-stream loading: a generated level of 2,000 assets of 8 KB, 60
// collision meshes of 1,000 to 5,000 triangles (rolling ground and a few boxes,
// with the tree bytes the data tools write) and 10,000 placed objects (three
// property lists of eight items each, some of them for properties the class
// does not have), loaded from a disc directory through the read-ahead,
// inflate and object readers, with every mesh made into its kit shape and
// every object constructed; beside it, plain zlib inflation of the same two
// compressed chunks as the baseline. Both are wall time. The level's bytes are
// made to compress about 3:1, as real levels do; the "ratio" counter reports
// the figure.
#include "bench/BenchLevel2.h"
#include "engine/collision/CollisionMaterialsHandler.h"
#include "engine/collision/CollisionMeshHandler.h"
#include "engine/collision/CollisionObject.h"
#include "engine/collision/CollisionObjectList.h"
#include "engine/core/asset/AssetManager.h"
#include "engine/core/asset/LuaHandler.h"
#include "engine/core/asset/StreamHandler.h"
#include "engine/core/asset/TextResource.h"
#include "engine/core/asset/UidListManager.h"
#include "engine/core/asset/UidRegistry.h"
#include "engine/core/io/FileIO.h"
#include "engine/core/math/Matrix4.h"
#include "engine/core/math/Vector3.h"
#include "engine/core/memory/Memory.h"
#include "engine/core/property/CoreProperties.h"
#include "engine/core/property/GameProperties.h"
#include "engine/core/property/PropertyFactory.h"
#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyListRegistrar.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/types/StringProperty.h"
#include "engine/gfx/device/GfxProperties.h"
#include "tools/lib/collision/CollisionWriter.h"
#include "tools/lib/io/DiscWriter.h"
#include "tools/lib/stream/AssetPayloads.h"
#include "tools/lib/stream/StreamWriter.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Level() builds one synthetic stream on first use, starts the engine systems that read it, and
// keeps the stream file together with copies of its two compressed chunks. The load benchmark
// reads that file from disc in each iteration; CreateThing records every block it hands out in
// gThings, so the benchmark can count the objects and free them afterwards. The inflate benchmark
// works from the kept chunks alone. Class names, property names and id ranges tie the writing code
// in Level() to the registrations above it, so a change on one side needs the same change on the
// other.
constexpr int kObjects = 10000;
constexpr int kAssets = 2000;
constexpr size_t kAssetSize = 8192;
constexpr int kMeshes = 60;
constexpr uint64_t kMaterialsId = 100000;
constexpr uint64_t kFirstMeshId = 100001;

// The property lists below write into this by byte offset. Members can move freely, because the
// offsets come from offsetof, but a changed member type or array size needs the matching list
// entry changed too.
struct SBenchThing
{
    char macName[32];
    Qorv::Vector3 mPosition;
    bool mbFlag;
    int miKind;
    float mfValues[5];
    int miCounts[3];
    Qorv::Matrix4 mTransform;
    void* mpAsset;
    void* mpLink;
};

Qorv::Memory::Token sThingToken(Qorv::Memory::kScope, "BenchThing", Qorv::Memory::kCategoryNone, 0);
std::vector<void*> gThings;

// Registered through gInfo as the constructor for CBenchThing. The block goes into gThings because
// the benchmark counts and frees objects through that list; a failed allocation records nothing
// and returns null, which leaves the count short and makes the benchmark report a failed load.
void* CreateThing()
{
    void* memory = Qorv::Memory::Malloc(sizeof(SBenchThing), &sThingToken, 16);
    if (!memory)
        return nullptr;
    gThings.push_back(memory);
    // The empty parentheses zero the object before any member constructor runs, so plain members
    // hold zero rather than old heap bytes until a property sets them.
    return new (memory) SBenchThing();
}

// Gives back the raw blocks without running destructors, so a member that owned memory would leak
// here. clear() keeps the vector's capacity for the next load.
void FreeThings()
{
    for (void* thing : gThings)
        Qorv::Memory::Free(thing);
    gThings.clear();
}

struct SField
{
    uint32_t type;
    const char* name;
    size_t offset;
};

void AddFields(Qorv::PropertyList& list, std::initializer_list<SField> fields)
{
    for (const SField& field : fields)
        list.AddNewProperty(field.type, field.name, static_cast<unsigned int>(field.offset));
}

// These stand above the registrants because objects in one source file are constructed in order,
// and the registrants are given the addresses of these lists.
Qorv::PropertyList gBaseList, gThingList, gExtraList;

// Registers eight properties under the same names as the eight items Level() writes for
// CBenchBase. A, B and C step through mfValues four bytes at a time, so C lands in mfValues[2].
void InitBaseList()
{
    AddFields(gBaseList, {{4, "Position", offsetof(SBenchThing, mPosition)},
                          {2, "Flag", offsetof(SBenchThing, mbFlag)},
                          {3, "Kind", offsetof(SBenchThing, miKind)},
                          {0, "A", offsetof(SBenchThing, mfValues)},
                          {0, "B", offsetof(SBenchThing, mfValues) + 4},
                          {0, "C", offsetof(SBenchThing, mfValues) + 8},
                          {1, "Count", offsetof(SBenchThing, miCounts)}});
    auto* name = static_cast<Qorv::StringProperty*>(
        gBaseList.AddNewProperty(Qorv::StringProperty::kTypeId, "Label", offsetof(SBenchThing, macName)));
    // The capacity is that of macName, 32 bytes. The longest label written, Thing10000, needs 11
    // with its terminator.
    if (name)
        name->SetCapacity(sizeof(SBenchThing::macName));
}

void InitThingList()
{
    AddFields(gThingList, {{512, "Asset", offsetof(SBenchThing, mpAsset)},
                           {513, "Link", offsetof(SBenchThing, mpLink)},
                           {5, "Transform", offsetof(SBenchThing, mTransform)},
                           {0, "D", offsetof(SBenchThing, mfValues) + 12},
                           {0, "E", offsetof(SBenchThing, mfValues) + 16},
                           {1, "Second Count", offsetof(SBenchThing, miCounts) + 4}});
}

void InitExtraList()
{
    AddFields(gExtraList, {{1, "Third Count", offsetof(SBenchThing, miCounts) + 8}});
}

// These strings must equal the ones Level() passes to AddObject and List. CBenchThing names both
// the class and the second of its three lists.
Qorv::PropertyObjectFactory::ClassInfo gInfo("CBenchThing", CreateThing, nullptr);
Qorv::PropertyListRegistrant gBaseRegistrant("CBenchBase", InitBaseList, &gBaseList);
Qorv::PropertyListRegistrant gThingRegistrant("CBenchThing", InitThingList, &gThingList);
Qorv::PropertyListRegistrant gExtraRegistrant("CBenchExtra", InitExtraList, &gExtraList);

// A small generator so the level's values vary as real data does.
struct SRandom
{
    uint32_t state = 0x2545F491u;
    uint32_t Next()
    {
        // A xorshift step: a non-zero state never becomes zero, but a zero seed would return zero
        // for ever. The fixed seed gives each run of the program the same level.
        state ^= state << 13, state ^= state >> 17, state ^= state << 5;
        return state;
    }
    // The remainder runs from 0 to 199,999, so the result lies between -1000 and just under 1000
    // in steps of 0.01.
    float Coordinate() { return static_cast<float>(Next() % 200000) * 0.01f - 1000.0f; }
};

// Asset bytes like packed mesh and texture data: a few varying bytes in each
// run of sixteen.
std::vector<uint8_t> AssetBytes(SRandom& random)
{
    std::vector<uint8_t> bytes(kAssetSize);
    // Six random bytes of sixteen make 3,072 of the 8,192 incompressible. The other ten repeat the
    // run's number, which wraps after 256 runs, and this mix sets the compression ratio.
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = i % 16 < 6 ? static_cast<uint8_t>(random.Next()) : static_cast<uint8_t>(i / 16);
    return bytes;
}

// A stretch of rolling ground of 1,000 to 5,000 triangles with its materials
// painted in, and a few boxes on it, as one collision object with tree bytes.
std::vector<uint8_t> CollisionMesh(SRandom& random, int index)
{
    // Rounded up to whole rows of cells, which keeps the total within 1,000 to 5,000.
    const uint32_t triangles = 1000 + random.Next() % 3901;
    const uint32_t cellsX = 16 + random.Next() % 25;
    // The 36 stands for the three boxes at 12 triangles each, and a grid cell makes two triangles.
    // With 1,000 triangles and 16 cells across, (964 + 31) / 32 gives 31 rows: 992 ground
    // triangles and 1,028 in all. Rounding up adds at most 79 to a largest draw of 4,900, so the
    // total stays under 5,000.
    const uint32_t cellsZ = (triangles - 36 + 2 * cellsX - 1) / (2 * cellsX);
    const float centre[3] = {static_cast<float>(index % 8) * 64.0f, 0.0f, static_cast<float>(index / 8) * 64.0f};
    Qorv::Tools::SCollisionPartSource ground =
        Qorv::Tools::CollisionWriter::Grid(centre, 60.0f, 60.0f, cellsX, cellsZ, 0);
    Qorv::Tools::CollisionWriter::PaintGrid(ground, centre[0] - 10, centre[2] - 20, centre[0] + 15, centre[2] + 5, 1);
    // Vertices are flat x, y, z triples, so v + 1 is the height. The wave spans -3 to 3 and the
    // noise adds up to 0.99.
    for (size_t v = 0; v < ground.vertices.size(); v += 3)
        ground.vertices[v + 1] = 3.0f * std::sin(ground.vertices[v] * 0.1f) * std::cos(ground.vertices[v + 2] * 0.07f) +
                                 static_cast<float>(random.Next() % 100) * 0.01f;
    Qorv::Tools::SCollisionObjectSource object;
    object.parts.push_back(ground);
    for (int b = 0; b < 3; ++b)
    {
        const float boxCentre[3] = {centre[0] + random.Coordinate() * 0.02f, 4.0f,
                                    centre[2] + random.Coordinate() * 0.02f};
        const float half[3] = {1.0f + b, 2.0f, 1.5f};
        object.parts.push_back(Qorv::Tools::CollisionWriter::Box(boxCentre, half, static_cast<uint8_t>(2 + b % 2)));
    }
    return Qorv::Tools::CollisionWriter::Mesh({object});
}

// True when every mesh of the level uses its tree bytes rather than building one.
bool MeshesUseTheirTrees()
{
    // Has to run while the level is still loaded. The count is tested before GetObject(0), so an
    // empty list returns false without being indexed. A mesh that built its own tree would add
    // that work to the timed load, so it counts as a failure.
    for (uint64_t id = kFirstMeshId; id < kFirstMeshId + kMeshes; ++id)
    {
        void* asset = nullptr;
        if (!Qorv::AssetManager::Instance()->FindObject(id, &asset, nullptr))
            return false;
        const auto* list = static_cast<const Qorv::CollisionObjectList*>(asset);
        if (list->GetCount() != 1 || !list->GetObject(0)->GetHavokShape()->HasMeshTreeFromBytes())
            return false;
    }
    return true;
}

// Lives as a static in Level(), so the temporary directory is removed when the program exits. An
// empty root means no directory was made, and the destructor then deletes nothing.
struct SLevel
{
    std::vector<uint8_t> file;
    size_t inflatedSize = 0;
    std::vector<uint8_t> assets;    // compressed, as in the file
    std::vector<uint8_t> instances; // compressed, as in the file
    std::string root;

    ~SLevel()
    {
        if (!root.empty())
            std::filesystem::remove_all(root);
    }
};

// Reads four bytes, highest first: 00 00 20 00 gives 8192. There is no bounds check, so offset + 4
// must lie within the vector.
uint32_t BigEndianAt(const std::vector<uint8_t>& bytes, size_t offset)
{
    return (uint32_t(bytes[offset]) << 24) | (uint32_t(bytes[offset + 1]) << 16) | (uint32_t(bytes[offset + 2]) << 8) |
           bytes[offset + 3];
}

SLevel& Level()
{
    static SLevel level;
    // A filled file marks the level as built, so the Init calls and the generation below run once,
    // whichever benchmark comes first.
    if (!level.file.empty())
        return level;
    Qorv::PropertyFactory::Init();
    Qorv::CoreProperties::Init();
    Qorv::GameProperties::Init();
    Qorv::GfxProperties::Init();
    Qorv::PropertyListRegistrar::Init();
    Qorv::AssetManager::Init();
    Qorv::TextResource::Init();
    Qorv::LuaHandler::Init();
    CollisionMaterialsHandler::Init();
    CollisionMeshHandler::Init();

    SRandom random;
    Qorv::Tools::StreamWriter writer;
    // Ids are kept in separate ranges: 1 to 2,000 for texts and scripts, 100,000 for the
    // materials, 100,001 to 100,060 for the meshes and 1,000,001 to 1,010,000 for the objects.
    // Raising a count must not make two ranges meet.
    writer.AddAsset(kMaterialsId, "COLLISIONMATERIALS",
                    Qorv::Tools::CollisionWriter::Materials({"Inv_Boundary", "Invisible", "Dirt", "Metal"}));
    for (int mesh = 0; mesh < kMeshes; ++mesh)
        writer.AddAsset(kFirstMeshId + static_cast<uint64_t>(mesh), "COLLISIONMESH", CollisionMesh(random, mesh));
    for (uint64_t id = 1; id <= kAssets; ++id)
    {
        // A few scripts: the script region is small, as on the console.
        if (id % 50 == 0)
            writer.AddAsset(id, "LUA", Qorv::Tools::AssetPayloads::Lua("-- script " + std::to_string(id)));
        else
            writer.AddAsset(id, "TEXT", AssetBytes(random));
    }
    for (uint64_t id = 1; id <= kObjects; ++id)
    {
        float rows[4][3];
        for (auto& row : rows)
            for (float& value : row)
                value = random.Coordinate();
        Qorv::Tools::PropertyListBuilder base, thing, extra;
        base.String("Label", "Thing" + std::to_string(id))
            .Vector("Position", random.Coordinate(), random.Coordinate(), random.Coordinate())
            .Bool("Flag", random.Next() & 1)
            .Enum("Kind", static_cast<int32_t>(random.Next() % 7))
            .Float("A", random.Coordinate())
            .Float("B", random.Coordinate())
            .Float("C", 1.0f)
            .Int("Count", static_cast<int32_t>(random.Next() % 100));
        // Both draws stay within ids that exist: 1 to 2,000 for Asset and 1,000,001 to 1,010,000
        // for Link. A link may name an object written later in the stream, or the object itself.
        // Editor Note and Old Position are absent from InitThingList.
        thing.Asset("Asset", 1 + random.Next() % kAssets)
            .Instance("Link", 1000000 + 1 + random.Next() % kObjects)
            .Matrix("Transform", rows)
            .Float("D", random.Coordinate())
            .Float("E", 0.5f)
            .Int("Second Count", static_cast<int32_t>(id))
            .String("Editor Note", "placed by hand")
            .Vector("Old Position", random.Coordinate(), 0.0f, random.Coordinate());
        // Third Count is the one name here that InitExtraList registers. With the two above, 9 of
        // each object's 24 items have no property to go to, so the load also pays for passing over
        // them.
        extra.Int("Third Count", static_cast<int32_t>(random.Next() % 1000))
            .Color("Editor Colour", 255, 128, 0, 255)
            .Float("Legacy Scale", 1.0f)
            .Bool("Legacy Flag", 0)
            .Int("Legacy Layer", 3)
            .Matrix("Legacy Transform", rows)
            .String("Legacy Tag", "none")
            .Enum("Legacy Kind", 2);
        writer.AddObject(1000000 + id, "CBenchThing", "Thing" + std::to_string(id))
            .List("CBenchBase", base)
            .List("CBenchThing", thing)
            .List("CBenchExtra", extra);
        // Object 1,000,010 lists 1,000,009, 1,000,008 and 1,000,007. Starting at id 10 keeps id -
        // 3 within the objects already added, and the level gets 1,000 such lists.
        if (id % 10 == 0)
            writer.AddAttachedList(1000000 + id, {1000000 + id - 1, 1000000 + id - 2, 1000000 + id - 3});
    }
    std::vector<uint8_t> assetChunk = writer.BuildAssetChunk();
    std::vector<uint8_t> instanceChunk = writer.BuildInstanceChunk();
    // Taken before Assemble compresses the chunks; both benchmarks report their throughput against
    // this size.
    level.inflatedSize = assetChunk.size() + instanceChunk.size();
    level.file = Qorv::Tools::StreamWriter::Assemble(assetChunk, instanceChunk);
    // The compressed chunks exactly as the file holds them: header, A, chunk, I, chunk.
    size_t assetSize = BigEndianAt(level.file, 40);
    // The asset size sits at byte 40 and its data starts at 44. For an asset chunk of 1,000 bytes,
    // the instance size is at 1,044 and its data at 1,048.
    level.assets.assign(level.file.begin() + 44, level.file.begin() + 44 + assetSize);
    size_t instanceSize = BigEndianAt(level.file, 44 + assetSize);
    level.instances.assign(level.file.begin() + 48 + assetSize, level.file.begin() + 48 + assetSize + instanceSize);
    char pattern[] = "/tmp/qorv-bench-XXXXXX";
    // mkdtemp writes the chosen name over the X characters, which is why the pattern is a writable
    // array.
    if (mkdtemp(pattern))
        level.root = pattern;
    Qorv::Tools::WriteDiscFile(level.root, "Bench.stream", level.file);
    Qorv::FileIO::Init(Qorv::FileIO::kDeviceModeDisc, nullptr);
    Qorv::FileIO::SetDiscRoot(level.root.c_str());
    return level;
}

void SetCounters(benchmark::State& state, const SLevel& level)
{
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(level.inflatedSize));
    state.counters["ratio"] = static_cast<double>(level.inflatedSize) / (level.assets.size() + level.instances.size());
}

void BM_LoadStream10000Objects(benchmark::State& state)
{
    QorvBench::EndLevel2(); // a level an earlier benchmark played goes as a level change would take it
    SLevel& level = Level();
    // Level() sets the root only while building, so it is set again in case another benchmark has
    // pointed it elsewhere since.
    Qorv::FileIO::SetDiscRoot(level.root.c_str());
    // Reserved up front so that recording the objects does not reallocate inside the timed load.
    gThings.reserve(kObjects);
    for (auto _ : state)
    {
        state.PauseTiming();
        Qorv::UidRegistry::Init(&Qorv::Memory::DefaultToken);
        Qorv::UidListManager::Init(&Qorv::Memory::DefaultToken);
        state.ResumeTiming();
        bool loaded = Qorv::StreamHandler::LoadStream("Bench.stream", false, false);
        state.PauseTiming();
        // Checked with the clock stopped and before the teardown, which destroys the assets and
        // empties gThings. Since that list starts each iteration empty, its size counts this load
        // alone.
        loaded = loaded && gThings.size() == kObjects && MeshesUseTheirTrees();
        Qorv::UidListManager::Shutdown();
        Qorv::UidRegistry::Shutdown();
        Qorv::AssetManager::Instance()->DestroyAll();
        FreeThings();
        // Tested after the teardown, so a failed load leaves nothing behind for later benchmarks.
        if (!loaded)
        {
            state.SkipWithError("load failed");
            break;
        }
        state.ResumeTiming();
    }
    SetCounters(state, level);
    state.counters["objects/s"] =
        benchmark::Counter(double(kObjects) * state.iterations(), benchmark::Counter::kIsRate);
}

// Baseline: inflating the same two compressed chunks from memory with zlib alone.
void BM_InflateSameChunks(benchmark::State& state)
{
    SLevel& level = Level();
    std::vector<uint8_t> out(level.inflatedSize);
    for (auto _ : state)
    {
        // uncompress reads this as the room available and overwrites it with the bytes produced,
        // so it is reset in each iteration. The second chunk then goes straight after the first,
        // into the room that is left.
        uLongf assetSize = static_cast<uLongf>(out.size());
        int assets = uncompress(out.data(), &assetSize, level.assets.data(), static_cast<uLong>(level.assets.size()));
        uLongf instanceSize = static_cast<uLongf>(out.size() - assetSize);
        int instances = uncompress(out.data() + assetSize, &instanceSize, level.instances.data(),
                                   static_cast<uLong>(level.instances.size()));
        if (assets != Z_OK || instances != Z_OK || assetSize + instanceSize != level.inflatedSize)
            state.SkipWithError("inflate failed");
        benchmark::DoNotOptimize(out.data());
    }
    SetCounters(state, level);
}

} // namespace

// Real time includes waits for the disc that the main thread's CPU time would miss. Both
// benchmarks use the same settings so their figures can be compared.
BENCHMARK(BM_LoadStream10000Objects)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_InflateSameChunks)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
