// The 2D batch renderer and the text layout, beside what they cannot beat.
// A pass of 2,000 sprites over 8 textures and 4 layers is timed beside a loop
// writing the same vertices into the same buffer (target: at most 1.5 times
// the loop without a re-sort), with its draw calls (one per run of texture and
// layer) and allocations per pass (target: none). A 287-unit wrapped string
// with markup is laid out again each frame beside the same text redrawn
// unchanged (target: the redraw at most a twentieth).
#include "engine/2d/Lib2D.h"
#include "engine/2d/Sprite.h"
#include "engine/2d/SpriteBank.h"
#include "engine/2d/SpriteRenderer.h"
#include "engine/2d/Text.h"
#include "engine/core/memory/Memory.h"
#include "engine/gfx/device/ColorFormat.h"
#include "engine/gfx/device/RenderContext.h"
#include "engine/gfx/geometry/VertexBuffer.h"
#include "engine/gfx/texture/Raster.h"
#include "engine/gfx/texture/Texture.h"
#include "platform/gx/Gx.h"
#include "tools/lib/2d/MetricsWriter.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

// Times the sprite renderer and the text layout over a graphics device that executes nothing and
// just counts draws. The sprite benchmarks build one scene, then time the renderer's pass, a
// hand-written vertex loop and a single large submission in turn within each iteration. The text
// benchmarks lay out one string and draw it through the same renderer, with or without a colour
// change in each frame. The device must exist before any scene object and outlive it, which the
// order of the locals ensures. Results are reported as counters, since the benchmark's own time
// covers all the parts together.
extern std::atomic<uint64_t> guHostNews;

namespace {

namespace Gx = Qorv::Gx;

// Adds the comparison's result, 0 or 1, for each command; nothing is drawn, so the timings hold no
// rasterising.
class CountingBackend : public Gx::Backend
{
public:
    void Execute(const Gx::Command& command) override { muDraws += command.meKind == Gx::kCmdDraw; }
    uint64_t muDraws = 0;
};

// Gx over a FIFO of its own, a counting backend and a current render context.
struct SDevice
{
    // 1 << 18 words of four bytes make 1 MiB; Init takes the size in bytes, hence the factor of 4
    // there.
    std::vector<uint32_t> mFifo = std::vector<uint32_t>(1 << 18);
    CountingBackend mGpu;
    Qorv::RenderContext mContext;
    Qorv::RenderContext* mpPrevious;

    SDevice()
    {
        Gx::Init(mFifo.data(), static_cast<uint32_t>(mFifo.size() * 4));
        Gx::SetBackend(&mGpu);
        mpPrevious = Qorv::RenderContext::GetCurrent();
        Qorv::RenderContext::SetCurrent(&mContext);
    }
    // Pending commands are flushed while the backend and the context are still in place. Only then
    // are the previous context restored and the backend removed, and the FIFO's memory is freed
    // after this body has run.
    ~SDevice()
    {
        Gx::Flush();
        Qorv::RenderContext::SetCurrent(mpPrevious);
        Gx::SetBackend(nullptr);
        Gx::Shutdown();
    }
};

constexpr unsigned kSprites = 2000;
constexpr unsigned kTextures = 8;
constexpr unsigned kLayers = 4;

struct SSpriteScene
{
    Qorv::Texture* mapTextures[kTextures] = {};
    std::unique_ptr<Qorv::Sprite[]> mpSprites{new Qorv::Sprite[kSprites]};
    Qorv::SpriteRenderer mRenderer{"Bench", kSprites, false};

