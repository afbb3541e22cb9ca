#pragma once
// A player at this machine: the controller of its local index, a view of its
// own (registered under its player id), eighteen cameras and the on-foot
// alien it owns. It chooses which avatar it drives, keeps the HUD, the
// pointer and the heat thresholds in step with that choice, switches its view
// between its cameras, opens and closes the pause menu, and turns the death of
// its avatar into "OnPlayerDeath".
//
// The class, the pause lock, GetCamera and GetSpawningCenterPos are defined
// in state/CLocalPlayerData.cpp for the rooms below the players; the rest
// with the players.
#include <cstdint>

#include "engine/core/math/Vector3.h"
#include "framework/object/CLocatableListener.h"
#include "framework/object/PlaceableClass.h"
#include "game/state/CPlayer.h"

namespace Qorv {
class Event;
}
class CCamera;
class CCameraHandoffQex;
class CGameOidAvatar;
class CGameOidZeth;
class CView;

class CLocalPlayer : public CPlayer, public CLocatableListener
{
public:
    // The eighteen cameras: 0-2 the alien's, 3-6 the saucer's, 7-15 the
    // mech's, 16 and 17 transition cameras; 19 none.
    enum EPlayerCameraType : int
    {
        kCameraZeth = 0,
        kCameraZethPKTarget = 1,
        kCameraZethPKCarry = 2,
        kCameraUfo = 3,
        kCameraUfoAbduction = 4,
        kCameraUfoAbductionBoss = 5,
        kCameraUfoCloaked = 6,
        kCameraGorboWalk = 7,
        kCameraGorboBossWalk = 8,
        kCameraGorboRun = 9,
        kCameraGorboBossRun = 10,
        kCameraGorboThrow = 11,
        kCameraGorboBossThrow = 12,
        kCameraGorboHeatBeam = 13,
        kCameraGorboSpew = 14,
        kCameraGorboWB = 15,
        kCameraTransition = 16,
        kCameraTransition2 = 17,
        kNumPlayerCameras = 18,
        kCameraNone = 19,
    };

    enum : uint8_t
    {
        kFlagShutDown = 0x80,
        kFlagWeaponSelect = 0x40,
        kFlagPointerRequest = 0x20,
        kFlagRestoreCamera = 0x10,
        kFlagCutscene = 0x08,
        kFlagCameraHidPointer = 0x04,
        kFlagSwitchToZethAllowed = 0x02,
        kFlagShowPrompts = 0x01, // the vehicles' exit prompts may show
    };

    static constexpr uint8_t kPauseToggleCooldown = 10; // ticks
    static constexpr int kPauseInput = 14;              // the controller's pause button
    static constexpr float kTransition2FieldOfView = 45.0f; // degrees

    struct SPlayerCamera
    {
        uint32_t muCameraId;
        CCamera* mpCamera; // owned
    };

    CLocalPlayer();
    ~CLocalPlayer() override;
    QORV_RUNTIME_CLASS(CLocalPlayer)

    void Init(int playerId) override;
    void Shutdown() override;
    void SystemTickUpdate() override;
    void GameSimTickUpdate(float dt) override;
    void GameRunUpdate(float dt) override;
    void BeginSuspendGameplay() override;
    void EndSuspendGameplay() override;
    void BeginCutscene() override;
    void EndCutscene() override;

    void OnLocatableDestroyed(CLocatable* locatable) override;
    void OnTeleported(CLocatable* locatable, const Qorv::Vector3& velocity) override;

    void SetAvatarMode(EAvatarMode mode, const Qorv::Vector3* pos = nullptr, const float* yaw = nullptr) override;
    void ExitSaucer(const Qorv::Vector3& hatch, const Qorv::Vector3& exit, float yaw) override;
    CGameOidLocalAvatar* GetLocalAvatar() const { return mpCurrentAvatar; }
    // The player's own on-foot alien, or null; the rooms below the player see its base.
    CGameOidZeth* GetZeth() const;
    CGameOidLocalAvatar* GetZethAvatar() const { return mpZeth; }

    // A time below 0 takes the new camera's own transition time; snap starts
    // the new camera behind the old one.
    void SwitchCam(EPlayerCameraType type, float time, bool snap);
    // The player's avatar camera of the type, when it is one: put behind its
    // avatar; let go of a lock.
    void SnapAvatarCamera(EPlayerCameraType type);
    void UnlockAvatarCamera(EPlayerCameraType type);
    EPlayerCameraType GetCurrentCameraType() const { return meCurrentCamera; }
    // The camera of a type, or null; its id as registered.
    CCamera* GetCamera(int type) const;
    static uint32_t CameraIdOf(int type, int localIndex) { return static_cast<uint32_t>(type + 18 * localIndex + 3); }
    CView* GetView() const { return mpView; }
    const CCameraHandoffQex* GetHandoffHandler() const { return mpHandoff; }

