#include "framework/screen/CLoadingScreen.h"

#include "engine/core/memory/Memory.h"
#include "engine/core/system/KernelEvent.h"
#include "engine/core/system/StopWatch.h"
#include "engine/core/system/Thread.h"
#include "engine/gfx/device/Color.h"
#include "engine/gfx/device/RenderContext.h"
#include "engine/gfx/texture/RasterManager.h"
#include "engine/gui/Sprite.h"
#include "engine/gui/SpriteBank.h"
#include "engine/gui/SpriteRenderer.h"
#include "engine/input/InputDevices.h"
#include "framework/media/VideoManager.h"
#include "framework/screen/HomeMenu.h"
#include "platform/Log.h"

#include <cstring>

namespace {

// Host threads need more stack than the console's 4 KiB; GL drivers run on it.
constexpr unsigned kPictureStack = 256 * 1024;
constexpr unsigned kVideoStack = 1024 * 1024;
constexpr unsigned kVideoWakeMilliseconds = 3;

Qorv::Memory::Token gLoadScreenToken(Qorv::Memory::kTemporary, "LoadScreen", 0, 0);

unsigned gaDictionaries[CLoadingScreen::kMaxTextureDictionaries];
unsigned char gPlaceholder = 0;
int (*gpProgressSource)() = nullptr;
unsigned (*gpStatusSource)() = nullptr;
Qorv::StopWatch gFlipTimer;
int gStyle = -1; // the style the running screen was started with
bool gbVideoPausedHere = false;

unsigned systemStatus()
{
    return gpStatusSource ? gpStatusSource() : 0;
}

float frameScale(int value, unsigned frame, float logical)
{
    return static_cast<float>(value) / logical * static_cast<float>(frame);
}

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
    context->SwapBuffers();
}

} // namespace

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
    if (!name)
    {
        sszFileName[0] = '\0';
        return;
    }
    std::strncpy(sszFileName, name, sizeof(sszFileName) - 1);
    sszFileName[sizeof(sszFileName) - 1] = '\0';
}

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

void* CLoadingScreen::CreateLoadingScreen()
{
    return &gPlaceholder;
}

bool CLoadingScreen::Link()
{
    if (sSettings.miStyle == kStylePicture && !sSettings.mpSpriteBank)
    {
        Qorv::Log::Warning("CLoadingScreen", "\"%s\" names no sprite bank; the picture shows nothing", sszFileName);
        return false;
    }
    return true;
}

void CLoadingScreen::SetProgressSource(int (*source)())
{
    gpProgressSource = source;
}

void CLoadingScreen::SetSystemStatusSource(unsigned (*source)())
{
    gpStatusSource = source;
}

int CLoadingScreen::_barWidth()
{
    const int percent = gpProgressSource ? gpProgressSource() : -1;
    if (percent < 0)
        return 1;
    const int width = sSettings.miBarWidth * percent / 100;
    return width > 0 ? width : 1;
}

