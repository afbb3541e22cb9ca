// The chunk at run time: page changes and their transitions, focus, command
// dispatch and its keywords, the history, and the draw queue's rules.
#include "engine/2d/Sprite.h"
#include "engine/2d/SpriteRenderer.h"
#include "engine/2d/Text.h"
#include "engine/shell/Chunk.h"
#include "tests/engine/shell/ShellTestFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace Qorv::Tools::ShellData;
using Qorv::Shell::Chunk;

// Pages A (frame 1) and B (frame 2) of a timeline whose frames 3-4 are A's
// enter, 5-6 A's exit, 7-8 B's enter and 9-10 B's exit; every frame calls
// its name. A holds the buttons "Left" and "Right", whose focus events call
// "<name>+" and "<name>-".
SChunk twoPages()
{
    SChunk source;
    source.bankName = "Menu";
    // Array 0 is the timeline on which the pages live. Page and transition frames count from 1, so
    // frame 1 is the first entry of its list.
    SFrameArray timeline{0, {}};
    const char* names[] = {"A", "B", "Ain1", "Ain2", "Aout1", "Aout2", "Bin1", "Bin2", "Bout1", "Bout2"};
    for (const char* name : names)
        timeline.frames.push_back(QorvTest::CallingFrame({name}));
    for (const char* button : {"Left", "Right"})
    {
        SObject sequence = SObject::Sequence(1, button, 0, 0);
        sequence.events = {{"GAINFOCUS", {{"lua", {std::string(button) + "+"}}}},
                           {"LOSEFOCUS", {{"lua", {std::string(button) + "-"}}}},
                           {"ACCEPT", {{"lua", {std::string(button) + "!"}}}},
                           {"stop", {{"lua", {"never"}}}}};
        // The buttons stand on the first frame only, which is page A's; B has nothing to focus.
        timeline.frames[0].objects.push_back(sequence);
    }
    SFrame still;
    still.hasVariables = true;
    still.variables = {{"movietype", "sequence"}};
    // The buttons play frame array 1, which has to come before the timeline because a sequence can
    // refer only to arrays already read.
    source.frameArrays = {{1, {still}}, timeline};
    // After the name and events come the first and last frames of the enter animation, then those
    // of the exit animation.
    SPage a{1, "A", {{"RIGHT", {{"setfocus", {"Right"}}}}, {"GO", {{"gotopage", {"B"}}}}}, {3, 4}, {5, 6}};
    SPage b{2, "B", {}, {7, 8}, {9, 10}};
    source.pages = {a, b};
    return source;
}

// Loads the two-page chunk for each test and records the page names that the back callback
// receives. The calls made by frames and events are collected in the base fixture; Calls returns
// those made since it was last asked, which is why some tests call it just to discard them.
class ShellChunkTest : public QorvTest::ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        mpChunk = Load(twoPages());
        ASSERT_TRUE(mpChunk);
        mpChunk->SetBackCallback(&ShellChunkTest::Back, this);
    }
    int Send(const char* name, std::vector<const char*> args = {})
    {
        return mpChunk->ExecuteCommand(name, static_cast<int>(args.size()), args.data());
    }
    // Updates until the chunk is interactive and has run the page's entry commands.
    void Settle()
    {
        // Twenty updates of 0.05 s limit the wait to one second. Finding the chunk interactive
        // does not end the loop at once: the flag is set and one more update follows, and that
        // update runs the commands of the page's frame.
        for (int i = 0; i < 20 && !(mpChunk->IsInteractive() && mWasSettled); ++i)
        {
            mWasSettled = mpChunk->IsInteractive();
            mpChunk->Update(0.05f);
        }
        // Cleared for the next call, which would otherwise skip the extra update.
        mWasSettled = false;
    }
    // Static so that it can serve as a plain callback, with the fixture passed as the last
    // argument. A null name is written as "-", so "A>-" means that there was no page to go back
    // to.
    static void Back(const char* from, const char* to, void* self)
    {
        static_cast<ShellChunkTest*>(self)->mBack.push_back(std::string(from ? from : "-") + ">" + (to ? to : "-"));
    }
    std::unique_ptr<Chunk> mpChunk;
    std::vector<std::string> mBack;
    bool mWasSettled = false;
};

