#pragma once
// The screen drawn on its own thread while a level loads: a picture with a
// progress bar and a small flip-book animation (style 0), or a looping video
// (style 1). Its settings are class-wide, because only one loading screen
// exists at a time. A loading-screen stream holds one "CLoadingScreen" record
// whose properties fill them; its object is a placeholder.
//
// The thread draws only while the system status is 0 (the error screen owns
// the picture otherwise) and is joined by Destroy before anything it draws
// with is released.
#include "framework/object/PlaceableClass.h"

#include <cstdint>

namespace Qorv {
class KernelEvent;
class Sprite;
class SpriteBank;
class SpriteRenderer;
class Thread;
} // namespace Qorv

class CLoadingScreen
{
public:
    enum EStyle
    {
        kStylePicture = 0,
        kStyleVideo = 1
    };
    static constexpr unsigned kMaxTextureDictionaries = 4;
    static constexpr unsigned kWakeMilliseconds = 50;

    // The class-wide properties, in a 640 x 480 frame, with their defaults.
    struct SSettings
    {
        int miStyle = kStylePicture;
        char mszVideoName[32] = {};
        void* mpSpriteBankObject = nullptr; // "Sprite Bank": the stream's object that holds the bank
        // The bank drawn from: the "Sprite Bank" object's, found when the
        // screen links; without one the picture is its bar alone.
        Qorv::SpriteBank* mpSpriteBank = nullptr;
        int miBarX = 0, miBarY = 0, miBarWidth = 0, miBarHeight = 0;
        int miFlipBookStart = 0, miFlipBookCount = 0, miFlipBookRefreshMs = 0;
        int miFlipBookX = 0, miFlipBookY = 0, miFlipBookWidth = 0, miFlipBookHeight = 0;
        int miLoopBegin = 0, miLoopEnd = 0;
    };
    static SSettings sSettings;

    static void SetFileName(const char* name); // null clears it
    static const char* GetFileName() { return sszFileName; }
    static void ClearFileName() { sszFileName[0] = '\0'; }

    // Records a texture dictionary loaded with the loading-screen stream; a
    // fifth is refused (false, logged) and stays with its loader.
    static bool OnTextureDictionaryLoaded(unsigned int handle);
    static unsigned GetTextureDictionaryCount() { return suDictionaryCount; }

    // Where the thread reads the load progress (percent; below 0 while there
    // is no goal yet) and the system status; null sources (the default) read
    // the loader's progress and the kernel's status.
    static void SetProgressSource(int (*source)());
    static void SetSystemStatusSource(unsigned (*source)());

    QORV_CLASS_PROPERTY_LIST(CLoadingScreen)

    // The class factory of the loading-screen stream's one object: a
    // placeholder, since the settings are class-wide. Each one starts from
    // the defaults. Destroy drops it.
    static void* CreateLoadingScreen();
    // After the stream's objects are linked: resolves "Sprite Bank". False
    // when the stream made no loading screen.
    static bool Link();
    static void Init();    // starts the screen for the configured style
    static void Destroy(); // stops and joins the thread, then releases everything
    static bool IsRunning() { return spThread != nullptr; }

    // The picture's renderer and sprites, as Init makes them for style 0, without the thread.
    static void _initPicture();
    // One pass of the picture thread without its sleep (the thread runs it every 50 ms).
    static void _pictureStep();
    // Bar width in pixels of the 640 x 480 frame: width x percent / 100, at least 1.
    static int _barWidth();
    static unsigned GetFlipBookOffset() { return suFlipBookOffset; }
    static const Qorv::Sprite* GetBarSprite() { return spBar; }
    static const Qorv::Sprite* GetFlipBookSprite() { return spFlipBook; }
    static const Qorv::SpriteRenderer* GetRenderer() { return spRenderer; }
    // Frames shown since the last Init; any thread may read it.
    static unsigned GetFramesDrawn();

    static char sszFileName[256];

private:
    static void _testForHomeButton();
    static int _pictureThread(void*);
    static int _videoThread(void*);

    static unsigned suDictionaryCount;
    static unsigned suFlipBookOffset;
    static Qorv::SpriteRenderer* spRenderer;
    static Qorv::Sprite* spBackground;
    static Qorv::Sprite* spBar;
    static Qorv::Sprite* spFlipBook;
    static Qorv::Thread* spThread;
    static Qorv::KernelEvent* spStopEvent;
};
