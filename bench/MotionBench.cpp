// Motion figures per tick: one motion pass over 1,000 controllers (800 spins,
// moves and waits, and 200 attachments in 20 chains of 10), reported as a share
// of the 33.37 ms frame ("frame_share"), beside the same Stuff calls made from a
// plain vector; and the cost of registering a 50-deep attachment chain.
#include "engine/core/containers/LinkedList.h"
#include "engine/core/math/Quat.h"
#include "engine/core/math/Vector3.h"
#include "engine/core/memory/Memory.h"
#include "framework/hooks/GameSpecific.h"
#include "framework/main/MemoryLayout.h"
#include "framework/motion/CForceAttachController.h"
#include "framework/motion/CForceRotateController.h"
#include "framework/motion/CMotionControllerWait.h"
#include "framework/motion/CMoveToPosController.h"
#include "framework/motion/MotionManager.h"
#include "framework/object/CLocatable.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

// 20 chains of 10 make 200 attachments, which leaves 800 loose controllers.
constexpr int kControllers = 1000;
constexpr int kChains = 20;
constexpr int kChainLength = 10;
constexpr double kFrameSeconds = 0.03337;
constexpr float kTick = 0.0333667f;

// Hands back whatever was last set, so a controller reads its own result on the next tick, and a
// follower reads what its leader's controller wrote.
class Body final : public CLocatable
{
public:
    ~Body() = default;
    void GetProvidedPos(Qorv::Vector3& pos) const override { pos = mPos; }
    void GetProvidedRot(Qorv::Quat& rot) const override { rot = mRot; }
    void SetControlPos(const Qorv::Vector3& pos) override { mPos = pos; }
    void SetControlRot(const Qorv::Quat& rot) override { mRot = rot; }
    Qorv::Vector3 mPos;
    Qorv::Quat mRot;
};

void ensureStarted()
{
    Qorv::LinkedList<void>::Init(GameSpecific::GetGlobalLinkedListAllocator());
    MotionManager::Init(1);
}

// The rate divides by the elapsed time and the inversion flips it, giving elapsed / (iterations x
// 0.03337), one pass as a share of a frame. A pass of 33.37 us shows as 0.001.
benchmark::Counter frameShare(const benchmark::State& state)
{
    return benchmark::Counter(static_cast<double>(state.iterations()) * kFrameSeconds,
                              benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Attachment chains are made leader first but attached last first, so every
// registration reorders.
std::vector<CMotionController*> populate(std::vector<std::unique_ptr<Body>>& bodies)
{
    // The returned pointers are borrowed: the callers never delete them and end with
    // MotionManager::Flush instead. They are in order of creation.
    std::vector<CMotionController*> controllers;
    const int loose = kControllers - kChains * kChainLength;
    for (int i = 0; i < loose; ++i)
    {
        bodies.push_back(std::make_unique<Body>());
        // The controllers keep this raw pointer. It stays good while bodies grows, because the
        // vector moves only the unique_ptrs and not the Body objects.
        Body* b = bodies.back().get();
        CMotionController* c = nullptr;
        // Of the 800 loose controllers, 267 spin, 267 move and 266 wait.
        if (i % 3 == 0)
            c = new CForceRotateController(b, Qorv::Vector3(0, 1, 0), 45.0f);
        else if (i % 3 == 1)
            c = new CMoveToPosController(b, Qorv::Vector3(1e6f, 0, 0), 1.0f, nullptr);
        else
            c = new CMotionControllerWait(b, Qorv::Vector3(), 1e9f);
        c->HandleAttachment();
        controllers.push_back(c);
    }
    for (int chain = 0; chain < kChains; ++chain)
    {
        const size_t first = bodies.size();
        // Ten attachments need 11 bodies, the first being the leader that follows nothing.
        for (int i = 0; i <= kChainLength; ++i)
            bodies.push_back(std::make_unique<Body>());
        // Body 10 is attached to body 9 first, then 9 to 8, down to 1 to 0. Each new controller
        // moves the leader of the one before, so it has to be updated ahead of it.
        for (int i = kChainLength; i > 0; --i)
        {
            auto* c = new CForceAttachController(bodies[first + i].get(), bodies[first + i - 1].get(), true);
            c->HandleAttachment();
            controllers.push_back(c);
        }
    }
    return controllers;
}

void BM_MotionPassThousandControllers(benchmark::State& state)
{
    ensureStarted();
    std::vector<std::unique_ptr<Body>> bodies;
    populate(bodies);
    for (auto _ : state)
        MotionManager::UpdatePass(0, kTick);
    // The last body is the tail of the last chain, so its position depends on every link before
    // it.
    benchmark::DoNotOptimize(bodies.back()->mPos);
    state.SetItemsProcessed(state.iterations() * kControllers);
    state.counters["frame_share"] = frameShare(state);
    // Must come before bodies goes out of scope, since the controllers point at them. It also
    // leaves the manager empty for the next run.
    MotionManager::Flush();
}
BENCHMARK(BM_MotionPassThousandControllers);

// Baseline: the same controllers stepped from a plain vector.
void BM_MotionPassBaselineVector(benchmark::State& state)
{
    ensureStarted();
    std::vector<std::unique_ptr<Body>> bodies;
    // The controllers are registered here too, but UpdatePass is never called, so each is stepped
    // once per iteration. Chains are stepped follower first, as the vector keeps creation order;
    // the result compares cost, not positions.
    std::vector<CMotionController*> controllers = populate(bodies);
    for (auto _ : state)
    {
        for (CMotionController* c : controllers)
            c->Stuff(kTick);
    }
    benchmark::DoNotOptimize(bodies.back()->mPos);
    state.SetItemsProcessed(state.iterations() * kControllers);
    state.counters["frame_share"] = frameShare(state);
    MotionManager::Flush();
}
BENCHMARK(BM_MotionPassBaselineVector);

void BM_RegisterFiftyDeepChain(benchmark::State& state)
{
    ensureStarted();
    constexpr int kDepth = 50;
    std::vector<std::unique_ptr<Body>> bodies;
    for (int i = 0; i <= kDepth; ++i)
        bodies.push_back(std::make_unique<Body>());
    for (auto _ : state)
    {
        // Working from the tail up makes each registration go ahead of all those already made, up
        // to 49 of them.
        for (int i = kDepth; i > 0; --i)
            (new CForceAttachController(bodies[i].get(), bodies[i - 1].get(), false))->HandleAttachment();
        // Flushing is left out of the time. Without it the next iteration would register the same
        // bodies on top of the old chain.
        state.PauseTiming();
        MotionManager::Flush();
        state.ResumeTiming();
    }
    // Counts single registrations, 50 per iteration, so the item rate is per controller and not
    // per chain.
    state.SetItemsProcessed(state.iterations() * kDepth);
}
BENCHMARK(BM_RegisterFiftyDeepChain);

} // namespace