TEST_F(ShellChunkTest, ToBAndBackPlaysTheTransitionsThenRestoresFocusWithEventsOff)
{
    ASSERT_EQ(1, mpChunk->Init("A"));
    Settle();
    EXPECT_EQ("Ain1 Ain2 A", Calls());
    Send("RIGHT");
    EXPECT_EQ("Right+", Calls());
    EXPECT_EQ(1, Send("GO"));
    // The command claims success as soon as the request is queued. The page changes later, when
    // the manager processes the queue.
    EXPECT_STREQ("A", mpChunk->GetCurrentPageName()) << "queued until the flush";
    Qorv::Shell::ChunkManager::ProcessQueuedTransitions();
    // The flush itself takes the focus away, before the first frame of the exit animation runs.
    EXPECT_EQ("Right-", Calls());
    Settle();
    EXPECT_EQ("Aout1 Aout2 Bin1 Bin2 B", Calls());
    EXPECT_EQ(1u, mpChunk->GetHistoryDepth());

    // Unlike "gotopage", "back" leaves the command unclaimed and returns 0, yet it queues the
    // change all the same.
    EXPECT_EQ(0, Send("back"));
    EXPECT_EQ((std::vector<std::string>{"B>A"}), mBack);
    Qorv::Shell::ChunkManager::ProcessQueuedTransitions();
    Settle();
    // The frame's commands run with focus events off; then the old focus returns.
    EXPECT_EQ("Bout1 Bout2 Ain1 Ain2 A Right+", Calls());
    // Coming back restores the focus held when the page was left, and taking the step removes its
    // entry from the history.
    EXPECT_EQ(mpChunk->GetCurrentPage()->FindSequence("Right"), mpChunk->GetFocus());
    EXPECT_EQ(0u, mpChunk->GetHistoryDepth());

    // An empty history tells the callback there is nowhere to go.
    EXPECT_EQ(0, Send("back"));
    EXPECT_EQ("A>-", mBack.back());
    EXPECT_EQ(nullptr, mpChunk->GetQueuedPage());
}

TEST_F(ShellChunkTest, CommandsAreSwallowedDuringTransitionsAndStopAlways)
{
    ASSERT_EQ(1, mpChunk->Init("A"));
    EXPECT_FALSE(mpChunk->IsInteractive());
    // A swallowed command returns 1 as a handled one does, so the result cannot tell them apart.
    // The missing focus on the next line shows that nothing happened.
    EXPECT_EQ(1, Send("RIGHT")) << "swallowed while the enter animation plays";
    EXPECT_EQ(nullptr, mpChunk->GetFocus());
    Settle();
    Calls();
    Send("RIGHT");
    Calls();
    EXPECT_EQ(1, Send("STOP")) << "swallowed even though the focused sequence handles it";
    EXPECT_EQ("", Calls());
    EXPECT_EQ(0, Send("ACCEPT")) << "\"lua\" reports 0, so nothing claims the command";
    EXPECT_EQ("Right!", Calls()) << "the focused sequence first";
    // An unknown page or a missing argument still claims the command, but queues nothing.
    EXPECT_EQ(1, Send("gotopage", {"Nowhere"}));
    EXPECT_EQ(1, Send("gotopage", {}));
    EXPECT_EQ(nullptr, mpChunk->GetQueuedPage());
    EXPECT_EQ(0, Send("NOTHING"));
    // A failed "setfocus" leaves the old focus in place instead of clearing it.
    EXPECT_EQ(0, Send("setfocus", {"Missing"}));
    EXPECT_EQ(mpChunk->GetCurrentPage()->FindSequence("Right"), mpChunk->GetFocus());
}

