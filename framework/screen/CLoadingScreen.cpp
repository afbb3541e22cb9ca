/*
 * Shows a picture or a video from a separate thread while a load goes on. A stream fills the
 * class-wide settings through registered properties, Link finds the sprite bank, Init starts the
 * thread for the chosen style, and Destroy joins that thread before freeing what it used.
 * Settings, sprites and the stop event are statics shared with the drawing thread without a lock,
 * so they are set up before it starts. The picture thread skips its pass while the system status
 * is not 0; the video thread instead tries to acquire the render context for each frame.
 */
#include "framework/screen/CLoadingScreen.h"

#include "engine/2d/Sprite.h"
#include "engine/2d/SpriteBank.h"
#include "engine/2d/SpriteRenderer.h"
#include "engine/core/asset/LoadProgress.h"
#include "engine/core/memory/Memory.h"
#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/types/EnumProperty.h"
#include "engine/core/property/types/InstanceProperty.h"
#include "engine/core/property/types/InstancePropertyLinker.h"
#include "engine/core/property/types/IntProperty.h"
#include "engine/core/system/Kernel.h"
#include "engine/core/system/KernelEvent.h"
#include "engine/core/system/StopWatch.h"
#include "engine/core/system/Thread.h"
#include "engine/gfx/device/Color.h"
#include "engine/gfx/device/RenderContext.h"
#include "engine/gfx/texture/Raster.h"
#include "engine/gfx/texture/RasterManager.h"
#include "engine/input/InputDevices.h"
#include "framework/media/VideoManager.h"
#include "framework/screen/HomeMenu.h"
#include "framework/windows/CSpriteBank.h"
#include "platform/Log.h"

#include <atomic>
#include <climits>
#include <cstring>

namespace {

// Host threads need more stack than the console's 4 KiB; GL drivers run on it.
constexpr unsigned kPictureStack = 256 * 1024;
constexpr unsigned kVideoStack = 1024 * 1024;
constexpr unsigned kVideoWakeMilliseconds = 3;

Qorv::Memory::Token gLoadScreenToken(Qorv::Memory::kTemporary, "LoadScreen", 0, 0);

// The first suDictionaryCount entries are valid; each stands for one reference that Destroy gives
// back.
unsigned gaDictionaries[CLoadingScreen::kMaxTextureDictionaries];
// Its address serves as the created object: the factory returns it and Link hands the same address
// to the linker.
unsigned char gPlaceholder = 0;
bool gbCreated = false; // the stream being loaded made a loading screen
// Atomic because the picture thread adds to it while other threads may read it. Relaxed order is
// enough, since no other data is published through the count.
std::atomic<unsigned> guFramesDrawn{0};
int (*gpProgressSource)() = nullptr;
unsigned (*gpStatusSource)() = nullptr;
Qorv::StopWatch gFlipTimer;
// Kept apart from sSettings.miStyle, which a new stream can reset before Destroy runs; -1 means
// nothing was started.
int gStyle = -1; // the style the running screen was started with
// Marks a pause made by the video thread, so that it pauses once per interruption and resumes only
// a pause of its own.
bool gbVideoPausedHere = false;

unsigned systemStatus()
{
    return gpStatusSource ? gpStatusSource() : Qorv::Kernel::GetSystemStatus();
}

// A goal of 0 leaves nothing to measure against and gives -1, which _barWidth turns into a bar one
// pixel wide. A custom source may report the same with a negative value.
int loadPercent()
{
    if (gpProgressSource)
        return gpProgressSource();
    return Qorv::LoadProgress::GetGoal() == 0 ? -1 : static_cast<int>(Qorv::LoadProgress::GetProgressPercentage());
}

// Maps a coordinate of the 640 x 480 layout to the real frame buffer: 64 on a frame 1280 pixels
// wide becomes 64 / 640 * 1280 = 128. The division is done in float, so small values do not drop
// to 0.
float frameScale(int value, unsigned frame, float logical)
{
    return static_cast<float>(value) / logical * static_cast<float>(frame);
}

// Draws and shows one picture frame. Without a current context it returns early, and that pass is
// not counted.
void drawFrame(Qorv::SpriteRenderer* renderer)
{
    Qorv::RenderContext* context = Qorv::RenderContext::smpCurrent;
    if (!context)
        return;
    context->BeginFrame();
    context->Clear(Qorv::Color(0, 0, 0, 0));
    renderer->RenderSprites(false, nullptr);
    HomeMenu::RenderIconIfDisplayed();
    context->EndFrame();
    // The copy colour stays set after this thread ends; the game's frames
    // count on opaque black.
    context->Clear(Qorv::Color(0, 0, 0, 255));
    context->SwapBuffers();
    guFramesDrawn.fetch_add(1, std::memory_order_relaxed);
}

} // namespace

