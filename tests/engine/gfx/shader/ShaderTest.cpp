// Surface shaders and shader data: the registry, shader-data records built
// with the data tools, clones, lights and the light manager, and the passes
// of the Lambert shaders as the texture environment and pixel pipeline see them.
#include "engine/core/io/MemSerialData.h"
#include "engine/core/property/CoreProperties.h"
#include "engine/core/property/PropertyFactory.h"
#include "engine/core/system/Status.h"
#include "engine/gfx/anim/AnimFactory.h"
#include "engine/gfx/anim/Animation.h"
#include "engine/gfx/device/GfxFileUtil.h"
#include "engine/gfx/device/GfxProperties.h"
#include "engine/gfx/device/RenderContext.h"
#include "engine/gfx/device/RenderInternals.h"
#include "engine/gfx/render/Light.h"
#include "engine/gfx/render/LightList.h"
#include "engine/gfx/render/LightManager.h"
#include "engine/gfx/render/PropertyAnim.h"
#include "engine/gfx/shader/DisintegrateShader.h"
#include "engine/gfx/shader/LambertShader.h"
#include "engine/gfx/shader/ShaderFactory.h"
#include "engine/gfx/shader/Shaders.h"
#include "engine/gfx/shader/ShimmerShader.h"
#include "engine/gfx/texture/Texture.h"
#include "platform/gx/Gx.h"
#include "tests/engine/gfx/OwnRenderContext.h"
#include "tests/support/RecordingGxBackend.h"
#include "tools/lib/gfx/ShaderDataRecordWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

namespace Gx = Qorv::Gx;
using namespace Qorv;
using Tools::SLambertParams;
using Tools::SShaderDataSource;

namespace {

// Readies the process-wide registries that records and shaders rely on: property types and classes
// first, then animations, then shaders. The last two are guarded because they outlive a single
// test, and the Lambert id stands for the whole built-in set.
void RegisterShadersOnce()
{
    PropertyFactory::Init();
    CoreProperties::Init();
    GfxProperties::Init();
    if (!AnimFactory::IsInitialized())
        AnimFactory::Init(nullptr);
    if (!ShaderFactory::IsRegistered(LambertShader::kId))
        Shaders::Init(nullptr);
}

// Base for the tests below: a fresh context and recording backend per test, empty loading lists
// and a reset light manager. The helpers stand in for a file being loaded. AddFileTexture and
// AddFileAnim fill the lists that records refer to by number, and ReadRecord turns a described
// record into live shader data.
class ShaderTest : public testing::Test
{
protected:
    void SetUp() override
    {
        RegisterShadersOnce();
        mRender.emplace(16384);
        mpGpu = mRender->Gpu();
        mpContext = mRender->Context();
        LightManager::Init();
        ASSERT_TRUE(GfxFileUtil::CreateLoadingManagers());
    }
    void TearDown() override
    {
        // The lists release their textures and animations while the context is still alive. mpGpu
        // and mpContext dangle once mRender is reset.
        GfxFileUtil::DestroyLoadingManagers();
        LightManager::Init();
        mRender.reset();
    }

    // The commands run since the last call.
    std::vector<Gx::Command> Sent() { return mRender->Sent(); }
    // Adds up the comparisons as 0 or 1, giving the number of commands of one kind.
    static size_t Count(const std::vector<Gx::Command>& commands, Gx::ECommand kind)
    {
        size_t n = 0;
        for (const Gx::Command& command : commands)
            n += command.meKind == kind;
        return n;
    }

    // Textures and property animations as earlier records of the file left them.
    Texture* AddFileTexture()
    {
        Texture* texture = Texture::Create();
        // The creation reference passes to the list, so there is no RemoveRef here and the caller
        // gets a borrowed pointer. DestroyLoadingManagers lets go of the list's reference.
        Texture::LoadingManager.PushBack(texture);
        return texture;
    }
    PropertyAnim* AddFileAnim()
    {
        PropertyAnim* anim = PropertyAnim::Create();
        Animation* body = Animation::Create(2);
        // A length of one second keeps the 0.25 step of the record test well inside the animation.
        body->SetDuration(1.0f);
        anim->SetAnim(body);
        // SetAnim keeps its own reference to the body, so the creation reference is dropped. The
        // property animation's own reference goes to the list instead.
        body->RemoveRef();
        PropertyAnim::LoadingManager.PushBack(anim);
        return anim;
    }

    ShaderData* ReadRecord(const SShaderDataSource& source, Status* status = nullptr)
    {
        Tools::BigEndianWriter out;
        Tools::WriteShaderDataRecord(out, source);
        mBytes = out.Data();
        MemSerialData stream;
        // gtest's ASSERT macros need a function that returns void, so a failed open is reported
        // with EXPECT.
        EXPECT_TRUE(stream.Open(mBytes.data(), static_cast<unsigned int>(mBytes.size()), nullptr));
        return ShaderData::ReadRecord(&stream, status);
    }

