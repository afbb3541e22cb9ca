// Shell objects: the frame-range player, draw-info composition, the sequence
// kinds and the registry, texts' own or pooled text objects.
#include "engine/2d/SpriteRenderer.h"
#include "engine/2d/Text.h"
#include "engine/shell/Objects.h"
#include "tests/engine/shell/ShellTestFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace Qorv::Tools::ShellData;
using Qorv::Shell::AnimationState;

// Holds the chunk whose frame array the player tests step through. The chunk must outlive each
// AnimationState that is given that array.
class ShellObjectsTest : public QorvTest::ShellTest
{
protected:
    // A chunk whose frame array 0 has n frames, frame i calling "f<i>".
    void LoadTimeline(int frames)
    {
        SChunk source;
        source.bankName = "Timeline";
        SFrameArray array{0, {}};
        // Frame numbers start at 1, so the command "f1" belongs to the first element of the array.
        for (int i = 1; i <= frames; ++i)
            array.frames.push_back(QorvTest::CallingFrame({mNames.emplace_back("f" + std::to_string(i)).c_str()}));
        source.frameArrays = {array};
        source.pages = {{1, "Main", {}, {0, 0}, {0, 0}}};
        mpChunk = Load(source);
        ASSERT_TRUE(mpChunk);
        // Frame commands run inside an update, as an animation's do.
        Qorv::Shell::ShellState::SetCurrentChunk(mpChunk.get());
    }
    std::vector<std::string> mNames;
    std::unique_ptr<Qorv::Shell::Chunk> mpChunk;
};

TEST_F(ShellObjectsTest, TheFrameRangePlayerShowsFramesAndRunsTheCommandsOfEveryFramePassed)
{
    LoadTimeline(5);
    // One update and what must hold right after it: the frame shown, the commands run during that
    // update alone, and whether playback has ended.
    struct SStep
    {
        float dt;
        int frame;
        const char* calls;
        bool done;
    };
    struct SCase
    {
        const char* what;
        int start, end;
        bool looping, reverse;
        std::vector<SStep> steps;
    };
    const float tick = 1.0f / 60.0f;
    // A game frame lasts about 1/30 s, so 0.05 s covers one and a half: the first update passes
    // frame 1, shows frame 2 and runs both commands. A frame's command runs once on entry, hence
    // the empty strings while a frame stays up. Looping and single play differ here just in the
    // done flag. In reverse, play goes from end to start, and done waits until the last frame's
    // time is over: four frames take about 0.133 s, so the seventh update at 0.14 s ends it.
    const SCase cases[] = {
        {"1-3 looping", 1, 3, true, false, {{0.05f, 2, "f1 f2", false}, {0.05f, 3, "f3", false}}},
        {"1-3 once", 1, 3, false, false, {{0.05f, 2, "f1 f2", false}, {0.05f, 3, "f3", true}}},
        // The update whose time wraps still shows frame 3; the next shows frame 1.
        {"1-3 looping at 60 Hz",
         1,
         3,
         true,
         false,
         {{tick, 1, "f1", false},
          {tick, 1, "", false}, // 2/60 s is just short of one game frame
          {tick, 2, "f2", false},
          {tick, 2, "", false},
          {tick, 3, "f3", false},
          {tick, 3, "", false},
          {tick, 3, "", false},
          {tick, 1, "f1", false}}},
        {"5-2 reverse",
         2,
         5,
         false,
         true,
         {{0.02f, 5, "f5", false},
          {0.02f, 4, "f4", false},
          {0.02f, 4, "", false},
          {0.02f, 3, "f3", false},
          {0.02f, 3, "", false},
          {0.02f, 2, "f2", false},
          {0.02f, 2, "", true}}},
    };
    for (const SCase& c : cases)
    {
        AnimationState state;
        state.SetFrameArray(mpChunk->GetFrameArrayBank().Find(0));
        state.SetStartFrame(c.start);
        state.SetEndFrame(c.end);
        state.SetLooping(c.looping);
        state.SetReverse(c.reverse);
        // Range, looping and direction are in place before the reset, and the first update then
        // enters the opening frame: 1 for the forward cases, 5 for the reversed one.
        state.Reset();
        // Reading the log also empties it. This discards earlier entries, so the first step sees
        // just its own commands.
        Calls();
        for (size_t i = 0; i < c.steps.size(); ++i)
        {
            state.Update(c.steps[i].dt);
            EXPECT_EQ(c.steps[i].frame, state.GetCurrentFrameNumber()) << c.what << " update " << i + 1;
            EXPECT_EQ(c.steps[i].calls, Calls()) << c.what << " update " << i + 1;
            EXPECT_EQ(c.steps[i].done, state.IsDone()) << c.what << " update " << i + 1;
        }
    }
}

