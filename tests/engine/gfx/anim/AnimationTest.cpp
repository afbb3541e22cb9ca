/*
 * Checks animations from key search up to the matrices written to transforms, along with the play
 * states that move time and the files animations are stored in. Most clips are written to bytes by
 * the tool's writer and read back through AnimFile, so the reader is exercised throughout.
 * Evaluating an animation fills a pose of the matching type; poses can then be blended, added or
 * dispatched to an array or a tree of transforms. The factory has to be initialised before
 * animations or poses are created.
 */
#include "engine/gfx/anim/Animation.h"
#include "engine/core/io/MemSerialData.h"
#include "engine/core/system/Status.h"
#include "engine/gfx/anim/AnimFactory.h"
#include "engine/gfx/anim/AnimFile.h"
#include "engine/gfx/anim/AnimPose.h"
#include "engine/gfx/anim/SplitComponentAnimation.h"
#include "engine/gfx/render/Transform.h"
#include "tools/lib/gfx/AnimFileWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

using Qorv::Animation;
using Qorv::AnimKeyframe;
using Qorv::AnimPlayState;
using Qorv::AnimPose;
using Qorv::Quat;
using Qorv::Vector3;
using Qorv::Tools::SAnimKey;
using Qorv::Tools::SAnimSource;

// Animations are shared by reference count, so the smart pointer gives back its reference and does
// not delete the object.
struct AnimationDeleter
{
    void operator()(Animation* animation) const
    {
        if (animation)
            animation->RemoveRef();
    }
};
using AnimationPtr = std::unique_ptr<Animation, AnimationDeleter>;

// Takes the bytes by value because the stream reads from a buffer that must stay alive for the
// whole call. A refused file comes back as an empty pointer.
AnimationPtr ReadAnimFile(std::vector<uint8_t> bytes, Qorv::Status* status = nullptr)
{
    Qorv::AnimFactory::Init(nullptr);
    Qorv::MemSerialData stream;
    stream.Open(bytes.data(), static_cast<unsigned int>(bytes.size()), nullptr);
    return AnimationPtr(Qorv::AnimFile::Read(stream, status));
}

SAnimKey Key(float time, float x, Quat rotation = Quat())
{
    SAnimKey key;
    key.time = time;
    key.position[0] = x;
    key.rotation[0] = rotation.x;
    key.rotation[1] = rotation.y;
    key.rotation[2] = rotation.z;
    key.rotation[3] = rotation.w;
    return key;
}

// Half-turn about z spread over keys at 0, 1, 2 and 4 seconds, x = 10 t.
AnimationPtr FourKeys()
{
    // The sine and cosine of 45 degrees, so (0, 0, s, s) is a quarter turn about z and (0, 0, 1,
    // 0) a half turn.
    const float s = std::sqrt(0.5f);
    return ReadAnimFile(Qorv::Tools::WriteAnimFile(
        {{Key(0, 0), Key(1, 10, Quat(0, 0, s, s)), Key(2, 20, Quat(0, 0, 1, 0)), Key(4, 40, Quat(0, 0, 1, 0))}}));
}

// Evaluates into a fresh pose with room for one result, so nothing carries over between calls.
// Only the first result is read.
float PositionAt(Animation& animation, float time)
{
    std::unique_ptr<AnimPose> pose(AnimPose::Create(1, 1));
    animation.EvaluateAnim(pose.get(), time);
    return pose->GetKeyframes()[0].mPosition.x;
}