    std::optional<QorvTest::OwnRenderContext> mRender;
    QorvTest::RecordingGxBackend* mpGpu = nullptr;
    RenderContext* mpContext = nullptr;
    std::vector<uint8_t> mBytes;
};

// ---------------------------------------------------------------- registry

TEST_F(ShaderTest, RegistryAnswersEveryIdAndKeepsTheFirstRegistration)
{
    SurfaceShader* simple = ShaderFactory::GetSurfaceShader(6);
    ASSERT_NE(nullptr, simple);
    // The cast looks at the real class, so another shader answering for id 6 would fail here.
    EXPECT_NE(nullptr, dynamic_cast<SimpleLambertShader*>(simple)); // registered second
    for (uint32_t id = 1; id <= 8; ++id)
    {
        ASSERT_NE(nullptr, ShaderFactory::GetSurfaceShader(id)) << id;
        EXPECT_EQ(id, ShaderFactory::GetSurfaceShader(id)->GetId());
        ShaderData* data = ShaderFactory::CreateShaderData(id);
        ASSERT_NE(nullptr, data) << id;
        EXPECT_EQ(id, data->GetId());
        // CreateShaderData hands over exactly one reference, and the RemoveRef below gives it
        // back.
        EXPECT_EQ(1u, data->GetRefCount());
        data->RemoveRef();
    }
    // The built-in ids end at 8, and an unregistered id yields null from both lookups.
    EXPECT_EQ(nullptr, ShaderFactory::GetSurfaceShader(9));
    EXPECT_EQ(nullptr, ShaderFactory::CreateShaderData(100));

    SurfaceShader* lambert = ShaderFactory::GetSurfaceShader(1);
    // Tries to take over id 1 with the simple Lambert functions. The same shader instance and the
    // same data class must still answer afterwards.
    ShaderFactory::RegisterShader(1, SimpleLambertShader::Create, SimpleLambertShader::Destroy,
                                  SimpleLambertShaderData::Create, SimpleLambertShaderData::Destroy);
    EXPECT_EQ(lambert, ShaderFactory::GetSurfaceShader(1));
    ShaderData* data = ShaderFactory::CreateShaderData(1);
    EXPECT_NE(nullptr, dynamic_cast<LambertShaderData*>(data));
    data->RemoveRef();

    // Each start-up registers the built-in shaders again; none of that may
    // use up the table that later shaders register into.
    for (int i = 0; i < 2 * static_cast<int>(ShaderFactory::kMaxShaders); ++i)
        Shaders::Init(nullptr);
    // An id beyond the built-in range. If repeated start-ups used up even one entry per round, 2 *
    // kMaxShaders rounds would have filled the table twice and this registration would fail.
    constexpr uint32_t kLateId = 250;
    EXPECT_TRUE(ShaderFactory::RegisterShader(kLateId, SimpleLambertShader::Create, SimpleLambertShader::Destroy,
                                              SimpleLambertShaderData::Create, SimpleLambertShaderData::Destroy));
    EXPECT_NE(nullptr, ShaderFactory::GetSurfaceShader(kLateId));
}

TEST_F(ShaderTest, QueueQueriesFollowTheDataClass)
{
    LambertShaderData lambert;
    SimpleLambertShaderData simple;
    ShimmerShaderData shimmer;
    EXPECT_FALSE(lambert.IsTransparent());
    lambert.mbAlphaBlend = true;
    EXPECT_TRUE(lambert.IsTransparent());
    // Alpha testing drops pixels but does not blend, so on its own it does not make the data
    // transparent.
    simple.mbAlphaTest = true;
    EXPECT_FALSE(simple.IsTransparent());
    EXPECT_TRUE(shimmer.IsRenderedAfter());
    shimmer.InitDirectUpdate(); // its class advances every frame, animated or not
    EXPECT_TRUE(shimmer.IsOnUpdateList());
}

// ---------------------------------------------------------------- records

TEST_F(ShaderTest, LambertRecordFillsMaterialPropertiesTexturesAndAnimation)
{
    // Creation order gives the record numbers: first is 1 and second is 2. The animation has a
    // list of its own and is number 1 there.
    Texture* first = AddFileTexture();
    Texture* second = AddFileTexture();
    PropertyAnim* anim = AddFileAnim();

    SShaderDataSource source;
    source.muShaderId = 1;
    const uint8_t ambient[4] = {10, 20, 30, 40};
    std::copy(ambient, ambient + 4, source.mauAmbient);
    // Sets one specular channel and leaves diffuse alone, so the checks also pin the defaults:
    // specular (0, 0, 7, 255) and diffuse white.
    source.mauSpecular[2] = 7;
    source.mfMaterialValue = 2.5f;
    source.muDiffuseSource = 1;
    source.muSpecularMode = 2;
    source.muCullingMode = 1;
    source.muTextureCount = 3;
    SLambertParams params;
    // The numbers are crossed on purpose: slot 0 takes the second texture and slot 2 the first.
    // Slot 1 keeps 0, which means no texture, and must read back as null.
    params.mauTextures[0] = 2;
    params.mauTextures[2] = 1;
    params.mbAlphaTest = true;
    params.mfAlphaTestRef = 0.5f;
    params.mbAdditiveBlend = true;
    source.mProperties = Tools::LambertProperties(params);
    source.muPropertyAnim = 1;

    Status status;
    ShaderData* read = ReadRecord(source, &status);
    ASSERT_NE(nullptr, read);
    EXPECT_TRUE(status.Succeeded());
    LambertShaderData* data = dynamic_cast<LambertShaderData*>(read);
    ASSERT_NE(nullptr, data);
    const MaterialState& material = data->GetMaterial();
    EXPECT_EQ(Color(10, 20, 30, 40), material.mAmbient);
    EXPECT_EQ(Color(255, 255, 255, 255), material.mDiffuse);
    EXPECT_EQ(Color(0, 0, 7, 255), material.mSpecular);
    EXPECT_EQ(2.5f, material.mfValue);
    EXPECT_EQ(1u, material.muDiffuseSource);
    EXPECT_EQ(2u, material.muSpecularMode);
    EXPECT_EQ(1u, data->GetCullingMode());
    EXPECT_EQ(3u, data->GetNumTextureSelections());
    EXPECT_EQ(second, data->mapTextures[0]);
    EXPECT_EQ(nullptr, data->mapTextures[1]);
    EXPECT_EQ(first, data->mapTextures[2]);
    // A selection past the three slots answers null instead of reading beyond them.
    EXPECT_EQ(nullptr, data->GetTextureForSelection(5));
    EXPECT_EQ(2, second->GetRefCount()); // the file's list and the material
    EXPECT_TRUE(data->mbAlphaTest);
    EXPECT_TRUE(data->mbAdditiveBlend);
    EXPECT_FALSE(data->mbAlphaBlend);
    EXPECT_EQ(0.5f, data->mfAlphaTestRef);

    EXPECT_EQ(anim, data->GetPropertyAnim());
    EXPECT_TRUE(data->IsOnUpdateList());
    // Advances the data on the update list. At the default pace a step of 0.25 moves the play time
    // from 0 to 0.25.
    ShaderData::UpdateAll(0.25f);
    EXPECT_EQ(0.25f, anim->GetPlayState()->mfTime);

    // A later record that names no texture keeps its slots empty.
    SShaderDataSource bare;
    // Read while the first material is still alive, so textures or an animation carried over from
    // that record would show in the checks below.
    bare.muShaderId = 1;
    bare.mProperties = Tools::PropertyListBuilder().Bool("AlphaBlend", 1);
    ShaderData* plain = ReadRecord(bare);
    ASSERT_NE(nullptr, plain);
    EXPECT_EQ(nullptr, plain->GetBaseTexture());
    EXPECT_FALSE(plain->IsOnUpdateList());
    EXPECT_TRUE(plain->IsTransparent());
    plain->RemoveRef();

    // Releasing the material also releases its textures, which leaves the list as the sole holder
    // of second.
    data->RemoveRef();
    EXPECT_EQ(1, second->GetRefCount());
}

TEST_F(ShaderTest, BadRecordsFailAndKeepNothing)
{
    // The lists hold one texture and one animation, so number 1 is valid and number 2 is the first
    // one past the end.
    AddFileTexture();
    AddFileAnim();
    struct SCase
    {
        const char* what;
        uint32_t id;
        Tools::PropertyListBuilder properties;
        uint32_t anim;
        size_t cut; // bytes dropped from the end
    };
    SLambertParams beyond; // binds the file's texture, then names one past it
    beyond.mauTextures[0] = 1;
    beyond.mauTextures[1] = 2;
    // The cuts work backwards from the end of the record, where the animation reference comes
    // last. Two bytes land in that reference, ten reach back into the properties, and 38 with an
    // empty property list reach into the material.
    const SCase cases[] = {
        {"unknown shader id", 42, {}, 0, 0},
        {"property of the wrong type", 1, Tools::PropertyListBuilder().Float("AlphaBlend", 1.0f), 0, 0},
        {"texture index beyond the file", 1, Tools::LambertProperties(beyond), 0, 0},
        {"animation beyond the file", 6, {}, 2, 0},
        {"cut in the animation reference", 1, {}, 0, 2},
        {"cut in the properties", 1, Tools::LambertProperties(SLambertParams()), 0, 10},
        {"cut in the material", 1, {}, 0, 38},
    };
    for (const SCase& c : cases)
    {
        SShaderDataSource source;
        source.muShaderId = c.id;
        source.mProperties = c.properties;
        source.muPropertyAnim = c.anim;
        // Written out here instead of through ReadRecord, because the bytes have to be shortened
        // between writing and reading.
        Tools::BigEndianWriter out;
        Tools::WriteShaderDataRecord(out, source);
        mBytes = out.Data();
        mBytes.resize(mBytes.size() - c.cut);
        MemSerialData stream;
        ASSERT_TRUE(stream.Open(mBytes.data(), static_cast<unsigned int>(mBytes.size()), nullptr));
        // Starts as a success, so a failure seen afterwards must have been set by the reader.
        Status status(Status::kSuccess, 0);
        EXPECT_EQ(nullptr, ShaderData::ReadRecord(&stream, &status)) << c.what;
        EXPECT_FALSE(status.Succeeded()) << c.what;
    }
    // Failed records must leave nothing behind: no half-read data waiting for updates, and no
    // reference kept on the texture that the "beyond" case had bound before it failed.
    EXPECT_TRUE(ShaderData::smUpdateList.IsEmpty());
    EXPECT_EQ(1, Texture::LoadingManager[0]->GetRefCount());
}

TEST_F(ShaderTest, CloneCopiesEverythingAndStandsAlone)
{
    Texture* texture = AddFileTexture();
    LambertShaderData* source = static_cast<LambertShaderData*>(ShaderFactory::CreateShaderData(1));
    source->GetMaterial().mDiffuse = Color(1, 2, 3, 4);
    source->SetCullingMode(2);
    source->SetTextureCount(2);
    // Uses slot 1 and leaves slot 0 empty, so the clone has to keep the texture's position and not
    // just the texture.
    source->SetTextureForSelection(1, texture);
    source->mbAlphaBlend = true;
    source->mfAlphaTestRef = 0.25f;
    PropertyAnim* anim = PropertyAnim::Create();
    anim->mfTimeScale = 2.0f;
    source->SetPropertyAnim(anim);
    // The source now holds the animation, and the local pointer serves just for the comparison
    // with the clone's.
    anim->RemoveRef();

    LambertShaderData* clone = static_cast<LambertShaderData*>(ShaderData::Clone(source));
    ASSERT_NE(nullptr, clone);
    EXPECT_EQ(1u, clone->GetRefCount());
    EXPECT_EQ(Color(1, 2, 3, 4), clone->GetMaterial().mDiffuse);
    EXPECT_EQ(2u, clone->GetCullingMode());
    EXPECT_EQ(2u, clone->GetNumTextureSelections());
    EXPECT_EQ(texture, clone->GetTextureForSelection(1));
    // The loading list, the source and the clone hold one reference each.
    EXPECT_EQ(3, texture->GetRefCount());
    EXPECT_TRUE(clone->mbAlphaBlend);
    EXPECT_EQ(0.25f, clone->mfAlphaTestRef);
    ASSERT_NE(nullptr, clone->GetPropertyAnim());
    // The clone gets a property animation of its own, with itself as the only holder. It starts at
    // the default pace of 1, not at the source's 2.
    EXPECT_NE(anim, clone->GetPropertyAnim());
    EXPECT_EQ(1u, clone->GetPropertyAnim()->GetRefCount());
    EXPECT_EQ(1.0f, clone->GetPropertyAnim()->mfTimeScale) << "a clone plays at its own pace";
    EXPECT_TRUE(clone->IsOnUpdateList());

    // Changes the clone's flag and empties its slot, then checks that the source still has both.
    clone->mbAlphaBlend = false;
    clone->SetTextureForSelection(1, nullptr);
    EXPECT_TRUE(source->mbAlphaBlend);
    EXPECT_EQ(texture, source->GetTextureForSelection(1));
    clone->RemoveRef();
    source->RemoveRef();
    // Both materials must have left the update list and given up the texture, so just the loading
    // list's reference remains.
    EXPECT_TRUE(ShaderData::smUpdateList.IsEmpty());
    EXPECT_EQ(1, texture->GetRefCount());
}

TEST_F(ShaderTest, SpecularComponentFromModeOrColour)
{
    struct SCase
    {
        uint32_t mode;
        Color specular;
        bool expected;
    };
    // Modes 1 and 2 count as specular even with a black colour. Mode 0 goes by the colour: a
    // single step of blue is enough, while alpha alone is not. Mode 3 with black gives false.
    const SCase cases[] = {
        {2, Color(0, 0, 0, 0), true},    {1, Color(0, 0, 0, 0), true},  {0, Color(0, 0, 1, 0), true},
        {0, Color(0, 0, 0, 255), false}, {3, Color(0, 0, 0, 0), false},
    };
    LambertShaderData data;
    for (const SCase& c : cases)
    {
        data.GetMaterial().muSpecularMode = c.mode;
        data.GetMaterial().mSpecular = c.specular;
        EXPECT_EQ(c.expected, data.HasSpecularComponent()) << c.mode;
    }
}

TEST_F(ShaderTest, ReleasingTheCurrentMaterialPointsTheContextAtItsDefault)
{
    ShaderData* data = ShaderFactory::CreateShaderData(6);
    // The context now points at a material stored inside the shader data, so it would dangle if
    // the data went away without telling it.
    mpContext->SetMaterialState(&data->GetMaterial());
    data->AddRef();
    // This release is not the last one, so the context must keep pointing at the material. The
    // next RemoveRef frees the data and has to switch the context to its default.
    data->RemoveRef();
    EXPECT_EQ(&data->GetMaterial(), mpContext->GetMaterialState());
    data->RemoveRef();
    EXPECT_EQ(mpContext->GetDefaultMaterialState(), mpContext->GetMaterialState());
}

// ---------------------------------------------------------------- lights

TEST_F(ShaderTest, LightsCarryTheirAttenuation)
{
    // A type number that no light class answers to gives null.
    EXPECT_EQ(nullptr, Light::Create(5));
    PointLight* point = static_cast<PointLight*>(Light::Create(LightType::kPoint));
    ASSERT_NE(nullptr, point);
    EXPECT_EQ(1.0f, point->GetRadius());
    EXPECT_EQ(1.0f, point->mState.mfK0);
    EXPECT_EQ(0.0f, point->mState.mfK1);
    // The quadratic term is 5 / radius squared: 5 / 1 = 5 for the default radius, and 5 / 4 = 1.25
    // after SetRadius(2).
    EXPECT_EQ(5.0f, point->mState.mfK2);
    // Clears both change marks first, so what is found afterwards comes from SetRadius.
    point->mState.mbModified = false;
    point->muChangeFlags = 0;
    point->SetRadius(2.0f);
    EXPECT_EQ(1.25f, point->mState.mfK2);
    EXPECT_EQ(2.0f, point->mState.mfRange);
    EXPECT_TRUE(point->mState.mbModified);
    EXPECT_EQ(Light::kChangedProperty, point->muChangeFlags);

    SpotLight* spot = static_cast<SpotLight*>(Light::Create(LightType::kSpot));
    // Remembered because a spot light's fall-off sets the same quadratic term as a point light's
    // radius but must leave the range alone.
    const float range = spot->mState.mfRange;
    spot->SetFallOff(2.0f);
    EXPECT_EQ(1.25f, spot->mState.mfK2);
    EXPECT_EQ(range, spot->mState.mfRange);
    point->RemoveRef();
    spot->RemoveRef();
}

TEST_F(ShaderTest, NinthLightReplacesTheLastSlot)
{
    LightList list;
    Light* lights[9];
    for (Light*& light : lights)
    {
        light = Light::Create(LightType::kPoint);
        // The list takes its own reference, so a light has two while listed and the test still
        // owns one.
        list.AddLight(light);
    }
    EXPECT_EQ(8u, list.GetCount());
    // The list holds eight lights. Adding the ninth puts it in slot 7 and releases the light that
    // was there, whose count falls back to 1, while the slots before it stay as they were.
    EXPECT_EQ(lights[8], list.GetLight(7));
    EXPECT_EQ(lights[6], list.GetLight(6));
    EXPECT_EQ(1u, lights[7]->GetRefCount());
    EXPECT_EQ(2u, lights[8]->GetRefCount());
    list.Clear();
    EXPECT_EQ(0u, list.GetCount());
    for (Light* light : lights)
    {
        EXPECT_EQ(1u, light->GetRefCount());
        light->RemoveRef();
    }
}

TEST_F(ShaderTest, ManagerLoadsFourLightsAndSkipsAnUnchangedList)
{
    LightList list;
    for (int i = 0; i < 5; ++i)
    {
        Light* light = Light::Create(LightType::kPoint);
        list.AddLight(light);
        // Leaves the list as the sole owner, so the lights go when the list goes.
        light->RemoveRef();
    }
    Sent();

    LightManager::SetupRenderState(&list); // lighting off: nothing
    EXPECT_EQ(0u, Count(Sent(), Gx::kCmdLoadLight));
    // The skipped call must not record the list either. Otherwise the first call with lighting on
    // would take it for unchanged and load nothing.
    EXPECT_EQ(nullptr, LightManager::GetLastList());

    LightManager::EnableLighting(true);
    LightManager::SetupRenderState(&list);
    std::vector<Gx::Command> sent = Sent();
    std::vector<uint32_t> loaded;
    for (const Gx::Command& command : sent)
        if (command.meKind == Gx::kCmdLoadLight)
            loaded.push_back(command.mauArgs[0]);
    // Five lights are listed but four are loaded, into slots 0 to 3, which gives the mask binary
    // 1111 = 0xF.
    EXPECT_EQ((std::vector<uint32_t>{0, 1, 2, 3}), loaded);
    EXPECT_EQ(0xFu, RenderInternals::sLightMask);
    EXPECT_EQ(0xFu, mpGpu->mState.maChan[0].muLightMask);

    LightManager::SetupRenderState(&list);
    // The same list without changes sends no light again.
    EXPECT_EQ(0u, Count(Sent(), Gx::kCmdLoadLight));

    list.GetLight(2)->mState.mPosition = Vector3(1.0f, 2.0f, 3.0f);
    // Writing mPosition directly is not noticed, so the light has to be marked. One marked light
    // makes the manager load all four again.
    list.GetLight(2)->MarkChanged();
    LightManager::SetupRenderState(&list);
    EXPECT_EQ(4u, Count(Sent(), Gx::kCmdLoadLight));

    LightManager::EnableLighting(false);
    LightList other;
    LightManager::SetupRenderState(&other);
    // With lighting off, a different list is ignored and the earlier one is still remembered.
    EXPECT_EQ(&list, LightManager::GetLastList());
}

TEST_F(ShaderTest, GlobalAmbientsSumSaturatingPerChannel)
{
    LightList list;
    // Red is 200 + 100 = 300, held at 255. Green is 50 + 50 = 100, blue stays 0, and alpha 255 +
    // 254 is held at 255 too.
    const Color colors[2] = {Color(200, 50, 0, 255), Color(100, 50, 0, 254)};
    for (const Color& color : colors)
    {
        Light* light = Light::Create(LightType::kGlobalAmbient);
        light->SetColor(color);
        list.AddLight(light);
        light->RemoveRef();
    }
    LightManager::EnableLighting(true);
    LightManager::SetupRenderState(&list);
    EXPECT_EQ(Color(255, 100, 0, 255), LightManager::GetGlobalState().mAmbientLight);
    EXPECT_EQ(Color(255, 100, 0, 255), RenderInternals::sAmbientLightColor);
    // Global ambients are folded into one colour and take up no hardware light, so nothing is
    // loaded and the mask stays 0.
    EXPECT_EQ(0u, Count(Sent(), Gx::kCmdLoadLight));
    EXPECT_EQ(0u, RenderInternals::sLightMask);
}

// ---------------------------------------------------------------- Lambert passes

struct SPassResult
{
    // What a pass should leave in the pixel pipeline. The depth-write entry is compared with the
    // engine's own record, the others with the backend's state.
    Gx::ECompare compare;
    uint8_t reference;
    Gx::EBlendType blend;
    Gx::EBlendFactor destination;
    bool beforeTexturing;
    bool depthWrite;
};

TEST_F(ShaderTest, LambertPassChoosesBlendingAndAlphaTest)
{
    struct SCase
    {
        const char* what;
        bool additive, alphaBlend, alphaTest, zWriteWithBlend;
        uint16_t flags;
        SPassResult expected;
    };
    const uint16_t kZ = ShaderPassInfo::kFlagDepthWrite;
    const uint16_t kB = ShaderPassInfo::kFlagBlend;
    // Additive beats both alpha modes. An additive or alpha-blended material writes depth just
    // when it has mbZWriteWithBlend and the owner sets the depth flag. An owner that blends
    // replaces the alpha test with a "greater than 0" test and turns depth writes off, even with
    // both flags set. Opaque data follows the owner's depth flag and is the sole kind here that
    // compares depth before texturing. The alpha test's 0.5 becomes 0.5 * 255 = 127.5, cut to 127.
    const SCase cases[] = {
        {"additive wins",
         true,
         true,
         true,
         false,
         kZ,
         {Gx::kCompareAlways, 0, Gx::kBlendTypeBlend, Gx::kFactorOne, false, false}},
        {"additive writes depth with both flags",
         true,
         false,
         false,
         true,
         kZ,
         {Gx::kCompareAlways, 0, Gx::kBlendTypeBlend, Gx::kFactorOne, false, true}},
        {"alpha test",
         false,
         false,
         true,
         false,
         kZ,
         {Gx::kCompareGreater, 127, Gx::kBlendTypeNone, Gx::kFactorInvSrcAlpha, false, true}},
        {"a blending owner blends instead of testing",
         false,
         false,
         true,
         true,
         kZ | kB | 0x40,
         {Gx::kCompareGreater, 0, Gx::kBlendTypeBlend, Gx::kFactorInvSrcAlpha, false, false}},
        {"alpha blend with depth write",
         false,
         true,
         false,
         true,
         kZ,
         {Gx::kCompareGreater, 0, Gx::kBlendTypeBlend, Gx::kFactorInvSrcAlpha, false, true}},
        {"opaque",
         false,
         false,
         false,
         false,
         kZ,
         {Gx::kCompareAlways, 0, Gx::kBlendTypeNone, Gx::kFactorInvSrcAlpha, true, true}},
        {"opaque without depth write",
         false,
         false,
         false,
         false,
         0,
         {Gx::kCompareAlways, 0, Gx::kBlendTypeNone, Gx::kFactorInvSrcAlpha, true, false}},
    };
    const SurfaceShader* shader = ShaderFactory::GetSurfaceShader(1);
    for (const SCase& c : cases)
    {
        LambertShaderData data;
        data.mbAdditiveBlend = c.additive;
        data.mbAlphaBlend = c.alphaBlend;
        data.mbAlphaTest = c.alphaTest;
        data.mfAlphaTestRef = 0.5f;
        data.mbZWriteWithBlend = c.zWriteWithBlend;
        ShaderPassInfo info;
        info.mpShaderData = &data;
        info.muRenderFlags = c.flags;
        shader->Setup();
        // False means that this shader has not applied a UV transform of its own.
        EXPECT_FALSE(shader->SetupPass(0, &info)) << c.what;
        Sent();
        const Gx::State& state = mpGpu->mState;
        EXPECT_EQ(c.expected.compare, state.meAlphaComp0) << c.what;
        EXPECT_EQ(c.expected.reference, state.muAlphaRef0) << c.what;
        EXPECT_EQ(Gx::kAlphaOpOr, state.meAlphaOp) << c.what;
        EXPECT_EQ(c.expected.blend, state.meBlendType) << c.what;
        EXPECT_EQ(Gx::kFactorSrcAlpha, state.meBlendSrc) << c.what;
        EXPECT_EQ(c.expected.destination, state.meBlendDst) << c.what;
        EXPECT_EQ(c.expected.beforeTexturing, state.mbZBeforeTexturing) << c.what;
        EXPECT_EQ(c.expected.depthWrite, RenderInternals::IsDepthWriteEnabled()) << c.what;
        // A blending owner's constant alpha goes to register 1; otherwise 255.
        EXPECT_EQ((c.flags & kB) ? 0x40 : 255, state.maaTevColor[2][3]) << c.what;
        data.mbAdditiveBlend = false;
    }
}

TEST_F(ShaderTest, LambertStagesDependOnTheSelectedTexture)
{
    Texture* texture = Texture::Create();
    LambertShaderData data;
    data.SetTextureForSelection(2, texture);
    ShaderPassInfo info;
    info.mpShaderData = &data;
    const SurfaceShader* shader = ShaderFactory::GetSurfaceShader(1);

    info.muSelectedTexture = 2;
    shader->SetupPass(0, &info);
    Sent();
    // A reference to the live state, so the later checks see the second pass without fetching it
    // again.
    const Gx::State& state = mpGpu->mState;
    EXPECT_EQ(2u, state.muNumTevStages);
    EXPECT_EQ(2u, RenderInternals::suNumTevStages);
    // The inputs are a, b, c, d, and a stage gives (1 - c) * a + c * b + d. Stage 0 is then lit
    // colour plus the ambient term in C0, with vertex alpha times A1. Stage 1 multiplies both
    // results by the texture.
    const uint8_t lit[4] = {Gx::kCcRasC, Gx::kCcZero, Gx::kCcZero, Gx::kCcC0};
    const uint8_t vertexAlpha[4] = {Gx::kCaZero, Gx::kCaRasA, Gx::kCaA1, Gx::kCaZero};
    const uint8_t textured[4] = {Gx::kCcZero, Gx::kCcTexC, Gx::kCcPrev, Gx::kCcZero};
    const uint8_t texturedAlpha[4] = {Gx::kCaZero, Gx::kCaPrev, Gx::kCaTexA, Gx::kCaZero};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(lit[i], state.maTev[0].mauColorIn[i]);
        EXPECT_EQ(vertexAlpha[i], state.maTev[0].mauAlphaIn[i]);
        EXPECT_EQ(textured[i], state.maTev[1].mauColorIn[i]);
        EXPECT_EQ(texturedAlpha[i], state.maTev[1].mauAlphaIn[i]);
    }

