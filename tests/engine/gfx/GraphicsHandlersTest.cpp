/*
 * Builds asset records in memory, passes them to the engine's asset loader and checks which
 * objects the graphics handlers registered. ReadChunk turns a StreamWriter into a chunk and has it
 * read; Find then looks an asset up by the id the test gave it. The handlers are installed once
 * for the suite, while each test runs inside a level scope of its own. The asset manager, the
 * raster manager and the dictionary callback are shared state, so TearDown resets them between
 * tests.
 */
#include "engine/core/asset/AssetHandler.h"
#include "engine/core/asset/AssetManager.h"
#include "engine/core/io/MemSerialData.h"
#include "engine/core/property/Property.h"
#include "engine/core/property/PropertyFactory.h"
#include "engine/gfx/anim/AnimEventTrack.h"
#include "engine/gfx/anim/AnimFactory.h"
#include "engine/gfx/anim/AnimHandler.h"
#include "engine/gfx/anim/Animation.h"
#include "engine/gfx/anim/SplineHandler.h"
#include "engine/gfx/render/RenderObjectHandler.h"
#include "engine/gfx/render/RenderWorldHandler.h"
#include "engine/gfx/texture/Raster.h"
#include "engine/gfx/texture/RasterManager.h"
#include "engine/gfx/texture/TextureDictionaryHandler.h"
#include "engine/gfx/texture/TextureReferenceHandler.h"
#include "tests/support/StreamTestSupport.h"
#include "tools/lib/gfx/AnimFileWriter.h"
#include "tools/lib/gfx/RenderObjectFileWriter.h"
#include "tools/lib/gfx/RenderWorldFileWriter.h"
#include "tools/lib/gfx/SplineWriter.h"
#include "tools/lib/io/DiscBytes.h"
#include "tools/lib/stream/AssetPayloads.h"
#include "tools/lib/stream/StreamWriter.h"

#include <gtest/gtest.h>

#include <vector>

namespace Payloads = Qorv::Tools::AssetPayloads;
using Qorv::AssetManager;
using Qorv::Tools::StreamWriter;

namespace {

// A degree 1 spline through two points, a straight segment from the origin to x = 1, which is
// enough for a file the handler accepts.
std::vector<uint8_t> SplineFile()
{
    Qorv::Tools::SSplineSource line;
    line.degree = 1;
    line.points = {{0, 0, 0}, {1, 0, 0}};
    return Qorv::Tools::SplineWriter::Bytes(line);
}

// Filled by OnDictionary and emptied in SetUp, so its size counts the callback's runs within the
// current test.
std::vector<unsigned int> gDictionaries;

void OnDictionary(unsigned int dictionary)
{
    gDictionaries.push_back(dictionary);
}

// Returns false if a record in the chunk fails, although the good records around it are still
// registered, as DamagedGraphicsRecordsAreDropped shows.
bool ReadChunk(const StreamWriter& writer)
{
    std::vector<uint8_t> chunk = writer.BuildAssetChunk();
    Qorv::MemSerialData data;
    // The handler starts at the fifth byte of the built chunk, so both the pointer and the size
    // move by 4.
    data.Open(chunk.data() + 4, static_cast<unsigned int>(chunk.size() - 4), nullptr);
    return Qorv::AssetHandler::HandleAssetChunk(data);
}

// Null when no asset has the id. The cast from void* is unchecked, so T must be the type the
// asset's handler registered: a texture reference, for example, is looked up as char because its
// asset is the name itself.
template <class T>
T* Find(uint64_t id)
{
    void* asset = nullptr;
    return AssetManager::Instance()->FindObject(id, &asset, nullptr) ? static_cast<T*>(asset) : nullptr;
}

struct GraphicsHandlersTest : testing::Test
{
    static void SetUpTestSuite()
    {
        Qorv::RenderObjectHandler::Init();
        Qorv::RenderWorldHandler::Init();
        Qorv::TextureDictionaryHandler::Init();
        Qorv::AnimFactory::Init(nullptr);
        Qorv::AnimHandler::Init();
        Qorv::SplineHandler::Init();
        Qorv::TextureReferenceHandler::Init();
    }
    void SetUp() override
    {
        QorvTest::StartLevelScope();
        gDictionaries.clear();
    }
    // A later test counts on finding no callback and no dictionaries:
    // DictionariesCallTheInstalledCallbackOnly expects silence on its first read and a total of
    // exactly 2 at its end.
    void TearDown() override
    {
        QorvTest::StopLevelScope();
        Qorv::TextureDictionaryHandler::SetTextureDictionaryCallback(nullptr);
        Qorv::RasterManager::DestroyInstance();
    }
};

} // namespace

TEST_F(GraphicsHandlersTest, TextureReferencesResolveToTheNamedTextureOrNull)
{
    StreamWriter writer;
    writer.AddAsset(1, "TEXTUREDICT", Payloads::TextureDictionary({"grass", "rock"}));
    writer.AddAsset(2, "TEXTUREREF", Payloads::TextureRef("rock"));
    // No dictionary holds "lava", yet the chunk still loads, because a reference keeps only a name
    // and the raster is looked up when a property reads the id.
    writer.AddAsset(3, "TEXTUREREF", Payloads::TextureRef("lava"));
    ASSERT_TRUE(ReadChunk(writer));
    EXPECT_STREQ("rock", Find<char>(2));

    Qorv::Property* property = Qorv::PropertyFactory::CreateProperty(512, false);
    ASSERT_NE(nullptr, property);
    Qorv::Raster* field = nullptr;
    // The property writes through this address, so both passes of the loop below land in the same
    // field.
    property->SetAddress(&field);
    for (uint64_t id : {2ull, 3ull})
    {
        Qorv::Tools::DiscBytes value;
        value.PutU64(id);
        Qorv::MemSerialData data;
        data.Open(value.Bytes().data(), 8, nullptr);
        // With a non-null start value, the null expected for id 3 proves that the read cleared the
        // field rather than left it untouched.
        field = reinterpret_cast<Qorv::Raster*>(&field); // anything but null
        ASSERT_TRUE(property->Read(nullptr, &data));
        if (id == 2)
        {
            ASSERT_NE(nullptr, field);
            EXPECT_STREQ("rock", field->GetName());
        }
        else
        {
            EXPECT_EQ(nullptr, field);
        }
    }
    Qorv::PropertyFactory::DestroyProperty(property);
}

