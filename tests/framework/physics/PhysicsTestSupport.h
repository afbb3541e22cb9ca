#pragma once
// Shared fixture of the physics-backed object tests: the object model of
// ObjectModelTest, a physics world without gravity in which keyframed bodies
// meet fixed ones, a recorder of script calls, and mesh archetypes for the
// visuals of placed objects.
#include <memory>
#include <string>
#include <vector>

#include "engine/collision/CRigidBodyOwner.h"
#include "engine/core/math/Vector3.h"
#include "framework/object/CNamedObject.h"
#include "tests/framework/object/ObjectTestSupport.h"
#include "tests/framework/visual/VisualTestSupport.h"

class CGameRigidBody;
class CMeshArchetype;

namespace Qorv {
class CollisionObjectList;
namespace Tools {
struct SCollisionObjectSource;
}
} // namespace Qorv

namespace QorvTest {

// A collision object list read from the writer's record of these objects, with
// its kit shapes made; null (with a test failure) when it does not read.
std::unique_ptr<Qorv::CollisionObjectList>
MakeCollisionList(const std::vector<Qorv::Tools::SCollisionObjectSource>& objects);
// One collision object of a box part of the half-extents around the centre.
Qorv::Tools::SCollisionObjectSource BoxObject(const Qorv::Vector3& centre, const Qorv::Vector3& halfExtents,
                                              bool maximalAabb = false);

struct ScriptCall
{
    std::string name;
    std::vector<const void*> objects; // object arguments in order (null for a null object)
    std::vector<std::string> strings;
    std::vector<float> numbers;
};

std::vector<ScriptCall>& ScriptCalls();

// A named object with a keyframed body of one small sphere, or of two spheres 1 apart along x.
class Walker : public CNamedObject, public CRigidBodyOwner
{
public:
    Walker(const Qorv::Vector3& pos, bool twoParts = false, uint32_t layer = 0);
    ~Walker() override;
    void* GetAs(const void* classInfo) override { return CNamedObject::GetAs(classInfo); }
    int GetRigidBodyOwnerType() const override { return 12; }
    void MoveTo(const Qorv::Vector3& pos);

    CGameRigidBody* mpBody = nullptr;
};

// A body owner that is no game object.
class PlainOwner final : public CRigidBodyOwner
{
public:
    explicit PlainOwner(const Qorv::Vector3& pos);
    ~PlainOwner();
    int GetRigidBodyOwnerType() const override { return 12; }

    CGameRigidBody* mpBody = nullptr;
};

class PhysicsObjectTest : public ObjectModelTest
{
protected:
    void SetUp() override;
    void TearDown() override;
    // One simulation tick: the physics step, then the deferred leaves.
    void Tick(float dt = 1.0f / 30.0f);
    // A placed mesh archetype over a small model; the purge at the end deletes it.
    CMeshArchetype* MakeMeshArchetype();

    TestModel mModel;

private:
    bool mbSavedKeyframedCollide = false;
    float mfSavedGravity = -9.8f;
};

} // namespace QorvTest