TEST_F(ShellObjectsTest, ComposedDrawInfosMirrorTurnAndMultiplyColour)
{
    Qorv::Shell::DrawInfo parent;
    parent.mfX = 100.0f;
    parent.mfScaleX = -1.0f;
    parent.mfRotation = 0.5f;
    parent.muRed = 255, parent.muGreen = 128, parent.muBlue = 0, parent.muAlpha = 255;
    Qorv::Shell::DrawInfo child;
    child.mfX = 10.0f;
    child.mfRotation = 0.2f;
    child.muPriority = 3;
    child.muSubLayer = 2;
    child.muRed = 128, child.muGreen = 255, child.muBlue = 255, child.muAlpha = 128;
    Qorv::Shell::DrawInfo composed = parent;
    composed.Apply(child);
    // The child's offset (10, 0) ends up as if turned by 0.5 and then mirrored in x: about 100 -
    // 8.78 = 91.22 across and 4.79 down the y axis.
    EXPECT_NEAR(100.0f - 10.0f * std::cos(0.5f), composed.mfX, 1e-4f);
    EXPECT_NEAR(10.0f * std::sin(0.5f), composed.mfY, 1e-4f);
    // Composition simply adds the angles, 0.5 + 0.2, despite the mirrored parent. The mirror
    // affects the angle when an image is rendered, as checked below.
    EXPECT_FLOAT_EQ(0.7f, composed.mfRotation);
    EXPECT_EQ(3, composed.muPriority);
    EXPECT_EQ(2, composed.muSubLayer);
    // Colours multiply as fractions of 255: red is 255 * 128 / 255 = 128, and blue stays 0 because
    // the parent's is 0.
    EXPECT_EQ(128, composed.muRed);
    EXPECT_EQ(128, composed.muGreen);
    EXPECT_EQ(0, composed.muBlue);
    EXPECT_EQ(128, composed.muAlpha);

    // An image under a mirrored parent turns the other way: 0.3, not 0.7.
    SChunk source;
    source.bankName = "Mirror";
    source.images = {{1, 16, 16}};
    source.frameArrays = {{0, {SFrame()}}};
    source.frameArrays[0].frames[0].objects.push_back(SObject::Image(1, 10, 0));
    source.frameArrays[0].frames[0].objects[0].drawInfo.mfRotation = 0.2f;
    source.pages = {{1, "Main", {}, {0, 0}, {0, 0}}};
    auto chunk = Load(source);
    ASSERT_TRUE(chunk);
    Qorv::Shell::Image* image = chunk->GetPageBank().Find("Main")->GetFrame()->FindFirstImage();
    Qorv::Texture* texture = Qorv::Texture::Create();
    image->OverrideTexture(texture);
    // The test gives up its own reference here, so the render below relies on the image to keep
    // the texture alive.
    texture->RemoveRef();
    image->Render(parent);
    // Exactly one queued sprite means the first object in the renderer is this image's, which the
    // cast below depends on.
    ASSERT_EQ(1u, Qorv::Shell::Manager::GetQueuedSprites());
    const auto* sprite = static_cast<const Qorv::Sprite*>(Qorv::Shell::Manager::GetRenderer()->GetFirst());
    // The parent's 0.5 less the image's 0.2. The mirror itself shows up as a negative width, 16 *
    // -1.
    EXPECT_NEAR(0.3f, sprite->GetRotation(), 1e-5f);
    EXPECT_NEAR(100.0f - 10.0f * std::cos(0.5f), sprite->GetX(), 1e-4f);
    EXPECT_FLOAT_EQ(-16.0f, sprite->GetWidth());
}