    SSpriteScene()
    {
        for (Qorv::Texture*& texture : mapTextures)
        {
            texture = Qorv::Texture::Create();
            Qorv::Raster* raster = Qorv::Raster::Create();
            raster->Allocate(16, 16, 1, Qorv::ColorFormat::kR8G8B8A8, 0, Qorv::Raster::kPoolDefault);
            texture->SetRaster(raster);
            // The texture has been given the raster, so the creating reference is dropped here and
            // the destructor releases textures alone.
            raster->RemoveRef();
        }
        for (unsigned i = 0; i < kSprites; ++i)
        {
            Qorv::Sprite& s = mpSprites[i];
            // Dividing by kLayers first is what yields all 32 pairs. With i % kTextures instead,
            // texture 5 would appear on layer 1 alone, because i % 8 fixes i % 4. Neighbouring
            // sprites sit on different layers, so the order of adding is not the drawing order.
            s.SetTexture(mapTextures[(i / kLayers) % kTextures]); // every texture on every layer
            s.SetLayer(static_cast<uint16_t>(i % kLayers));
            s.SetSourceTopLeft(0.0f, 0.0f);
            s.SetSourceBottomRight(16.0f, 16.0f);
            // Columns of 64: sprite 1999 is in column 15 of row 31, at (150, 465).
            s.SetPosition(float(i % 64) * 10.0f, float(i / 64) * 15.0f);
            s.SetWidth(8.0f);
            s.SetHeight(8.0f);
            // One sprite in five is rotated, 400 in all, so the rotated case is part of both
            // timings.
            s.SetRotation(i % 5 == 0 ? 0.3f : 0.0f);
            mRenderer.AddSprite(&s);
        }
    }
    ~SSpriteScene()
    {
        // The renderer was given pointers into the sprite array, so it is emptied before the array
        // is freed, and the textures are released after the sprites that use them.
        mRenderer.RemoveAll();
        mpSprites.reset();
        for (Qorv::Texture* texture : mapTextures)
            texture->RemoveRef();
    }
};

void spritePass(benchmark::State& state, bool resort)
{
    SDevice device;
    SSpriteScene scene;
    scene.mRenderer.RenderSprites(false, nullptr); // the first sort
    Gx::Flush();
    // The loop it is measured beside: the same vertices into the same buffer.
    Qorv::VertexBuffer* buffer = Qorv::VertexBuffer::Create(Qorv::VertexBuffer::kDynamic);
    // Six vertices a sprite, two separate triangles, so 12,000 for the scene.
    buffer->Allocate(static_cast<int>(kSprites * 6), Qorv::g_p2DVertexFormat, 0);
    double passSeconds = 0.0, loopSeconds = 0.0, submitSeconds = 0.0;
    uint64_t draws = 0;
    // Both counters are read after the setup and the first pass, so one-off allocations stay out.
    // They span the whole iteration, so anything the comparison loop or the submission allocates
    // is counted as well.
    const uint64_t engineBefore = Qorv::Memory::GetAllocationCount();
    const uint64_t hostBefore = guHostNews.load(std::memory_order_relaxed);
    for (auto _ : state)
    {
        // Requested before the clock starts; any sorting it leads to falls inside the timed pass.
        if (resort)
            scene.mRenderer.SortNeeded();
        auto start = std::chrono::steady_clock::now();
        scene.mRenderer.RenderSprites(false, nullptr);
        passSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        draws += scene.mRenderer.GetLastDrawCalls();
        start = std::chrono::steady_clock::now();
        buffer->Lock(0, static_cast<int>(kSprites * 6), 5);
        unsigned written = 0;
        // UpdateVertices returns how many vertices it wrote, and the running sum is the next
        // sprite's offset in the buffer.
        for (unsigned i = 0; i < kSprites; ++i)
            written += scene.mpSprites[i].UpdateVertices(buffer, written);
        buffer->Unlock();
        loopSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // The draw's own share: one submission of every vertex, as the pass's runs make together.
        start = std::chrono::steady_clock::now();
        buffer->RenderPrimitive(Qorv::PRIMITIVE_TRIANGLES, 0, static_cast<int>(kSprites * 6));
        submitSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // Flushed outside the three timed spans in every iteration, so commands do not pile up in
        // the FIFO and draining them is charged to none of the spans.
        Gx::Flush();
    }
    const uint64_t engine = Qorv::Memory::GetAllocationCount() - engineBefore;
    const uint64_t host = guHostNews.load(std::memory_order_relaxed) - hostBefore;
    buffer->RemoveRef();
    // Guards the divisions below when no iteration has run.
    const double n = state.iterations() ? double(state.iterations()) : 1.0;
    state.counters["pass_us"] = 1e6 * passSeconds / n;
    state.counters["loop_us"] = 1e6 * loopSeconds / n;
    state.counters["submit_us"] = 1e6 * submitSeconds / n;
    state.counters["pass_over_loop"] = loopSeconds > 0.0 ? passSeconds / loopSeconds : 0.0;
    // The pass also submits draws, which the bare loop does not. With a pass of 300, a loop of 200
    // and a submission of 40, the ratios are 1.5 and 1.25.
    state.counters["pass_over_loop_and_submit"] =
        loopSeconds + submitSeconds > 0.0 ? passSeconds / (loopSeconds + submitSeconds) : 0.0;
    state.counters["draw_calls"] = double(draws) / n;
    // 8 * 4 = 32, the figure draw_calls should match when sprites are fully grouped.
    state.counters["runs"] = double(kTextures * kLayers);
    state.counters["engine_allocs"] = double(engine) / n;
    state.counters["host_news"] = double(host) / n;
}

void BM_SpritePass2000(benchmark::State& state)
{
    spritePass(state, false);
}
BENCHMARK(BM_SpritePass2000)->Unit(benchmark::kMicrosecond);

void BM_SpritePass2000Resorted(benchmark::State& state)
{
    spritePass(state, true);
}
BENCHMARK(BM_SpritePass2000Resorted)->Unit(benchmark::kMicrosecond);

// 287 units: words of A and kana with size and colour markup, wrapped at 300 pixels.
std::vector<unsigned short> markedUpText()
{
    std::u16string s;
    // The piece is 18 units long, so 16 repeats give 288 and the resize trims just the last space,
    // leaving the markup whole. The terminating zero then makes the vector 288 long.
    while (s.size() < 280)
        s += u"AAA \uF001\u0096A\u3042\u3042\uF003 \uF002\u00FF\uFF00AA\uF004 ";
    s.resize(287);
    std::vector<unsigned short> units(s.begin(), s.end());
    units.push_back(0);
    return units;
}

void textFrames(benchmark::State& state, bool relayout)
{
    SDevice device;
    Qorv::Texture* page = Qorv::Texture::Create();
    Qorv::Raster* raster = Qorv::Raster::Create();
    raster->Allocate(64, 16, 1, Qorv::ColorFormat::kR8G8B8A8, 0, Qorv::Raster::kPoolDefault);
    page->SetRaster(raster);
    raster->RemoveRef();
    Qorv::SpriteBank font;
    // One entry for each character the string shows, side by side on the page: 0 to 6, 6 to 16 and
    // 16 to 32.
    const std::string metrics = Qorv::Tools::MetricsWriter()
                                    .Glyph(' ', 0, 0, 6, 16, 4)
                                    .Glyph('A', 6, 0, 10, 16, 4)
                                    .Glyph(0x3042, 16, 0, 16, 16, 2)
                                    .Text();
    font.Create(metrics.c_str(), &page, 1);
    std::vector<unsigned short> units = markedUpText();
    Qorv::Text text;
    text.SetSpriteBank(&font);
    text.SetLineHeight(16.0f);
    text.SetLineWrapWidth(300.0f);
    text.SetJustification(Qorv::Text::kJustifyCentre);
    text.SetDropShadowParams(true, Qorv::Color(0, 0, 0, 255), 1.0f, 1.0f);
    // The count includes the terminating zero.
    text.ReserveBufferLength(static_cast<unsigned>(units.size()));
    text.SetString(units.data());
    Qorv::SpriteRenderer renderer("BenchText", 4, false);
    renderer.Add(&text);
    renderer.RenderSprites(false, nullptr);
    Gx::Flush();
    // Taken after a first full pass, so the initial layout is not counted.
    const unsigned layoutsBefore = text.GetLayoutCount();
    uint8_t shade = 0;
    double layoutSeconds = 0.0;
    for (auto _ : state)
    {
        // The layout timed alone; the pass then finds the text clean.
        const auto start = std::chrono::steady_clock::now();
        // The new shade always differs from the last one, even where 255 wraps to 0, so each frame
        // brings a real change of colour.
        if (relayout)
            text.SetColor(Qorv::Color(255, 255, ++shade, 255));
        text.RecalcVertices();
        layoutSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        renderer.RenderSprites(false, nullptr);
        Gx::Flush();
    }
    state.counters["layout_us"] = 1e6 * layoutSeconds / (state.iterations() ? double(state.iterations()) : 1.0);
    // Shows whether the two benchmarks did what they claim: near 1 when every frame is laid out
    // again, 0 when the text is left alone.
    state.counters["layouts_per_frame"] =
        double(text.GetLayoutCount() - layoutsBefore) / (state.iterations() ? double(state.iterations()) : 1.0);
    renderer.RemoveAll();
    font.Destroy();
    page->RemoveRef();
}

void BM_TextRelayout287(benchmark::State& state)
{
    textFrames(state, true);
}
BENCHMARK(BM_TextRelayout287)->Unit(benchmark::kMicrosecond);

void BM_TextRedrawUnchanged287(benchmark::State& state)
{
    textFrames(state, false);
}
BENCHMARK(BM_TextRedrawUnchanged287)->Unit(benchmark::kMicrosecond);

} // namespace
