// Render objects, mesh instances and the mesh renderer: clones and what they
// share, world spheres, texture selections, the render world's draw order,
// mesh-instance records, queue routing, and the object and world draw loops
// as a recording shader sees their set-ups and draws.
#include "engine/gfx/render/MeshRenderer.h"
#include "engine/core/io/MemSerialData.h"
#include "engine/core/math/MatrixMath.h"
#include "engine/core/property/CoreProperties.h"
#include "engine/core/property/PropertyFactory.h"
#include "engine/gfx/device/GfxFileUtil.h"
#include "engine/gfx/device/GfxObject.h"
#include "engine/gfx/device/GfxProperties.h"
#include "engine/gfx/device/RenderContext.h"
#include "engine/gfx/device/RenderInternals.h"
#include "engine/gfx/render/BoundingVolume.h"
#include "engine/gfx/render/LightList.h"
#include "engine/gfx/render/LightManager.h"
#include "engine/gfx/render/Mesh.h"
#include "engine/gfx/render/MeshInstance.h"
#include "engine/gfx/render/RenderObject.h"
#include "engine/gfx/render/TransformHierarchy.h"
#include "engine/gfx/shader/LambertShader.h"
#include "engine/gfx/shader/ShaderFactory.h"
#include "engine/gfx/shader/Shaders.h"
#include "engine/gfx/view/Camera.h"
#include "platform/gx/Gx.h"
#include "tests/engine/gfx/OwnRenderContext.h"
#include "tests/support/RecordingGxBackend.h"
#include "tools/lib/gfx/SceneRecordWriter.h"

#include "tests/engine/gfx/RenderImageFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Gx = Qorv::Gx;
using namespace Qorv;

namespace {

// Material with the routing answers and texture selections a test wants.
class FakeShaderData : public ShaderData
{
public:
    explicit FakeShaderData(bool transparent = false, bool renderedAfter = false, uint16_t selections = 1)
        : mbTransparent(transparent), mbRenderedAfter(renderedAfter), muSelections(selections)
    {}
    uint32_t GetId() const override { return 99; }
    PropertyList* GetPropertyList() const override { return nullptr; }
    bool IsTransparent() const override { return mbTransparent; }
    bool IsRenderedAfter() const override { return mbRenderedAfter; }
    void CopyParamsFromSrc(ShaderData*) override {}
    uint16_t GetNumTextureSelections() const override { return muSelections; }
    // Any non-null pointer stands for "a texture".
    Texture* GetTextureForSelection(unsigned short index) override
    {
        // The pointer only has to be null or not, and must not be dereferenced as a texture. With
        // two selections, indices 0 and 1 give a texture and 3 gives none.
        return index < muSelections ? reinterpret_cast<Texture*>(this) : nullptr;
    }
    Texture* GetBaseTexture() override { return nullptr; }
    void SetBaseTexture(Texture*) override {}

private:
    bool mbTransparent, mbRenderedAfter;
    uint16_t muSelections;
};

// Logs every call the loops make; draws (each mesh ends its draw with a
// texture-coordinate command, which nothing else in these tests sends) are
// logged as they reach the device.
class RecordingShader : public SurfaceShader
{
public:
    // The log is held by reference, so it must outlive the shader. Several shaders can share one
    // log, which is how the tests see the order of calls between them.
    RecordingShader(const char* name, std::vector<std::string>& log, uint32_t passes = 1)
        : mName(name), mLog(log), muPasses(passes)
    {}
    uint32_t GetId() const override { return 1000; }
    uint32_t GetNumPasses() const override { return muPasses; }
    void Setup() const override { Note("Setup " + mName); }
    bool SetupPass(unsigned int pass, ShaderPassInfo* info) const override
    {
        char text[96];
        // The flags are printed as four hex digits and the light list only as present or absent,
        // so an expected entry reads like "Pass0 s flags=6000 lights=0".
        std::snprintf(text, sizeof text, "Pass%u %s flags=%04x lights=%d", pass, mName.c_str(), info->muRenderFlags,
                      info->mpLightList ? 1 : 0);
        Note(text);
        return mbProgramsTexCoords;
    }
    void Cleanup() const override { Note("Cleanup " + mName); }
    void SetupEffectShader(SurfaceShader* replaced) const override
    {
        // The cast holds only while the replaced shader is a RecordingShader too, as it is in the
        // tests that set an effect shader and draw.
        Note("Effect " + mName + " over " + static_cast<RecordingShader*>(replaced)->mName);
    }

    void Note(const std::string& entry) const
    {
        // Draws made since the last entry are logged first; otherwise they would appear after the
        // call that followed them.
        LogDraws(mLog);
        mLog.push_back(entry);
    }
    static void LogDraws(std::vector<std::string>& log)
    {
        // Commands may still be waiting, so they are pushed to the backend before its list is
        // read. The list is emptied at the end so that a draw is logged once.
        Gx::Flush();
        for (const Gx::Command& command : spGpu->mCommands)
            if (command.meKind == Gx::kCmdSetTexCoordGen)
                log.push_back("draw");
        spGpu->mCommands.clear();
    }