TEST_F(ShellObjectsTest, KindsPlayTheirFramesTheirOwnWay)
{
    SChunk source;
    source.bankName = "Kinds";
    source.images = {{1, 8, 8}, {2, 8, 8}, {3, 8, 8}, {4, 8, 8}};
    // Builds count frames, each showing a different image. The variables sit on the first frame,
    // and loop 0 lets the one-shot come to an end.
    auto framesOf = [](const char* kind, int count) {
        SFrameArray array;
        for (int i = 1; i <= count; ++i)
        {
            SFrame frame;
            frame.objects.push_back(SObject::Image(static_cast<uint16_t>(i), 0, 0));
            if (i == 1)
            {
                frame.hasVariables = true;
                frame.variables = {{"movietype", kind}, {"loop", "0"}};
            }
            array.frames.push_back(frame);
        }
        return array;
    };
    SFrameArray book = framesOf("flipbook", 4);
    book.id = 1;
    SFrameArray oneShot = framesOf("oneshot", 3);
    oneShot.id = 2;
    SFrame page;
    page.objects = {SObject::Sequence(1, "Book", 0, 0), SObject::Sequence(2, "Once", 0, 0)};
    source.frameArrays = {book, oneShot, {0, {page}}};
    source.pages = {{1, "Main", {}, {0, 0}, {0, 0}}};
    auto chunk = Load(source);
    ASSERT_TRUE(chunk);
    GiveTextures(*chunk);
    Qorv::Shell::Page* main = chunk->GetPageBank().Find("Main");
    auto* flip = static_cast<Qorv::Shell::FlipBook*>(main->FindSequence("Book"));
    // Frame numbers outside 1 to 4 are clamped: 0 shows the first frame and 99 the last.
    flip->SetFrame(0);
    EXPECT_EQ(1, flip->GetShownFrame());
    flip->SetFrame(99);
    EXPECT_EQ(4, flip->GetShownFrame());

    auto* once = dynamic_cast<Qorv::Shell::OneShotAnimation*>(main->FindSequence("Once"));
    ASSERT_NE(nullptr, once);
    // Clears the queue before rendering, so the count covers this one sequence and nothing from
    // earlier calls.
    auto queuedBy = [&](Qorv::Shell::Sequence* sequence) {
        Qorv::Shell::Manager::Clear();
        sequence->Render(Qorv::Shell::DrawInfo());
        return Qorv::Shell::Manager::GetQueuedSprites();
    };
    EXPECT_EQ(1u, queuedBy(flip));
    EXPECT_EQ(0u, queuedBy(once)) << "invisible before play";
    // Playing makes it visible at once; the next check renders it before any update has run.
    once->Play();
    EXPECT_EQ(1u, queuedBy(once));
    // Four updates make 0.2 s, well past the three frames' 0.1 s or so.
    for (int i = 0; i < 4; ++i)
        once->Update(0.05f);
    EXPECT_FALSE(once->IsPlaying());
    EXPECT_EQ(0u, queuedBy(once)) << "hidden after its last frame";
    Qorv::Shell::Manager::Clear();
}

TEST_F(ShellObjectsTest, AnimationsOfOneIdInConsecutiveFramesShareTheirState)
{
    SChunk source;
    source.bankName = "Share";
    SFrame spin;
    spin.objects.push_back(SObject::Image(1, 0, 0));
    source.images = {{1, 8, 8}};
    SFrame a, b, c;
    // The three placements share the frame array and the name and differ just in the last
    // argument, the id: 42, 42, then 43. The id alone therefore decides whether the state is
    // shared.
    a.objects = {SObject::Sequence(1, "Spin", 0, 0, 42)};
    b.objects = {SObject::Sequence(1, "Spin", 0, 0, 42)};
    c.objects = {SObject::Sequence(1, "Spin", 0, 0, 43)};
    source.frameArrays = {{1, {spin, spin}}, {0, {a, b, c}}};
    source.pages = {{1, "Main", {}, {0, 0}, {0, 0}}};
    auto chunk = Load(source);
    ASSERT_TRUE(chunk);
    const Qorv::Shell::FrameArray* main = chunk->GetFrameArrayBank().Find(0);
    // The static cast checks nothing, so frame array 1 must go on loading as an animation for this
    // to be valid.
    auto stateOf = [&](int frame) {
        return static_cast<Qorv::Shell::Animation*>(main->GetFrame(frame)->GetObjectByIndex(0))->GetState();
    };
    EXPECT_EQ(stateOf(1), stateOf(2));
    EXPECT_NE(stateOf(2), stateOf(3));

    // A copy of the chunk shares the same way, on states of its own.
    std::unique_ptr<Qorv::Shell::Chunk> copy(chunk->Clone());
    ASSERT_TRUE(copy);
    const Qorv::Shell::FrameArray* copied = copy->GetFrameArrayBank().Find(0);
    auto copiedState = [&](int frame) {
        return static_cast<Qorv::Shell::Animation*>(copied->GetFrame(frame)->GetObjectByIndex(0))->GetState();
    };
    EXPECT_EQ(copiedState(1), copiedState(2));
    // Sharing stays within one chunk: advancing an animation in the copy must not move the
    // original's.
    EXPECT_NE(stateOf(1), copiedState(1));
    // The copied page must point at frame 1 of the copy's own array, not back into the source
    // chunk.
    EXPECT_EQ(copy->GetPageBank().Find("Main")->GetFrame(), copied->GetFrame(1));
}