QORV_REGISTER_CLASS(CLoadingScreen, CLoadingScreen::CreateLoadingScreen, nullptr)
QORV_REGISTER_PROPERTY_LIST(CLoadingScreen)

CLoadingScreen::SSettings CLoadingScreen::sSettings;
char CLoadingScreen::sszFileName[256] = {};
unsigned CLoadingScreen::suDictionaryCount = 0;
unsigned CLoadingScreen::suFlipBookOffset = 0;
Qorv::SpriteRenderer* CLoadingScreen::spRenderer = nullptr;
Qorv::Sprite* CLoadingScreen::spBackground = nullptr;
Qorv::Sprite* CLoadingScreen::spBar = nullptr;
Qorv::Sprite* CLoadingScreen::spFlipBook = nullptr;
Qorv::Thread* CLoadingScreen::spThread = nullptr;
Qorv::KernelEvent* CLoadingScreen::spStopEvent = nullptr;

void CLoadingScreen::SetFileName(const char* name)
{
    // Null is handled first because strncpy must not be given a null source.
    if (!name)
    {
        sszFileName[0] = '\0';
        return;
    }
    std::strncpy(sszFileName, name, sizeof(sszFileName) - 1);
    // strncpy writes no terminator when the name has 255 or more characters for the 255 bytes it
    // may fill, so the last byte is set by hand; longer names are cut.
    sszFileName[sizeof(sszFileName) - 1] = '\0';
}

// On true the reference belongs to the loading screen until Destroy. A refused handle leaves the
// count as it was, so the four already kept stay valid.
bool CLoadingScreen::OnTextureDictionaryLoaded(unsigned int handle)
{
    if (suDictionaryCount >= kMaxTextureDictionaries)
    {
        Qorv::Log::Warning("CLoadingScreen", "texture dictionary %u is one more than the %u a loading screen keeps",
                           handle, kMaxTextureDictionaries);
        return false;
    }
    gaDictionaries[suDictionaryCount++] = handle;
    return true;
}

// Registers the addresses of the fields in sSettings, so values from the stream land directly in
// the static that the screen reads. CreateLoadingScreen may assign fresh defaults at any point
// before that, because it overwrites the same object and the addresses stay good.
void CLoadingScreen::InitPropertyList()
{
    using Qorv::EnumProperty;
    using Qorv::IntProperty;
    using Qorv::Game::InstanceProperty;
    Qorv::PropertyList& l = sPropertyList;
    SSettings& s = sSettings;
    // 0 picture, progress bar and flip book; 1 video.
    // Another style shows nothing.
    l.AddNewEnumPropertyAt("Load Screen Style", &s.miStyle, Qorv::PropertyValues::Range(0, 1),
                           Qorv::Property::kTakeOthers);
    l.AddNewStringPropertyAt("FMV Name (for FMV style)", s.mszVideoName, sizeof(s.mszVideoName));
    l.AddNewPropertyAt(InstanceProperty::kTypeId, "Sprite Bank", &s.mpSpriteBankObject);
    l.AddNewPropertyAt(IntProperty::kTypeId, "Loading Bar X", &s.miBarX);
    l.AddNewPropertyAt(IntProperty::kTypeId, "Loading Bar Y", &s.miBarY);
    l.AddNewPropertyAt(IntProperty::kTypeId, "Loading Bar Width", &s.miBarWidth);
    l.AddNewPropertyAt(IntProperty::kTypeId, "Loading Bar Height", &s.miBarHeight);
    l.AddNewPropertyAt(IntProperty::kTypeId, "FlipBook Start Index", &s.miFlipBookStart);
    l.AddNewPropertyAt(IntProperty::kTypeId, "FlipBook Count", &s.miFlipBookCount);
    l.AddNewPropertyAt(IntProperty::kTypeId, "FlipBook Refresh (ms)", &s.miFlipBookRefreshMs);
    l.AddNewPropertyAt(IntProperty::kTypeId, "FlipBook X", &s.miFlipBookX);
    l.AddNewPropertyAt(IntProperty::kTypeId, "FlipBook Y", &s.miFlipBookY);
    l.AddNewPropertyAt(IntProperty::kTypeId, "FlipBook Width", &s.miFlipBookWidth);
    l.AddNewPropertyAt(IntProperty::kTypeId, "FlipBook Height", &s.miFlipBookHeight);
    l.AddNewPropertyAt(IntProperty::kTypeId, "Loop Begin Frame", &s.miLoopBegin);
    l.AddNewPropertyAt(IntProperty::kTypeId, "Loop End Frame", &s.miLoopEnd);
    if (!l.AllAdded())
        Qorv::Log::Error("CLoadingScreen", "not every property of the loading screen could be registered");
    // The classes its references take: the linker drops an object of another class.
    const Qorv::Game::InstanceProperty::SObjectClass takes[] = {
        {"Sprite Bank", "CSpriteBank"},
    };
    Qorv::Game::InstanceProperty::SetObjectClasses(sPropertyList, "CLoadingScreen", takes);
}

