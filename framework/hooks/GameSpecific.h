#pragma once
// The game's hooks into the framework: start-up parameters and sizes, the
// steps around level loads, flushes and drawing, and the network reactions.
// Every member is static; the framework calls them by name.
#include "engine/core/system/TimeSync.h"
#include "framework/hud/CHudManager.h"
#include "framework/main/Game.h"

namespace Qorv {
class AllocatorBase;
}

class GameSpecific {
public:
    // Start-up
    static void GetInitializationParameters(Game::InitializationParameters& params);
    static void SetupMemoryLayout(); // fills the region table
    static void PostInit();          // the game's own start-up, after the framework's
    static void InitProductIDAndRating() {}
    static const char* GetProductID() { return "RAZI00000"; }
    static unsigned int GetPacketTypeCount() { return 29; }
    static bool AreButtonsSwapped() { return false; }
    // The shared node allocator of untyped linked lists: a pool of 5000 nodes
    // that overflows to the heap, on the token "GlobalLinkedListPool". Created
    // on the first call; later calls return the same allocator.
    static Qorv::AllocatorBase* GetGlobalLinkedListAllocator();

    // Sizes and rates
    static unsigned int GetSimTickCap() { return 2; }
    static float GetGameFrameLength() { return Qorv::TimeSync::kGameTickLength; }
    static float GetPhysicsFrameLength() { return 0.0f; }
    static void GetMaxCamerasAndViews(unsigned int& cameras, unsigned int& views)
    {
        cameras = 100;
        views = 2;
    }
    static unsigned int GetNumUpdatePhases() { return 1; }
    static unsigned int GetHudLayerMaxSprites(CHudManager::EHudLayer layer)
    {
        return layer == CHudManager::kLayer1 ? 32 : 512;
    }
    static void GetConversationButtons(unsigned int& skipLine, unsigned int& skipConversation)
    {
        skipLine = 0;
        skipConversation = 3;
    }
    static unsigned int GetMaxGameObjectNodes() { return 15500; }
    static unsigned int GetSoundPoolSize() { return 0; }

    // Frame
    static void ControlsUpdate();
    static void PostRender();
    static bool IsSavingEnabled();

    // Level loads and flushes
    static const char* GetLoadingScreenFilename(); // empty while the current stream is the start-up stream
    static void OnLoadingScreenInit() {}
    static void OnLoadingScreenDone() {}
    static void PreLoadStream(bool full);
    static void PostLoadStream(bool full);
    static void PreInitPlacedObjects();
    static void PostInitPlacedObjects();
    static void PostLevelLoad(bool full);
    static void FlushLevel(bool full);

    // Network
    static void JoinFailed(bool full);
    static void NetworkGameLost();
    static void NetworkGameTimeout();
    static void NetworkLost(int reason);
    static void OnNetworkGameStart() {}
    static void PlayerLeft(unsigned short id);
};
