#pragma once
// The game's hooks into the framework: start-up parameters and sizes, the
// steps around level loads, flushes and drawing, and the network reactions.
// Every member is static; the framework calls them by name and the game
// defines them all, so the framework carries no fact about any one game.
#include "engine/collision/PhysicsManager.h"
#include "framework/hooks/SInitializationParameters.h"

namespace Qorv {
class AllocatorBase;
}

class GameSpecific
{
public:
    // Start-up
    static void GetInitializationParameters(SInitializationParameters& params);
    static void SetupMemoryLayout(); // fills the region table
    static void PostInit();          // the game's own start-up, after the framework's
    static void InitProductIDAndRating();
    static const char* GetProductID();
    static unsigned int GetPacketTypeCount(); // network packet types
    static bool AreButtonsSwapped();
    // The shared node allocator of untyped linked lists. Created on the first
    // call; later calls return the same allocator.
    static Qorv::AllocatorBase* GetGlobalLinkedListAllocator();

    // Sizes and rates
    static unsigned int GetSimTickCap();  // simulation steps per frame at most, outside network games
    static float GetGameFrameLength();    // seconds
    static float GetPhysicsFrameLength(); // seconds; the physics poll granularity
    // The game's settings of every new physics world, made just before it is built.
    static void GetWorldPhysicsParameters(PhysicsWorldInfo* info);
    static void GetMaxCamerasAndViews(unsigned int& cameras, unsigned int& views);
    static unsigned int GetNumUpdatePhases();
    static unsigned int GetHudLayerMaxSprites(unsigned int layer); // a CHudManager::EHudLayer
    static void GetConversationButtons(unsigned int& skipLine, unsigned int& skipConversation);
    static unsigned int GetMaxGameObjectNodes();
    static unsigned int GetSoundPoolSize();

    // Rendering
    // Creates the render context from the game's settings, initialises it and
    // makes it current; sets the shadow limits and the logical pixel scale.
    static void InitRenderContext();
    // Before the render world's queue flush that follows render phases 1 and 2.
    static void PreRenderQueued();
    // Blob shadows drawn in one frame at most.
    static const unsigned int gu_MAX_BLOB_SHADOWS;

    // Frame
    static void ControlsUpdate();
    static void PostRender();
    static bool IsSavingEnabled();
    // The frame loop has ended (the frame limit, or the window closed): the
    // game's debug output of what it holds at that moment.
    static void LogRunEnd();
    // The music's mood, 0 (calm) to 4, driven by the heat level or by scripts.
    enum EMoodControlSource : int
    {
        kMoodControlHeat = 0,
        kMoodControlScript = 1
    };
    // Stores the source and resets the level to 0.
    static void SetMoodControlSource(EMoodControlSource source);
    static EMoodControlSource GetMoodControlSource();
    // Unclamped: reading the level clamps what they leave.
    static void IncreaseMoodLevel();
    static void DecreaseMoodLevel();
    static void SetMoodLevel(int level);
    // Under the heat source, the heat level first; then clamped to 0..4 and stored.
    static int GetMoodLevel();
    // The controller that script vibration calls act on.
    static void SetCurrentLuaControllerId(int id);
    static int GetCurrentLuaControllerId();

    // Level loads and flushes
    static const char* GetLoadingScreenFilename(); // "" shows no loading screen
    static void OnLoadingScreenInit();
    static void OnLoadingScreenDone();
    static void PreLoadStream(bool full);
    static void PostLoadStream(bool full);
    static void PreInitPlacedObjects();
    static void PostInitPlacedObjects();
    static void PostLevelLoad(bool full);
    static void FlushLevel(bool full);
    // Sizes the local players' views for the frame buffer and player count.
    static void SetupScreenLayout();
    static void SetupScreenLayoutFor(unsigned int width, unsigned int height);
    // The HUD stream for the screen shape and the ini's number of local players.
    static const char* GetHudStreamName();
    static void LoadHudStream();

    // Front end
    static void OnShellInit();   // the shell game mode's start
    static void ReturnToShell(); // a full load of the shell stream for the screen shape

    // Network
    static void JoinFailed(bool full);
    static void NetworkGameLost();
    static void NetworkGameTimeout();
    static void NetworkLost(int reason);
    static void OnNetworkGameStart();
    static void PlayerLeft(unsigned short id);
};

// A lost remote opens the disconnect box (an ini key); true at start-up.
extern bool gbPauseOnDisconnect;
