/*
 * Writes small streams with StreamWriter, loads them through StreamHandler and checks the assets,
 * attached id lists and objects that result, also when the input is damaged. The objects are plain
 * structs, registered under a class name with a create function and a property list, so loaded
 * values land in fields a test can read. Created objects and the contents of destroyed assets
 * collect in file-wide vectors that the fixture empties for each test. The fixture also starts and
 * stops a level scope around each test, while asset handlers are registered once per process.
 */
#include "engine/core/asset/StreamHandler.h"
#include "engine/core/asset/AssetHandler.h"
#include "engine/core/asset/AssetManager.h"
#include "engine/core/asset/LoadProgress.h"
#include "engine/core/asset/LuaHandler.h"
#include "engine/core/asset/TextResource.h"
#include "engine/core/asset/UidListManager.h"
#include "engine/core/asset/UidRegistry.h"
#include "engine/core/io/MemSerialData.h"
#include "engine/core/io/SerialData.h"
#include "engine/core/io/ZipSerialData.h"
#include "engine/core/memory/Memory.h"
#include "engine/core/property/GameProperties.h"
#include "engine/core/property/PropertyFactory.h"
#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/types/InstancePropertyLinker.h"
#include "engine/core/property/types/StringProperty.h"
#include "tests/support/DiscScratch.h"
#include "tests/support/LogCapture.h"
#include "tests/support/StreamTestSupport.h"
#include "tools/lib/stream/AssetPayloads.h"
#include "tools/lib/stream/StreamWriter.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

using Qorv::StreamHandler;
using Qorv::Tools::PropertyListBuilder;
using Qorv::Tools::StreamWriter;
using Qorv::Tools::AssetPayloads::Lua;
using Qorv::Tools::AssetPayloads::Text;

