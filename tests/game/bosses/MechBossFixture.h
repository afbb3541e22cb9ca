/*
 * SetUp fixes the clock, sends script calls into the shared list sCalls and fills the parameter
 * blocks, and PlaceMech then builds a mech on those blocks. A test therefore sets its shield or
 * maximum health before placing the mech. Tick moves clock, figure and mech together, while
 * Advance moves the clock alone, to step over a window or an immunity. TearDown destroys the mechs
 * first, then removes the recorder and the player's mech.
 */
#pragma once
// A boss mech on a test figure, with its script calls recorded and time
// stepped by hand: the fixture of the boss mech's tests.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <lua.hpp>

#include "engine/core/math/Quat.h"
#include "framework/anim/CAnimObject.h"
#include "framework/event/CScriptCallSeam.h"
#include "framework/event/EventRegistry.h"
#include "framework/hooks/CGameTimer.h"
#include "framework/object/CLocator.h"
#include "framework/script/Lua.h"
#include "game/bosses/CGameOidAIMech.h"
#include "game/bosses/CMechFighter.h"
#include "game/bosses/CParamBlockAIMech.h"
#include "game/bosses/LuaLibMech.h"
#include "game/state/CSharedAvatarManager.h"
#include "game/vehicles/CGameOidGorbo.h"
#include "tests/game/ai/AIHumanFixture.h"

#include <gtest/gtest.h>