    info.muSelectedTexture = 1; // an empty slot: lit colour and vertex alpha only
    shader->SetupPass(0, &info);
    Sent();
    EXPECT_EQ(1u, state.muNumTevStages);
    // The same product of vertex alpha and A1 as in the textured pass, with the two factors the
    // other way round.
    const uint8_t untexturedAlpha[4] = {Gx::kCaZero, Gx::kCaA1, Gx::kCaRasA, Gx::kCaZero};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(untexturedAlpha[i], state.maTev[0].mauAlphaIn[i]);
    // Empties the slot so the material gives up its reference before the test drops the creation
    // reference.
    data.SetTextureForSelection(2, nullptr);
    texture->RemoveRef();
}

TEST_F(ShaderTest, SimpleLambertBlendsOnlyThroughItsOwner)
{
    SimpleLambertShaderData data;
    data.mbAlphaTest = true;
    // The highest reference: 1.0 * 255 = 255.
    data.mfAlphaTestRef = 1.0f;
    ShaderPassInfo info;
    info.mpShaderData = &data;
    const SurfaceShader* shader = ShaderFactory::GetSurfaceShader(6);
    const Gx::State& state = mpGpu->mState;

    shader->SetupPass(0, &info);
    Sent();
    EXPECT_EQ(Gx::kCompareGreater, state.meAlphaComp0);
    EXPECT_EQ(255u, state.muAlphaRef0);
    EXPECT_EQ(Gx::kBlendTypeNone, state.meBlendType);

    // Now the owner blends with alpha 64. The reference falls to 0 and the material's own alpha
    // test no longer applies. Unlike the full Lambert shader, this one keeps depth writes on when
    // the owner asks for them.
    info.muRenderFlags = ShaderPassInfo::kFlagBlend | ShaderPassInfo::kFlagDepthWrite | 64;
    shader->SetupPass(0, &info);
    Sent();
    EXPECT_EQ(0u, state.muAlphaRef0);
    EXPECT_EQ(Gx::kBlendTypeBlend, state.meBlendType);
    EXPECT_EQ(64, state.maaTevColor[2][3]);
    EXPECT_TRUE(RenderInternals::IsDepthWriteEnabled());
}

