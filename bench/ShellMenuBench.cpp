// A shell menu of 200 nested objects (25 looping animations on a page, each
// frame of theirs holding 6 images and a short text) updated and queued into
// the shell draw queue each frame, beside queueing the same 150 sprites and 25
// texts straight into a renderer (target: at most twice the time, and no
// allocation per frame either way).
#include "engine/2d/Sprite.h"
#include "engine/2d/SpriteRenderer.h"
#include "engine/2d/Text.h"
#include "engine/core/io/MemSerialData.h"
#include "engine/core/memory/Memory.h"
#include "engine/gfx/device/RenderContext.h"
#include "engine/gfx/texture/Texture.h"
#include "engine/shell/Chunk.h"
#include "engine/shell/Manager.h"
#include "engine/shell/ShellState.h"
#include "platform/gx/Gx.h"
#include "tools/lib/shell/ShellDataWriter.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

// Builds a menu in memory, reads it back as a shell chunk, and times its update and render against
// the same number of sprites and texts added to a renderer by hand. Both halves run in turn inside
// each iteration under their own stopwatch, so the benchmark's own reported time covers the two
// together and the comparison is in the counters. The device and the shell manager have to be up
// before the chunk is read, and the chunk has to go before the manager shuts down.
extern std::atomic<uint64_t> guHostNews;