void CLoadingScreen::_initPicture()
{
    gStyle = kStylePicture;
    unsigned int width, height;
    Qorv::RenderContext::GetFrameBufferDimensions(width, height);
    const Qorv::SpriteBank* bank = sSettings.mpSpriteBank;
    spRenderer = new (&gLoadScreenToken) Qorv::SpriteRenderer("LoadingScreen", 3, false);
    suFlipBookOffset = 0;
    spBackground = new Qorv::Sprite();
    spBar = new Qorv::Sprite();
    spFlipBook = new Qorv::Sprite();
    const Qorv::Color white(255, 255, 255, 255);
    Qorv::Sprite* sprites[3] = {spBackground, spBar, spFlipBook};
    const unsigned definitions[3] = {0, 1, static_cast<unsigned>(sSettings.miFlipBookStart)};
    for (int i = 0; i < 3; ++i)
    {
        if (bank)
            bank->SetSpriteFromDef(sprites[i], bank->GetSpriteDefinition(definitions[i]));
        // Alignment (0, 2): the position names the top-left corner.
        sprites[i]->SetAlignment(Qorv::Sprite::kAlignLeft, Qorv::Sprite::kAlignTop);
        sprites[i]->SetColor(white);
    }
    spBackground->SetPosition(0.0f, 0.0f);
    spBackground->SetWidth(static_cast<float>(width));
    spBackground->SetHeight(static_cast<float>(height));
    spBar->SetPosition(frameScale(sSettings.miBarX, width, 640.0f), frameScale(sSettings.miBarY, height, 480.0f));
    spBar->SetWidth(1.0f);
    spBar->SetHeight(frameScale(sSettings.miBarHeight, height, 480.0f));
    spFlipBook->SetPosition(frameScale(sSettings.miFlipBookX, width, 640.0f),
                            frameScale(sSettings.miFlipBookY, height, 480.0f));
    spFlipBook->SetWidth(frameScale(sSettings.miFlipBookWidth, width, 640.0f));
    spFlipBook->SetHeight(frameScale(sSettings.miFlipBookHeight, height, 480.0f));
    // A frame the bank does not have is left out rather than drawn as a white block.
    for (Qorv::Sprite* sprite : sprites)
        if (sprite->GetDefinition())
            spRenderer->AddSprite(sprite);
    gFlipTimer.Clear();
    gFlipTimer.Start();
}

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
    if (systemStatus() != 0)
        return;
    _testForHomeButton();
    if (!spRenderer)
        return;
    spBar->SetWidth(static_cast<float>(_barWidth()));
    // Whole milliseconds, so that two 50 ms wakes are not "more than 100 ms" by a rounding error.
    const long elapsed = static_cast<long>(gFlipTimer.GetMilliSeconds());
    if (elapsed > sSettings.miFlipBookRefreshMs)
    {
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
    Qorv::RenderContext* context = Qorv::RenderContext::smpCurrent;
    while (!spStopEvent->IsSet(1))
    {
        _testForHomeButton();
        VideoManager::Update(0.0333f);
        if (context && context->_tryAcquire())
        {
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
    if (spThread)
        return;
    gStyle = sSettings.miStyle;
    if (gStyle == kStylePicture)
    {
        _initPicture();
        spStopEvent = new Qorv::KernelEvent();
        spThread = new Qorv::Thread(&_pictureThread, nullptr, kPictureStack);
        spThread->Start();
        spThread->SetPriority(Qorv::Thread::kPriorityLow);
    }
    else if (gStyle == kStyleVideo)
    {
        if (sSettings.mszVideoName[0])
            VideoManager::Queue(sSettings.mszVideoName, nullptr, -1.0f, nullptr, sSettings.miLoopBegin,
                                sSettings.miLoopEnd);
        gbVideoPausedHere = false;
        spStopEvent = new Qorv::KernelEvent();
        spThread = new (&gLoadScreenToken) Qorv::Thread(&_videoThread, nullptr, kVideoStack);
        spThread->Start();
    }
}

void CLoadingScreen::Destroy()
{
    if (spThread)
    {
        spStopEvent->Set();
        spThread->WaitForCompletion();
        delete spThread;
        spThread = nullptr;
        delete spStopEvent;
        spStopEvent = nullptr;
    }
    if (gStyle == kStyleVideo)
        VideoManager::Flush();
    if (spRenderer)
    {
        Qorv::Sprite* sprites[3] = {spFlipBook, spBar, spBackground};
        for (Qorv::Sprite* sprite : sprites)
        {
            spRenderer->RemoveSprite(sprite);
            delete sprite;
        }
        spFlipBook = spBar = spBackground = nullptr;
        delete spRenderer;
        spRenderer = nullptr;
    }
    // The sprite bank object belongs to the loading-screen stream's objects.
    sSettings.mpSpriteBank = nullptr;
    for (unsigned i = 0; i < suDictionaryCount; ++i)
        Qorv::RasterManager::GetInstance()->RemoveRef(gaDictionaries[i], nullptr);
    suDictionaryCount = 0;
    gStyle = -1;
}