namespace {

// A placeable class of the tests: one field per kind of property.
struct SThing
{
    // The defaults -1 and "unset" are values the streams here do not write, so a field that a load
    // left alone can be told from one it set.
    float mfSpeed = -1.0f;
    char macLabel[32] = "unset";
    void* mpText = nullptr;    // asset reference
    void* mpPartner = nullptr; // instance reference
    void* mpOther = nullptr;   // instance reference
    // Filled in by PostStuffThing, so it stays 0 in an object whose loading stopped before that
    // call.
    uint64_t muId = 0;
    // A count instead of a flag, so that a second call for the same object would show.
    int miPostStuffs = 0;
};

// Owns the created objects in order of creation. Reloads add to the end, so an index tells which
// load made an object.
std::vector<SThing*> gThings;
Qorv::PropertyList gThingList;

void* CreateThing()
{
    gThings.push_back(new SThing());
    return gThings.back();
}

// The callback receives only the object; the id has to be taken from the factory's current context
// while the object is being made.
bool PostStuffThing(void* object)
{
    SThing* thing = static_cast<SThing*>(object);
    thing->muId = Qorv::PropertyObjectFactory::GetCurrentContext().muId;
    ++thing->miPostStuffs;
    return true;
}

// Ties a property name to a byte offset in SThing. Nothing checks the type at that offset, so the
// property type and the field must be kept in agreement by hand. A failed ASSERT_NE returns from
// this helper only, and InitThingList goes on with the next property.
void AddThingProperty(uint32_t type, const char* name, size_t offset)
{
    Qorv::Property* property = Qorv::PropertyFactory::CreateProperty(type, false);
    ASSERT_NE(nullptr, property) << name;
    property->SetName(name);
    property->SetOffset(static_cast<unsigned int>(offset));
    gThingList.AddProperty(property);
}

void InitThingList()
{
    // Type 512 must be registered before the CreateProperty calls below ask for it. The check
    // avoids a second Init when something else in the process has already run it.
    if (!Qorv::PropertyFactory::IsRegistered(512))
        Qorv::GameProperties::Init();
    AddThingProperty(0, "Speed", offsetof(SThing, mfSpeed));
    AddThingProperty(Qorv::StringProperty::kTypeId, "Label", offsetof(SThing, macLabel));
    AddThingProperty(512, "Text", offsetof(SThing, mpText));
    AddThingProperty(513, "Partner", offsetof(SThing, mpPartner));
    AddThingProperty(513, "Other", offsetof(SThing, mpOther));
}

// These globals are defined after gThings and gThingList, which they rely on: within one source
// file, globals are constructed in order of definition.
Qorv::PropertyObjectFactory::ClassInfo gThingInfo("CStreamTestThing", CreateThing, PostStuffThing);
Qorv::PropertyListRegistrant gThingRegistrant("CStreamTestThing", InitThingList, &gThingList);

// A handler that reads a u32 count and that many bytes, and then as many more
// as the asset's first byte says, so tests can make it read less or more
// than its record.
std::vector<std::string> gDestroyedStreamAssets;

// Ignores the record size it is given; the count inside the payload alone decides how much is
// read, so a test can make the two disagree. The asset is set only on success, and a failed read
// of the bytes deletes the string first.
bool LoadCounted(Qorv::SerialData& data, unsigned int, void*& asset)
{
    uint32_t count = 0;
    if (!data.ReadU32(count))
        return false;
    std::string* bytes = new std::string(count, '\0');
    if (count && !data.ReadBytes(&(*bytes)[0], count))
    {
        delete bytes;
        return false;
    }
    asset = bytes;
    return true;
}

// Copies the text before the delete, so a test can tell which assets were destroyed and in what
// order.
void DestroyCounted(void* asset)
{
    gDestroyedStreamAssets.push_back(*static_cast<std::string*>(asset));
    delete static_cast<std::string*>(asset);
}

// Builds a payload that LoadCounted reads exactly to its end: Counted("abcd") is a 4-byte count
// and 4 characters, 8 bytes in all.
std::vector<uint8_t> Counted(const std::string& text)
{
    Qorv::Tools::DiscBytes out;
    out.PutU32(static_cast<uint32_t>(text.size()));
    out.PutBytes(text.data(), text.size());
    return out.Bytes();
}

// Registration is done per process and not per level scope, so the flag keeps later tests from
// registering the same types again.
void RegisterHandlersOnce()
{
    static bool sbDone = false;
    if (sbDone)
        return;
    sbDone = true;
    Qorv::TextResource::Init();
    Qorv::LuaHandler::Init();
    Qorv::AssetHandler::HandlerDesc counted;
    counted.mpTypeName = "COUNTED";
    counted.mpLoad = LoadCounted;
    counted.mpDestroy = DestroyCounted;
    Qorv::AssetHandler::RegisterHandler(counted);
}

// The cast is unchecked: pass only ids of objects made as CStreamTestThing. An id with no object
// gives null, which the tests assert against before using the result.
SThing* FindThing(uint64_t id)
{
    return static_cast<SThing*>(Qorv::UidRegistry::Lookup(id));
}

struct StreamHandlerTest : testing::Test
{
    void SetUp() override
    {
        RegisterHandlersOnce();
        QorvTest::StartLevelScope();
        gDestroyedStreamAssets.clear();
    }
    // The objects are deleted only after the level scope has stopped, so they still exist while
    // its registries are taken down.
    void TearDown() override
    {
        QorvTest::StopLevelScope();
        for (SThing* thing : gThings)
            delete thing;
        gThings.clear();
    }

    // Empties both id registries inside a running test, so that a further load can use the same
    // ids without repeating them. The list manager goes down first and comes up last, the reverse
    // order of the registry's.
    static void RestartIdRegistries()
    {
        Qorv::UidListManager::Shutdown();
        Qorv::UidRegistry::Shutdown();
        Qorv::UidRegistry::Init(&Qorv::Memory::DefaultToken);
        Qorv::UidListManager::Init(&Qorv::Memory::DefaultToken);
    }

    // Writes each stream under the same name, so a test can load the last one again by calling
    // LoadStream with "Level.stream".
    bool Load(const std::vector<uint8_t>& file, bool store = false, bool progress = false)
    {
        mDisc.Write("Level.stream", file);
        mDisc.Mount();
        return StreamHandler::LoadStream("Level.stream", store, progress);
    }