    // The transition camera looks at the target from where the current
    // camera is; false without either camera.
    bool AimTransitionCamera(CGameOidAvatar* target);
    // The transition camera follows nothing and looks at the point, from where
    // the current camera is (where it stood, without a current camera); false
    // without it.
    bool AimTransitionCameraAt(const Qorv::Vector3& lookAt);
    // Moves the transition camera's eye; false without it.
    bool PlaceTransitionCamera(const Qorv::Vector3& eye);
    bool GetTransitionCameraPos(Qorv::Vector3& out) const;
    // The transition camera holds a fixed shot: no target, the eye and the
    // point it looks at; false without it.
    bool SetTransitionCameraShot(const Qorv::Vector3& eye, const Qorv::Vector3& lookAt);
    // The current camera's position when it is an avatar camera; false otherwise.
    bool GetAvatarCameraPos(Qorv::Vector3& out) const;
    bool ArePromptsShown() const { return (muFlags & kFlagShowPrompts) != 0; }
    void BeginWeaponSelect();
    void EndWeaponSelect();
    // During a cutscene the shared camera 0's position, else the current
    // camera's; false when there is no such camera.
    bool GetSpawningCenterPos(Qorv::Vector3& out) const;

    static void OnAvatarDeath(Qorv::Event& event, CLocalPlayer* player);
    // The id under which this player announces "OnPlayerDeath" (the event
    // carries the player as its sender).
    uint64_t GetPlayerDeathEventID() const;

    void SetThrowLock(bool lock) { mbThrowLock = lock; }
    bool GetThrowLock() const { return mbThrowLock; }
    void FreezeCameraControlTemporarily(float seconds) { mfCameraControlFreezeTime = seconds; }
    static void PushLockTogglePause() { ++suLockTogglePause; }
    static void PopLockTogglePause()
    {
        if (suLockTogglePause > 0)
            --suLockTogglePause;
    }
    static unsigned GetLockTogglePause() { return suLockTogglePause; }
    static int GetPauseOwner() { return siPauseOwner; }
    void SetLocalPlayerIndex(int index) { miLocalPlayerIndex = index; }
    int GetLocalPlayerIndex() const { return miLocalPlayerIndex; }
    void SetDefaults();
    uint8_t GetFlags() const { return muFlags; }
    // The avatar camera marked the pointer lost and owes its recovery.
    void SetCameraHidPointer(bool hid)
    {
        muFlags = static_cast<uint8_t>(hid ? (muFlags | kFlagCameraHidPointer) : (muFlags & ~kFlagCameraHidPointer));
    }
    bool GetCameraHidPointer() const { return (muFlags & kFlagCameraHidPointer) != 0; }
    // Whether the player may leave the saucer or mech for the on-foot alien; scripts decide.
    void SetSwitchToZethAllowed(bool allowed)
    {
        muFlags =
            static_cast<uint8_t>(allowed ? (muFlags | kFlagSwitchToZethAllowed) : (muFlags & ~kFlagSwitchToZethAllowed));
    }
    bool IsSwitchToZethAllowed() const { return (muFlags & kFlagSwitchToZethAllowed) != 0; }
    uint8_t GetPauseCooldown() const { return muPauseCooldown; }

    // Camera-control state the avatar camera reads and writes.
    bool mbPointerTurnStarted = false;
    float mfPointerLossTimer = 0.0f;
    bool mbPointerInvalid = false;
    bool mbThrowLock = false;
    float mfCameraControlFreezeTime = 0.0f;
    float mfControlWeight = 1.0f;
    float mfPointerTurnWeight = 1.0f;

private:
    void _initCamera(int type);
    void _attachCamera(int type);
    void SetupZeth();
    void _listenForDeath(bool listen);
    static void _onAvatarDestroyedEvent(Qorv::Event& event, void* player);

    CGameOidLocalAvatar* mpZeth = nullptr; // a CGameOidZeth
    SPlayerCamera* mpCameras = nullptr; // kNumPlayerCameras records
    EPlayerCameraType meCurrentCamera = kCameraNone;
    CView* mpView = nullptr;
    CCameraHandoffQex* mpHandoff = nullptr;
    int miLocalPlayerIndex = -1;
    uint8_t muFlags = kFlagSwitchToZethAllowed | kFlagShowPrompts;
    uint8_t muPauseCooldown = 0;
    int maSavedPointerScreen[4] = {};

    static int siPauseOwner;
    static unsigned suLockTogglePause;
};