TEST_F(ShaderTest, CleanupMarksExactlyTheBypassedStates)
{
    // The pass programs these states past the context, so Cleanup has to mark them dirty or the
    // context would go on trusting its old copies. Missing bits leave stale hardware state, and
    // extra bits cost needless work, so the match is exact.
    const uint64_t expected = (1ull << 0) | (1ull << 1) | (1ull << 3) | (1ull << 6) | (1ull << 11) | (1ull << 12) |
                              (1ull << 15) | (1ull << 16) | (1ull << 28) | (1ull << 35) | (1ull << 36);
    for (uint32_t id : {1u, 6u})
    {
        SCOPED_TRACE(id);
        // Sends what is pending, so the dirty set starts empty and whatever is found later comes
        // from this shader.
        mpContext->DispatchState(false);
        ASSERT_EQ(0u, mpContext->GetDirtyStates());
        LambertShaderData lambert;
        SimpleLambertShaderData simple;
        lambert.mbAlphaTest = simple.mbAlphaTest = true;
        lambert.mfAlphaTestRef = simple.mfAlphaTestRef = 0.5f;
        ShaderPassInfo info;
        // The cast gives both branches of the conditional one common pointer type.
        info.mpShaderData = id == 1 ? static_cast<ShaderData*>(&lambert) : &simple;
        const SurfaceShader* shader = ShaderFactory::GetSurfaceShader(id);
        shader->SetupPass(0, &info);
        shader->Cleanup();
        // Switching lighting off also makes the lighting-global state current.
        EXPECT_EQ(expected | RenderContext::kDirtyLightingGlobal, mpContext->GetDirtyStates());
        Sent();
        const Gx::State& state = mpGpu->mState;
        // The pass used more than the defaults, so Cleanup goes back to one stage and to stage 1
        // reading coordinate 1 and map 1.
        EXPECT_EQ(1u, state.muNumTevStages);
        EXPECT_EQ(1u, state.maTev[1].muTexCoord);
        EXPECT_EQ(1u, state.maTev[1].muTexMap);
        EXPECT_FALSE(LightManager::IsLightingEnabled());
        // Lambert restores the pixel pipeline; SimpleLambert leaves what its pass set.
        EXPECT_EQ(id == 1 ? Gx::kCompareAlways : Gx::kCompareGreater, state.meAlphaComp0);
        // The alpha test moved the depth comparison to after texturing, and just the full Lambert
        // shader moves it back.
        EXPECT_EQ(id == 1, state.mbZBeforeTexturing);
    }
}

