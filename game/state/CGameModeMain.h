#pragma once
// The main game mode: runs the game's managers in the fixed phases of the
// simulation, builds the players and their sound listeners, reacts to pauses
// and cutscenes, ducks the music while humans are hypnotised and counts the
// play time. At most one lives; it is the framework's game mode and spMain.
//
// spMain and the named-object getters but GetZethParams are defined in
// state/CGameModeMainData.cpp for the rooms below main; the rest in
// main/CGameModeMain.cpp.
#include "framework/state/CGameMode.h"

#include <cstddef>
#include <cstdint>

#include "framework/object/PlaceableClass.h"

class CNamedObject;
class CParamBlockZeth;
class CLocator;
class CPickupManager;
class CSound;

class CGameModeMain : public CGameMode
{
public:
    static constexpr uint8_t kFlagHypnotizeSoundEnabled = 0x40;
    static constexpr uint8_t kFlagTeleportListeners = 0x80;

    enum EListenerMode : int
    {
        kListenerPlayer = 0,
        kListenerCamera = 1,
        kListenerIGCCamera = 2,
    };

    CGameModeMain();
    ~CGameModeMain() override;
    bool Link() override;
    void Init() override;
    void DeInit() override;
    void PerCameraPreRender(int view, Qorv::Camera* camera) override;
    void Render() override;
    void SystemTickUpdate() override;
    void PreCollideUpdate(float dt) override;
    void PostCollideUpdate(float dt) override;
    void GameRunUpdate(float dt) override;
    void PostObjectInit() override;
    void BeginSuspendGameplay() override;
    void EndSuspendGameplay() override;
    void BeginCutscene() override;
    void EndCutscene() override;
    void EnteringPauseMode() override;
    void ExitingPauseMode() override;
    void EnteringSimPauseMode() override;
    void ExitingSimPauseMode() override;

    static void* operator new(std::size_t size);
    static void operator delete(void* block);

    QORV_CLASS_PROPERTY_LIST(CGameModeMain)

    // The avatars' archetypes and parameter blocks: a property when set, else
    // the registered object of the fixed name; null when there is none.
    CNamedObject* GetZethAnimObjectArchetype() const;
    void* GetAltZethAnimObjectArchetype() const { return mpAltZethArchetype; }
    void* GetIGCZethAnimObjectArchetype() const { return mpIGCZethArchetype; }
    void* GetAltIGCZethAnimObjectArchetype() const { return mpAltIGCZethArchetype; }
    CNamedObject* GetZethParamBlock() const;
    // The same block as the alien's tuning block; null when it is none or of another class.
    CParamBlockZeth* GetZethParams() const;
    static CNamedObject* GetUfoAnimObjectArchetype();
    static CNamedObject* GetUfoParamBlock();
    static CNamedObject* GetGorboAnimObjectArchetype();
    static CNamedObject* GetGorboParamBlock();
    void* GetGorboWorkerAnimObjectArchetype() const { return mpGorboWorkerArchetype; }
    void* GetFemaleEnemyAnimObjectArchetype() const { return mpFemaleEnemyArchetype; }
    void* GetGorboWorkerSounds() const { return mpGorboWorkerSounds; }
    void* GetFemaleEnemySounds() const { return mpFemaleEnemySounds; }
    // "LOC_PlayerStartPos" when it is a locator, else null.
    static CLocator* GetStartLocator();
    // Props spawned in the next spawning update do not fade in.
    static void RequestPropFadeBlockSingleUpdate();
    static bool IsPropFadeBlockRequested() { return sbBlockFadeInRequest; }
    // Drops a request no update has taken yet, and its block (tests and harnesses).
    static void CancelPropFadeBlockRequest();

    // The listener placement of the script functions: a change teleports the listeners.
    void SetListenerMode(int mode);
    int GetListenerMode() const { return miListenerMode; }
    void SetHypnotizeSoundEnabled(bool enabled);
    uint8_t GetFlags() const { return muFlags; }
    float GetPlayTimeAccumulator() const { return mfPlayTime; }
    CSound* GetHypnotizeSound() const { return mpHypnotizeSound; }
    static bool IsHypnotizeMusicDucked() { return sbHypnotizeDuckSucceeded; }

    // The current main game mode, or null.
    static CGameModeMain* spMain;

    // Stream properties.
    void* mpZethArchetype = nullptr;           // "Zeth Anim Archetype"
    void* mpAltZethArchetype = nullptr;        // "Alt Zeth Anim Archetype"
    void* mpIGCZethArchetype = nullptr;        // "IGC Zeth Anim Archetype"
    void* mpAltIGCZethArchetype = nullptr;     // "Alt IGC Zeth Anim Archetype"
    void* mpZethParams = nullptr;              // "Zeth Param Block"
    int miStartingAvatarMode = 0;              // "Starting Player Avatar Mode", a CPlayer::EAvatarMode
    float mfMaxZethAltitude = 20.0f;           // "Max Zeth Altitude"
    float mfMaxSaucerAltitude = 0.0f;          // "Max Saucer Altitude"
    float mfWaterHeight = -80.0f;              // "Water Height": the sea level
    void* mpHypnotizeSoundArchetype = nullptr; // "Hypnotize Sound Archetype", a CSoundArchetype
    float mfMusicDuckingRatio = 1.0f;          // "Music Ducking Ratio"
    void* mpGorboWorkerArchetype = nullptr;    // "Gorbo Worker AI Archetype"
    void* mpFemaleEnemyArchetype = nullptr;    // "Female Enemy AI Archetype"
    void* mpGorboWorkerSounds = nullptr;       // "Gorbo Worker Sounds"
    void* mpFemaleEnemySounds = nullptr;       // "Female Enemy Sounds"

private:
    // Gravity from the level's "WorldParams" and the spatial grid over the physics world.
    void _setUpWorld();
    void _updateListeners();
    void _updateHypnotizeMusic();

    CPickupManager* mpPickupManager;
    float mfPlayTime = 0.0f;
    CSound* mpHypnotizeSound = nullptr;
    int miListenerMode = kListenerPlayer;
    uint8_t muFlags = kFlagHypnotizeSoundEnabled;
    int miListenerBodies = 0; // listener bodies made by Init

    static bool sbBlockFadeInRequest;
    static bool sbHypnotizeSoundStarted;
    static bool sbHypnotizeDuckSucceeded;
};