    // Static because LogDraws is also called without a shader. SetUp points it at the recording
    // backend and TearDown clears it when that backend goes.
    static QorvTest::RecordingGxBackend* spGpu;
    std::string mName;
    bool mbProgramsTexCoords = false; // what SetupPass answers

private:
    std::vector<std::string>& mLog;
    uint32_t muPasses;
};
QorvTest::RecordingGxBackend* RecordingShader::spGpu = nullptr;

class MeshRendererTest : public testing::Test
{
protected:
    void SetUp() override
    {
        PropertyFactory::Init();
        CoreProperties::Init();
        GfxProperties::Init();
        if (!ShaderFactory::IsRegistered(LambertShader::kId))
            Shaders::Init(nullptr);
        // The context brings the recording backend with it, so it must exist before the shader's
        // pointer is set and before lights, loading lists and queues are prepared.
        mRender.emplace(64 * 1024);
        RecordingShader::spGpu = mRender->Gpu();
        LightManager::Init();
        ASSERT_TRUE(GfxFileUtil::CreateLoadingManagers());
        // The capacities are for the opaque, transparent and rendered-after queues, in that order.
        // TearDown allocates the same sizes again because one test shrinks them.
        ASSERT_TRUE(MeshRenderer::AllocQueues(1200, 600, 300));
        mpRigid = Mesh::Create();
        mpSkinned = Mesh::Create();
        mpSkinned->SetFlags(Mesh::kFlagSkinned);
    }
    void TearDown() override
    {
        // Objects go first, since their instances refer to the shader data and meshes. Only then
        // are the fixture's own references on those released.
        for (RenderObject* object : mObjects)
            delete object;
        for (ShaderData* data : mData)
            data->RemoveRef();
        mpRigid->RemoveRef();
        mpSkinned->RemoveRef();
        for (Mesh* mesh : mMeshes)
            mesh->RemoveRef();
        // A test may leave instances queued, and their objects have just been deleted. Flushing
        // drops the stale pointers so that no later loop can follow them.
        for (unsigned int mode = 0; mode < MeshRenderer::kNumQueues; ++mode)
            MeshRenderer::FlushQueue(SurfaceShader::RenderMode(mode));
        MeshRenderer::AllocQueues(1200, 600, 300);
        GfxFileUtil::DestroyLoadingManagers();
        LightManager::Init();
        mRender.reset();
        RecordingShader::spGpu = nullptr;
    }

    FakeShaderData* Data(bool transparent = false, bool renderedAfter = false, uint16_t selections = 1)
    {
        // The fixture keeps the creation reference until TearDown, so a test can give one material
        // to several instances or replace it without losing it.
        mData.push_back(new FakeShaderData(transparent, renderedAfter, selections));
        return static_cast<FakeShaderData*>(mData.back());
    }
    // An object of n instances, each drawn by shader with data (a rigid mesh).
    RenderObject* Object(unsigned int n, SurfaceShader* shader, ShaderData* data)
    {
        RenderObject* object = new RenderObject();
        // The fixture owns the object from here, so tests can queue it and forget the pointer.
        mObjects.push_back(object);
        object->AllocateMeshes(n);
        for (unsigned int i = 0; i < n; ++i)
        {
            MeshInstance* instance = object->GetMeshInstance(i);
            instance->SetMesh(mpRigid);
            instance->SetShaderData(data);
            instance->SetShader(shader);
        }
        return object;
    }
    std::vector<std::string> DrawOpaque()
    {
        MeshRenderer::RenderQueued(MeshRenderer::kMaskOpaque, MeshRenderer::ObjectLoop);
        // Picks up draws that no later shader call has logged. The returned log holds everything
        // since the last clear, so a test that draws twice empties it in between.
        RecordingShader::LogDraws(mLog);
        return mLog;
    }
    // A mesh read from its record (no buffers).
    Mesh* ReadMesh(const Tools::SMeshSource& source)
    {
        Tools::BigEndianWriter out;
        Tools::WriteMeshRecord(out, source);
        std::vector<uint8_t> bytes = out.Data();
        MemSerialData stream;
        Mesh* mesh = Mesh::Create();
        mMeshes.push_back(mesh);
        // EXPECT is used because ASSERT can only be used in a function that returns nothing.
        EXPECT_TRUE(stream.Open(bytes.data(), static_cast<unsigned int>(bytes.size()), nullptr));
        EXPECT_TRUE(mesh->Read(&stream, nullptr));
        return mesh;
    }
    static uint32_t Count(SurfaceShader::RenderMode mode) { return MeshRenderer::GetQueue(mode)->muCount; }

