// Property animations: records, binding by property name, playback into the
// bound fields and clones.
#include "engine/gfx/render/PropertyAnim.h"
#include "engine/core/io/MemSerialData.h"
#include "engine/core/property/CoreProperties.h"
#include "engine/core/property/PropertyFactory.h"
#include "engine/core/system/Status.h"
#include "engine/gfx/anim/AnimFactory.h"
#include "engine/gfx/anim/Animation.h"
#include "engine/gfx/device/GfxFileUtil.h"
#include "engine/gfx/device/GfxProperties.h"
#include "engine/gfx/shader/ShaderFactory.h"
#include "engine/gfx/shader/Shaders.h"
#include "engine/gfx/shader/UVAnimShader.h"
#include "tools/lib/gfx/RenderObjectFileWriter.h"
#include "tools/lib/io/BigEndianWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Qorv;
using Tools::SAnimSourceTrack;
using Tools::SPropertyAnimSource;

namespace {

// The first 22 characters spell a bindable property name, so truncation to 31 still leaves nine
// x's on the end and the entry cannot pass for the real field.
const std::string kLongName = "Texture.offset.offsetU" + std::string(18, 'x'); // 40 characters

class PropertyAnimTest : public testing::Test
{
protected:
    // Runs before each test in the process. The animation and shader factories outlive a test, so
    // they are set up only when not yet initialized or registered.
    void SetUp() override
    {
        PropertyFactory::Init();
        CoreProperties::Init();
        GfxProperties::Init();
        if (!AnimFactory::IsInitialized())
            AnimFactory::Init(nullptr);
        if (!ShaderFactory::IsRegistered(SingleTextureUVAnimShader::kId))
            Shaders::Init(nullptr);
    }

    // Track i holds value (i + 1) x t over 2 s, for result i.
    static SPropertyAnimSource Source(const std::vector<std::string>& targets, unsigned int tracks)
    {
        // The number of names and the number of tracks are independent, so a test can build
        // records in which the two disagree.
        SPropertyAnimSource source;
        source.maTargets = targets;
        source.mAnim.duration = 2.0f;
        for (unsigned int i = 0; i < tracks; ++i)
        {
            SAnimSourceTrack track;
            track.target = i;
            track.keys.resize(2);
            track.keys[1].time = 2.0f;
            // Only the first component of the position carries the scalar, and the first key keeps
            // its defaults. For track 1 the last key is 4 at 2 s, so the value at 0.5 s is 1.
            track.keys[1].position[0] = 2.0f * static_cast<float>(i + 1);
            source.mAnim.tracks.push_back(track);
        }
        return source;
    }

    // Writes the source as a big-endian record, drops the last cut bytes and reads the rest back.
    // On success the caller owns one reference and must release it; on failure the object is
    // released here and null is returned.
    PropertyAnim* Read(const SPropertyAnimSource& source, Status* status = nullptr, size_t cut = 0)
    {
        Tools::BigEndianWriter out;
        Tools::WritePropertyAnimRecord(out, source);
        mBytes = out.Data();
        // cut must not exceed the record length, as the unsigned subtraction would wrap to a huge
        // size.
        mBytes.resize(mBytes.size() - cut);
        MemSerialData stream;
        stream.Open(mBytes.data(), static_cast<unsigned int>(mBytes.size()), nullptr);
        PropertyAnim* anim = PropertyAnim::Create();
        if (!anim->Read(&stream, status))
        {
            anim->RemoveRef();
            return nullptr;
        }
        return anim;
    }

    // Holds the bytes the stream reads through a raw pointer; each call to Read replaces them.
    std::vector<uint8_t> mBytes;
};

} // namespace

TEST_F(PropertyAnimTest, RecordBindsNamesToFloatFieldsAndPlaysIntoThem)
{
    PropertyAnim* anim = Read(
        Source({"Texture.offset.offsetU", "Texture.rotateUV.rotateUV", "NoSuchProperty", "AlphaBlend", kLongName}, 5));
    ASSERT_NE(nullptr, anim);
    ASSERT_EQ(5u, anim->GetNumEntries());
    EXPECT_EQ(kLongName.substr(0, 31), anim->GetMapEntry(4).macName) << "names keep 31 characters";

    auto* data = new SingleTextureUVAnimShaderData();
    // Attaching is what resolves the names to field addresses. The shader data takes its own
    // reference, so the test can drop its one and still use the pointer until the data is
    // released.
    data->SetPropertyAnim(anim);
    anim->RemoveRef();
    EXPECT_EQ(nullptr, anim->GetMapEntry(2).mpTarget) << "a name the list lacks stays unbound";
    EXPECT_EQ(nullptr, anim->GetMapEntry(3).mpTarget) << "a bool field takes no float";
    EXPECT_EQ(&data->mfOffsetU, anim->GetMapEntry(0).mpTarget);

    // At 0.5 s track 0 yields 1 x 0.5 and track 1 yields 2 x 0.5. The tracks of the unbound
    // entries must leave the other fields alone.
    ShaderData::UpdateAll(0.5f);
    EXPECT_FLOAT_EQ(0.5f, data->mfOffsetU);
    EXPECT_FLOAT_EQ(1.0f, data->mfRotation);
    EXPECT_FALSE(data->mbAlphaBlend);
    EXPECT_EQ(0.0f, data->mfOffsetV);

    // Half of the 2 s animation is 1 s, and the fields have it at once.
    anim->SetAnimTimePercent(0.5f);
    EXPECT_FLOAT_EQ(1.0f, anim->GetPlayState()->mfTime);
    EXPECT_FLOAT_EQ(1.0f, data->mfOffsetU);
    EXPECT_FLOAT_EQ(2.0f, data->mfRotation);

    // A time scale of 0 freezes; a negative one plays backwards round the loop.
    anim->mfTimeScale = 0.0f;
    ShaderData::UpdateAll(0.75f);
    EXPECT_FLOAT_EQ(1.0f, data->mfOffsetU);
    anim->mfTimeScale = -1.0f;
    // The argument is elapsed time, not a position: 1.0 - 1.5 gives -0.5, which wraps round the 2
    // s loop to 1.5.
    ShaderData::UpdateAll(1.5f);
    EXPECT_FLOAT_EQ(1.5f, anim->GetPlayState()->mfTime);
    EXPECT_FLOAT_EQ(1.5f, data->mfOffsetU);
    data->RemoveRef();
}