// A stream that leaves a property out gets its default, not the value of the
// loading screen before.
void* CLoadingScreen::CreateLoadingScreen()
{
    // This also clears the two sprite bank pointers, so Destroy has to run for the previous screen
    // first; otherwise its bank object would no longer be found and marked for death.
    sSettings = SSettings();
    gbCreated = true;
    return &gPlaceholder;
}

bool CLoadingScreen::Link()
{
    // The flag is set by the factory and cleared by Destroy, so settings left from an earlier
    // stream are not mistaken for a new screen.
    if (!gbCreated)
    {
        Qorv::Log::Warning("CLoadingScreen", "the stream holds no \"CLoadingScreen\" record");
        return false;
    }
    // The order matters: linking resolves the "Sprite Bank" reference into mpSpriteBankObject, and
    // the next line reads the bank from that object.
    Qorv::InstancePropertyLinker::LinkObject(&gPlaceholder);
    sSettings.mpSpriteBank = CSpriteBank::BankOf(sSettings.mpSpriteBankObject);
    return true;
}

unsigned CLoadingScreen::GetFramesDrawn()
{
    return guFramesDrawn.load(std::memory_order_relaxed);
}

// The drawing thread reads this pointer without a lock, so set it before Init. The function itself
// is then called from that thread.
void CLoadingScreen::SetProgressSource(int (*source)())
{
    gpProgressSource = source;
}

void CLoadingScreen::SetSystemStatusSource(unsigned (*source)())
{
    gpStatusSource = source;
}

// With a width of 200, 45 percent gives 200 * 45 / 100 = 90. A negative percentage, 0 percent and
// a width of 0 or less all end at 1, so the bar is never empty.
int CLoadingScreen::_barWidth()
{
    const int percent = loadPercent();
    if (percent < 0)
        return 1;
    // In 64 bits: a width from data times a percentage may not fit an int.
    const long long width = static_cast<long long>(sSettings.miBarWidth) * percent / 100;
    if (width < 1)
        return 1;
    return width > INT_MAX ? INT_MAX : static_cast<int>(width);
}

// Builds the renderer and three sprites from the settings and overwrites the static pointers
// without freeing them, so Destroy must come between two calls. It sets gStyle itself because it
// can also be called without Init.
void CLoadingScreen::_initPicture()
{
    gStyle = kStylePicture;
    unsigned int width, height;
    Qorv::RenderContext::GetFrameBufferDimensions(width, height);
    const Qorv::SpriteBank* bank = sSettings.mpSpriteBank;
    spRenderer = new (&gLoadScreenToken) Qorv::SpriteRenderer("LoadingScreen", 3, false);
    Qorv::RenderContext* context = Qorv::RenderContext::GetCurrent();
    Qorv::Raster* frame = context ? context->GetFrameBuffer(Qorv::RenderContext::kBufferFront) : nullptr;
    spRenderer->SetRenderTargetColorRaster(frame);
    // The raster came with a reference, which is given back once the renderer has been handed the
    // raster. A missing context or frame buffer leaves nothing to release.
    if (frame)
        frame->RemoveRef();
    suFlipBookOffset = 0;
    spBackground = new Qorv::Sprite();
    spBar = new Qorv::Sprite();
    spFlipBook = new Qorv::Sprite();
    const Qorv::Color white(255, 255, 255, 255);
    // Sprites and definitions run in parallel: the bank's definition 0 is the background, 1 the
    // bar, and the flip book begins at its configured start index.
    Qorv::Sprite* sprites[3] = {spBackground, spBar, spFlipBook};
    const unsigned definitions[3] = {0, 1, static_cast<unsigned>(sSettings.miFlipBookStart)};
    bool found[3] = {};
    for (int i = 0; i < 3; ++i)
    {
        // Without a bank the result stays false and InitSprite is not called; alignment and colour
        // are still set, since the bar is drawn either way.
        found[i] = bank && bank->InitSprite(definitions[i], sprites[i]) != 0;
        // Alignment (0, 2): the position names the top-left corner.
        sprites[i]->SetAlignment(Qorv::Sprite::kAlignLeft, Qorv::Sprite::kAlignTop);
        sprites[i]->SetColor(white);
    }
    spBackground->SetPosition(0.0f, 0.0f);
    spBackground->SetWidth(static_cast<float>(width));
    spBackground->SetHeight(static_cast<float>(height));
    spBar->SetPosition(frameScale(sSettings.miBarX, width, 640.0f), frameScale(sSettings.miBarY, height, 480.0f));
    // One pixel until the first _pictureStep sets the width from the progress.
    spBar->SetWidth(1.0f);
    spBar->SetHeight(frameScale(sSettings.miBarHeight, height, 480.0f));
    spFlipBook->SetPosition(frameScale(sSettings.miFlipBookX, width, 640.0f),
                            frameScale(sSettings.miFlipBookY, height, 480.0f));
    spFlipBook->SetWidth(frameScale(sSettings.miFlipBookWidth, width, 640.0f));
    spFlipBook->SetHeight(frameScale(sSettings.miFlipBookHeight, height, 480.0f));
    // A picture or flip-book frame the bank does not have is left out rather
    // than drawn as a white block; the bar is drawn plain without its sprite.
    for (int i = 0; i < 3; ++i)
        if (found[i] || sprites[i] == spBar)
            spRenderer->AddSprite(sprites[i]);
    gFlipTimer.Clear();
    gFlipTimer.Start();
}