    DiscScratch mDisc;
};

// The common sample stream, with loose ends put in on purpose. The first asset id does not fit in
// 32 bits, list 10 names an id 99 that has no object, and list 11 is empty. "Second" refers to an
// instance 12345 and a text asset 77 that the stream does not hold. A load must still succeed with
// all of these.
StreamWriter TwoThings()
{
    StreamWriter writer;
    writer.AddAsset(0x100000001ull, "TEXT", Text("hello"));
    writer.AddAsset(2, "LUA", Lua("x = 1"));
    writer.AddAttachedList(10, {11, 99});
    writer.AddAttachedList(11, {});
    writer.AddObject(10, "CStreamTestThing", "First")
        .List("CStreamTestThing", PropertyListBuilder()
                                      .Float("Speed", 2.5f)
                                      .String("Label", "one")
                                      .Asset("Text", 0x100000001ull)
                                      .Instance("Partner", 11)
                                      .Instance("Other", 11));
    writer.AddObject(11, "CStreamTestThing", "Second")
        .List("CStreamTestThing", PropertyListBuilder().Instance("Partner", 12345).Asset("Text", 77));
    return writer;
}

} // namespace

TEST_F(StreamHandlerTest, LoadsAssetsListsAndObjectsAndLinksReferences)
{
    ASSERT_TRUE(Load(TwoThings().Build()));

    void* text = nullptr;
    ASSERT_TRUE(Qorv::AssetManager::Instance()->FindObject(0x100000001ull, &text, nullptr));
    EXPECT_STREQ("hello", static_cast<const char*>(text));
    void* lua = nullptr;
    ASSERT_TRUE(Qorv::AssetManager::Instance()->FindObject(2, &lua, nullptr));
    EXPECT_STREQ("x = 1", static_cast<const char*>(lua));

    SThing* first = FindThing(10);
    SThing* second = FindThing(11);
    ASSERT_NE(nullptr, first);
    ASSERT_NE(nullptr, second);
    EXPECT_EQ(2.5f, first->mfSpeed);
    EXPECT_STREQ("one", first->macLabel);
    EXPECT_EQ(text, first->mpText);     // asset references resolve while reading
    EXPECT_EQ(nullptr, second->mpText); // an asset that is not loaded stays null
    EXPECT_EQ(-1.0f, second->mfSpeed);  // items not in the record keep the defaults
    EXPECT_EQ(10u, first->muId);
    EXPECT_EQ(1, first->miPostStuffs);

    EXPECT_EQ(nullptr, first->mpPartner); // instance references wait for the link
    Qorv::InstancePropertyLinker::LinkObject(first);
    Qorv::InstancePropertyLinker::LinkObject(second);
    EXPECT_EQ(second, first->mpPartner);
    EXPECT_EQ(second, first->mpOther);
    EXPECT_EQ(nullptr, second->mpPartner);

    // The count covers the stored ids, 11 and 99, while GetAttachedList returns how many of them
    // it resolved to objects.
    EXPECT_EQ(2, Qorv::UidListManager::GetAttachedCount(10));
    void* attached[3] = {nullptr, nullptr, nullptr};
    EXPECT_EQ(1, Qorv::UidListManager::GetAttachedList(10, attached, 3)); // id 99 resolves to nothing
    EXPECT_EQ(second, attached[0]);
    EXPECT_EQ(nullptr, Qorv::UidListManager::GetList(11)); // a list of 0 ids is not created
}

TEST_F(StreamHandlerTest, ProgressReachesTheFilesTotalExactly)
{
    ASSERT_TRUE(Load(TwoThings().Build(), false, true));
    // Checked first because without a goal the next comparison would be 0 against 0 and prove
    // nothing.
    EXPECT_GT(Qorv::LoadProgress::GetGoal(), 0u);
    EXPECT_EQ(Qorv::LoadProgress::GetGoal(), Qorv::LoadProgress::GetCurrent());
    EXPECT_EQ(100u, Qorv::LoadProgress::GetProgressPercentage());

    // Without progress shown, the goal stays and additions are clamped to it.
    Qorv::LoadProgress::SetGoal(10);
    ASSERT_TRUE(StreamHandler::LoadStream("Level.stream", false, false));
    EXPECT_EQ(10u, Qorv::LoadProgress::GetGoal());
    EXPECT_EQ(10u, Qorv::LoadProgress::GetCurrent());
}