    std::optional<QorvTest::OwnRenderContext> mRender;
    Mesh* mpRigid = nullptr;
    Mesh* mpSkinned = nullptr;
    std::vector<RenderObject*> mObjects;
    std::vector<ShaderData*> mData;
    std::vector<Mesh*> mMeshes;
    std::vector<std::string> mLog;
};

using Log = std::vector<std::string>;

// ---- render objects ----

TEST_F(MeshRendererTest, ClonesShareWhatTheirFlagsSay)
{
    LambertShader* lambert = static_cast<LambertShader*>(ShaderFactory::GetSurfaceShader(LambertShader::kId));
    ShaderData* material = ShaderFactory::CreateShaderData(LambertShader::kId);
    mData.push_back(material);
    RenderObject* source = Object(1, lambert, material);
    TransformHierarchy* pose = TransformHierarchy::Create(2, 0);
    source->SetHierarchy(pose);
    // The source now holds the hierarchy, so the pointer stays good for the comparisons below; the
    // same goes for the bounds.
    pose->RemoveRef();
    BoundingHierarchy* bounds = BoundingHierarchy::Create();
    ASSERT_TRUE(bounds->Allocate(1));
    source->SetBoundingHierarchy(bounds);
    bounds->SetTransformHierarchy(pose);
    bounds->RemoveRef();
    source->GetMeshInstance(0)->SetBoundingVolume(bounds->GetBoundingVolume(0));
    source->GetMeshInstance(0)->SetTransformIndex(1);
    // This bit is expected in the copies. The render flags, effect shader and matrix set next
    // belong to the source alone and should come out as defaults.
    source->SetStateBits(RenderObject::kStateSeveralSelections);
    source->SetRenderFlags(0x10FF);
    source->SetEffectShader(lambert, this);
    const Matrix4 world = Matrix4::IDENTITY;
    source->SetMatrix(&world);

    struct
    {
        // Bit 0x1 shares the mesh, 0x2 the shader data, and 0x4 the transform hierarchy together
        // with the bounds. Flags 0x3 therefore share mesh and material but give the copy a pose of
        // its own.
        unsigned int flags;
        bool meshShared, dataShared, poseShared;
    } cases[] = {
        {0x7, true, true, true}, {0x3, true, true, false}, {0x1, true, false, false}, {0x0, false, false, false}};
    for (const auto& c : cases)
    {
        RenderObject* copy = RenderObject::Clone(source, c.flags);
        ASSERT_NE(copy, nullptr) << c.flags;
        mObjects.push_back(copy);
        const MeshInstance* from = source->GetMeshInstance(0);
        const MeshInstance* to = copy->GetMeshInstance(0);
        EXPECT_EQ(to->GetMesh() == from->GetMesh(), c.meshShared) << c.flags;
        EXPECT_EQ(to->GetShaderData() == from->GetShaderData(), c.dataShared) << c.flags;
        EXPECT_EQ(copy->GetHierarchy() == pose, c.poseShared) << c.flags;
        EXPECT_EQ(copy->GetBoundingHierarchy() == bounds, c.poseShared) << c.flags;
        ASSERT_NE(copy->GetBoundingHierarchy(), nullptr);
        // A copied volume pointer would lead back into the source's bounds, so the clone has to
        // find the volume again by its index.
        EXPECT_EQ(to->GetBoundingVolume(), copy->GetBoundingHierarchy()->GetBoundingVolume(0))
            << "the volume at the same place in the copy's own bounds";
        // A copy with its own pose must have bounds that follow that pose, not the source's.
        EXPECT_EQ(copy->GetBoundingHierarchy()->GetTransformHierarchy(), copy->GetHierarchy());
        EXPECT_EQ(to->GetShader(), lambert);
        EXPECT_EQ(to->GetTransformIndex(), 1u);
        EXPECT_EQ(to->GetOwner(), copy);
        // The owner's own settings are not copied; the several-selections bit is.
        EXPECT_EQ(copy->GetRenderFlags(), 0x6000);
        EXPECT_EQ(copy->GetEffectShader(), nullptr);
        EXPECT_EQ(copy->GetMatrix(), nullptr);
        EXPECT_EQ(copy->GetStateBits(), RenderObject::kStateVisible | RenderObject::kStateSeveralSelections);
    }
    // The fourth reference is the one from creation, which the fixture holds in mData. The 0x1 and
    // 0x0 copies have shader data of their own and add nothing here.
    EXPECT_EQ(material->GetRefCount(), 4) << "the source, the 0x7 and the 0x3 copies";
    EXPECT_EQ(RenderObject::Clone(nullptr, 0), nullptr);
}

TEST_F(MeshRendererTest, WorldSpheresScaleWithTheMatrixOrTheGivenScale)
{
    RenderObject* object = Object(0, nullptr, nullptr);
    Sphere out;
    EXPECT_FALSE(object->ComputeWorldBoundingSphereComposed(0, out)) << "no bounds";
    BoundingHierarchy* bounds = BoundingHierarchy::Create();
    ASSERT_TRUE(bounds->Allocate(1));
    Sphere local;
    local.mCenter = Vector3(1, 0, 0);
    local.mfRadius = 3.0f;
    bounds->GetBoundingVolume(0)->SetLocalSphere(local);
    bounds->GetBoundingVolume(0)->SetValidLocalSphere(true);
    bounds->UpdateAll();
    object->SetBoundingHierarchy(bounds);
    bounds->RemoveRef();
    EXPECT_FALSE(object->ComputeWorldBoundingSphereComposed(0, out)) << "no world matrix";

    Matrix4 world = Matrix4::IDENTITY;
    MatrixScale(world, 2.0f, 2.0f, 2.0f);
    // The translation is written after the scale has been set up, so it is not scaled itself.
    world(3, 1) = 5.0f;
    object->SetMatrix(&world);
    ASSERT_TRUE(object->ComputeWorldBoundingSphereComposed(0, out));
    // Radius 3 times 2 is 6. The centre (1, 0, 0) is scaled to (2, 0, 0) and then moved to (2, 5,
    // 0).
    EXPECT_FLOAT_EQ(out.mfRadius, 6.0f);
    EXPECT_FLOAT_EQ(out.mCenter.x, 2.0f);
    EXPECT_FLOAT_EQ(out.mCenter.y, 5.0f);
    ASSERT_TRUE(object->ComputeWorldBoundingSphereComposed(0, out, 0.5f));
    // The given scale takes the place of the matrix's: 3 * 0.5 = 1.5, where using both would give
    // 3.
    EXPECT_FLOAT_EQ(out.mfRadius, 1.5f);
    EXPECT_FALSE(object->ComputeWorldBoundingSphereComposed(1, out)) << "no such volume";
}

TEST_F(MeshRendererTest, TextureSelectionsGoPerShaderDataInFirstUseOrder)
{
    FakeShaderData* a = Data(false, false, 4);
    FakeShaderData* b = Data(false, false, 1);
    FakeShaderData* c = Data(false, false, 2);
    FakeShaderData* unused = Data();
    // The first uses come in the order b, a, c; the later repeats add no entries.
    ShaderData* order[8] = {b, a, b, c, a, a, c, b};
    RenderObject* object = Object(8, nullptr, nullptr);
    for (unsigned int i = 0; i < 8; ++i)
        object->GetMeshInstance(i)->SetShaderData(order[i]);

    // Two slots more than there are materials, to show that the unused tail is cleared and not
    // left as it was.
    TextureSelection list[5];
    object->GetTextureSelections(list, 5);
    EXPECT_EQ(list[0].mpShaderData, b);
    EXPECT_EQ(list[0].muValue, 1);
    EXPECT_EQ(list[1].mpShaderData, a);
    EXPECT_EQ(list[1].muValue, 4);
    EXPECT_EQ(list[2].mpShaderData, c);
    EXPECT_EQ(list[2].muValue, 2);
    EXPECT_EQ(list[3].mpShaderData, nullptr);
    EXPECT_EQ(list[4].muValue, 0);

    // a's selection 3 exists, c has none at 3; b and the unused data are not listed.
    const TextureSelection select[] = {{unused, 1}, {a, 3}, {c, 3}, {a, 1}};
    // Gives b a known selection of 0. No record below names b, so it must still be 0 afterwards.
    object->GetMeshInstance(0)->SelectTexture(0);
    object->SelectTexture(select, 4);
    object->GetSelectedTextureIndex(list, 5);
    EXPECT_EQ(list[0].mpShaderData, b);
    EXPECT_EQ(list[0].muValue, 0);
    // Index 3 is below a's four selections and is taken, and the later record asking for 1 is
    // ignored. For c, 3 is past its two selections, so it stays at 0.
    EXPECT_EQ(list[1].muValue, 3) << "the first record naming a wins";
    EXPECT_EQ(list[2].muValue, 0) << "no texture for that selection";
}

TEST_F(MeshRendererTest, TheWorldDrawOrderPutsEveryOpaqueInstanceFirst)
{
    std::vector<std::string> log;
    RecordingShader low("low", log), high("high", log);
    RecordingShader* shaders[2] = {&low, &high};
    // The order depends on shader addresses, and where two locals lie is up to the compiler. After
    // the swap shaders[0] is the lower one either way.
    if (&high < &low)
        std::swap(shaders[0], shaders[1]);
    // Transparent instances on the lower shader address, opaque on the higher.
    FakeShaderData* glass = Data(true);
    FakeShaderData* stone = Data(false);
    FakeShaderData* wood = Data(false);
    // Instances 0, 2 and 4 stay glass on the lower shader. Instances 1 and 5 are opaque on the
    // higher one and 3 is opaque on the lower, so 3 must come out first and the glass last.
    RenderObject* object = Object(6, shaders[0], glass);
    object->GetMeshInstance(1)->SetShader(shaders[1]);
    object->GetMeshInstance(1)->SetShaderData(stone);
    object->GetMeshInstance(3)->SetShaderData(wood);
    object->GetMeshInstance(5)->SetShader(shaders[1]);
    object->GetMeshInstance(5)->SetShaderData(wood);

    std::vector<MeshInstance*> sorted;
    for (unsigned int i = 0; i < 6; ++i)
        sorted.push_back(object->GetMeshInstance(i));
    std::stable_sort(sorted.begin(), sorted.end(), RenderObject::MeshInstanceCompare);
    for (size_t i = 0; i < sorted.size(); ++i)
        EXPECT_EQ(sorted[i]->GetShaderData()->IsTransparent(), i >= 3) << i;
    EXPECT_EQ(sorted[0]->GetShader(), shaders[0]) << "then the lower shader address";
    // Entries 3 and 4 are both glass on the same shader. Neither may come before the other, as a
    // sort comparison must be false both ways for equivalent items.
    EXPECT_FALSE(RenderObject::MeshInstanceCompare(sorted[4], sorted[3])) << "same shader data: equivalent";
    EXPECT_FALSE(RenderObject::MeshInstanceCompare(sorted[3], sorted[4]));
}

// ---- mesh-instance records ----

TEST_F(MeshRendererTest, MeshInstanceRecordsNameWhatTheFileReadBefore)
{
    // The loading lists hold a reference on what they list.
    mpRigid->AddRef();
    Mesh::LoadingManager.PushBack(mpRigid);
    ShaderData* lambert = ShaderFactory::CreateShaderData(LambertShader::kId);
    mData.push_back(lambert);
    lambert->AddRef();
    ShaderData::LoadingManager.PushBack(lambert);

    struct
    {
        Tools::SMeshInstanceSource source;
        // Taking one byte off shows that a record which ends too early is refused, with or without
        // a name.
        size_t cut; // bytes taken off the end
        bool ok;
    } cases[] = {
        {{1, 4, 0, 0, ""}, 0, true},       {{1, 0, 0, 1, "wheel"}, 0, true}, {{0, 0, 0, 0, ""}, 0, false},
        {{2, 0, 0, 0, ""}, 0, false},      {{1, 0, 1, 0, ""}, 0, false},     {{1, 0, 0, 2, ""}, 0, false},
        {{1, 0, 0, 1, "wheel"}, 1, false}, {{1, 0, 0, 0, ""}, 1, false},
    };
    for (const auto& c : cases)
    {
        Tools::BigEndianWriter out;
        Tools::WriteMeshInstanceRecord(out, c.source);
        std::vector<uint8_t> bytes = out.Data();
        if (c.source.mName.empty() && c.cut == 0)
        {
            EXPECT_EQ(bytes.size(), 20u);
        }
        bytes.resize(bytes.size() - c.cut);
        MemSerialData stream;
        ASSERT_TRUE(stream.Open(bytes.data(), static_cast<unsigned int>(bytes.size()), nullptr));
        // A fresh object for each case, so that what one record set cannot pass for the result of
        // the next.
        RenderObject* object = Object(1, nullptr, nullptr);
        MeshInstance* instance = object->GetMeshInstance(0);
        // With one mesh and one shader data loaded, number 1 is the only valid one for either.
        // Mesh 0 or 2 and shader data 2 are refused, while shader data 0 is allowed and means
        // none.
        EXPECT_EQ(instance->Read(&stream, nullptr), c.ok) << c.source.muMesh << " " << c.cut;
        if (!c.ok)
            continue;
        EXPECT_EQ(instance->GetMesh(), mpRigid);
        EXPECT_EQ(instance->GetTransformIndex(), c.source.muTransform);
        EXPECT_EQ(instance->GetShaderData(), c.source.muShaderData ? lambert : nullptr);
        // The record does not name a shader; it follows from the shader data, and without shader
        // data there is none.
        EXPECT_EQ(instance->GetShader(),
                  c.source.muShaderData ? ShaderFactory::GetSurfaceShader(LambertShader::kId) : nullptr);
        EXPECT_STREQ(instance->GetName() ? instance->GetName() : "(none)",
                     c.source.mName.empty() ? "(none)" : c.source.mName.c_str());
    }
}

// ---- queues ----

TEST_F(MeshRendererTest, InstancesAreRoutedByShaderDataAndOwnerBlending)
{
    std::vector<std::string> log;
    RecordingShader enabled("on", log), disabled("off", log);
    disabled.SetEnabled(false);
    struct
    {
        SurfaceShader* shader;
        bool transparent, renderedAfter, blended;
        // Rendered-after wins over both transparency and blending. Otherwise a transparent
        // material or the owner's blend flag is enough for the transparent queue. A missing or
        // disabled shader keeps the instance out whatever its material says.
        int queue; // -1: not queued
    } cases[] = {
        {&enabled, false, false, false, SurfaceShader::Opaque},
        {&enabled, true, false, false, SurfaceShader::Transparent},
        {&enabled, false, false, true, SurfaceShader::Transparent},
        {&enabled, false, true, true, SurfaceShader::RenderedAfter},
        {&enabled, true, true, false, SurfaceShader::RenderedAfter},
        {&disabled, false, false, false, -1},
        {&disabled, false, true, false, -1},
        {nullptr, false, false, false, -1},
    };
    for (const auto& c : cases)
    {
        RenderObject* object = Object(1, c.shader, Data(c.transparent, c.renderedAfter));
        if (c.blended)
            object->SetRenderFlags(0x6000 | RenderObject::kRenderFlagBlend | 0x80);
        object->Render();
        // All three queues are counted, so an instance that also landed in a second queue would be
        // noticed. Flushing lets the next case start from zero.
        for (int mode = 0; mode < 3; ++mode)
        {
            EXPECT_EQ(Count(SurfaceShader::RenderMode(mode)), mode == c.queue ? 1u : 0u)
                << mode << " " << c.transparent << c.renderedAfter << c.blended;
            MeshRenderer::FlushQueue(SurfaceShader::RenderMode(mode));
        }
    }
}

TEST_F(MeshRendererTest, FullQueuesDropFurtherInstances)
{
    std::vector<std::string> log;
    RecordingShader shader("s", log);
    // One instance more than the opaque queue holds. The first 1200 keep their order, so the last
    // slot has instance 1199 and instance 1200 is dropped.
    RenderObject* opaque = Object(1201, &shader, Data());
    opaque->Render();
    EXPECT_EQ(Count(SurfaceShader::Opaque), 1200u);
    EXPECT_EQ(MeshRenderer::GetQueue(SurfaceShader::Opaque)->mppItems[1199], opaque->GetMeshInstance(1199));

    // A capacity of 0 is accepted and simply drops what is routed there. The 1200 instances queued
    // above are discarded with the old queues.
    ASSERT_TRUE(MeshRenderer::AllocQueues(10, 10, 0));
    Object(3, &shader, Data(false, true))->Render();
    EXPECT_EQ(Count(SurfaceShader::RenderedAfter), 0u);
    EXPECT_EQ(MeshRenderer::GetQueueCapacity(SurfaceShader::RenderedAfter), 0u);
    EXPECT_EQ(Count(SurfaceShader::Opaque), 0u) << "new queues start empty";
}

TEST_F(MeshRendererTest, RenderQueuedDrawsOpaqueThenTransparentThenRenderedAfter)
{
    std::vector<std::string> log;
    RecordingShader a("a", log), b("b", log), c("c", log);
    // Queued in the reverse of the drawing order, so the order in the log can only come from the
    // queues.
    Object(1, &c, Data(false, true))->Render();
    Object(1, &b, Data(true))->Render();
    Object(1, &a, Data())->Render();
    MeshRenderer::RenderQueued(MeshRenderer::kMaskOpaque | MeshRenderer::kMaskTransparent |
                                   MeshRenderer::kMaskRenderedAfter,
                               MeshRenderer::ObjectLoop);
    RecordingShader::LogDraws(log);
    EXPECT_EQ(log, (Log{"Setup a", "Pass0 a flags=6000 lights=0", "draw", "Cleanup a", "Setup b",
                        "Pass0 b flags=6000 lights=0", "draw", "Cleanup b", "Setup c", "Pass0 c flags=6000 lights=0",
                        "draw", "Cleanup c"}));
    for (int mode = 0; mode < 3; ++mode)
        EXPECT_EQ(Count(SurfaceShader::RenderMode(mode)), 0u) << "each loop empties its queue";
}

TEST_F(MeshRendererTest, AGraphicsObjectQueuesItsActiveLevelWithItsLights)
{
    std::vector<std::string> log;
    RecordingShader shader("s", log);
    GfxObject gfx;
    gfx.SetNumLods(2);
    RenderObject* levels[2] = {new RenderObject(), new RenderObject()};
    for (unsigned int lod = 0; lod < 2; ++lod)
    {
        // Level 0 gets one instance and level 1 two, so the number queued tells which level was
        // rendered. The levels are handed to the graphics object and not kept in the fixture's
        // list.
        levels[lod]->AllocateMeshes(lod + 1);
        for (unsigned int i = 0; i <= lod; ++i)
        {
            levels[lod]->GetMeshInstance(i)->SetMesh(mpRigid);
            levels[lod]->GetMeshInstance(i)->SetShader(&shader);
            levels[lod]->GetMeshInstance(i)->SetShaderData(Data());
        }
        gfx.SetObjectForLod(lod, levels[lod]);
    }
    gfx.SetActiveLod(1);
    LightList* lights = gfx.GetOrCreateLightList();
    gfx.Render();
    EXPECT_EQ(Count(SurfaceShader::Opaque), 2u);
    // Rendering passes the graphics object's light list down to the level it queues.
    EXPECT_EQ(levels[1]->GetLightList(), lights);
    // Without this the two instances from the first render would still be counted in the hidden
    // case.
    MeshRenderer::FlushQueue(SurfaceShader::Opaque);
    gfx.SetFlags(0x10);
    gfx.Render();
    EXPECT_EQ(Count(SurfaceShader::Opaque), 0u) << "hidden";
}

// ---- the object loop ----

TEST_F(MeshRendererTest, ObjectLoopSetsPassesUpOnlyWhenTheirKeyChanges)
{
    RecordingShader shader("s", mLog);
    FakeShaderData* data = Data();
    RenderObject* first = Object(2, &shader, data);
    RenderObject* second = Object(1, &shader, data);
    first->Render();
    second->Render();
    // Shader, material, flags and lights are the same for all three instances, so one set-up
    // serves them even across two objects.
    EXPECT_EQ(DrawOpaque(), (Log{"Setup s", "Pass0 s flags=6000 lights=0", "draw", "draw", "draw", "Cleanup s"}));

    mLog.clear();
    LightList lights;
    second->SetLightList(&lights);
    RenderObject* blended = Object(1, &shader, data);
    // The added bit turns the flags into 0xe000 and so changes the key, but the object still goes
    // to the opaque queue.
    blended->SetRenderFlags(0x6000 | 0x8000);
    first->Render();
    blended->Render();
    second->Render();
    // Selection 0 is already in use, so this does not change the key: both instances of the first
    // object are drawn under one set-up.
    first->GetMeshInstance(1)->SelectTexture(0);
    // Four draws need three set-ups: the first object's two instances share one, the blended
    // object changes the flags, and the last one brings plain flags and a light list.
    EXPECT_EQ(DrawOpaque(),
              (Log{"Setup s", "Pass0 s flags=6000 lights=0", "draw", "draw", "Pass0 s flags=e000 lights=0", "draw",
                   "Pass0 s flags=6000 lights=1", "draw", "Cleanup s"}));
}

TEST_F(MeshRendererTest, ObjectLoopHandsOverToAndFromEffectShaders)
{
    RecordingShader own("own", mLog), effect("fx", mLog);
    FakeShaderData* data = Data();
    // Both objects have the same shader and material, so the effect shader is the only thing that
    // sets them apart.
    RenderObject* glowing = Object(1, &own, data);
    glowing->SetEffectShader(&effect, this);
    RenderObject* plain = Object(1, &own, data);
    glowing->Render();
    plain->Render();
    // The effect shader is started with SetupEffectShader in place of Setup and is told which
    // shader it replaces. It is cleaned up before the plain object starts the shader both objects
    // share, so the two are not active together.
    EXPECT_EQ(DrawOpaque(), (Log{"Effect fx over own", "Pass0 fx flags=6000 lights=0", "draw", "Cleanup fx",
                                 "Setup own", "Pass0 own flags=6000 lights=0", "draw", "Cleanup own"}));
}

TEST_F(MeshRendererTest, ObjectLoopDrawsEveryPassAndSetsPassZeroUpAfterAMultiPassInstance)
{
    RecordingShader twice("t", mLog, 2);
    // Both instances have the same key, yet pass 0 is set up twice: after the first instance the
    // device is left in the state of pass 1. The passes run per instance, not per batch.
    Object(2, &twice, Data())->Render();
    EXPECT_EQ(DrawOpaque(),
              (Log{"Setup t", "Pass0 t flags=6000 lights=0", "draw", "Pass1 t flags=6000 lights=0", "draw",
                   "Pass0 t flags=6000 lights=0", "draw", "Pass1 t flags=6000 lights=0", "draw", "Cleanup t"}));
}

TEST_F(MeshRendererTest, ObjectLoopSkipsHiddenAndUnskinnedInstancesWithoutTouchingThePassInfo)
{
    RecordingShader shader("s", mLog);
    FakeShaderData* data = Data();
    RenderObject* object = Object(4, &shader, data);
    object->GetMeshInstance(1)->SetFlags(MeshInstance::kFlagHidden);
    object->GetMeshInstance(1)->SetShaderData(Data()); // would set pass 0 up were it drawn
    // A skinned mesh can be drawn only from this frame's skinning results; without them the loop
    // passes the instance over.
    object->GetMeshInstance(2)->SetMesh(mpSkinned);    // no skinning output this frame
    object->GetMeshInstance(2)->SetShaderData(Data());
    object->Render();
    // Instances 0 and 3 share their material. Had a skipped one put its own into the pass info,
    // instance 3 would need a second set-up.
    EXPECT_EQ(DrawOpaque(), (Log{"Setup s", "Pass0 s flags=6000 lights=0", "draw", "draw", "Cleanup s"}));

    mLog.clear();
    float results[3] = {};
    // A pointer that is not null is enough to count the instance as skinned. The array must live
    // until the draw below.
    object->GetMeshInstance(2)->SetSkinResults(results);
    object->Render();
    // Now 0, 2 and 3 are drawn. The material changes for 2 and changes back for 3, so there are
    // three set-ups; the hidden instance is still left out.
    EXPECT_EQ(DrawOpaque(), (Log{"Setup s", "Pass0 s flags=6000 lights=0", "draw", "Pass0 s flags=6000 lights=0",
                                 "draw", "Pass0 s flags=6000 lights=0", "draw", "Cleanup s"}))
        << "skinned this frame: drawn";
}

TEST_F(MeshRendererTest, ANewShaderSetsItsPassUpEvenWhenItsFirstInstanceIsSkipped)
{
    RecordingShader first("a", mLog), second("b", mLog);
    // One material for all three, so only the change of shader can ask for a new set-up.
    FakeShaderData* data = Data();
    RenderObject* object = Object(3, &first, data);
    object->GetMeshInstance(1)->SetShader(&second);
    // The loop starts the second shader at this instance and then skips it. The need for pass 0
    // must carry over to instance 2, which would otherwise be drawn with the first shader's pass.
    object->GetMeshInstance(1)->SetMesh(mpSkinned); // not skinned this frame
    object->GetMeshInstance(2)->SetShader(&second);
    object->Render();
    EXPECT_EQ(DrawOpaque(), (Log{"Setup a", "Pass0 a flags=6000 lights=0", "draw", "Cleanup a", "Setup b",
                                 "Pass0 b flags=6000 lights=0", "draw", "Cleanup b"}));
}

TEST_F(MeshRendererTest, APassThatProgramsTexCoordsOverAMeshUvTransformIsSetUpAgain)
{
    RecordingShader shader("s", mLog);
    // SetupPass now answers that the pass programs texture coordinates itself. Together with a
    // mesh that has its own coordinate transform, this makes the loop repeat the set-up.
    shader.mbProgramsTexCoords = true;
    Tools::SMeshSource scrolled;
    scrolled.mbTexCoordTransform = true;
    // Both instances share one material, so without the coordinate conflict a single set-up would
    // do.
    RenderObject* object = Object(2, &shader, Data());
    object->GetMeshInstance(0)->SetMesh(ReadMesh(scrolled));
    object->Render();
    // The meshes leave coordinate 0 as the pass programmed it (no reset marks their draws).
    EXPECT_EQ(DrawOpaque(),
              (Log{"Setup s", "Pass0 s flags=6000 lights=0", "Pass0 s flags=6000 lights=0", "Cleanup s"}));
}

TEST_F(MeshRendererTest, RigidInstancesDrawAtTheirTransformUnderTheWorldMatrix)
{
    RecordingShader shader("s", mLog);
    RenderObject* object = Object(1, &shader, Data());
    TransformHierarchy* pose = TransformHierarchy::Create(2, 0);
    Matrix4 local = Matrix4::IDENTITY;
    local(3, 0) = 4.0f;
    pose->GetTransform(0)->AddChild(pose->GetTransform(1));
    pose->GetTransform(1)->SetLocalMatrix(&local);
    // The child's matrix in the hierarchy has to be worked out before the instance can use it.
    pose->UpdateMatrices();
    object->SetHierarchy(pose);
    pose->RemoveRef();
    Matrix4 world = Matrix4::IDENTITY;
    world(3, 2) = 7.0f;
    object->SetMatrix(&world);
    object->GetMeshInstance(0)->SetTransformIndex(1);
    // A plain view matrix, so that nothing but the transform and the world matrix enters the
    // result.
    mRender->Context()->GetMatrix(RenderContext::kMatrixView) = Matrix4::IDENTITY;
    ASSERT_TRUE(object->GetMeshInstance(0)->TransformRenderSetup());
    const Matrix4& loaded = mRender->Context()->GetMatrix(RenderContext::kMatrixWorld);
    // The instance's own transform gives x = 4 and the object's matrix gives z = 7. Both must be
    // present, which shows that the two were combined.
    EXPECT_FLOAT_EQ(loaded(3, 0), 4.0f);
    EXPECT_FLOAT_EQ(loaded(3, 2), 7.0f);
    EXPECT_TRUE(mRender->Context()->GetDirtyStates() & RenderContext::kDirtySkin);
}

// ---- the world loop ----

TEST_F(MeshRendererTest, WorldLoopDrawsVisibleSectorsWithFixedFlagsAndKeepsItsList)
{
    RecordingShader shader("w", mLog);
    FakeShaderData* data = Data();
    LightList lights;
    RenderObject* sector = Object(2, &shader, data);
    // These flags and the light list would show in the log as 1080 and lights=1 if the loop used
    // them. It sets up with 6000 and no lights instead.
    sector->SetRenderFlags(0x1080);
    sector->SetLightList(&lights);
    // Has a material of its own and sits between the two sector instances, so drawing it would add
    // set-ups as well as a draw.
    RenderObject* hidden = Object(1, &shader, Data());
    hidden->SetVisible(false);
    std::vector<MeshInstance*> items = {sector->GetMeshInstance(0), hidden->GetMeshInstance(0),
                                        sector->GetMeshInstance(1)};
    // The list only points at the test's own array; the two numbers are its count and capacity.
    // The loop leaves the count alone, so the same list can be drawn again.
    MeshRenderer::RenderQueue list{items.data(), 3, 3};
    // Queued but not in the given list: the loop draws only from the list, yet empties this queue
    // too.
    Object(1, &shader, data)->Render(); // the shared opaque queue

    Matrix4 world = Matrix4::IDENTITY;
    world(3, 0) = 9.0f;
    // A leftover world matrix that the loop must replace. Sectors are already in world space, so
    // an x of 9 would shift them.
    mRender->Context()->SetWorldMatrix(world);
    MeshRenderer::WorldLoop(SurfaceShader::Opaque, &list);
    RecordingShader::LogDraws(mLog);
    EXPECT_EQ(mLog, (Log{"Setup w", "Pass0 w flags=6000 lights=0", "draw", "draw", "Cleanup w"}));
    EXPECT_EQ(list.muCount, 3u);
    EXPECT_EQ(Count(SurfaceShader::Opaque), 0u);
    EXPECT_FLOAT_EQ(mRender->Context()->GetMatrix(RenderContext::kMatrixWorld)(3, 0), 0.0f) << "world space";
}

TEST_F(MeshRendererTest, WorldLoopTestsMeshBoxesOnlyForSectorsNotWhollyInside)
{
    Tools::SMeshSource near, far;
    near.mbBox = far.mbBox = true;
    // The least corner followed by the greatest. The near box surrounds the origin the camera
    // looks at, and the far one lies 1000 units to the side, outside the view.
    const float nearBox[6] = {-1, -1, -1, 1, 1, 1};
    const float farBox[6] = {1000, -1, -1, 1001, 1, 1};
    std::copy(nearBox, nearBox + 6, near.mafBox);
    std::copy(farBox, farBox + 6, far.mafBox);
    RecordingShader shader("w", mLog);
    FakeShaderData* data = Data();
    RenderObject* crossing = Object(2, &shader, data);
    crossing->GetMeshInstance(0)->SetMesh(ReadMesh(near));
    crossing->GetMeshInstance(1)->SetMesh(ReadMesh(far));
    RenderObject* inside = Object(1, &shader, data);
    inside->GetMeshInstance(0)->SetMesh(ReadMesh(far));
    // The loop takes this bit as given and skips the box test. The sector therefore gets the far
    // mesh, whose box would fail that test.
    inside->SetStateBits(RenderObject::kStateWhollyInside);
    std::vector<MeshInstance*> items = {crossing->GetMeshInstance(0), crossing->GetMeshInstance(1),
                                        inside->GetMeshInstance(0)};
    MeshRenderer::RenderQueue list{items.data(), 3, 3};

    QorvTest::CameraPtr camera = QorvTest::LookingAtTheOrigin(5.0f);
    // The box test needs the camera's planes, so they are worked out before the camera is made
    // active and the loop runs.
    camera->ComputeFrustum();
    camera->Begin();
    MeshRenderer::WorldLoop(SurfaceShader::Opaque, &list);
    camera->End();
    RecordingShader::LogDraws(mLog);
    EXPECT_EQ(mLog, (Log{"Setup w", "Pass0 w flags=6000 lights=0", "draw", "draw", "Cleanup w"}))
        << "the far mesh is drawn only in the sector wholly inside";
}

} // namespace