// Stops at the first channel with the button down. The icon is asked for only while hidden, so
// holding the button does not request it again while it shows.
void CLoadingScreen::_testForHomeButton()
{
    for (int channel = 0; channel < Qorv::Controls::kRemoteChannels; ++channel)
    {
        if (Qorv::Controls::IsRemoteHomeDown(channel))
        {
            // The menu cannot open during a load; the icon says so.
            if (HomeMenu::m_IconState == HomeMenu::kIconHidden)
                HomeMenu::DisplayIcon();
            return;
        }
    }
}

void CLoadingScreen::_pictureStep()
{
    // Leaves before drawing or touching the sprites, so the error message stays on the display.
    // The flip timer keeps running meanwhile.
    if (systemStatus() != 0)
        return;
    _testForHomeButton();
    if (!spRenderer)
        return;
    spBar->SetWidth(static_cast<float>(_barWidth()));
    // Whole milliseconds, so that two 50 ms wakes are not "more than 100 ms" by a rounding error.
    const long elapsed = static_cast<long>(gFlipTimer.GetMilliSeconds());
    // The comparison is strict: with a refresh of 100 ms and wakes at 50, 100 and 150 ms, the
    // frame changes at 150.
    if (elapsed > sSettings.miFlipBookRefreshMs)
    {
        // With a count of 4 the offset runs 0, 1, 2, 3 and back to 0. A count of 0 or 1 keeps it
        // at 0. The definition shown is start plus offset, so start 2 and offset 3 give definition
        // 5.
        if (++suFlipBookOffset >= static_cast<unsigned>(sSettings.miFlipBookCount))
            suFlipBookOffset = 0;
        const Qorv::SpriteBank* bank = sSettings.mpSpriteBank;
        if (bank)
            bank->SetSpriteFromDef(spFlipBook, bank->GetSpriteDefinition(sSettings.miFlipBookStart + suFlipBookOffset));
        gFlipTimer.Clear();
        gFlipTimer.Start();
    }
    drawFrame(spRenderer);
}

// Init stores spStopEvent and spThread before it calls Start, because this loop uses both from its
// first pass. A stop request is noticed after the current step and sleep.
int CLoadingScreen::_pictureThread(void*)
{
    while (!spStopEvent->IsSet(0))
    {
        _pictureStep();
        spThread->Sleep(Qorv::Thread::kSleepMilliseconds, kWakeMilliseconds);
    }
    return 0;
}