// A span names the keys on either side of a time and how far it lies between them. At or beyond
// the ends, and on a key the search hits, both indexes are the same and alpha is 0, so that key is
// used exactly. Time 3 lies between the keys at 2 and 4, hence alpha 0.5.
TEST(AnimationTest, KeySearchHoldsTheEndsAndHitsSearchedKeysExactly)
{
    const float times[4] = {0.0f, 1.0f, 2.0f, 4.0f};
    const struct
    {
        float time;
        unsigned int lo, hi;
        float alpha;
    } cases[] = {
        {-1.0f, 0, 0, 0.0f}, {0.0f, 0, 0, 0.0f}, {0.5f, 0, 1, 0.5f}, {1.0f, 1, 1, 0.0f}, // 1 is a searched key
        {3.0f, 2, 3, 0.5f},  {4.0f, 3, 3, 0.0f}, {9.0f, 3, 3, 0.0f},
    };
    for (const auto& c : cases)
    {
        const Qorv::KeyframeUtil::SKeySpan span = Qorv::KeyframeUtil::FindKeys(times, 4, c.time);
        EXPECT_EQ(span.muLo, c.lo) << c.time;
        EXPECT_EQ(span.muHi, c.hi) << c.time;
        EXPECT_FLOAT_EQ(span.mfAlpha, c.alpha) << c.time;
    }
    // The count rules, not the array: with one key declared, time 3 must not reach the others.
    const Qorv::KeyframeUtil::SKeySpan one = Qorv::KeyframeUtil::FindKeys(times, 1, 3.0f);
    EXPECT_EQ(one.muHi, 0u);

    AnimationPtr animation = FourKeys();
    ASSERT_NE(animation, nullptr);
    EXPECT_EQ(PositionAt(*animation, -2.0f), 0.0f);
    EXPECT_EQ(PositionAt(*animation, 1.5f), 15.0f);
    EXPECT_EQ(PositionAt(*animation, 9.0f), 40.0f) << "no extrapolation";
}

TEST(AnimationTest, RotationsTakeTheShortArcAndNearlyEqualKeysMixLinearly)
{
    const float s = std::sqrt(0.5f);
    // q1 is the same turn as (0, 0, s, s) but in the other hemisphere.
    const Quat half = Qorv::KeyframeUtil::InterpolateRotation(Quat(), Quat(0, 0, -s, -s), 0.5f);
    // Half of a quarter turn is 45 degrees, and a quaternion holds half the angle, hence pi / 8.
    // Without flipping the second key's sign the mix would go the long way round.
    const float c = std::cos(static_cast<float>(M_PI) / 8.0f);
    EXPECT_NEAR(half.w, c, 1e-5f);
    EXPECT_NEAR(half.z, std::sin(static_cast<float>(M_PI) / 8.0f), 1e-5f) << "the short way round";

    // 1 - dot below the threshold: a plain mix, not renormalised.
    const Quat a(0.0f, 0.0f, 0.0f, 1.0f);
    const Quat b(0.002f, 0.0f, 0.0f, 1.0f);
    // Halfway, x is 0.001 and w stays exactly 1. Renormalising would divide by slightly more than
    // 1 and pull w just below it, which the exact comparison would catch.
    const Quat mixed = Qorv::KeyframeUtil::InterpolateRotation(a, b, 0.5f);
    EXPECT_FLOAT_EQ(mixed.x, 0.001f);
    EXPECT_EQ(mixed.w, 1.0f) << "a renormalised mix would come out shorter";
}

// A play state corrects a step that runs past an end once and reports it in its flags. Each
// InitAnimation starts over at time 0 with forward speed, so the three modes do not affect one
// another.
TEST(AnimationTest, PlayStatesLoopBounceAndStopOncePerStep)
{
    AnimationPtr animation = FourKeys(); // 4 seconds
    ASSERT_NE(animation, nullptr);
    std::unique_ptr<AnimPlayState, void (*)(AnimPlayState*)> state(AnimPlayState::Create(), AnimPlayState::Delete);

    state->InitAnimation(animation.get(), AnimPlayState::kModeLoop);
    state->AdvanceTime(3.0f);
    EXPECT_EQ(state->muFlags, AnimPlayState::kModeLoop);
    state->AdvanceTime(10.0f); // 13 - 4 once: stays beyond the end
    EXPECT_FLOAT_EQ(state->mfTime, 9.0f);
    EXPECT_TRUE(state->muFlags & AnimPlayState::kFlagWrapped);
    state->SetTime(1.0f);
    EXPECT_EQ(state->muFlags, AnimPlayState::kModeLoop) << "SetTime clears the report";

    state->InitAnimation(animation.get(), AnimPlayState::kModeBounce);
    state->AdvanceTime(3.0f);
    // The step is taken back from where it began, 3 - 2 = 1. Mirroring about the end, as the
    // tree's nodes do, would give 3.
    state->AdvanceTime(2.0f); // 5 > 4: steps back from 3 by 2
    EXPECT_FLOAT_EQ(state->mfTime, 1.0f);
    EXPECT_EQ(state->mfSpeed, -1.0f);
    EXPECT_TRUE(state->muFlags & AnimPlayState::kFlagBounced);
    // The speed is still -1, so the step runs downwards to -0.5; mirroring makes it 0.5 and turns
    // the speed forwards again.
    state->AdvanceTime(1.5f); // 1 - 1.5 mirrored about zero
    EXPECT_FLOAT_EQ(state->mfTime, 0.5f);
    EXPECT_EQ(state->mfSpeed, 1.0f);

    state->InitAnimation(animation.get(), 0);
    // Without a mode the time stops at the 4 s end, and the ended flag is the only one set.
    state->AdvanceTime(5.0f);
    EXPECT_EQ(state->mfTime, 4.0f);
    EXPECT_EQ(state->muFlags, AnimPlayState::kFlagEnded);
    state->SetTime(0.0f);
    state->AdvanceTime(-1.0f);
    EXPECT_EQ(state->mfTime, -1.0f) << "play-once does not stop below zero";
}

