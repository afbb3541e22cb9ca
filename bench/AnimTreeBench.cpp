// Thirty animation trees of 60 bones, each a sub-blend over a transition that
// is always blending between two looping states, with one overlay at half
// weight: AddTime, Update and Pose (matrices included) per tick, against a
// plain loop doing the same key searches, interpolations, blends and
// matrices in the same run.
#include "engine/gfx/anim/AnimFactory.h"
#include "engine/gfx/anim/AnimNode.h"
#include "engine/gfx/anim/AnimNodeMultiSubBlend.h"
#include "engine/gfx/anim/AnimNodeTransition.h"
#include "engine/gfx/anim/AnimPose.h"
#include "engine/gfx/anim/AnimTransition.h"
#include "engine/gfx/anim/AnimTree.h"
#include "engine/gfx/anim/Animation.h"
#include "engine/gfx/device/GfxObject.h"
#include "engine/gfx/render/RenderObject.h"
#include "engine/gfx/render/TransformHierarchy.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// The tree benchmark and its baseline share these sizes, so their times stay comparable only while
// both loops use them. One iteration covers 30 trees of 60 bones, 1800 bones in all.
constexpr unsigned int kBones = 60;
constexpr unsigned int kKeys = 30;
constexpr int kTrees = 30;
constexpr float kTick = 1.0f / 30.0f;

// Builds one looping clip with a track for every bone. The caller ends up holding a reference to
// the result and must release it, as the Animations destructor does.
Qorv::KeyframeAnimation* MakeAnimation(float phase)
{
    Qorv::AnimFactory::Init(nullptr);
    auto* animation = static_cast<Qorv::KeyframeAnimation*>(Qorv::Animation::Create(1));
    animation->AllocateTracks(kBones);
    std::vector<float> times(kKeys);
    std::vector<Qorv::AnimKeyframe> keys(kKeys);
    for (unsigned int b = 0; b < kBones; ++b)
    {
        for (unsigned int k = 0; k < kKeys; ++k)
        {
            // Dividing by kKeys - 1 puts the first key at 0 and the last, 29 / 29, at exactly 1,
            // which matches the duration set below. The cast keeps this from being an integer
            // division.
            const float t = static_cast<float>(k) / (kKeys - 1);
            // One full sine turn over the clip makes the last key match the first, so the loop has
            // no jump. The 0.1 * b term shifts each bone, so the tracks differ.
            const float angle = 0.5f * std::sin(6.2831853f * t + phase + 0.1f * b);
            times[k] = t;
            keys[k].mPosition = Qorv::Vector3(0.0f, 0.1f * b, angle);
            // Sine and cosine of the same angle give a quaternion of unit length without
            // normalising.
            keys[k].mRotation = Qorv::Quat(0.0f, 0.0f, std::sin(angle), std::cos(angle));
        }
        animation->SetTrackKeys(b, b, times.data(), keys.data(), kKeys);
    }
    animation->SetDuration(1.0f);
    return animation;
}

struct Animations
{
    Animations() : walk(MakeAnimation(0.0f)), run(MakeAnimation(1.0f)), wave(MakeAnimation(2.0f)) {}
    ~Animations()
    {
        walk->RemoveRef();
        run->RemoveRef();
        wave->RemoveRef();
    }
    // Each pointer stands for one reference that the destructor gives back, so pass this struct by
    // reference: a copy would release the clips twice.
    Qorv::KeyframeAnimation* walk;
    Qorv::KeyframeAnimation* run;
    Qorv::KeyframeAnimation* wave;
};

