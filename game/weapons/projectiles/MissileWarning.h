#pragma once
// Warns the player of incoming shells: each registered shell gets a marker
// effect at its predicted impact point and a warning sound timed to end at the
// impact. One site covers every impact within 10 units of it; at most 10 sites
// exist. A site goes when its shell is destroyed. Main thread only.
#include <cstdint>

#include "engine/core/math/Vector3.h"
#include "engine/core/memory/Memory.h"
#include "framework/object/CGameObjectListener.h"

class CEffect;
class CGameObject;

class CMissileLandingSite final : public CGameObjectListener
{
public:
    QORV_TOKEN_NEW(&Qorv::Memory::DefaultToken)

    // Listens to the shell; shows the world's marker at the predicted impact and
    // schedules the warning sound to end at the impact.
    CMissileLandingSite(CGameObject& shell, const Qorv::Vector3& predictedImpact, float flightTime);
    ~CMissileLandingSite();
    CMissileLandingSite(const CMissileLandingSite&) = delete;
    CMissileLandingSite& operator=(const CMissileLandingSite&) = delete;

    // Plays the warning sound once, when the delay since the start has passed.
    void Update();
    void OnGameObjectDestroyed(CGameObject* object) override;

    const Qorv::Vector3& GetPos() const { return mPosition; }
    CEffect* GetMarker() const { return mpMarker; }
    uint32_t GetSoundDelay() const { return muSoundDelay; }
    bool IsSoundPlayed() const { return mbSoundPlayed; }
    bool IsFollowingShell() const { return mpShell != nullptr; }

private:
    CGameObject* mpShell;
    CEffect* mpMarker = nullptr;
    Qorv::Vector3 mPosition;
    uint32_t muStartTime;
    uint32_t muSoundDelay;
    bool mbSoundPlayed = false;
};

class MissileWarning
{
public:
    static constexpr int32_t kMaxSites = 10;
    static constexpr float kCoverDistance = 10.0f;

    static void Init();
    // Removes the sites still active (their shells outlive the level's warnings).
    static void Shutdown();
    static void Update(float dt);
    // The shell passes the point it aims at and its own prediction of where and
    // when it lands: nothing when a site lies within 10 units of impact or 10 sites
    // are active; else a site at the prediction.
    static void RegisterMissile(CGameObject* shell, const Qorv::Vector3& impact, const Qorv::Vector3& predictedImpact,
                                float flightTime);

    static int32_t GetSiteCount() { return siSiteCount; }
    static CMissileLandingSite* GetSite(int32_t i) { return i >= 0 && i < siSiteCount ? sapSites[i] : nullptr; }

private:
    friend class CMissileLandingSite;
    // Takes the site out of the array; the last takes its slot.
    static void _forget(CMissileLandingSite* site);

    static CMissileLandingSite* sapSites[kMaxSites];
    static int32_t siSiteCount;
};