namespace MechBossTesting {

using Qorv::Vector3;
using Mech = CGameOidAIMech;

inline constexpr float kMechTick = 1.0f / 30.0f;
inline constexpr float kPiF = 3.14159265f;

// One list for all the test files that include this header; SetUp empties it, and a test clears it
// again between its own stages.
inline std::vector<std::string> sCalls;

// Each script call as "name arg arg".
inline int RecordCall(const char* name, const CScriptCallSeam::SArg* args, int count)
{
    std::string line = name;
    for (int i = 0; i < count; ++i)
    {
        // A longer string argument is cut to 62 characters after the leading space, never written
        // past the end.
        char text[64];
        // %g drops trailing zeros, so 140.0f is recorded as "140" and matches "GBL_HealthDamaged
        // 140".
        if (args[i].meType == CScriptCallSeam::SArg::kString)
            std::snprintf(text, sizeof text, " %s", args[i].mpString ? args[i].mpString : "(null)");
        else
            std::snprintf(text, sizeof text, " %g", static_cast<double>(args[i].mfNumber));
        line += text;
    }
    sCalls.push_back(line);
    return CScriptCallSeam::kStatusOk;
}

// Opens the turning and the yaws to the tests.
class ProbeMech : public CGameOidAIMech
{
public:
    // Yaws are in radians; setting current and wanted values together gives the next Turn a known
    // error.
    void SetYaws(float heading, float desiredHeading, float facing, float desiredFacing)
    {
        mfMovementYaw = heading;
        mfTargetMovementYaw = desiredHeading;
        mfFacingYaw = facing;
        mfTargetFacingYaw = desiredFacing;
    }
    void Turn(float dt) { _adjustAngle(dt); }
    float Heading() const { return mfMovementYaw; }
    float Facing() const { return mfFacingYaw; }
};

class TestGorbo : public CGameOidGorbo
{
public:
    void SetInPlay(bool inPlay)
    {
        // Changes this one bit and keeps the other avatar flags.
        muAvatarFlags = inPlay ? (muAvatarFlags | kAvatarFlagActive) : (muAvatarFlags & ~kAvatarFlagActive);
    }
    void Place(const Vector3& at) { mPosition = at; }
};

class MechBossTest : public QorvTest::AIHumanFixture<>
{
protected:
    void SetUp() override
    {
        AIHumanFixture::SetUp();
        CGameTimer::suGameTimerLowerOrderMilliseconds = 700000;
        sCalls.clear();
        CScriptCallSeam::SetCaller(&RecordCall);
        mBlock.mfMaxHealth = 120.0f;
        mBlock.mfTurnRate = 2.0f;
        mMech.mfRamTurnRate = 1.0f;
        mMech.mfKnockdownTime = 2.0f;
        mMech.mfKnockdownImmuneTime = 6.0f;
        // A blow of 10 on a mech lying down costs 20: 120 becomes 100.
        mMech.mfKnockdownDamageMultiplier = 2.0f;
        // From 200 health, blows of 30 reach the callback at 140 (60 lost); the extra 10 is
        // dropped, so the next comes at 80.
        mMech.mfHealthMultipleCallback = 50.0f;
        mMech.mfShieldMultipleCallback = 25.0f;
        mMech.mfEMPSlamChargeTime = 1.0f;
        mMech.mfEyeBeamFireTime = 1.0f;
        mMech.mfPrestompAnimScale = 1.0f;
        mMech.mfStompAnimScale = 1.0f;
        // Squared distances: 25 is a bound of 5, and a window minimum of 9 is raised to it.
        for (float& bound : mMech.mafMinDistSquared)
            bound = 25.0f;
        mMech.mShieldParams.mfMaxHealth = 0.0f; // no shield unless a test gives one
        // A test needing kick or ram clips calls MakeFigure again before PlaceMech, which takes
        // the figure current at that moment.
        MakeFigure({"idle", "walk", "run", "Melee", "death", "knockdown_front", "knockdown_rear",
                    "knockdown_front_loop", "knockdown_rear_loop", "knockdown_front_getup", "knockdown_rear_getup"});
    }
    void TearDown() override
    {
        DestroyHumansAndFigure();
        CScriptCallSeam::SetCaller(nullptr);
        // A test's TestGorbo is a local, already gone here, so its address must not stay in the
        // manager.
        CSharedAvatarManager::Instance()->SetGorbo(nullptr);
        AIHumanFixture::TearDown();
    }
    // A mech of the test's own subclass, initialised, placed, enabled and Idle.
    template <class T = ProbeMech>
    T* PlaceMech(const Vector3& at = Vector3(0.0f, 0.0f, 0.0f))
    {
        mArchetype.mpParamBlock = &mBlock;
        mArchetype.mpVisualArchetype = mpFigure.get();
        auto* mech = new T();
        mech->SetArchetype(mArchetype);
        mech->SetPropParameterBlock(&mBlock);
        mech->SetAIParameterBlock(&mMech);
        mech->SetAISoundsParamBlock(&mSounds);
        mech->SetName("BossMech");
        // EXPECT, since ASSERT cannot be used in a function that returns a value; after a failure
        // the placing still goes on.
        EXPECT_EQ(0u, mech->Init());
        mech->InitializePosition(at, Qorv::Quat());
        mech->Enable();
        mHumans.push_back(mech);
        mech->ChangeState(CGameOidAIHuman::kStateIdle);
        return mech;
    }
    // Unsigned, so it may wrap: 0xFFFFFF00 plus 2800 gives 2544.
    static void Advance(uint32_t ms) { CGameTimer::suGameTimerLowerOrderMilliseconds += ms; }
    static void Tick(Mech* mech)
    {
        // The clock moves first, by about 33 ms, then the figure, so the mech's update sees this
        // tick's time and clip position.
        Advance(CGameTimer::SecondsToMilliseconds(kMechTick));
        if (CAnimObject* figure = mech->GetAnimOb())
            figure->EarlyUpdate(kMechTick);
        mech->PreCollideUpdate(kMechTick);
    }
    static const char* Anim(const Mech* mech)
    {
        const CAnimObject* figure = mech->GetAnimOb();
        // Empty rather than null, because tests hand the result to strcmp and std::string.
        return figure && figure->GetCurAnimRefName() ? figure->GetCurAnimRefName() : "";
    }
    // The default point lies behind an unturned mech at the origin, so a blow that fells it plays
    // "knockdown_rear".
    static void Hit(Mech* mech, float amount, EDamageType type = kDamageStandard,
                    const Vector3& at = Vector3(0.0f, 0.0f, -5.0f), EDamageAction action = kDamageActionPlain)
    {
        mech->TakeDamage(amount, action, type, at, kInflictorPlayer1);
    }

    CParamBlockAIMech mMech;
};

} // namespace MechBossTesting