TEST_F(ShaderTest, LitPassUploadsTheOwnersLightsAndAmbientTerm)
{
    LightList list;
    Light* ambient = Light::Create(LightType::kGlobalAmbient);
    ambient->SetColor(Color(255, 128, 0, 255));
    // The ambient light is added first, yet it takes no hardware slot, so the directional light
    // still becomes light 0 and the mask is 1.
    list.AddLight(ambient);
    ambient->RemoveRef();
    Light* sun = Light::Create(LightType::kDirectional);
    list.AddLight(sun);
    sun->RemoveRef();

    LambertShaderData data;
    data.GetMaterial().mAmbient = Color(255, 255, 255, 255);
    ShaderPassInfo info;
    info.mpShaderData = &data;
    info.mpLightList = &list;
    // The test never enables lighting itself; the pass has to do that before it hands the owner's
    // list to the light manager.
    ShaderFactory::GetSurfaceShader(1)->SetupPass(0, &info);
    Sent();
    const Gx::State& state = mpGpu->mState;
    EXPECT_TRUE(state.maChan[0].mbEnabled);
    EXPECT_EQ(1u, state.maChan[0].muLightMask);
    // The ambient term in register 0: the material's ambient times the summed ambient.
    EXPECT_EQ(255, state.maaTevColor[1][0]);
    // A white material ambient leaves the summed light unchanged: 255 * 128 / 255 = 128. Register
    // 0 sits at index 1 of maaTevColor.
    EXPECT_EQ(128, state.maaTevColor[1][1]);
    EXPECT_EQ(0, state.maaTevColor[1][2]);
}

} // namespace
