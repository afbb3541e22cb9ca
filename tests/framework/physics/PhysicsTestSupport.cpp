/*
 * Builds the world and the props that the physics tests run on: a world without gravity for each
 * test, keyframed sphere bodies with their owners, and collision lists written to memory and read
 * back. Script calls made during a test go through the caller that SetUp installs and land in one
 * shared list, which SetUp empties first. Walker and PlainOwner add their bodies to the world on
 * construction, so they need SetUp to have run. TearDown restores the gravity and
 * keyframed-collision settings saved by SetUp, since both are static and would reach later tests.
 */
#include "tests/framework/physics/PhysicsTestSupport.h"

#include <gtest/gtest.h>

#include "engine/collision/CGameRigidBody.h"
#include "engine/collision/CollisionMesh.h"
#include "engine/collision/CollisionObjectList.h"
#include "engine/collision/PhysicsManager.h"
#include "engine/collision/TriggerPhantomShape.h"
#include "engine/core/io/MemSerialData.h"
#include "framework/event/CScriptCallSeam.h"
#include "framework/visual/CMeshArchetype.h"
#include "platform/physics/Body.h"
#include "platform/physics/Shape.h"
#include "tools/lib/collision/CollisionWriter.h"

namespace QorvTest {

namespace {

// Arguments are sorted by type, so order is kept only within a type: an object, a number and
// another object give two objects and one number. Whatever is neither object nor string is read as
// a number.
int RecordCall(const char* name, const CScriptCallSeam::SArg* args, int count)
{
    ScriptCall call;
    call.name = name;
    for (int i = 0; i < count; ++i)
    {
        if (args[i].meType == CScriptCallSeam::SArg::kObject)
            call.objects.push_back(args[i].mpObject);
        else if (args[i].meType == CScriptCallSeam::SArg::kString)
            call.strings.push_back(args[i].mpString);
        else
            call.numbers.push_back(args[i].mfNumber);
    }
    ScriptCalls().push_back(call);
    return CScriptCallSeam::kStatusOk;
}

// The body returned is already in the world, and the caller holds a reference that it must give
// back with Release.
CGameRigidBody* MakeBody(CRigidBodyOwner* owner, const Qorv::Vector3& pos, bool twoParts, uint32_t layer)
{
    using namespace Qorv::PhysicsKit;
    Shape* shape = nullptr;
    if (twoParts)
    {
        Shape* parts[2] = {Shape::CreateSphere(0.1f), Shape::CreateSphere(0.1f)};
        const Vec3 offsets[2] = {{-0.5f, 0, 0}, {0.5f, 0, 0}};
        const Rotation rotations[2];
        shape = Shape::CreateCompound(parts, offsets, rotations, 2);
        // The compound keeps its own references to the spheres, so the ones from creation are
        // dropped here; otherwise the spheres would leak.
        parts[0]->RemoveReference();
        parts[1]->RemoveReference();
    }
    else
        shape = Shape::CreateSphere(0.1f);
    BodyDesc desc;
    desc.shape = shape;
    desc.position = Vec3{pos.x, pos.y, pos.z};
    desc.motion = MotionKind::Keyframed;
    desc.filterInfo = CalcFilterInfo(layer, 0);
    CGameRigidBody* body = CGameRigidBody::Create(desc, owner);
    shape->RemoveReference();
    PhysicsManager::AddEntity(body);
    return body;
}

} // namespace

std::unique_ptr<Qorv::CollisionObjectList>
MakeCollisionList(const std::vector<Qorv::Tools::SCollisionObjectSource>& objects)
{
    std::vector<uint8_t> payload = Qorv::Tools::CollisionWriter::Mesh(objects);
    Qorv::MemSerialData data;
    data.Open(payload.data(), static_cast<unsigned int>(payload.size()), nullptr);
    // Without the level's materials, triangles of material 0 read against a table of one blank record.
    static const uint8_t sBlankMaterial[4] = {};
    // The blank table is lent only when none is set, so a level's materials are not overwritten.
    const bool borrowTable = Qorv::CollisionMesh::GetMaterialCount() == 0;
    if (borrowTable)
        Qorv::CollisionMesh::SetMaterialTable(sBlankMaterial, 1, sizeof(sBlankMaterial));
    std::unique_ptr<Qorv::CollisionObjectList> list(new Qorv::CollisionObjectList());
    // The shapes are made only after a successful read; a failure of either step counts as a
    // failed record.
    const bool read = list->Read(data, static_cast<unsigned int>(payload.size())) && list->CreateHavokShapes();
    // Taken back before the result is checked, so a failed read does not leave the blank table
    // behind for other tests.
    if (borrowTable)
        Qorv::CollisionMesh::SetMaterialTable(nullptr, 0, 0);
    if (!read)
    {
        ADD_FAILURE() << "the collision record does not read";
        return nullptr;
    }
    return list;
}

Qorv::Tools::SCollisionObjectSource BoxObject(const Qorv::Vector3& centre, const Qorv::Vector3& halfExtents,
                                              bool maximalAabb)
{
    const float c[3] = {centre.x, centre.y, centre.z};
    const float h[3] = {halfExtents.x, halfExtents.y, halfExtents.z};
    Qorv::Tools::SCollisionObjectSource object;
    object.type = 0;
    // Bit 0 of the flags asks for the object to be wrapped in its bounds.
    object.flags = maximalAabb ? 1u : 0u;
    object.parts.push_back(Qorv::Tools::CollisionWriter::Box(c, h, 0));
    return object;
}

std::vector<ScriptCall>& ScriptCalls()
{
    static std::vector<ScriptCall> sCalls;
    return sCalls;
}

Walker::Walker(const Qorv::Vector3& pos, bool twoParts, uint32_t layer)
{
    SetName("walker");
    mpBody = MakeBody(this, pos, twoParts, layer);
}

Walker::~Walker()
{
    mpBody->Release();
}

void Walker::MoveTo(const Qorv::Vector3& pos)
{
    mpBody->SetPosition(pos);
}

PlainOwner::PlainOwner(const Qorv::Vector3& pos) : mpBody(MakeBody(this, pos, false, 0))
{}

PlainOwner::~PlainOwner()
{
    mpBody->Release();
}

void PhysicsObjectTest::SetUp()
{
    ObjectModelTest::SetUp();
    // Both settings are saved before the calls below overwrite them.
    mbSavedKeyframedCollide = PhysicsManager::sbMakeKeyframedObjectsCollide;
    mfSavedGravity = PhysicsManager::GetGravity();
    PhysicsManager::Init(0.0f);
    PhysicsManager::SetKeyframedObjectsCollide(true);
    PhysicsManager::SetGravity(0.0f);
    PhysicsManager::CreateWorldWithBounds(Qorv::Vector3(-1000, -1000, -1000), Qorv::Vector3(1000, 1000, 1000));
    ScriptCalls().clear();
    CScriptCallSeam::SetCaller(RecordCall);
}

void PhysicsObjectTest::TearDown()
{
    TriggerPhantomShape::ProcessDeferredLeaves();
    // The objects go before the world shuts down, so bodies they own are released while it still
    // exists. The script caller is also still set, so calls made on the way out are recorded.
    ObjectModelTest::TearDown();
    CScriptCallSeam::SetCaller(nullptr);
    PhysicsManager::Shutdown();
    PhysicsManager::SetGravity(mfSavedGravity); // as the game set them: later tests run its levels
    PhysicsManager::SetKeyframedObjectsCollide(mbSavedKeyframedCollide);
}

CMeshArchetype* PhysicsObjectTest::MakeMeshArchetype()
{
    CMeshArchetype* archetype = new CMeshArchetype();
    // PostStuff reads the static scratch, so it is reset first to keep values of an earlier
    // archetype out. Only the first LOD gets a model.
    CMeshArchetype::sScratch = CMeshArchetype::SScratch();
    CMeshArchetype::sScratch.mapLodAssets[0] = mModel.Get();
    archetype->PostStuff();
    return archetype;
}

void PhysicsObjectTest::Tick(float dt)
{
    PhysicsManager::Poll(dt);
    TriggerPhantomShape::ProcessDeferredLeaves();
}

} // namespace QorvTest
