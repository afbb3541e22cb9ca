// The widget toolkit's frame beside what it cannot beat: 20 shown windows of
// 10 widgets each (the window, a row and 8 leaves with a sprite; 340
// sprites in all) are updated and drawn by the screen manager, beside the
// same resources drawn straight through its renderer with no update.
// Targets: the update and draw at most twice the bare draw, and no
// allocation per frame.
#include "engine/2d/SpriteBank.h"
#include "engine/2d/SpriteRenderer.h"
#include "engine/core/memory/Memory.h"
#include "engine/gfx/device/ColorFormat.h"
#include "engine/gfx/device/RenderContext.h"
#include "engine/gfx/texture/Raster.h"
#include "engine/gfx/texture/Texture.h"
#include "engine/gui/ContainerWidget.h"
#include "engine/gui/GuiLibraries.h"
#include "engine/gui/ResourceRenderer.h"
#include "engine/gui/ScreenManager.h"
#include "engine/gui/SpriteResource.h"
#include "engine/gui/TopLevelWidget.h"
#include "engine/gui/WidgetFactory.h"
#include "engine/input/ControlConfiguration.h"
#include "engine/input/Controls.h"
#include "platform/PlatformInput.h"
#include "platform/gx/Gx.h"
#include "tools/lib/2d/MetricsWriter.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

extern std::atomic<uint64_t> guHostNews;

namespace {

namespace Gx = Qorv::Gx;
using Qorv::TopLevelWidget;
using Qorv::Widget;

class CountingBackend : public Gx::Backend
{
public:
    // The comparison adds 1 for a draw command and 0 for the others. Nothing is rasterized, so the
    // benchmark measures only work on the CPU.
    void Execute(const Gx::Command& command) override { muDraws += command.meKind == Gx::kCmdDraw; }
    uint64_t muDraws = 0;
};

// A leaf with one sprite that it places only when its state's mask says so.
class BenchLeaf : public Widget
{
public:
    explicit BenchLeaf(const char* name) : Widget(kTypeLabel, name) {}
    static Widget* Create(const char* name) { return new BenchLeaf(name); }
    bool IsOfType(WidgetTypeId type) const override { return type == kTypeAny || type == kTypeLabel; }
    void GetRequiredSpace(float& width, float& height) override
    {
        width = GetWidth();
        height = GetHeight();
    }
    void UpdatePlacement(float x, float y, float width, float height, uint16_t layer) override
    {
        _placeAndGrow(x, y, width, height, layer, layer);
    }
    // The product is truncated: 0.5 gives 127 and 1.0 gives 255. fade has to stay within 0 to 1,
    // since a float outside the range of uint8_t has no defined conversion.
    void UpdateTransition(float fade) override { mSprite.SetFadeAlpha(static_cast<uint8_t>(255.0f * fade)); }
    void UpdateResources() override
    {
        // An unmapped leaf returns before its change mask is cleared, so changes made while it is
        // hidden are still pending when it is mapped again.
        if (!IsMapped())
        {
            mSprite.Hide();
            return;
        }
        mSprite.Show();
        // The usual exit in the timed frames: a shown leaf with no pending change for its current
        // state leaves the sprite's position, size and layer alone.
        if (!GetChangeMask(GetState()))
            return;
        float x, y, w, h;
        GetPlacement(x, y, w, h);
        mSprite.SetPosition(x, y);
        mSprite.SetWidth(w);
        mSprite.SetHeight(h);
        // Position and size are rewritten for any pending change, the layer only for a change of
        // its own.
        if (_hasChanged(kChangeLayer))
            mSprite.SetLayer(GetLayer());
        // Clearing comes last because the tests above read the mask; without it every later frame
        // would place the sprite again.
        _clearChangeMask();
    }
    void AddResourcesToRenderer(Qorv::ResourceRenderer* renderer) override
    {
        if (mSprite.IsValid())
            mSprite.AddToRenderer(renderer);
    }
    void RemoveResourcesFromRenderer(Qorv::ResourceRenderer* renderer) override
    {
        mSprite.RemoveFromRenderer(renderer);
    }

