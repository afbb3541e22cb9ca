#pragma once
// The boss tank's tuning block: a tank block plus the charged shot (its effect,
// sound and the two charge times: against the player's mech and against
// anything else), the rider, the blast at a player standing on the tank and
// the hit flash. "Damage Color" is read in 8 bits and held in the flash
// record as 0..1; the record's base colour keeps its default.
#include "engine/core/math/Vector3.h"
#include "engine/gfx/device/Color.h"
#include "framework/object/PlaceableClass.h"
#include "game/bosses/CDamageColorCalculator.h"
#include "game/bosses/cars/CParamBlockAITank.h"

class CParamBlockStunAndDamage;

class CParamBlockAIRavekTank : public CParamBlockAITank
{
public:
    CParamBlockAIRavekTank() = default;
    QORV_PLACEABLE_CLASS(CParamBlockAIRavekTank)
    QORV_CLASS_PROPERTY_LIST(CParamBlockAIRavekTank)
    ~CParamBlockAIRavekTank() override;

    // The referenced objects, null when not named or of another class.
    CParamBlockStunAndDamage* GetBlastStunAndDamage() const;

    void* mpChargeEffect = nullptr;   // "Charge EffectArchetype": a visual archetype
    void* mpChargeSound = nullptr;    // "Charge Sound Ref": a sound archetype
    float mfChargeTime = 0.0f;        // seconds, at anything but the player's mech
    float mfChargeTimeVsGorbo = 0.0f; // seconds, at the player's mech
    void* mpRiderArchetype = nullptr; // "Ravek Anim Object": an anim object archetype
    Qorv::Vector3 mRiderOffset{0.0f, 0.0f, 0.0f};
    void* mpBlastStunAndDamage = nullptr;
    Qorv::Color mDamageColor{255, 255, 255, 255};
    SDamageColorParams mDamageColorParams;

protected:
    uint32_t _onPostStuff() override;
};