struct Character
{
    explicit Character(const Animations& animations)
    {
        object.SetNumLods(1);
        object.SetObjectForLod(0, new Qorv::RenderObject());
        Qorv::TransformHierarchy* skeleton = Qorv::TransformHierarchy::Create(kBones, 0);
        object.mapLods[0]->SetHierarchy(skeleton);
        // Drops the reference held since Create, only after the render object has been given the
        // skeleton.
        skeleton->RemoveRef();
        tree = std::make_unique<Qorv::AnimTree>(&object, 4);
        Qorv::AnimNode* states[2] = {tree->CreateStandardLeafNode(animations.walk, Qorv::AnimNode::FLAG_LOOP),
                                     tree->CreateStandardLeafNode(animations.run, Qorv::AnimNode::FLAG_LOOP)};
        transition = tree->CreateTransitionTreeNode(2, states);
        Qorv::AnimNode* children[2] = {transition,
                                       tree->CreateStandardLeafNode(animations.wave, Qorv::AnimNode::FLAG_LOOP)};
        Qorv::AnimNodeMultiSubBlend* blend = tree->CreateMultiSubBlendTreeNode(2, children);
        blend->ActivateSubChild(0, true);
        // 0.5 is the overlay's weight, matched by the baseline's blend with wave.
        blend->RequestSubBlend(0, 0.5f, 0.0f);
        tree->SetRootNode(blend);
    }

    void Tick()
    {
        // A transition is always running: a new one starts as the last ends.
        if (!transition->IsTransitioning())
        {
            const Qorv::AnimTransition blend{4, 0.5f, 0.0f};
            // With two states, 1 - current flips between them: 0 goes to 1 and 1 goes to 0.
            transition->GotoState(1 - transition->GetCurrentState(), &blend);
        }
        tree->AddTime(kTick);
        tree->Update();
        tree->Pose();
    }

    // Declared before the tree, which is built with its address, so it is destroyed after the
    // tree.
    Qorv::GfxObject object;
    std::unique_ptr<Qorv::AnimTree> tree;
    Qorv::AnimNodeTransition* transition = nullptr;
};

void BM_AnimTrees(benchmark::State& state)
{
    // Declared before the characters, so the clips' references are released only after every tree
    // using them is gone.
    Animations animations;
    std::vector<std::unique_ptr<Character>> characters;
    for (int i = 0; i < kTrees; ++i)
        characters.push_back(std::make_unique<Character>(animations));
    for (auto _ : state)
        for (auto& character : characters)
            character->Tick();
}
BENCHMARK(BM_AnimTrees)->Unit(benchmark::kMicrosecond);

// The same arithmetic without the tree: three evaluations, two blends and the
// local and composed matrices per bone.
void BM_AnimTreesBaseline(benchmark::State& state)
{
    Animations animations;
    std::unique_ptr<Qorv::AnimPose> a(Qorv::AnimPose::Create(1, kBones));
    std::unique_ptr<Qorv::AnimPose> b(Qorv::AnimPose::Create(1, kBones));
    std::unique_ptr<Qorv::AnimPose> c(Qorv::AnimPose::Create(1, kBones));
    // Each tree has its own run of 60 slots: bone 5 of tree 2 lands at 2 * 60 + 5 = 125.
    std::vector<Qorv::Matrix4> local(kBones * kTrees), composed(kBones * kTrees);
    float time = 0.0f;
    for (auto _ : state)
    {
        // Wraps the time to stay within the keys' 0 to 1 range.
        time = std::fmod(time + kTick, 1.0f);
        for (int i = 0; i < kTrees; ++i)
        {
            animations.walk->EvaluateAnim(a.get(), time);
            animations.run->EvaluateAnim(b.get(), time);
            animations.wave->EvaluateAnim(c.get(), time);
            // The result stays in a, so the second blend mixes wave into the walk and run mix. The
            // next pass evaluates walk into a afresh.
            a->Blend(b.get(), 0.5f);
            a->Blend(c.get(), 0.5f);
            for (unsigned int bone = 0; bone < kBones; ++bone)
            {
                Qorv::Matrix4& m = local[i * kBones + bone];
                Qorv::KeyframeToMatrix(a->GetKeyframes()[bone], m.m);
                composed[i * kBones + bone] = m;
            }
        }
        benchmark::DoNotOptimize(composed.data());
    }
}
BENCHMARK(BM_AnimTreesBaseline)->Unit(benchmark::kMicrosecond);

} // namespace