TEST_F(StreamHandlerTest, StoredChunksRecreateTheObjectsOnEveryReload)
{
    ASSERT_TRUE(Load(TwoThings().Build(), true));
    EXPECT_EQ(2u, gThings.size());
    EXPECT_EQ(1u, StreamHandler::GetStoredChunkCount());
    ASSERT_TRUE(StreamHandler::ReloadInstanceChunks());
    ASSERT_TRUE(StreamHandler::ReloadInstanceChunks());
    // Each pass makes new objects and leaves the old ones in place: 2 from the load and 2 from
    // each of two reloads give 6. The newest pair is at indexes 4 and 5, with id 10 first.
    ASSERT_EQ(6u, gThings.size());
    EXPECT_EQ(gThings[4], FindThing(10)); // the newest object holds the id
    EXPECT_EQ(2.5f, gThings[4]->mfSpeed);
    EXPECT_STREQ("one", gThings[4]->macLabel);

    // Room for two stored chunks: a third store fails the load. As in the
    // game, every load has id registries of its own; stored chunks outlive them.
    RestartIdRegistries();
    ASSERT_TRUE(Load(StreamWriter().Build(), true));
    RestartIdRegistries();
    EXPECT_FALSE(Load(StreamWriter().Build(), true));
    EXPECT_EQ(2u, StreamHandler::GetStoredChunkCount());
    StreamHandler::ClearStoredInstanceChunks();
    EXPECT_EQ(0u, StreamHandler::GetStoredChunkCount());
    // Reloading with nothing stored counts as success.
    EXPECT_TRUE(StreamHandler::ReloadInstanceChunks());
}

TEST_F(StreamHandlerTest, ObjectCountLimitIsCheckedBeforeTheFirstObject)
{
    // 10000 is the highest count accepted. One more must fail with no objects at all, which shows
    // that the count is tested up front and not while objects are being made.
    for (uint32_t count : {10000u, 10001u})
    {
        StreamWriter writer;
        writer.AddAttachedList(1, {2});
        for (uint32_t i = 0; i < count; ++i)
            writer.AddObject(i + 1, "CStreamTestThing", "T");
        // gThings keeps the objects of the first pass, so the second pass has to compare growth
        // and not size.
        size_t before = gThings.size();
        EXPECT_EQ(count == 10000u, Load(writer.Build())) << count;
        EXPECT_EQ(count == 10000u ? 10000u : 0u, gThings.size() - before) << count;
        EXPECT_EQ(1, Qorv::UidListManager::GetAttachedCount(1)) << count; // lists come first
        // Drops the list of this pass, so that the next pass cannot find a leftover one under id
        // 1. The object registry can stay, as the second pass creates no objects.
        Qorv::UidListManager::Shutdown();
        Qorv::UidListManager::Init(&Qorv::Memory::DefaultToken);
    }
}

TEST_F(StreamHandlerTest, DuplicateAndUnknownAssetsAreHandledRecordByRecord)
{
    StreamWriter writer;
    // The first asset under id 5 wins. The second is loaded in full, cannot be registered and is
    // destroyed at once, so "second" is the only entry in the destroy record. The unknown type is
    // passed over by its 5-byte size, and finding id 7 afterwards shows that the reader kept its
    // place.
    writer.AddAsset(5, "COUNTED", Counted("first"));
    writer.AddAsset(6, "NO_SUCH_TYPE", {1, 2, 3, 4, 5});
    writer.AddAsset(5, "COUNTED", Counted("second"));
    writer.AddAsset(7, "COUNTED", Counted("last"));
    ASSERT_TRUE(Load(writer.Build()));
    void* asset = nullptr;
    ASSERT_TRUE(Qorv::AssetManager::Instance()->FindObject(5, &asset, nullptr));
    EXPECT_EQ("first", *static_cast<std::string*>(asset));
    EXPECT_EQ(std::vector<std::string>{"second"}, gDestroyedStreamAssets);
    EXPECT_FALSE(Qorv::AssetManager::Instance()->FindObject(6, nullptr, nullptr));
    EXPECT_TRUE(Qorv::AssetManager::Instance()->FindObject(7, nullptr, nullptr));
}