    Qorv::SpriteResource mSprite;
};

// Lays its children out left to right in equal cells.
class BenchRow : public Qorv::ContainerWidget
{
public:
    explicit BenchRow(const char* name) : ContainerWidget(kTypePacking, name) {}
    static Widget* Create(const char* name) { return new BenchRow(name); }
    bool IsOfType(WidgetTypeId type) const override
    {
        return type == kTypeAny || type == kTypeContainer || type == kTypePacking;
    }
    void GetRequiredSpace(float& width, float& height) override
    {
        // Widths add up and the tallest child sets the height: eight leaves of 12 x 12 ask for 96
        // x 12. An empty row asks for 0 x 0.
        width = height = 0.0f;
        for (Qorv::ListNode* n = mChildren.GetHead(); n; n = n->GetNext())
        {
            float w, h;
            Widget::FromNode(n)->GetRequiredSpace(w, h);
            width += w;
            height = h > height ? h : height;
        }
    }
    void UpdatePlacement(float x, float y, float width, float height, uint16_t layer) override
    {
        _placeAndGrow(x, y, width, height, layer, layer);
        // A row 96 wide with 8 children gives cells of 12. The check avoids dividing by zero in an
        // empty row, and x may be advanced below because the row's own placement has already used
        // it.
        const float cell = mChildren.GetCount() ? width / float(mChildren.GetCount()) : 0.0f;
        for (Qorv::ListNode* n = mChildren.GetHead(); n; n = n->GetNext(), x += cell)
            Widget::FromNode(n)->UpdatePlacement(x, y, cell, height, static_cast<uint16_t>(layer + 1));
    }
    void Map(bool mapped) override
    {
        // The base call maps only the row itself. The loop has to pass the state on, or the leaves
        // would not see it in IsMapped and would not show or hide their sprites.
        Widget::Map(mapped);
        for (Qorv::ListNode* n = mChildren.GetHead(); n; n = n->GetNext())
            Widget::FromNode(n)->Map(mapped);
    }
    void UpdateResources() override
    {
        for (Qorv::ListNode* n = mChildren.GetHead(); n; n = n->GetNext())
            Widget::FromNode(n)->UpdateResources();
    }
    void AddResourcesToRenderer(Qorv::ResourceRenderer* renderer) override
    {
        for (Qorv::ListNode* n = mChildren.GetHead(); n; n = n->GetNext())
            Widget::FromNode(n)->AddResourcesToRenderer(renderer);
    }
    void RemoveResourcesFromRenderer(Qorv::ResourceRenderer* renderer) override
    {
        for (Qorv::ListNode* n = mChildren.GetHead(); n; n = n->GetNext())
            Widget::FromNode(n)->RemoveResourcesFromRenderer(renderer);
    }
};

constexpr unsigned kWindows = 20;
constexpr unsigned kLeaves = 8;

const Qorv::Controls::ButtonTranslation kRemoteTable[] = {
    {6, 0, Qorv::Controls::kButtonDigital}, {7, 1, Qorv::Controls::kButtonDigital}, {0, 0, 0}};

// Gx over a counting backend, a render context, the manual input with the
// level's controller configuration, a sprite sheet, and the 20 windows shown.
struct SScreens
{
    // 2^18 words of four bytes, so Gx::Init receives a size of 1048576 bytes. Gx works in this
    // buffer until Shutdown, so the vector must not be resized in between.
    std::vector<uint32_t> mFifo = std::vector<uint32_t>(1 << 18);
    CountingBackend mGpu;
    Qorv::RenderContext mContext;
    // The context that was current before, put back by the destructor so that other benchmarks in
    // the process find it unchanged.
    Qorv::RenderContext* mpPrevious;
    Qorv::Texture* mpPage = nullptr;
    Qorv::SpriteBank mBank;
    std::vector<std::unique_ptr<TopLevelWidget>> mWindows;