// Covers the single-float kind and the kind with separate position and rotation keys, then writes
// the latter again and compares it byte for byte.
TEST(AnimationTest, FilesOfEveryKindReadBackWhatWasWritten)
{
    SAnimSource floats;
    floats.type = 2;
    floats.poseOffset = 3;
    SAnimKey a = Key(0, 1.0f), b = Key(2, 5.0f);
    floats.tracks.push_back({1, {a, b}, {}});
    AnimationPtr single = ReadAnimFile(Qorv::Tools::WriteAnimFile(floats));
    ASSERT_NE(single, nullptr);
    EXPECT_EQ(single->GetAnimType(), 2u);
    EXPECT_EQ(single->GetDuration(), 2.0f);
    std::unique_ptr<AnimPose> values(AnimPose::Create(2, 2));
    // Halfway between the values 1 and 5 lies 3. The track names result 1, so the value is read
    // there; the pose offset of 3 is recorded in the pose and does not shift the index.
    single->EvaluateAnim(values.get(), 1.0f);
    EXPECT_EQ(static_cast<Qorv::AnimSingleFloatKeyframe*>(values->GetResults())[1].mfValue, 3.0f);
    EXPECT_EQ(values->GetOffset(), 3u);
    EXPECT_EQ(values->GetNumResults(), 1u);

    // Split channels: the position holds while the rotation turns, and at a
    // rotation key between position keys the rotation is exact.
    const float s = std::sqrt(0.5f);
    SAnimSource split;
    split.type = 3;
    // Each channel has key times of its own. At 1 s the position of track 0 is halfway to 8 while
    // its rotation sits on a key; the duration of 3 s comes from the last rotation key.
    split.tracks.push_back({0, {Key(0, 0), Key(2, 8)}, {Key(0, 0), Key(1, 0, Quat(0, 0, s, s)), Key(3, 0)}});
    // A single position key holds at any time, so x stays 7. The rotation is halfway into a half
    // turn, which is a quarter turn with z = s.
    split.tracks.push_back({1, {Key(0, 7)}, {Key(0, 0), Key(2, 0, Quat(0, 0, 1, 0))}});
    AnimationPtr parts = ReadAnimFile(Qorv::Tools::WriteAnimFile(split));
    ASSERT_NE(parts, nullptr);
    EXPECT_EQ(parts->GetAnimType(), 3u);
    EXPECT_EQ(parts->GetDuration(), 3.0f);
    std::unique_ptr<AnimPose> pose(AnimPose::Create(1, 2));
    parts->EvaluateAnim(pose.get(), 1.0f);
    const AnimKeyframe* out = pose->GetKeyframes();
    EXPECT_EQ(out[0].mPosition.x, 4.0f);
    EXPECT_EQ(out[0].mRotation.z, s);
    EXPECT_EQ(out[1].mPosition.x, 7.0f);
    EXPECT_NEAR(out[1].mRotation.z, s, 1e-6f);

    // Writing what was read gives the same bytes.
    const std::vector<uint8_t> bytes = Qorv::Tools::WriteAnimFile(split);
    // The 8 spare bytes let a writer that produces too much show it: the buffer is cut to the
    // stream's position and then compared.
    std::vector<uint8_t> again(bytes.size() + 8);
    Qorv::MemSerialData sink;
    sink.Open(again.data(), static_cast<unsigned int>(again.size()), nullptr);
    ASSERT_TRUE(Qorv::AnimFile::Write(sink, *parts));
    again.resize(sink.GetPosition());
    EXPECT_EQ(again, bytes);
}