// Damage the loader gets past still leaves one warning naming what it skipped.
TEST_F(StreamHandlerTest, SkippedRecordsAreNamedInOneWarning)
{
    struct SCase
    {
        const char* name;
        // Changes a fresh copy of the TwoThings stream. It is a plain function pointer, so the
        // lambdas in the table cannot capture anything.
        void (*edit)(StreamWriter&);
        // In the order logged. Assets are read before objects, so the unknown type comes ahead of
        // the missing text, and "Again", added as the third object, comes after it.
        std::vector<std::string> warnings;
    };
    // "Second" names a text asset the stream does not hold, and says so wherever it is made.
    const std::string missingText = "AssetManager: \"Second\" property \"Text\": asset 0x000000000000004d is not loaded";
    // The missing asset is 77, which is 4d in hex. The line break in the type name must come out
    // as "?", so that the warning stays on one line. With the object count set to 1, "Second" is
    // never made, so its missing text is not reported either.
    const SCase cases[] = {
        {"unknown asset type", [](StreamWriter& w) { w.AddAsset(6, "NO_SUCH\nTYPE", {1, 2, 3}); },
         {"AssetHandler: asset 0x0000000000000006: unknown asset type \"NO_SUCH?TYPE\"; its 3 bytes are skipped",
          missingText}},
        {"repeated object id", [](StreamWriter& w) { w.AddObject(10, "CStreamTestThing", "Again"); },
         {missingText, "PropertyObjectFactory: object \"Again\" (CStreamTestThing) repeats id 000000000000000a; "
                       "references to the id now reach it"}},
        {"object count below the records", [](StreamWriter& w) { w.OverrideObjectCount(1); },
         {"StreamHandler: the object count 1 is lower than the records present: \"Second\" (CStreamTestThing) and "
          "any after it are not made"}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        StreamWriter writer = TwoThings();
        c.edit(writer);
        QorvTest::LogCapture log;
        EXPECT_TRUE(Load(writer.Build()));
        EXPECT_EQ(c.warnings, log.Texts(Qorv::Log::kWarning));
        // The cases share one level scope and the same ids, so assets and registries are emptied
        // here; otherwise the next case would log repeats of its own.
        Qorv::AssetManager::Instance()->DestroyAll();
        RestartIdRegistries();
    }
}

TEST_F(StreamHandlerTest, BrokenAssetChunksFailTheLoadWithoutLeavingStep)
{
    // A record whose size disagrees with what its handler reads, both ways:
    // the record is dropped, the next one still loads, the load fails.
    std::vector<uint8_t> payload = Counted("abcd");
    // Both records carry a count of 4, which needs 8 bytes. The cut one has 6, so the text is 2
    // bytes short; the padded one has 11, so 3 are left unread. Only the padded one gets as far as
    // an asset that DestroyCounted must release.
    std::vector<uint8_t> cutShort(payload.begin(), payload.end() - 2);
    std::vector<uint8_t> padded = payload;
    padded.insert(padded.end(), {9, 9, 9});
    for (const std::vector<uint8_t>* record : {&cutShort, &padded})
    {
        StreamWriter writer;
        writer.AddAsset(5, "COUNTED", *record);
        writer.AddAsset(7, "COUNTED", Counted("after"));
        EXPECT_FALSE(Load(writer.Build())) << record->size();
        EXPECT_FALSE(Qorv::AssetManager::Instance()->FindObject(5, nullptr, nullptr)) << record->size();
        EXPECT_TRUE(Qorv::AssetManager::Instance()->FindObject(7, nullptr, nullptr)) << record->size();
        EXPECT_TRUE(gThings.empty()); // a broken asset chunk creates no objects
        Qorv::AssetManager::Instance()->DestroyAll();
    }
    // The first pass destroys only the survivor at the flush; the second also the padded record.
    EXPECT_EQ(std::vector<std::string>({"after", "abcd", "after"}), gDestroyedStreamAssets);
}

TEST_F(StreamHandlerTest, DamagedFilesFailCleanly)
{
    StreamWriter good = TwoThings();
    std::vector<uint8_t> file = good.Build();
    // The asset chunk's size is a big-endian number at bytes 40 to 43, so the chunk starts at 44
    // and the instance chunk's size at 44 + assetSize. The cuts in the table follow from this: 40
    // ends before the first size, 60 falls inside the asset chunk, and 46 + assetSize keeps 2 of
    // the 4 bytes of the second size.
    const size_t assetSize = (size_t(file[40]) << 24) | (file[41] << 16) | (file[42] << 8) | file[43];
    std::vector<uint8_t> lua = StreamWriter::Assemble(
        [] {
            StreamWriter w;
            w.AddAsset(3, "LUA", {0, 0});
            return w.BuildAssetChunk();
        }(),
        StreamWriter().BuildInstanceChunk());
    StreamWriter noTerminator;
    noTerminator.AddAsset(3, "TEXT", Text("x"));
    noTerminator.OmitAssetTerminator();
    StreamWriter tooMany;
    // No objects are added, so it is the declared count alone that has to be refused.
    tooMany.OverrideObjectCount(0xFFFFFFFFu);
    StreamWriter unknownClass;
    unknownClass.AddObject(1, "CNoSuchClass", "x");
    StreamWriter unknownList;
    unknownList.AddObject(1, "CStreamTestThing", "x").List("CNoSuchList", PropertyListBuilder());
    StreamWriter hugeText;
    // Declares a size of almost 4 GiB for a payload of a few bytes.
    hugeText.AddAssetWithSize(3, "TEXT", Text("abc"), 0xFFFFFFFFu);
    // Written by hand to give list 1 an id count of 0x3FFFFFFF with a single id behind it. At 8
    // bytes an id that is 0x1FFFFFFF8 bytes, more than a 32-bit size can hold.
    std::vector<uint8_t> hugeList = StreamWriter::Assemble(StreamWriter().BuildAssetChunk(), [] {
        Qorv::Tools::DiscBytes chunk;
        chunk.PutU32(0);
        chunk.PutU32(1);
        chunk.PutU64(1);
        chunk.PutU32(0x3FFFFFFF);
        chunk.PutU64(2);
        return chunk.Bytes();
    }());

    const struct
    {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"empty file", {}},
        {"short header", std::vector<uint8_t>(file.begin(), file.begin() + 20)},
        {"version 3", good.Build(3)},
        {"version 5", good.Build(5)},
        {"no asset size", std::vector<uint8_t>(file.begin(), file.begin() + 40)},
        {"cut in the asset chunk", std::vector<uint8_t>(file.begin(), file.begin() + 60)},
        {"no instance size", std::vector<uint8_t>(file.begin(), file.begin() + 44 + assetSize)},
        {"cut instance size", std::vector<uint8_t>(file.begin(), file.begin() + 46 + assetSize)},
        {"cut in the instance chunk", std::vector<uint8_t>(file.begin(), file.end() - 10)},
        {"script shorter than its header", lua},
        {"asset chunk without end marker", noTerminator.Build()},
        {"object count beyond the limit", tooMany.Build()},
        {"unknown class", unknownClass.Build()},
        {"unknown property list", unknownList.Build()},
        {"text size beyond the data", hugeText.Build()},
        {"attached list longer than the data", hugeList},
    };
    for (const auto& c : cases)
    {
        EXPECT_FALSE(Load(c.bytes)) << c.what;
        // A damaged file may have loaded some assets or objects before it failed. A new level
        // scope keeps them from affecting the next case.
        QorvTest::StopLevelScope();
        QorvTest::StartLevelScope();
    }
    EXPECT_FALSE(StreamHandler::LoadStream("Missing.stream", false, false));
}