    // Setup runs from the bottom up: Gx and its backend, the render context, input, the widget
    // library and screen manager, then the sprite sheet, and the windows last because they use all
    // of these.
    SScreens()
    {
        Gx::Init(mFifo.data(), static_cast<uint32_t>(mFifo.size() * 4));
        Gx::SetBackend(&mGpu);
        mpPrevious = Qorv::RenderContext::GetCurrent();
        Qorv::RenderContext::SetCurrent(&mContext);
        Qorv::PlatformInput::SelectBackend(Qorv::PlatformInput::kBackendManual);
        Qorv::Controls::Init(nullptr);
        Qorv::Controls::config_init(0, kRemoteTable);
        lib_gui_init();
        Qorv::ScreenManager::Init();
        // CreateChild builds widgets through these creators, so both must be registered before the
        // first window is added. The casts in _addWindow rely on these exact classes.
        Qorv::WidgetFactory::Instance().RegisterCreator(Widget::kTypeLabel, &BenchLeaf::Create);
        Qorv::WidgetFactory::Instance().RegisterCreator(Widget::kTypePacking, &BenchRow::Create);
        Qorv::ScreenManager& screens = Qorv::ScreenManager::Instance();
        screens.SetConsoleController(0);
        screens.SetControllerConfig(Qorv::UserInputControllerConfig{{0, 0, 1, 8, 1, 11, 10}});

        mpPage = Qorv::Texture::Create();
        Qorv::Raster* raster = Qorv::Raster::Create();
        raster->Allocate(32, 32, 1, Qorv::ColorFormat::kR8G8B8A8, 0, Qorv::Raster::kPoolDefault);
        mpPage->SetRaster(raster);
        raster->RemoveRef();
        Qorv::Tools::MetricsWriter metrics;
        // Ten 8 x 8 images, three to a row, fit the 32 x 32 page: image 4 lies at (8, 8) and image
        // 9 at (0, 24). The windows' backgrounds take the first nine, the leaves image 9.
        for (int i = 0; i < 10; ++i)
            metrics.Image(i, (i % 3) * 8, (i / 3) * 8, 8, 8);
        mBank.Create(metrics.Text().c_str(), &mpPage, 1);

        for (unsigned i = 0; i < kWindows; ++i)
            _addWindow(i);
        screens.Update(1.0f / 30.0f); // shown: the queues flushed, everything placed once
    }
    ~SScreens()
    {
        // Teardown order matters: the windows go while the manager, and the bank their sprites
        // use, still exist. The creators are then unregistered, and the bank goes before its page.
        mWindows.clear();
        Qorv::ScreenManager::Shutdown();
        Qorv::WidgetFactory::Instance().RegisterCreator(Widget::kTypeLabel, nullptr);
        Qorv::WidgetFactory::Instance().RegisterCreator(Widget::kTypePacking, nullptr);
        mBank.Destroy();
        mpPage->RemoveRef();
        // Pending commands are flushed while the context and the counting backend are still in
        // place, since mGpu dies with this object.
        Gx::Flush();
        Qorv::RenderContext::SetCurrent(mpPrevious);
        Gx::SetBackend(nullptr);
        Gx::Shutdown();
    }

