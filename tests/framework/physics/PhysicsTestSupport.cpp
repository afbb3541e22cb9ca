#include "tests/framework/physics/PhysicsTestSupport.h"

#include "engine/collision/CGameRigidBody.h"
#include "engine/collision/PhysicsManager.h"
#include "engine/collision/TriggerPhantomShape.h"
#include "framework/script/CScriptCallSeam.h"
#include "framework/visual/CMeshArchetype.h"
#include "platform/physics/Body.h"
#include "platform/physics/Shape.h"

namespace QorvTest {

namespace {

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
    ObjectModelTest::TearDown();
    CScriptCallSeam::SetCaller(nullptr);
    PhysicsManager::Shutdown();
    PhysicsManager::SetGravity(mfSavedGravity); // as the game set them: later tests run its levels
    PhysicsManager::SetKeyframedObjectsCollide(mbSavedKeyframedCollide);
}

CMeshArchetype* PhysicsObjectTest::MakeMeshArchetype()
{
    CMeshArchetype* archetype = new CMeshArchetype();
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