TEST_F(ShellChunkTest, CancelledDirectedTransitionsAndResetToPage)
{
    // With this set, a change plays one animation instead of two: going forward the enter of the
    // new page, going back the exit of the old one.
    mpChunk->SetCancelDirectedTransitions(true);
    ASSERT_EQ(1, mpChunk->Init("A"));
    Settle();
    Calls();
    Send("gotopage", {"B"});
    Qorv::Shell::ChunkManager::ProcessQueuedTransitions();
    Settle();
    EXPECT_EQ("Bin1 Bin2 B", Calls()) << "forward: no exit animation of A";
    Send("back");
    Qorv::Shell::ChunkManager::ProcessQueuedTransitions();
    Settle();
    EXPECT_EQ("Bout1 Bout2 A", Calls()) << "back: no enter animation of A";

    Send("gotopage", {"B"});
    Qorv::Shell::ChunkManager::ProcessQueuedTransitions();
    Settle();
    EXPECT_EQ(1u, mpChunk->GetHistoryDepth());
    EXPECT_EQ(1, Send("reset_to_page", {"A"}));
    // The history is emptied by the command itself, before the queued change is processed.
    EXPECT_EQ(0u, mpChunk->GetHistoryDepth());
    Qorv::Shell::ChunkManager::ProcessQueuedTransitions();
    Settle();
    Calls();
    // The earlier step back has left "B>A" here, which would spoil the comparison below.
    mBack.clear();
    Send("back");
    EXPECT_EQ((std::vector<std::string>{"A>-"}), mBack) << "nothing to return to";
}

TEST_F(ShellChunkTest, TheHistoryKeepsTheLatestSixteenPages)
{
    ASSERT_EQ(1, mpChunk->Init("A"));
    for (int i = 0; i < 20; ++i)
    {
        Settle();
        // Even rounds go to B and odd ones to A, so the twentieth change ends on A. Each round
        // settles first, because a command sent during a transition would be swallowed.
        Send("gotopage", {i % 2 ? "A" : "B"});
        Qorv::Shell::ChunkManager::ProcessQueuedTransitions();
    }
    EXPECT_EQ(16u, mpChunk->GetHistoryDepth());
    // Numbering the pages visited from 0, the chunk stands at 20 and the history holds 4 to 19.
    // Sixteen steps back lead to page 4, which is A like all the even ones.
    for (int i = 0; i < 16; ++i)
    {
        Settle();
        Send("back");
        Qorv::Shell::ChunkManager::ProcessQueuedTransitions();
    }
    EXPECT_EQ(0u, mpChunk->GetHistoryDepth());
    EXPECT_STREQ("A", mpChunk->GetCurrentPageName());
}

TEST_F(ShellChunkTest, ALaterRequestReplacesTheQueuedOneAndUnregisteredChunksNeverFlush)
{
    ASSERT_EQ(1, mpChunk->Init("A"));
    // Called directly, GotoPage reports an unknown page with 0. It also accepts requests while the
    // enter animation is still playing, which the command would not.
    EXPECT_EQ(0, mpChunk->GotoPage("Nowhere", false));
    EXPECT_EQ(1, mpChunk->GotoPage("B", false));
    EXPECT_EQ(1, mpChunk->GotoPage("A", true));
    // The later request replaces the mode along with the page; passing true asks for a reset.
    EXPECT_EQ(Chunk::kQueueReset, mpChunk->GetQueuedMode());
    Qorv::Shell::ChunkManager::UnregisterChunk(mpChunk.get());
    Qorv::Shell::ChunkManager::ProcessQueuedTransitions();
    // The request outlives the time without registration and is carried out once the chunk is
    // registered again.
    EXPECT_NE(nullptr, mpChunk->GetQueuedPage());
    Qorv::Shell::ChunkManager::RegisterChunk(mpChunk.get());
    Qorv::Shell::ChunkManager::ProcessQueuedTransitions();
    EXPECT_EQ(nullptr, mpChunk->GetQueuedPage());
    EXPECT_EQ(nullptr, mpChunk->GetActiveExit()) << "a reset change plays no exit animation";
    EXPECT_EQ(0u, mpChunk->GetHistoryDepth());

    // The manager holds 24 chunks; more are ignored.
    std::vector<std::unique_ptr<Chunk>> more;
    // A new chunk registers itself, which is what makes the count grow and the loop end.
    while (Qorv::Shell::ChunkManager::GetCount() < Qorv::Shell::ChunkManager::kMaxChunks)
        more.push_back(std::make_unique<Chunk>());
    Chunk extra;
    EXPECT_FALSE(Qorv::Shell::ChunkManager::Has(&extra));
}