TEST(AnimationTest, DamagedFilesGiveNoAnimationAndStatusZero)
{
    // The first track has two keys and the second one. The patch offsets below count on this
    // layout: the versions at 8 and 12, the type byte at 16, the track count at 29 and the first
    // key count at 37.
    const std::vector<uint8_t> good = Qorv::Tools::WriteAnimFile({{Key(0, 0), Key(1, 1)}, {Key(0, 2)}});
    auto patched = [&good](size_t offset, uint32_t value) {
        std::vector<uint8_t> bytes = good;
        for (int i = 0; i < 4; ++i)
            bytes[offset + i] = static_cast<uint8_t>(value >> (24 - 8 * i));
        return bytes;
    };
    std::vector<uint8_t> unknownType = good;
    unknownType[16] = 4;
    const struct
    {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"versions swapped", patched(8, 0)},
        {"second version 1", patched(12, 1)},
        {"another type", patched(4, 0x414E494Eu)},
        {"unknown animation type", unknownType},
        {"track count beyond the data", patched(29, 0x7FFFFFFFu)},
        {"key count beyond the data", patched(37, 0x10000000u)},
        {"track without keys", patched(37, 0)},
        {"cut inside a key", std::vector<uint8_t>(good.begin(), good.end() - 3)},
        {"cut inside the header", std::vector<uint8_t>(good.begin(), good.begin() + 10)},
    };
    for (const auto& c : cases)
    {
        Qorv::Status status(Qorv::Status::kSuccess, 0);
        EXPECT_EQ(ReadAnimFile(c.bytes, &status), nullptr) << c.what;
        EXPECT_EQ(status.Code(), 0u) << c.what;
    }
    // The unchanged bytes must still read; otherwise the refusals above would say nothing about
    // the patches.
    Qorv::Status status;
    EXPECT_NE(ReadAnimFile(good, &status), nullptr);
    EXPECT_TRUE(status.Succeeded());
}

// Combining depends on the offsets: if they are equal, result i meets result i; if not, the
// giver's results are shifted by its offset and those past the receiver's end are left out.
TEST(AnimationTest, PosesBlendAndAddAtTheGiversOffsetOnlyWhenOffsetsDiffer)
{
    Qorv::AnimFactory::Init(nullptr);
    std::unique_ptr<AnimPose> into(AnimPose::Create(1, 4));
    std::unique_ptr<AnimPose> other(AnimPose::Create(1, 2));
    const float s = std::sqrt(0.5f);
    for (unsigned int i = 0; i < 4; ++i)
        into->GetKeyframes()[i].mPosition = Vector3(float(i), 0, 0);
    other->GetKeyframes()[0] = {Vector3(10, 0, 0), Quat(0, 0, -s, -s)};
    other->GetKeyframes()[1] = {Vector3(20, 0, 0), Quat(0, 0, s, s)};

    into->Blend(other.get(), 0.0f);
    EXPECT_EQ(into->GetKeyframes()[0].mPosition.x, 0.0f) << "weight 0 changes nothing";
    into->Blend(other.get(), 1.0f);
    EXPECT_EQ(into->GetKeyframes()[0].mPosition.x, 10.0f) << "equal offsets: result i with result i";
    EXPECT_NEAR(into->GetKeyframes()[0].mRotation.z, s, 1e-6f) << "the other hemisphere comes out negated";

    // The giver now covers results 2 and 3, so they become 2 + 10 = 12 and 3 + 20 = 23.
    other->SetRange(2, 2);
    into->Add(other.get());
    EXPECT_EQ(into->GetKeyframes()[2].mPosition.x, 12.0f) << "different offsets: shifted by the giver's offset";
    EXPECT_EQ(into->GetKeyframes()[3].mPosition.x, 23.0f);
    EXPECT_NEAR(into->GetKeyframes()[3].mRotation.z, s, 1e-6f) << "identity times the turn";
    EXPECT_EQ(into->GetOffset(), 0u);

    // Result 0 of the giver lands on 3 and makes 23 + 10 = 33; result 1 would land on 4 and is
    // dropped.
    other->SetRange(3, 2); // would reach result 4 of 4
    into->Add(other.get());
    EXPECT_EQ(into->GetKeyframes()[3].mPosition.x, 33.0f) << "what lies beyond the receiver is dropped";

    std::unique_ptr<AnimPose> small(AnimPose::Create(1, 1));
    // A receiver with room for one result cannot take four, so Copy refuses. A copy that succeeds
    // takes over the offset and the count as well.
    EXPECT_FALSE(small->Copy(into.get()));
    ASSERT_TRUE(into->Copy(other.get()));
    EXPECT_EQ(into->GetOffset(), 3u);
    EXPECT_EQ(into->GetNumResults(), 2u);
}

