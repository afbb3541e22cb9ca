#pragma once
// Shared pieces of the motion tests: a plain locatable with a stored pose, an
// agent that counts its runs, and a fixture with a running motion manager.
#include "tests/framework/object/ObjectTestSupport.h"

#include "engine/core/containers/InlineList.h"
#include "engine/core/math/Quat.h"
#include "engine/core/math/Vector3.h"
#include "engine/core/system/Agent.h"
#include "framework/motion/MotionManager.h"
#include "framework/object/CLocatable.h"

#include <cmath>
#include <vector>

namespace QorvTest {

class TestLocatable final : public CLocatable
{
public:
    ~TestLocatable() = default;

    void GetProvidedPos(Qorv::Vector3& pos) const override { pos = mPos; }
    void GetProvidedRot(Qorv::Quat& rot) const override { rot = mRot; }
    void SetControlPos(const Qorv::Vector3& pos) override
    {
        mPos = pos;
        ++miPosSets;
    }
    void SetControlRot(const Qorv::Quat& rot) override { mRot = rot; }
    int GetPhaseUpdatedIn() const override { return miPhase; }

    Qorv::Vector3 mPos;
    Qorv::Quat mRot;
    int miPhase = -1;
    int miPosSets = 0;
};

// Counts its runs and remembers the context; tells the test when it is deleted.
class CountingAgent : public Qorv::Agent
{
public:
    explicit CountingAgent(int* deleted = nullptr) : mpDeleted(deleted) {}
    ~CountingAgent() override
    {
        if (mpDeleted)
            ++*mpDeleted;
    }
    void Do(void* context) override
    {
        ++miRuns;
        mpContext = context;
        if (mpContextOut)
            *mpContextOut = context;
        if (mpRuns)
            ++*mpRuns;
    }

    int miRuns = 0;
    int* mpRuns = nullptr; // counts the runs outside the agent, which its owner deletes
    void** mpContextOut = nullptr;
    int* mpDeleted;
    void* mpContext = nullptr;
};

class MotionTest : public ObjectModelTest
{
protected:
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        mbManagerWasRunning = MotionManager::IsInitialized();
        muSavedPhases = MotionManager::GetNumPhases();
        MotionManager::Init(1);
    }
    void TearDown() override
    {
        MotionManager::Shutdown();
        // The game started once for the process keeps its manager: leave it running, empty.
        if (mbManagerWasRunning)
            MotionManager::Init(muSavedPhases);
        ObjectModelTest::TearDown();
    }
    // Runs n passes of dt seconds.
    static void Run(int n, float dt)
    {
        for (int i = 0; i < n; ++i)
            MotionManager::UpdatePass(0, dt);
    }

private:
    bool mbManagerWasRunning = false;
    unsigned int muSavedPhases = 0;
};

inline float QuatAngle(const Qorv::Quat& a, const Qorv::Quat& b)
{
    float dot = std::fabs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w);
    return 2.0f * std::acos(dot > 1.0f ? 1.0f : dot);
}

} // namespace QorvTest