// The draw queue's layer, blend and flip rules, and the pools' limits.
TEST_F(ShellChunkTest, QueuedSpritesFollowTheLayerBlendAndFlipRules)
{
    // The test holds this reference until its RemoveRef below, so the texture outlives the queue's
    // use of it.
    Qorv::Texture* texture = Qorv::Texture::Create();
    // The first six fields set up the image, and the last three are what the queued sprite must
    // show.
    struct SCase
    {
        uint16_t priority, subLayer, level;
        uint8_t alpha;
        uint16_t flags;
        float scaleX;
        uint16_t layer;
        uint8_t blend;
        bool flipped;
    };
    // The layer is (priority | level * 1024) * 16 + sub-layer, kept to 16 bits: priority 2 and
    // sub-layer 1 give 33, while 0x1FFF and 15 give 0x1FFFF, cut to 0xFFFF. Blending stays
    // premultiplied only at alpha 255 without flag 4. Flag 2 asks for the vertical flip, but a
    // negative x scale cancels it.
    const SCase cases[] = {
        {2, 1, 0, 255, 0, 1.0f, 33, Qorv::Sprite::kBlendPremultiplied, false},
        {2, 1, 0, 128, 0, 1.0f, 33, Qorv::Sprite::kBlendAlpha, false},
        {2, 1, 0, 255, 4, 1.0f, 33, Qorv::Sprite::kBlendAlpha, false},
        {1, 0, 3, 255, 2, 1.0f, (1 | 3 * 1024) * 16, Qorv::Sprite::kBlendPremultiplied, true},
        {1, 0, 0, 255, 2, -1.0f, 16, Qorv::Sprite::kBlendPremultiplied, false},
        {1, 0, 0, 255, 0, 1.0f, 16, Qorv::Sprite::kBlendPremultiplied, false}, // after a flip: none kept
        {0x1FFF, 15, 0, 255, 0, 1.0f, 0xFFFF, Qorv::Sprite::kBlendPremultiplied, false},
    };
    SChunk source;
    source.bankName = "Queue";
    source.images = {{1, 20, 10}};
    source.frameArrays = {{0, {SFrame()}}};
    source.frameArrays[0].frames[0].objects.push_back(SObject::Image(1, 0, 0));
    source.pages = {{1, "Main", {}, {0, 0}, {0, 0}}};
    auto chunk = Load(source);
    ASSERT_TRUE(chunk);
    Qorv::Shell::Image* image = chunk->GetPageBank().Find("Main")->GetFrame()->FindFirstImage();
    image->OverrideTexture(texture);
    for (const SCase& c : cases)
    {
        // The queue is emptied for each case, so the first object in the renderer is the sprite
        // just drawn.
        Qorv::Shell::Manager::Clear();
        image->mDrawInfo.muPriority = c.priority;
        image->mDrawInfo.muSubLayer = c.subLayer;
        image->mDrawInfo.muAlpha = c.alpha;
        image->mDrawInfo.mfScaleX = c.scaleX;
        image->SetFlags(c.flags);
        image->SetPriorityLevel(c.level);
        image->Render(Qorv::Shell::DrawInfo());
        const auto* sprite = static_cast<const Qorv::Sprite*>(Qorv::Shell::Manager::GetRenderer()->GetFirst());
        ASSERT_NE(nullptr, sprite);
        EXPECT_EQ(c.layer, sprite->GetLayer()) << c.priority << "/" << c.level;
        EXPECT_EQ(c.blend, sprite->GetBlendMode()) << int(c.alpha) << "/" << c.flags;
        EXPECT_EQ(c.flipped, (sprite->GetFlags() & Qorv::Sprite::kFlagVFlip) != 0) << c.flags << "/" << c.scaleX;
        EXPECT_EQ(texture, sprite->GetTexture());
        // The width is the image's 20 times the scale and keeps its sign, so a scale of -1 gives
        // -20.
        EXPECT_FLOAT_EQ(c.scaleX * 20.0f, sprite->GetWidth());
    }
    Qorv::Shell::Manager::Clear();
    // One of the two references is the test's own and the other came with OverrideTexture. The
    // queue must be cleared first, since its sprites hold references too.
    EXPECT_EQ(2, texture->GetRefCount()) << "the queue let go of the texture; the bank keeps its reference";
    texture->RemoveRef();

    // Beyond the pools a frame's draws are skipped.
    for (unsigned i = 0; i < Qorv::Shell::Manager::kSpritePoolSize + 5; ++i)
        image->Render(Qorv::Shell::DrawInfo());
    const unsigned short hi[] = {'h', 'i', 0};
    for (unsigned i = 0; i < Qorv::Shell::Manager::kTextPoolSize + 3; ++i)
        Qorv::Shell::Manager::QueueText(Qorv::Shell::DrawInfo(), hi, 3, 12, 0, nullptr);
    EXPECT_EQ(Qorv::Shell::Manager::kSpritePoolSize, Qorv::Shell::Manager::GetQueuedSprites());
    EXPECT_EQ(Qorv::Shell::Manager::kTextPoolSize, Qorv::Shell::Manager::GetQueuedTexts());
    // The 5 sprites and 3 texts beyond their pools are counted together.
    EXPECT_EQ(8u, Qorv::Shell::Manager::GetSkippedDraws());
    Qorv::Shell::Manager::Clear();
    EXPECT_EQ(0u, Qorv::Shell::Manager::GetRenderer()->GetObjectCount());
}

