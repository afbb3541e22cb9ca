/*
 * Supplies the fixture and recording targets that beam tests build on. Prop and Building create
 * targets whose damage override logs hits in mHits, where a test reads them back, and Body adds a
 * collision sphere tied to a chosen owner. The fixture keeps lists of what these helpers create
 * and TearDown takes it apart in order, so a test does not release or destroy it itself. SetUp has
 * to run first, because Building uses the grid created there. Two free functions search the call
 * trace and the captured error log.
 */
#pragma once
// The world the beam weapons are tried in: the physics of the game-world
// tests, a spatial grid, sea water on request, props and buildings that
// record the hits they take, and spheres on any owner for a ray to meet.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/collision/CGameRigidBody.h"
#include "engine/collision/PhysicsManager.h"
#include "engine/core/system/CallTrace.h"
#include "framework/physics/CSpacialManager.h"
#include "framework/physics/CWaterHeightManager.h"
#include "game/state/CInventoryManager.h"
#include "game/props/CGameOidProp.h"
#include "game/props/CParamBlockProp.h"
#include "game/world/CBuilding.h"
#include "platform/physics/Body.h"
#include "platform/physics/KitTypes.h"
#include "platform/physics/Shape.h"
#include "tests/game/world/GameWorldTestSupport.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

namespace QorvTest {

// How often the step was recorded.
inline int BeamTraceCount(const char* step)
{
    int count = 0;
    // Compares whole names, so a step that merely contains the text is not counted; the count
    // covers whatever the trace holds at the time of the call.
    for (unsigned int i = 0; i < Qorv::CallTrace::Count(); ++i)
        count += std::strcmp(Qorv::CallTrace::Step(i), step) == 0 ? 1 : 0;
    return count;
}

// Whether an error line holds the text.
inline bool BeamErrorLogged(const LogCapture& log, const std::string& text)
{
    // A match anywhere inside a line is enough, so a test can pass just the stable part of a
    // message.
    for (const std::string& line : log.Texts(Qorv::Log::kError))
        if (line.find(text) != std::string::npos)
            return true;
    return false;
}

class BeamProp : public CGameOidProp
{
public:
    std::vector<SActorHit> mHits;

protected:
    // Stores the hit without calling the base class, so this override takes nothing off the
    // health, and a prop can be hit repeatedly with the entries kept in order of arrival. The
    // vector argument is dropped.
    void _takeDamage(float amount, EDamageAction action, EDamageType type, const Qorv::Vector3&,
                     EInflictorType inflictor) override
    {
        mHits.push_back({amount, action, type, inflictor});
    }
};

class BeamBuilding : public CBuilding
{
public:
    std::vector<SActorHit> mHits;

protected:
    void _takeDamage(float amount, EDamageAction action, EDamageType type, const Qorv::Vector3&,
                     EInflictorType inflictor) override
    {
        mHits.push_back({amount, action, type, inflictor});
    }
};

// A body owner that is the level's own geometry.
class BeamGround : public CRigidBodyOwner
{
public:
    int GetRigidBodyOwnerType() const override { return kRigidBodyOwnerCollisionWorld; }
};

class BeamWorldTest : public GameWorldTest
{
protected:
    void SetUp() override
    {
        GameWorldTest::SetUp();
        CGameTimer::Reset();
        // The clock is set after the reset, which would otherwise discard the value; tests start
        // at 10000 ms rather than at the reset time.
        CGameTimer::suGameTimerLowerOrderMilliseconds = 10000;
        CGameOid::AllowDamage(true);
        CInventoryManager::Instance()->Reset();
        CSpacialManager::CreateInstance()->Init(Qorv::Vector3(0, 0, 0), Qorv::Vector3(10, 200, 10), 20, 20);
        mPropBlock.mfMaxHealth = 1000.0f;
        mPropBlock.mfCollideRadius = 0.5f;
        mPropBlock.mfTorsoHeight = 1.0f;
        mPropBlock.mCollisionExtents = Qorv::Vector3(0.5f, 0.5f, 0.5f);
        mPropBlock.muFlagsB = CParamBlockProp::kShadowOffAlways;
    }
    void TearDown() override
    {
        // Bodies go first, since each was created with a pointer to its owner and the owners are
        // destroyed further down.
        for (CGameRigidBody* body : mapBodies)
            body->Release();
        mapBodies.clear();
        // The records must leave the grid while it still exists and before the buildings they
        // refer to are destroyed.
        for (auto& building : mBuildings)
            CSpacialManager::Instance()->RemoveObject(building.second);
        mBuildings.clear();
        // Covers buildings as well as props, because Building stores its handle in the same list.
        for (uint32_t handle : mauProps)
            CGameObject::DestroyObject(CGameObject::FromHandle(handle));
        mauProps.clear();
        CGameObject::PurgeDeadObjects();
        CSpacialManager::DestroyInstance();
        // A manager made by Water is shut down; one that was already there stays alive and gets
        // its earlier level source back, so it does not keep pointing at this fixture's
        // mfSeaLevel.
        if (mbWaterMade)
            CWaterHeightManager::Shutdown();
        else if (mbWaterBorrowed && CWaterHeightManager::Instance())
            CWaterHeightManager::Instance()->SetSeaLevelSource(mpBorrowedSeaLevel); // it outlives our level
        mbWaterMade = false;
        mbWaterBorrowed = false;
        CInventoryManager::Instance()->Reset();
        GameWorldTest::TearDown();
        CGameTimer::Reset();
    }
    // A sphere on layer 0 that rays of every layer meet.
    CGameRigidBody* Body(CRigidBodyOwner* owner, const Qorv::Vector3& at, float radius = 0.5f)
    {
        using namespace Qorv::PhysicsKit;
        Shape* shape = Shape::CreateSphere(radius);
        BodyDesc desc;
        desc.shape = shape;
        desc.position = Vec3{at.x, at.y, at.z};
        desc.motion = MotionKind::Keyframed;
        desc.filterInfo = CalcFilterInfo(0, 0);
        CGameRigidBody* body = CGameRigidBody::Create(desc, owner);
        // Drops the creation reference once the body has been built from the shape; the body's own
        // reference is released in TearDown.
        shape->RemoveReference();
        PhysicsManager::AddEntity(body);
        mapBodies.push_back(body);
        return body;
    }
    // In the grid; with a body when the ray is to meet it.
    BeamProp* Prop(const Qorv::Vector3& at, bool body = false)
    {
        auto* prop = new BeamProp();
        prop->SetPropParameterBlock(&mPropBlock);
        prop->InitializePosition(at, Qorv::Quat());
        // An EXPECT is used because a fatal ASSERT cannot appear in a function that returns a
        // value; a failed Init is reported, but the test carries on.
        EXPECT_EQ(0u, prop->Init());
        prop->Enable();
        mauProps.push_back(prop->GetHandle());
        if (body)
            Body(prop, at);
        return prop;
    }
    BeamBuilding* Building(const Qorv::Vector3& at, bool body = false)
    {
        auto* building = new BeamBuilding();
        mauProps.push_back(building->GetHandle());
        void* record = CSpacialManager::Instance()->AddObject(static_cast<CGameOid*>(building),
                                                              CSpacialManager::kBuilding, Qorv::Vector3(1, 1, 1));
        // AddObject is given only the extents, so this call is what places the record at the
        // requested point.
        CSpacialManager::Instance()->UpdateObject(record, at);
        mBuildings.push_back({building, record});
        if (body)
            Body(building, at);
        return building;
    }
    // Sea water at the height, over the whole level.
    void Water(float level)
    {
        mfSeaLevel = level;
        if (!CWaterHeightManager::Instance())
        {
            CWaterHeightManager::Init();
            mbWaterMade = true;
        }
        else if (!mbWaterMade && !mbWaterBorrowed)
        {
            // Saved on the first call only. With Water(2) and then Water(5), a second save would
            // record &mfSeaLevel itself, and TearDown would restore a pointer into the finished
            // fixture.
            mpBorrowedSeaLevel = CWaterHeightManager::Instance()->GetSeaLevelSource();
            mbWaterBorrowed = true;
        }
        CWaterHeightManager::Instance()->SetSeaLevelSource(&mfSeaLevel);
    }

    // Props receive the address of this one block, so a change made by a test is shared by the
    // props using it.
    CParamBlockProp mPropBlock;
    std::vector<CGameRigidBody*> mapBodies;
    std::vector<uint32_t> mauProps;
    std::vector<std::pair<BeamBuilding*, void*>> mBuildings;
    float mfSeaLevel = 0.0f;
    bool mbWaterMade = false;
    bool mbWaterBorrowed = false; // a manager made before the test: its level source goes back
    const float* mpBorrowedSeaLevel = nullptr;
};

} // namespace QorvTest