TEST_F(StreamHandlerTest, WrongVersionCreatesNothing)
{
    // The content is the sample that loads under the default version, so the version number is the
    // only reason to refuse it.
    EXPECT_FALSE(Load(TwoThings().Build(5)));
    EXPECT_TRUE(gThings.empty());
    EXPECT_EQ(0u, Qorv::AssetManager::Instance()->GetCount());
}

TEST_F(StreamHandlerTest, AnAssetChunkOfOnlyTheEndMarkerAddsEight)
{
    uint8_t endMarker[8] = {};
    Qorv::MemSerialData data;
    data.Open(endMarker, sizeof endMarker, nullptr);
    // The goal must be set first: progress is clamped to it, so with a goal of 0 the 8 bytes would
    // not show.
    Qorv::LoadProgress::SetGoal(100);
    EXPECT_TRUE(Qorv::AssetHandler::HandleAssetChunk(data));
    EXPECT_EQ(8u, Qorv::LoadProgress::GetCurrent());
    EXPECT_EQ(0u, Qorv::AssetManager::Instance()->GetCount());
}

// Reads one damaged instance chunk in three ways: by LoadStream, by LoadStream with storing asked
// for, and straight from a ZipSerialData. All three must fail after creating the same objects in
// the same order, so a faster way of reading may not lose or add objects near the damage.
TEST_F(StreamHandlerTest, ADamagedInstanceChunkCreatesTheObjectsAFieldByFieldReadOfItCreates)
{
    // Many inflate steps and read-ahead blocks of objects, then a block that
    // inflate rejects as soon as it meets it, part-way through a record.
    constexpr uint64_t kCount = 3000;
    StreamWriter writer;
    // A fixed seed gives the same varied speeds and labels on every run. The variety keeps the
    // records from compressing to almost nothing, and the multiplication may overflow because
    // unsigned arithmetic wraps.
    uint32_t state = 12345;
    for (uint64_t id = 1; id <= kCount; ++id)
    {
        state = state * 1664525u + 1013904223u;
        writer.AddObject(id, "CStreamTestThing", "Thing" + std::to_string(id))
            .List("CStreamTestThing", PropertyListBuilder()
                                          .Float("Speed", static_cast<float>(state % 10000) * 0.25f)
                                          .String("Label", "label " + std::to_string(state % 977)));
    }
    std::vector<uint8_t> inflated = writer.BuildInstanceChunk();
    std::vector<uint8_t> chunk(inflated.size());
    z_stream z = {};
    ASSERT_EQ(Z_OK, deflateInit(&z, 6));
    z.next_in = inflated.data();
    // Only the first 60 percent of the chunk is compressed, so the data stops before the later
    // records, most likely inside one.
    z.avail_in = static_cast<uInt>(inflated.size() * 6 / 10);
    z.next_out = chunk.data();
    z.avail_out = static_cast<uInt>(chunk.size());
    // A full flush writes out all pending data and ends on a byte boundary without closing the
    // stream, so the next byte appended is read as the start of a new block.
    ASSERT_EQ(Z_OK, deflate(&z, Z_FULL_FLUSH));
    chunk.resize(z.total_out);
    deflateEnd(&z);
    // In binary the low bits are 111: the first marks the last block, and the other two give type
    // 3, which deflate reserves and inflate rejects.
    chunk.push_back(0x07); // a last block of the reserved type
    std::vector<uint8_t> file = StreamWriter::Assemble(StreamWriter().BuildAssetChunk(), {});
    // The assembled file ends with a 4-byte size and an empty compressed instance chunk. Both are
    // cut off here and replaced by the damaged chunk and its own size.
    const size_t sizeAt = file.size() - StreamWriter::Compress({}).size() - 4;
    file.resize(sizeAt);
    // Writes the size with its highest byte first, as the stream format stores it.
    for (int shift = 24; shift >= 0; shift -= 8)
        file.push_back(static_cast<uint8_t>(chunk.size() >> shift));
    file.insert(file.end(), chunk.begin(), chunk.end());

    // Returns the ids in order of creation, then deletes the objects and restarts the registries,
    // so each way of reading starts from the same empty state. An object that never reached
    // PostStuffThing would appear as id 0.
    auto createdIds = [] {
        std::vector<uint64_t> ids;
        for (SThing* thing : gThings)
            ids.push_back(thing->muId);
        for (SThing* thing : gThings)
            delete thing;
        gThings.clear();
        RestartIdRegistries();
        return ids;
    };
    EXPECT_FALSE(Load(file));
    std::vector<uint64_t> loaded = createdIds();
    EXPECT_FALSE(Load(file, true));
    // A load that fails must not keep its chunk, even though storing was asked for.
    EXPECT_EQ(0u, StreamHandler::GetStoredChunkCount());
    std::vector<uint64_t> stored = createdIds();

    Qorv::MemSerialData memory;
    memory.Open(chunk.data(), static_cast<unsigned int>(chunk.size()), nullptr);
    {
        Qorv::ZipSerialData zip(&memory, static_cast<unsigned int>(chunk.size()));
        uint32_t unused = 0;
        // HandlePropertyObjectChunk starts after the chunk's first u32, so that value has to be
        // read off before the call.
        ASSERT_TRUE(zip.ReadU32(unused));
        EXPECT_FALSE(StreamHandler::HandlePropertyObjectChunk(zip));
        EXPECT_TRUE(zip.HasFailed());
    }
    std::vector<uint64_t> fieldByField = createdIds();

    // Guards the comparison below: more than 1000 objects show that the damage was met well into
    // the chunk, and fewer than 1800 that it did stop the reading. Without these bounds, three
    // empty lists would also compare equal.
    ASSERT_GT(fieldByField.size(), kCount / 3);
    ASSERT_LT(fieldByField.size(), kCount * 6 / 10);
    EXPECT_EQ(fieldByField, loaded);
    EXPECT_EQ(fieldByField, stored);
}