TEST_F(ShellObjectsTest, ShortTextsBorrowPoolTextObjectsAndLongOnesOwnOne)
{
    Qorv::Shell::Text text;
    // Holds 91 letters and a terminator at index 91. Writing 0 at index 90 shortens the string to
    // 90 letters, and restoring the letter makes it 91 again, which tests both sides of the limit
    // with one buffer.
    std::vector<unsigned short> s(91, 'a');
    s.push_back(0);
    s[90] = 0;
    text.SetText(s.data(), true);
    EXPECT_EQ(nullptr, text.GetOwnText()) << "90 characters";
    s[90] = 'a';
    text.SetText(s.data(), true);
    ASSERT_NE(nullptr, text.GetOwnText()) << "91 characters";
    // A text with its own object goes into the renderer directly, so the queue of pooled texts
    // stays empty.
    text.Render(Qorv::Shell::DrawInfo());
    EXPECT_EQ(0u, Qorv::Shell::Manager::GetQueuedTexts());
    EXPECT_TRUE(Qorv::Shell::Manager::GetRenderer()->Has(text.GetOwnText()));
    const unsigned short shortText[] = {'h', 'i', 0};
    // Going back to a short text gives up the own object. It has to leave the renderer as well, or
    // the renderer would keep an object the text no longer has.
    text.SetText(shortText, true);
    EXPECT_EQ(nullptr, text.GetOwnText());
    EXPECT_EQ(0u, Qorv::Shell::Manager::GetRenderer()->GetObjectCount()) << "the own object left the renderer";
    text.Render(Qorv::Shell::DrawInfo());
    EXPECT_EQ(1u, Qorv::Shell::Manager::GetQueuedTexts());

    // A fixed buffer cuts and keeps its storage.
    Qorv::Shell::Text fixed;
    // The capacity includes the terminator, so 4 leaves room for three letters and "abcde" is cut
    // to "abc".
    ASSERT_TRUE(fixed.SetBufferCapacity(4));
    // Taken before the text is set, so that the comparison below shows the buffer was reused and
    // not replaced.
    const unsigned short* storage = fixed.GetString();
    const unsigned short longer[] = {'a', 'b', 'c', 'd', 'e', 0};
    fixed.SetText(longer, false);
    EXPECT_EQ(storage, fixed.GetString());
    EXPECT_EQ(std::u16string(u"abc"), std::u16string(reinterpret_cast<const char16_t*>(fixed.GetString())));
    // The short text rendered above is still queued; the queue is emptied while that text exists.
    Qorv::Shell::Manager::Clear();
}

TEST_F(ShellObjectsTest, TheFirstRegistrationOfAKindNameIsUsed)
{
    // Static because the creators are plain function pointers: a lambda converts to one just when
    // it captures nothing, so it cannot reach a local variable.
    static int made = 0;
    auto first = [](const char*, unsigned) -> Qorv::Shell::Sequence* {
        made = 1;
        return new Qorv::Shell::Sequence;
    };
    auto second = [](const char*, unsigned) -> Qorv::Shell::Sequence* {
        made = 2;
        return new Qorv::Shell::Sequence;
    };
    ASSERT_TRUE(Qorv::Shell::ObjectFactory::RegisterSequenceType("twice_a_very_long_kind_name_cut_at_31", 90, first));
    // The second registration also succeeds, but lookups keep finding the first, so a true result
    // does not mean that this creator will be used.
    ASSERT_TRUE(Qorv::Shell::ObjectFactory::RegisterSequenceType("twice_a_very_long_kind_name_cut_at_31", 91, second));
    unsigned id = 0;
    // The name looked up is the first 31 characters of the registered one, so it matches because
    // registration cut the name to that length.
    Qorv::Shell::SequenceCreator creator =
        Qorv::Shell::ObjectFactory::FindCreator("twice_a_very_long_kind_name_cut", id);
    ASSERT_NE(nullptr, creator);
    EXPECT_EQ(90u, id);
    // The caller owns what a creator returns. Running it proves which of the two was found, since
    // each leaves its own number in made.
    delete creator("", id);
    EXPECT_EQ(1, made);
}

} // namespace