namespace {

namespace Gx = Qorv::Gx;
using namespace Qorv::Tools::ShellData;

// Each sequence counts as 1 object plus 6 images and 1 text, so 25 * 8 gives the 200.
constexpr unsigned kSequences = 25;
constexpr unsigned kImagesPerFrame = 6;

// Brings the graphics layer up for one benchmark and puts the earlier render context back
// afterwards. The command buffer is a member, so it is freed only after the destructor has called
// Gx::Shutdown().
struct SDevice
{
    std::vector<uint32_t> mFifo = std::vector<uint32_t>(1 << 16);
    Qorv::RenderContext mContext;
    Qorv::RenderContext* mpPrevious;
    SDevice()
    {
        // The size is passed in bytes: 65536 words of 4 bytes are 262144.
        Gx::Init(mFifo.data(), static_cast<uint32_t>(mFifo.size() * 4));
        mpPrevious = Qorv::RenderContext::GetCurrent();
        Qorv::RenderContext::SetCurrent(&mContext);
    }
    ~SDevice()
    {
        Qorv::RenderContext::SetCurrent(mpPrevious);
        Gx::Shutdown();
    }
};

// Goes through the data writer and Chunk::Read, so the menu is made of objects the shell itself
// has loaded. Returns null if the read fails.
std::unique_ptr<Qorv::Shell::Chunk> buildMenu()
{
    SChunk menu;
    menu.bankName = "Bench";
    for (uint16_t id = 1; id <= kImagesPerFrame; ++id)
        menu.images.push_back({id, 32, 32});
    SFrame frames[2];
    for (int f = 0; f < 2; ++f)
    {
        // The image ids run from 1 to 6 and have to match those put in menu.images above. The two
        // frames differ only in the images' y, 0 or 5.
        for (unsigned i = 0; i < kImagesPerFrame; ++i)
            frames[f].objects.push_back(SObject::Image(static_cast<uint16_t>(i + 1), 10.0f * i, 5.0f * f));
        frames[f].objects.push_back(SObject::Text("CAPTION", 0, 40, 1));
    }
    frames[0].hasVariables = true;
    frames[0].variables = {{"movietype", "animation"}, {"loop", "1"}};
    SFrame page;
    for (unsigned i = 0; i < kSequences; ++i)
        page.objects.push_back(SObject::Sequence(1, "Item" + std::to_string(i), 20.0f * i, 10.0f * i, i + 1));
    // Array 1 is the animation that all 25 sequences name, and array 0 is the page that holds
    // them. The page name "Main" is the one later given to Init().
    menu.frameArrays = {{1, {frames[0], frames[1]}}, {0, {page}}};
    menu.pages = {{1, "Main", {}, {0, 0}, {0, 0}}};
    std::vector<uint8_t> payload;
    std::string error;
    Write(menu, payload, error);
    Qorv::MemSerialData stream;
    stream.Open(payload.data(), static_cast<unsigned>(payload.size()), nullptr);
    auto chunk = std::make_unique<Qorv::Shell::Chunk>();
    if (!chunk->Read(stream))
        return nullptr;
    Qorv::Shell::ImageBank& bank = chunk->GetImageBank();
    // The bank comes with ids and sizes but no pictures here, so each image gets a texture object
    // of its own.
    for (unsigned i = 0; i < bank.GetCount(); ++i)
        bank.Find(bank.GetAt(i).muId)->mpTexture = Qorv::Texture::Create();
    // No string tables here: the captions get their text directly.
    const unsigned short caption[] = {'C', 'a', 'p', 't', 'i', 'o', 'n', 0};
    Qorv::Shell::FrameArray* item = chunk->GetFrameArrayBank().Find(1);
    // GetFrame() counts from 1, so 1 and 2 are the frames built above as frames[0] and frames[1].
    // The type is checked before the cast because images and texts share the object list.
    for (int f = 1; f <= 2; ++f)
        for (unsigned i = 0; i < item->GetFrame(f)->GetObjectCount(); ++i)
            if (Qorv::Shell::Object* object = item->GetFrame(f)->GetObjectByIndex(i);
                object->GetObjectType() == Qorv::Shell::Object::kTypeText)
                static_cast<Qorv::Shell::Text*>(object)->SetText(caption, true);
    return chunk;
}

void BM_ShellMenu200(benchmark::State& state)
{
    SDevice device;
    Qorv::Shell::Manager::Init();
    // The object types are registered before buildMenu() has the chunk read objects of those
    // types.
    Qorv::Shell::CoreObjects::RegisterAll();
    std::unique_ptr<Qorv::Shell::Chunk> chunk = buildMenu();
    if (!chunk)
    {
        state.SkipWithError("the menu did not read");
        return;
    }
    const unsigned short caption[] = {'C', 'a', 'p', 't', 'i', 'o', 'n', 0};
    chunk->Init("Main");
    for (int i = 0; i < 3; ++i) // first update runs the entry commands; pools warm
    {
        chunk->Update(1.0f / 60.0f);
        chunk->Render(0, 0, 1, 1);
        Qorv::Shell::Manager::Clear();
    }
    // The baseline: the same draws made straight, from objects made beforehand.
    const unsigned sprites = kSequences * kImagesPerFrame;
    // Sprites and texts are made before the counters are sampled, so their creation is not charged
    // to the frames.
    std::unique_ptr<Qorv::Sprite[]> direct(new Qorv::Sprite[sprites]);
    std::unique_ptr<Qorv::Text[]> texts(new Qorv::Text[kSequences]);
    Qorv::SpriteRenderer renderer("BenchDirect", Qorv::Shell::Manager::kRendererCapacity, false);
    Qorv::Texture* texture = chunk->GetImageBank().GetAt(0).mpTexture;
    // The caption is 7 characters and a terminator, so room for 8 is reserved before the timing
    // starts.
    for (unsigned i = 0; i < kSequences; ++i)
        texts[i].ReserveBufferLength(8);

    double shellSeconds = 0.0, directSeconds = 0.0;
    unsigned queued = 0;
    // Both snapshots span the whole loop, so the allocation counters cover the shell half and the
    // direct half together.
    const uint64_t engineBefore = Qorv::Memory::GetAllocationCount();
    const uint64_t hostBefore = guHostNews.load(std::memory_order_relaxed);
    for (auto _ : state)
    {
        auto start = std::chrono::steady_clock::now();
        chunk->Update(1.0f / 60.0f);
        chunk->Render(0.0f, 0.0f, 1.0f, 1.0f);
        // The queue is counted before Clear() empties it. The full menu would give 150 sprites and
        // 25 texts, 175 in all.
        queued = Qorv::Shell::Manager::GetQueuedSprites() + Qorv::Shell::Manager::GetQueuedTexts();
        Qorv::Shell::Manager::Clear();
        shellSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

        start = std::chrono::steady_clock::now();
        for (unsigned i = 0; i < sprites; ++i)
        {
            // The attributes are set anew every frame, so the direct half pays for filling in its
            // sprites as well as for adding them.
            Qorv::Sprite& s = direct[i];
            s.SetAlignment(Qorv::Sprite::kAlignCentreX, Qorv::Sprite::kAlignCentreY);
            s.SetPosition(float(i), float(i));
            s.SetSourceTopLeft(0.0f, 0.0f);
            s.SetSourceBottomRight(32.0f, 32.0f);
            s.SetLayer(16);
            s.SetWidth(32.0f);
            s.SetHeight(32.0f);
            s.SetTexture(texture);
            s.ClearFlags(~0u);
            s.SetColor(Qorv::Color(255, 255, 255, 255));
            s.SetBlendMode(Qorv::Sprite::kBlendPremultiplied);
            s.SetRotation(0.0f);
            renderer.AddSprite(&s);
        }
        for (unsigned i = 0; i < kSequences; ++i)
        {
            Qorv::Text& t = texts[i];
            t.SetAlignment(Qorv::Sprite::kAlignCentreX, Qorv::Sprite::kAlignTop);
            t.SetLineHeight(12.0f);
            t.ClearFlags(~0u);
            t.SetLineWrapWidth(0.0f);
            t.SetString(caption);
            t.SetRotation(0.0f);
            t.SetPosition(float(i), 40.0f);
            t.SetScale(1.0f, 1.0f);
            t.SetLayer(16);
            t.SetColor(Qorv::Color(255, 255, 255, 255));
            t.AddToRenderer(&renderer);
        }
        // The sprites let go of the texture, which belongs to the chunk's image bank, so none
        // still points at it when the chunk is destroyed after the loop. This and RemoveAll()
        // count as direct time, just as Clear() counts as shell time.
        for (unsigned i = 0; i < sprites; ++i)
            direct[i].SetTexture(nullptr);
        renderer.RemoveAll();
        directSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    const uint64_t engine = Qorv::Memory::GetAllocationCount() - engineBefore;
    const uint64_t host = guHostNews.load(std::memory_order_relaxed) - hostBefore;
    // Falls back to 1 so that a run without iterations does not divide by zero.
    const double n = state.iterations() ? double(state.iterations()) : 1.0;
    // Converts total seconds to microseconds per frame: 0.05 s over 1000 frames gives 50.
    state.counters["shell_us"] = 1e6 * shellSeconds / n;
    state.counters["direct_us"] = 1e6 * directSeconds / n;
    state.counters["shell_over_direct"] = directSeconds > 0.0 ? shellSeconds / directSeconds : 0.0;
    state.counters["queued_per_frame"] = queued;
    state.counters["engine_allocs"] = double(engine) / n;
    state.counters["host_news"] = double(host) / n;
    // The reset is explicit because the chunk would otherwise live until the end of the function,
    // past the manager's shutdown. The current chunk is then cleared, so the shell state keeps no
    // pointer to the destroyed one.
    chunk.reset();
    Qorv::Shell::Manager::Shutdown();
    Qorv::Shell::ShellState::SetCurrentChunk(nullptr);
}
BENCHMARK(BM_ShellMenu200)->Unit(benchmark::kMicrosecond);

} // namespace