TEST_F(GraphicsHandlersTest, DictionariesCallTheInstalledCallbackOnly)
{
    StreamWriter first;
    first.AddAsset(1, "TEXTUREDICT", Payloads::TextureDictionary({"a"}));
    ASSERT_TRUE(ReadChunk(first));
    // Loading without a callback must work and report nothing. Only the second dictionary, read
    // after the callback is set, is counted below.
    EXPECT_TRUE(gDictionaries.empty());
    Qorv::TextureDictionaryHandler::SetTextureDictionaryCallback(OnDictionary);
    StreamWriter second;
    second.AddAsset(2, "TEXTUREDICT", Payloads::TextureDictionary({"b"}));
    ASSERT_TRUE(ReadChunk(second));
    ASSERT_EQ(1u, gDictionaries.size());
    EXPECT_NE(nullptr, Qorv::RasterManager::GetInstance()->FindRaster("b", nullptr));
    AssetManager::Instance()->DestroyAll(); // dictionaries stay with the texture manager
    EXPECT_EQ(2u, Qorv::RasterManager::GetInstance()->GetDictionaryCount());
}

TEST_F(GraphicsHandlersTest, AnimationsCarryTheirEventTrackOnlyWhenFlagged)
{
    // Each event is a time, a type and a name; type 2 of "Land" comes back as kAnimEventNotify
    // below.
    std::vector<Payloads::SAnimEvent> events = {{0.5f, 0, "Step"}, {1.0f, 2, "Land"}};
    Qorv::Tools::SAnimKey start, end;
    end.time = 1.5f;
    StreamWriter writer;
    // A null event list writes an animation without an event track. Its two tracks have different
    // lengths, and the duration is that of the longer one, 1.5 from the end key.
    writer.AddAsset(1, "ANIM", Payloads::Anim(nullptr, Qorv::Tools::WriteAnimFile({{start, end}, {start}})));
    writer.AddAsset(2, "ANIM", Payloads::Anim(&events, Qorv::Tools::WriteAnimFile({{start}})));
    // These three records are the smallest files of their kinds; the total of 5 assets at the end
    // shows that their handlers took them.
    writer.AddAsset(3, "RENDEROB", Qorv::Tools::WriteBareRenderObjectFile());
    writer.AddAsset(4, "RENDERWORLD", Qorv::Tools::WriteRenderWorldFile({}));
    writer.AddAsset(5, "SPLINE", SplineFile());
    ASSERT_TRUE(ReadChunk(writer));
    ASSERT_NE(nullptr, Find<Qorv::Animation>(1));
    EXPECT_EQ(nullptr, Find<Qorv::Animation>(1)->GetEventTrack());
    EXPECT_EQ(2u, Find<Qorv::Animation>(1)->GetNumTracks());
    EXPECT_EQ(1.5f, Find<Qorv::Animation>(1)->GetDuration());
    Qorv::AnimEventTrack* track = Find<Qorv::Animation>(2)->GetEventTrack();
    ASSERT_NE(nullptr, track);
    ASSERT_EQ(2u, track->GetEventCount());
    EXPECT_EQ(Qorv::kAnimEventNotify, track->GetEvent(1).meType);
    EXPECT_STREQ("Land", track->GetEvent(1).mpName);
    EXPECT_EQ(5u, AssetManager::Instance()->GetCount());
}

TEST_F(GraphicsHandlersTest, DamagedGraphicsRecordsAreDropped)
{
    Qorv::Tools::DiscBytes badTrack;
    // The leading 1 announces an event track, so the reader goes on to the version word, where 2
    // is refused.
    badTrack.PutU32(1);
    badTrack.PutU32(2); // track version 2
    badTrack.PutU32(0);
    badTrack.PutBytes(Payloads::Blob({1}));
    StreamWriter writer;
    writer.AddAsset(1, "ANIM", badTrack.Bytes());
    writer.AddAsset(2, "RENDEROB", Payloads::Blob({1})); // a header longer than its record
    // A good record placed after two bad ones and before a third: it must be registered even
    // though the chunk as a whole reports failure.
    writer.AddAsset(3, "SPLINE", SplineFile());
    writer.AddAsset(4, "SPLINE", Payloads::Blob({1}));
    EXPECT_FALSE(ReadChunk(writer));
    EXPECT_EQ(nullptr, Find<Qorv::Animation>(1));
    EXPECT_FALSE(AssetManager::Instance()->FindObject(2, nullptr, nullptr));
    EXPECT_TRUE(AssetManager::Instance()->FindObject(3, nullptr, nullptr));
    EXPECT_FALSE(AssetManager::Instance()->FindObject(4, nullptr, nullptr)); // not a spline file
}