// The video thread never waits for the picture: when the error screen holds
// the render context it pauses the video once and tries again.
int CLoadingScreen::_videoThread(void*)
{
    // The context is read once, at thread start. If there is none, the loop pauses the video and
    // draws nothing.
    Qorv::RenderContext* context = Qorv::RenderContext::smpCurrent;
    while (!spStopEvent->IsSet(1))
    {
        _testForHomeButton();
        VideoManager::Update(0.0333f);
        if (context && context->_tryAcquire())
        {
            // Resumes before drawing, and only when this thread made the pause.
            if (gbVideoPausedHere)
            {
                VideoManager::Resume();
                gbVideoPausedHere = false;
            }
            context->BeginFrame();
            context->Clear(Qorv::Color(0, 0, 0, 255));
            VideoManager::Render();
            HomeMenu::RenderIconIfDisplayed();
            context->EndFrame();
            context->SwapBuffers();
            // Released after the swap, so another thread cannot take the context in the middle of
            // a frame. Each successful _tryAcquire is paired with this call.
            context->_release();
        }
        else if (!gbVideoPausedHere)
        {
            VideoManager::Pause();
            gbVideoPausedHere = true;
        }
        spThread->Sleep(Qorv::Thread::kSleepMilliseconds, kVideoWakeMilliseconds);
    }
    return 0;
}

void CLoadingScreen::Init()
{
    // A running thread makes a second call do nothing, so its event and sprites are not replaced
    // while in use.
    if (spThread)
        return;
    // Progress and frame count are reset before the thread exists, so its first pass does not see
    // values of the previous load.
    Qorv::LoadProgress::Reset();
    guFramesDrawn.store(0, std::memory_order_relaxed);
    gStyle = sSettings.miStyle;
    if (gStyle == kStylePicture)
    {
        // The sprites must be complete before Start, since the thread draws them at once. A style
        // other than 0 or 1 takes neither branch and starts no thread.
        _initPicture();
        spStopEvent = new Qorv::KernelEvent();
        spThread = new Qorv::Thread(&_pictureThread, nullptr, kPictureStack);
        spThread->Start();
        spThread->SetPriority(Qorv::Thread::kPriorityLow);
    }
    else if (gStyle == kStyleVideo)
    {
        // An empty name queues no video, but the thread still runs and handles the home button.
        if (sSettings.mszVideoName[0])
            VideoManager::Queue(sSettings.mszVideoName, nullptr, -1.0f, nullptr, sSettings.miLoopBegin,
                                sSettings.miLoopEnd);
        gbVideoPausedHere = false;
        spStopEvent = new Qorv::KernelEvent();
        spThread = new (&gLoadScreenToken) Qorv::Thread(&_videoThread, nullptr, kVideoStack);
        spThread->Start();
    }
}

// Each part is tested on its own, so this also cleans up after _initPicture without a thread, or
// after a stream that was loaded but not started.
void CLoadingScreen::Destroy()
{
    if (spThread)
    {
        // Set, wait, then delete: the thread reads the event and its own thread object until it
        // returns, so neither may be freed earlier.
        spStopEvent->Set();
        spThread->WaitForCompletion();
        delete spThread;
        spThread = nullptr;
        delete spStopEvent;
        spStopEvent = nullptr;
    }
    // Comes after the join, when the video thread can no longer call VideoManager. It tests the
    // style that was started, not the current setting.
    if (gStyle == kStyleVideo)
        VideoManager::Flush();
    if (spRenderer)
    {
        Qorv::Sprite* sprites[3] = {spFlipBook, spBar, spBackground};
        for (Qorv::Sprite* sprite : sprites)
        {
            // Taken out of the renderer before deletion, so that the renderer holds no pointer to
            // a freed sprite.
            spRenderer->RemoveSprite(sprite);
            delete sprite;
        }
        spFlipBook = spBar = spBackground = nullptr;
        delete spRenderer;
        spRenderer = nullptr;
    }
    // The sprite-bank object belongs to the loading-screen stream: it stops
    // and goes with the frame's deferred deaths.
    if (CGameObject* bankObject = static_cast<CGameObject*>(sSettings.mpSpriteBankObject);
        bankObject && bankObject->GetAs(&CSpriteBank::s_ClassInfo))
    {
        bankObject->Disable();
        CGameObject::MarkObjectForDeath(bankObject);
    }
    // Cleared so that a second Destroy does not mark the same object again and the next picture
    // does not draw from a bank that is going away.
    sSettings.mpSpriteBank = nullptr;
    sSettings.mpSpriteBankObject = nullptr;
    gbCreated = false;
    // The textures are let go last, after the sprites and renderer that may draw with them.
    // Setting the count to 0 afterwards keeps a second call from dropping the references twice.
    for (unsigned i = 0; i < suDictionaryCount; ++i)
        Qorv::RasterManager::GetInstance()->RemoveRef(gaDictionaries[i], nullptr);
    suDictionaryCount = 0;
    gStyle = -1;
}
