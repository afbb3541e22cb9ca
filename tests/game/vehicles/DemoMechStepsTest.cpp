// The mech's footsteps on the demo disc's second level, with the level's own
// tuning: the shake, the foot dust, the rumble, the kicks and the footprint
// decal reuse what earlier steps made.
#include "tests/game/DemoLevelTest.h"
#include "engine/core/io/FileIO.h"
#include "engine/core/math/Vector3.h"
#include "engine/core/memory/Memory.h"
#include "framework/anim/CAnimEventHandler.h"
#include "framework/anim/CAnimObject.h"
#include "framework/hooks/SIniData.h"
#include "framework/main/Game.h"
#include "framework/state/GameState.h"
#include "game/state/CLocalPlayer.h"
#include "game/state/CPlayer.h"
#include "game/state/CPlayerManager.h"
#include "game/state/CSharedAvatarManager.h"
#include "game/vehicles/CFootprintLimiter.h"
#include "game/vehicles/CGameOidGorbo.h"
#include "tests/support/BuildPaths.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

constexpr double kMechStepsTick = 0.0333667;

class DemoMechSteps : public QorvTest::DemoLevelTest
{
protected:
    void SetUp() override
    {
        LoadLevel2(1); // the mech is a one-player avatar
        for (int frame = 0; frame < 3; ++frame)
            Frame();
    }
    void TearDown() override
    {
        if (CPlayer* player = CPlayerManager::GetLocalPlayer(0))
            player->SetAvatarMode(CPlayer::kAvatarModeZeth);
        DemoLevelTest::TearDown();
    }
    void Frame()
    {
        mClock.Advance(kMechStepsTick);
        ::Game::Run();
    }

    QorvTest::ManualClock mClock;
};

// Walking pace: a step each 10 ticks, 2 m on from the last, so that every
// footprint is taken. Once the first dust has died and its event and motion
// records are back, a step makes only what the footstep itself makes anew:
// the dust effect's visual and the controller that holds it to the foot.
TEST_F(DemoMechSteps, AStepAllocatesOnlyItsEffectAndControllerOnceWarm)
{
    ASSERT_TRUE(GameState::IsLevelPresent()) << mLog;
    CPlayer* player = CPlayerManager::GetLocalPlayer(0);
    ASSERT_NE(nullptr, player);
    player->SetAvatarMode(CPlayer::kAvatarModeGorbo);
    CGameOidGorbo* mech = CSharedAvatarManager::Instance()->GetGorbo();
    ASSERT_NE(nullptr, mech);
    ASSERT_TRUE(mech->IsActive());
    Frame();
    Qorv::Vector3 start;
    mech->GetProvidedPos(start);
    // The steps come as the walk raises them: queued as notifications of the
    // mech's model, then handled after the frame.
    ASSERT_TRUE(CAnimEventHandler::HasInstance());
    CAnimEventHandler* events = CAnimEventHandler::Instance();
    ASSERT_NE(nullptr, mech->GetAnimOb());
    const uint32_t model = CAnimEventHandler::AcquireInstanceId(mech->GetAnimOb());
    ASSERT_NE(0u, model);
    char left[] = "LEFT_STEP";
    char right[] = "RIGHT_STEP";
    constexpr int kWarmSteps = 8;
    constexpr int kTicksPerStep = 10;
    constexpr uint64_t kMadePerStep = 2;
    for (int step = 0; step < 2 * kWarmSteps; ++step)
    {
        mech->ControlTeleport(start + Qorv::Vector3(0.0f, 0.0f, 2.0f * static_cast<float>(step)),
                              Qorv::Vector3(0.0f, 0.0f, 0.0f));
        for (int tick = 0; tick < kTicksPerStep; ++tick)
            Frame();
        const CFootprintLimiter& limiter = mech->GetFootprintLimiter();
        const auto alive = [&limiter] {
            int count = 0;
            for (unsigned i = 0; i < limiter.GetCount(); ++i)
                count += limiter.GetTimeLeft(i) > 0.0f ? 1 : 0;
            return count;
        };
        const int printsBefore = alive();
        const uint64_t before = Qorv::Memory::GetAllocationCount();
        CAnimEventHandler::AnimEventHandler(Qorv::kAnimEventNotify, step % 2 ? right : left, model);
        events->ProcessEvents();
        const uint64_t made = Qorv::Memory::GetAllocationCount() - before;
        if (step < kWarmSteps)
            continue;
        SCOPED_TRACE(step);
        EXPECT_EQ(kMadePerStep, made);
        EXPECT_TRUE(alive() > printsBefore || alive() == static_cast<int>(limiter.GetCount()))
            << "the footprint was taken";
    }
    CAnimEventHandler::ReleaseInstanceId(model);
}

} // namespace