TEST_F(ShellChunkTest, ATextQueuedWithAlignmentThreeIsLeftAligned)
{
    const unsigned short hi[] = {'h', 'i', 0};
    // The value 3 has no alignment of its own and falls back to left, while 0 to 2 map to left,
    // centre and right.
    const int alignments[] = {0, 1, 2, 3};
    const Qorv::Sprite::SpriteXAlignment expected[] = {Qorv::Sprite::kAlignLeft, Qorv::Sprite::kAlignCentreX,
                                                       Qorv::Sprite::kAlignRight, Qorv::Sprite::kAlignLeft};
    for (int i = 0; i < 4; ++i)
    {
        Qorv::Shell::Manager::Clear();
        Qorv::Shell::Manager::QueueText(Qorv::Shell::DrawInfo(), hi, alignments[i], 12, 0, nullptr);
        const auto* text = static_cast<const Qorv::Text*>(Qorv::Shell::Manager::GetRenderer()->GetFirst());
        Qorv::Sprite::SpriteXAlignment x;
        Qorv::Sprite::SpriteYAlignment y;
        text->GetAlignment(x, y);
        EXPECT_EQ(expected[i], x) << alignments[i];
        EXPECT_EQ(Qorv::Sprite::kAlignTop, y);
    }
    Qorv::Shell::Manager::Clear();
}

} // namespace
