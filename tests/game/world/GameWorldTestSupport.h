#pragma once
// Shared pieces of the game-world tests: an actor of any type tag that records
// the hits it takes, may belong to a local player and may answer as an AI, a
// local player that drives such an actor without being initialised, and a
// fixture with the object model, physics and its own update manager.
#include <vector>

#include "engine/core/math/Vector3.h"
#include "framework/hooks/CGameTimer.h"
#include "framework/update/CUpdateManager.h"
#include "game/ai/CGameOidAI.h"
#include "game/actors/CGameOidLocalAvatar.h"
#include "game/state/CLocalPlayer.h"
#include "tests/framework/physics/PhysicsTestSupport.h"

namespace QorvTest {

struct SActorHit
{
    float amount;
    EDamageAction action;
    EDamageType type;
    EInflictorType inflictor;
};

class FakeActor : public CGameOidLocalAvatar
{
public:
    explicit FakeActor(uint32_t tag, const Qorv::Vector3& pos = Qorv::Vector3(0, 0, 0), float health = 10.0f)
        : CGameOidLocalAvatar(false), mfHealth(health)
    {
        SetGameOidType(tag);
        mPosition = pos;
    }
    void* GetAs(const void* classInfo) override
    {
        if (classInfo == &CGameOidAI::s_ClassInfo)
            return mbIsAI ? mpAI : nullptr;
        return CGameOidLocalAvatar::GetAs(classInfo);
    }
    void GetProvidedPos(Qorv::Vector3& pos) const override { pos = mPosition; }
    void GetVelocity(Qorv::Vector3& out) const override { out = Qorv::Vector3(0, 0, 0); }
    float GetHealth() const override { return mfHealth; }
    float GetMaxHealth() const override { return 10.0f; }
    void Kill() override {}
    void Die(EInflictorType) override { ++miDeaths; }
    int GetFaction() const override { return miFaction; }
    bool IsFiring() const override { return mbFiring; }
    void SetPosition(const Qorv::Vector3& pos) { mPosition = pos; }
    void PerFrameUpdate(float) override {}
    bool ShowTargetingReticule() const override { return false; }
    void GetCameraLookAtAndYaw(Qorv::Vector3& lookAt, float& yaw) override
    {
        lookAt = mPosition;
        yaw = 0.0f;
    }

    // Tests hand the actor a player without activating it.
    using CGameOidAvatar::mpPlayer;
    float mfHealth;
    bool mbIsAI = false;
    CGameOidAI mAI;
    CGameOidAI* mpAI = &mAI; // the AI part it answers with: its own, or a real actor of a kind
    std::vector<SActorHit> mHits;
    int miDeaths = 0;
    int miFaction = 3; // the alien's own
    bool mbFiring = false;

protected:
    void _takeDamage(float amount, EDamageAction action, EDamageType type, const Qorv::Vector3&,
                     EInflictorType inflictor) override
    {
        mHits.push_back({amount, action, type, inflictor});
    }
    void _onActivate() override {}
    void _onDeactivate() override {}
};

// A local player that tests hand an avatar mode and the actor it drives,
// without cameras, view or alien of its own.
class DrivingPlayer : public CLocalPlayer
{
public:
    DrivingPlayer(int localIndex, EAvatarMode mode)
    {
        SetLocalPlayerIndex(localIndex);
        miPlayerId = localIndex;
        meAvatarMode = mode;
    }
    // The actor may go first: the player forgets it before shutting down.
    ~DrivingPlayer() override { mpCurrentAvatar = nullptr; }
    void Drive(EAvatarMode mode, CGameOidLocalAvatar* avatar)
    {
        meAvatarMode = mode;
        mpCurrentAvatar = avatar;
    }
};

class GameWorldTest : public PhysicsObjectTest
{
protected:
    void SetUp() override
    {
        PhysicsObjectTest::SetUp();
        mpSavedUpdates = CUpdateManager::spCurrent;
        mpUpdates = new CUpdateManager();
    }
    void TearDown() override
    {
        PhysicsObjectTest::TearDown();
        delete mpUpdates;
        CUpdateManager::spCurrent = mpSavedUpdates;
    }
    // Pre-collide passes of dt seconds, with the game timer advanced first.
    void Run(int ticks, float dt)
    {
        for (int i = 0; i < ticks; ++i)
        {
            CGameTimer::Advance(dt);
            mpUpdates->PreCollideUpdate(dt);
        }
    }

    CUpdateManager* mpUpdates = nullptr;
    CUpdateManager* mpSavedUpdates = nullptr;
};

} // namespace QorvTest
