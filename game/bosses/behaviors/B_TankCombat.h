#pragma once
// Tank fights. B_TankAttack closes in on the focus object over the graph and
// holds at its approach distance, firing all along; B_TankAttackStationary
// stands and fires at one named target until it is destroyed; B_TankFireRandom
// sweeps the turret between random angles of a window and fires constantly;
// B_TankTravel drives to a waypoint shooting enemies on the way and hands over
// to the next block on arrival; B_TankFlee retreats from the scary object over
// the graph, shooting back. Aiming and firing go through DoTankAttack.
//
// Execute finds the tank (and the focus) through the agent; RunFor takes them
// directly and reports whether the behaviour finished. A self-driving tank's
// agent has no AI actor: it runs them with no focus and no scary object.
#include <cstdint>

#include "engine/core/math/Vector3.h"
#include "game/ai/behaviors/B_Base.h"
#include "game/world/CDistanceListener.h"

class CGameOid;
class CGameOidAITank;
class CParamBlockAITank;
class CParamBlockBehavior_FireRandom;
class CParamBlockBehavior_TankAttack;
class CParamBlockBehavior_TankAttackS;
class CParamBlockBehavior_TankTravel;
class CPathfinder;

// A tank's aim and fire: each weapon whose distance window (strict at both
// ends) holds the target turns to its solution, and fires once its current
// world yaw is within the block's allowance of it.
void DoTankAttack(CGameOidAITank* tank, CGameOid* target, const CParamBlockAITank* block);

class B_TankAttack : public B_Base
{
public:
    explicit B_TankAttack(const CParamBlockBehavior_TankAttack* block);
    ~B_TankAttack() override;
    uint32_t Execute(Qorv::ProcessParameters& entry, float budget) override;
    void Start(Qorv::ProcessParameters& entry) override;
    const char* GetDebugText() const override { return "B_TankAttack"; }

    void StartFor(CGameOidAITank& tank);
    void RunFor(CGameOidAITank& tank, CGameOid* target);

private:
    const CParamBlockBehavior_TankAttack* mpBlock; // not owned
    CPathfinder* mpPathfinder;                     // owned
};

class B_TankAttackStationary : public B_Base
{
public:
    explicit B_TankAttackStationary(const CParamBlockBehavior_TankAttackS* block);
    ~B_TankAttackStationary() override;
    uint32_t Execute(Qorv::ProcessParameters& entry, float budget) override;
    void Start(Qorv::ProcessParameters& entry) override;
    const char* GetDebugText() const override { return "B_TankAttackStationary"; }

    // A name that finds no game actor keeps the old target.
    void FindTarget();
    // True once the target is gone (or was never found).
    bool RunFor(CGameOidAITank& tank);
    CGameOid* GetTarget() const { return mTarget.GetPointer(); }

private:
    const CParamBlockBehavior_TankAttackS* mpBlock; // not owned
    CGameObjectListenerHelper<CGameOid> mTarget;
};

class B_TankFireRandom : public B_Base
{
public:
    explicit B_TankFireRandom(const CParamBlockBehavior_FireRandom* block);
    ~B_TankFireRandom() override;
    uint32_t Execute(Qorv::ProcessParameters& entry, float budget) override;
    const char* GetDebugText() const override { return "B_TankFireRandom"; }

    void RunFor(CGameOidAITank& tank);
    float GetTargetYaw() const { return mfYaw; }
    float GetTargetPitch() const { return mfPitch; }

private:
    void _drawAngles();

    const CParamBlockBehavior_FireRandom* mpBlock; // not owned
    float mfYaw = 0.0f;
    float mfPitch = 0.0f;
};

class B_TankTravel : public B_Base
{
public:
    explicit B_TankTravel(const CParamBlockBehavior_TankTravel* block);
    ~B_TankTravel() override;
    uint32_t Execute(Qorv::ProcessParameters& entry, float budget) override;
    void Start(Qorv::ProcessParameters& entry) override;
    const char* GetDebugText() const override { return "B_TankTravel"; }

    void StartFor(CGameOidAITank& tank);
    // True on arrival (nothing else done that run). The focus is shot only
    // when it is an enemy (focus type 0).
    bool RunFor(CGameOidAITank& tank, CGameOid* focus, int focusType);

private:
    const CParamBlockBehavior_TankTravel* mpBlock; // not owned
    CPathfinder* mpPathfinder;                     // owned
};

class B_TankFlee : public B_Base
{
public:
    B_TankFlee();
    ~B_TankFlee() override;
    uint32_t Execute(Qorv::ProcessParameters& entry, float budget) override;
    void Start(Qorv::ProcessParameters& entry) override;
    const char* GetDebugText() const override { return "B_TankFlee"; }

    void StartFor(CGameOidAITank& tank);
    // Without a scary object (null) the tank idles; it shoots back either way.
    void RunFor(CGameOidAITank& tank, const Qorv::Vector3* scary, CGameOid* focus);

private:
    CPathfinder* mpPathfinder; // owned
};
