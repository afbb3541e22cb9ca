#pragma once
// Shared fixture of the physics-backed object tests: the object model of
// ObjectModelTest, a physics world without gravity in which keyframed bodies
// meet fixed ones, a recorder of script calls, and mesh archetypes for the
// visuals of placed objects.
#include <string>
#include <vector>

#include "engine/collision/CRigidBodyOwner.h"
#include "engine/core/math/Vector3.h"
#include "framework/object/CNamedObject.h"
#include "tests/framework/object/ObjectTestSupport.h"
#include "tests/framework/visual/VisualTestSupport.h"

class CGameRigidBody;
class CMeshArchetype;

namespace QorvTest {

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
class PlainOwner : public CRigidBodyOwner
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