TEST_F(PropertyAnimTest, CloneSharesTheAnimationButPlaysOnItsOwn)
{
    PropertyAnim* source = Read(Source({"Texture.offset.offsetU"}, 1));
    ASSERT_NE(nullptr, source);
    // A scale other than 1 shows below that the clone starts with the default instead of
    // inheriting this one.
    source->mfTimeScale = 3.0f;
    auto* original = new SingleTextureUVAnimShaderData();
    original->SetPropertyAnim(source);
    source->RemoveRef();

    ShaderData* copy = ShaderData::Clone(original);
    ASSERT_NE(nullptr, copy);
    PropertyAnim* clone = copy->GetPropertyAnim();
    ASSERT_NE(nullptr, clone);
    EXPECT_EQ(source->GetAnim(), clone->GetAnim());
    EXPECT_EQ(1.0f, clone->mfTimeScale);
    EXPECT_STREQ("Texture.offset.offsetU", clone->GetMapEntry(0).macName);
    EXPECT_EQ(&static_cast<SingleTextureUVAnimShaderData*>(copy)->mfOffsetU, clone->GetMapEntry(0).mpTarget)
        << "the copy binds to its own fields";

    // Advances only the source: 0.25 s x scale 3 gives 0.75. The clone's time and field must stay
    // at 0, since only the animation is shared, not the play state.
    source->Update(0.25f);
    EXPECT_FLOAT_EQ(0.75f, original->mfOffsetU);
    EXPECT_EQ(0.0f, static_cast<SingleTextureUVAnimShaderData*>(copy)->mfOffsetU);
    EXPECT_EQ(0.0f, clone->GetPlayState()->mfTime);

    copy->RemoveRef();
    original->RemoveRef();
}

TEST_F(PropertyAnimTest, ReallocatingTheMapReplacesTheOldOne)
{
    // The leak checker sees a map that a second allocation or record dropped.
    PropertyAnim* anim = PropertyAnim::Create();
    ASSERT_TRUE(anim->AllocateMap(3));
    // Naming an entry before reallocating proves that the new map starts with empty names instead
    // of keeping old ones.
    anim->SetMapEntry(0, "first");
    ASSERT_TRUE(anim->AllocateMap(2));
    EXPECT_EQ(2u, anim->GetNumEntries());
    EXPECT_STREQ("", anim->GetMapEntry(0).macName);

    Tools::BigEndianWriter out;
    // Two records lie back to back in one stream, so the second read succeeds only if the first
    // stops exactly at its record's end.
    Tools::WritePropertyAnimRecord(out, Source({"a", "b"}, 2));
    Tools::WritePropertyAnimRecord(out, Source({"c"}, 1));
    std::vector<uint8_t> bytes = out.Data();
    MemSerialData stream;
    stream.Open(bytes.data(), static_cast<unsigned int>(bytes.size()), nullptr);
    ASSERT_TRUE(anim->Read(&stream, nullptr));
    ASSERT_TRUE(anim->Read(&stream, nullptr));
    // The counts must match the second record alone, one entry and one track, with nothing left
    // from the two of the first.
    EXPECT_EQ(1u, anim->GetNumEntries());
    EXPECT_STREQ("c", anim->GetMapEntry(0).macName);
    EXPECT_EQ(1u, anim->GetAnim()->GetNumTracks());
    anim->RemoveRef();
}

TEST_F(PropertyAnimTest, BadRecordsFail)
{
    struct SCase
    {
        const char* name;
        SPropertyAnimSource source;
        size_t cut;
    };
    SPropertyAnimSource wrongTarget = Source({"a"}, 2);
    // Two tracks allow results 0 and 1, so 2 is the first index out of range.
    wrongTarget.mAnim.tracks[1].target = 2;
    const SCase cases[] = {
        {"more entries than tracks", Source({"a", "b", "c"}, 2), 0},
        {"a track beyond the results", wrongTarget, 0},
        {"body cut short", Source({"a"}, 1), 3},
        {"names cut short", Source({"a", "b"}, 0), 0},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A fresh status for each case keeps an earlier failure from satisfying the check below.
        Status status;
        size_t cut = c.cut;
        if (std::string(c.name) == "names cut short")
        {
            // The record is written once here just to learn its length. Cutting all but 44 bytes
            // keeps the break at the same place however long the body is.
            Tools::BigEndianWriter out;
            Tools::WritePropertyAnimRecord(out, c.source);
            cut = out.Data().size() - 4 - 40; // into the second name
        }
        EXPECT_EQ(nullptr, Read(c.source, &status, cut));
        EXPECT_FALSE(status.Succeeded());
    }
}
