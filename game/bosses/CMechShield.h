#pragma once
// The boss mech's stone shield: a mesh that rides on the mech and carries up
// to twenty stones, each the meshes hung on one bone. The shield has health of
// its own; as it falls the stones break off from the last shown (each with a
// hit effect, one hit sound per update), as it heals they grow back (with a
// spawn effect and their streaks made again). A cup fades in while the shield
// holds and out when it is gone, a heal effect shows on the ticks after a
// heal, an ambient loop plays while the shield is up and hits flash it.
//
// Owned by the mech, initialised from its block's shield record (which must
// outlive it) and updated by it every tick on the main thread. Without a
// shield mesh the stones, streaks, cup bone and flash are skipped.
#include <cstdint>

#include "engine/core/math/Quat.h"
#include "engine/core/math/Vector3.h"
#include "game/bosses/CDamageColorCalculator.h"

class CAnimObject;
class CEffect;
class CSound;
struct SShieldParams;

class CMechShield
{
public:
    static constexpr float kCupFadeRate = 0.75f; // alpha per second
    static constexpr float kIdleBlendTime = 0.2f;

    CMechShield();
    ~CMechShield();
    CMechShield(const CMechShield&) = delete;
    CMechShield& operator=(const CMechShield&) = delete;

    // Once, from the mech's initialisation: the shield starts full.
    void Init(const SShieldParams& params);
    // Each tick, with the mech's position and rotation.
    void Update(float dt, const Qorv::Vector3& position, const Qorv::Quat& rotation);

    bool IsActive() const { return mfHealth > 0.0f; }
    // Health within 0 and the maximum; the heal effect shows on the next update.
    void Heal(float amount);
    // Health within 0 and the maximum, and a hit flash; the position is not used.
    void TakeDamage(float amount, const Qorv::Vector3& hitPosition);

    float GetHealth() const { return mfHealth; }
    uint32_t GetStonesShown() const { return muStonesShown; }
    float GetCupAlpha() const { return mfCupAlpha; }
    CAnimObject* GetShieldVisual() const { return mpShieldVisual; }
    CAnimObject* GetCup() const { return mpCup; }
    CEffect* GetHealEffect() const { return mpHealEffect; }
    CEffect* GetStreakEffect(unsigned int index) const;
    CSound* GetAmbientSound() const { return mpAmbientSound; }
    const CDamageColorCalculator& GetHitFlash() const { return mHitFlash; }

private:
    static constexpr unsigned int kStreaks = 6;

    void _hideStoneAttachedToBoneTag(int tag);
    void _showStoneAttachedToBoneTag(int tag);
    void _updateStones(const Qorv::Vector3& position, const Qorv::Quat& rotation);
    uint32_t _visibleStones() const;
    void _updateStreaks();
    void _updateCup(float dt, const Qorv::Vector3& position);
    void _placeCup(const Qorv::Vector3& position);
    void _updateHealEffect(const Qorv::Vector3& position);
    void _updateAmbientSound(const Qorv::Vector3& position);
    void _updateHitFlash(float dt);
    // An effect of the archetype on that bone of the shield, left to end by itself.
    void _fireEffectOnBone(void* archetype, int tag);
    void _setFlashShader(CAnimObject* visual, bool on);

    CAnimObject* mpShieldVisual = nullptr;
    CAnimObject* mpCup = nullptr;
    float mfHealth = 0.0f;
    float mfCupAlpha = 1.0f;
    uint32_t muStonesShown = 0;
    CEffect* mpHealEffect = nullptr;
    CEffect* mapStreakEffects[kStreaks] = {};
    CSound* mpAmbientSound = nullptr;
    const SShieldParams* mpParams = nullptr;
    CDamageColorCalculator mHitFlash;
    bool mbHealing = false;
};