    void _addWindow(unsigned i)
    {
        mWindows.push_back(std::make_unique<TopLevelWidget>("bench"));
        TopLevelWidget* top = mWindows.back().get();
        for (uint32_t piece = 0; piece < TopLevelWidget::kBackgroundCount; ++piece)
            top->SetBackgroundSprite(static_cast<TopLevelWidget::BackgroundSpriteId>(piece), &mBank, piece);
        top->SetBorder(4, 4);
        // Four columns by five rows; i / 4 is an integer division, so window 19 sits at (480,
        // 384). A window of 150 x 80 fits its 160 x 96 cell, so no two overlap.
        top->SetOffset(float(i % 4) * 160.0f, float(i / 4) * 96.0f);
        top->SetWidth(150);
        top->SetHeight(80);
        const float fade[2] = {0.0f, 0.25f};
        top->SetTransitionParams(TopLevelWidget::kTransitionFade, fade);
        Widget* row = top->CreateChild(Widget::kTypePacking, "row");
        for (unsigned leaf = 0; leaf < kLeaves; ++leaf)
        {
            // The casts are unchecked and hold only while the factory makes a BenchRow for
            // kTypePacking and a BenchLeaf for kTypeLabel.
            BenchLeaf* w = static_cast<BenchLeaf*>(
                static_cast<Qorv::ContainerWidget*>(row)->CreateChild(Widget::kTypeLabel, "leaf"));
            w->SetWidth(12);
            w->SetHeight(12);
            w->mSprite.SetSprite(&mBank, 9);
        }
        // The window is handed over once its whole tree is built. mWindows keeps ownership, so the
        // manager works with a pointer that must stay valid until the destructor clears the
        // vector.
        Qorv::ScreenManager::Instance().Manage(top, Qorv::ScreenManager::kPositionBack);
    }
};

// Each iteration times two spans over the same sprites: the manager's update and render, then a
// bare RenderSprites. Setup and warm-up stay outside the loop, so their allocations and first
// placements are not counted.
void BM_GuiScreens20x10(benchmark::State& state)
{
    SScreens screens;
    Qorv::ScreenManager& manager = Qorv::ScreenManager::Instance();
    Qorv::ResourceRenderer* renderer = manager.GetRenderer();
    // Twenty steps of 1/30 s cover about 0.67 s, well beyond the 0.25 given in the transition
    // parameters.
    for (int warm = 0; warm < 20; ++warm) // every fade finished, every layer sorted
    {
        manager.Update(1.0f / 30.0f);
        manager.Render();
        Gx::Flush();
    }
    double frameSeconds = 0.0, drawSeconds = 0.0;
    // The allocation counts bracket the whole loop, so they also take in the bare draw and both
    // flushes, not just the manager's frame.
    const uint64_t engineBefore = Qorv::Memory::GetAllocationCount();
    const uint64_t hostBefore = guHostNews.load(std::memory_order_relaxed);
    for (auto _ : state)
    {
        auto start = std::chrono::steady_clock::now();
        manager.Update(1.0f / 30.0f);
        manager.Render();
        frameSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // The flush stays outside both timed spans, so neither pays for it and the second draw
        // does not start with the first one's commands pending.
        Gx::Flush();
        // The same resources drawn straight through the renderer.
        start = std::chrono::steady_clock::now();
        renderer->GetSpriteRenderer()->RenderSprites(false, nullptr);
        drawSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        Gx::Flush();
    }
    const uint64_t engine = Qorv::Memory::GetAllocationCount() - engineBefore;
    const uint64_t host = guHostNews.load(std::memory_order_relaxed) - hostBefore;
    // Falls back to 1 so that the divisions below hold even when no iteration ran.
    const double n = state.iterations() ? double(state.iterations()) : 1.0;
    state.counters["frame_us"] = 1e6 * frameSeconds / n;
    state.counters["draw_us"] = 1e6 * drawSeconds / n;
    // The figure to hold against the target of 2: 30 us for the frame and 20 us for the bare draw
    // give 1.5.
    state.counters["frame_over_draw"] = drawSeconds > 0.0 ? frameSeconds / drawSeconds : 0.0;
    // Expected to be 340: 20 windows with 9 background pieces and 8 leaf sprites each.
    state.counters["sprites"] = double(renderer->GetSpriteRenderer()->GetObjectCount());
    // Describes the most recent draw, which is the bare one of the last iteration, not a sum over
    // the run.
    state.counters["draw_calls"] = double(renderer->GetSpriteRenderer()->GetLastDrawCalls());
    state.counters["engine_allocs"] = double(engine) / n;
    state.counters["host_news"] = double(host) / n;
}
BENCHMARK(BM_GuiScreens20x10)->Unit(benchmark::kMicrosecond);

} // namespace