// A pose of two results meets three transforms, once as an array and once as a tree walked parent
// before child. In both the third must keep its identity flag, while a written one loses it.
TEST(AnimationTest, DispatchWritesLocalMatricesInArrayAndPreOrder)
{
    Qorv::AnimFactory::Init(nullptr);
    const float s = std::sqrt(0.5f);
    std::unique_ptr<AnimPose> pose(AnimPose::Create(1, 2));
    pose->GetKeyframes()[0] = {Vector3(1, 2, 3), Quat(0, 0, s, s)};
    pose->GetKeyframes()[1] = {Vector3(4, 5, 6), Quat()};

    Qorv::Transform* array = Qorv::Transform::CreateArray(3);
    pose->DispatchArray(array);
    const Qorv::Matrix4& m = *array[0].GetLocalMatrix();
    // A quarter turn about z maps x to y in the row-vector convention.
    EXPECT_NEAR(m(0, 1), 1.0f, 1e-6f);
    EXPECT_NEAR(m(1, 0), -1.0f, 1e-6f);
    EXPECT_EQ(m(3, 0), 1.0f);
    EXPECT_EQ(m(3, 2), 3.0f);
    EXPECT_EQ(array[0].GetFlags() & (Qorv::Transform::kFlagIdentity | Qorv::Transform::kFlagReserved), 0u);
    EXPECT_TRUE(array[2].GetFlags() & Qorv::Transform::kFlagIdentity) << "beyond the pose: untouched";
    // The count has to be the one the array was created with.
    Qorv::Transform::DeleteArray(array, 3);

    Qorv::Transform* root = Qorv::Transform::Create();
    Qorv::Transform* child = Qorv::Transform::Create();
    Qorv::Transform* grandchild = Qorv::Transform::Create();
    root->AddChild(child);
    child->AddChild(grandchild);
    child->RemoveRef(); // the tree holds them now
    grandchild->RemoveRef();
    pose->DispatchHierarchy(root);
    EXPECT_EQ((*child->GetLocalMatrix())(3, 1), 5.0f);
    EXPECT_TRUE(grandchild->GetFlags() & Qorv::Transform::kFlagIdentity) << "a pose shorter than the subtree";
    // Takes the tree apart first; the root's own creation reference is released separately.
    root->DestroyTree();
    root->RemoveRef();
}

// Initialising twice must not disturb the registered types 1, 2 and 3. A new animation starts with
// one reference and no tracks, and an unknown type gives null.
TEST(AnimationTest, FactoryKeepsTheFirstRegistrationAndKnowsThreeKinds)
{
    Qorv::AnimFactory::Init(nullptr);
    Qorv::AnimFactory::Init(nullptr);
    EXPECT_TRUE(Qorv::AnimFactory::IsInitialized());
    for (unsigned int type : {1u, 2u, 3u})
    {
        AnimationPtr animation(Animation::Create(type));
        ASSERT_NE(animation, nullptr) << type;
        EXPECT_EQ(animation->GetAnimType(), type);
        EXPECT_EQ(animation->GetRefCount(), 1u);
        EXPECT_EQ(animation->GetNumTracks(), 0u);
    }
    EXPECT_EQ(Animation::Create(0), nullptr);
    EXPECT_EQ(AnimPose::Create(9), nullptr);
    // Registering type 1 again reports success but changes nothing. Had the null functions
    // replaced the first ones, the Create below could not make an animation.
    EXPECT_TRUE(Qorv::AnimFactory::RegisterKeyframeType(1, nullptr, nullptr));
    EXPECT_NE(AnimationPtr(Animation::Create(1)), nullptr) << "the first registration stays";
}

} // namespace
