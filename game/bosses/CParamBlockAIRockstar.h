#pragma once
// The rock star's tuning, over the walking bosses' block: the eye beam (its
// bone, weapon block, placement and turn rates), the regeneration (rate, final
// heal, length and sounds), the guitar (look, bone and placement), the zones
// of its bash, mega bash and solo with the solo's length and sounds, and the
// height of its eyes. An AI archetype naming one makes the rock star.
//
// After loading the two gaze rates are radians per second. It sets no
// defaults of its own.
#include <cstdint>

#include "engine/core/math/Vector3.h"
#include "framework/object/PlaceableClass.h"
#include "game/bosses/CParamBlockHumanoidBoss.h"

class CParamBlockStunAndDamage;
class CParamBlockWeapon;
class CSoundArchetype;
class CVisualArchetype;

class CParamBlockAIRockstar : public CParamBlockHumanoidBoss
{
public:
    CParamBlockAIRockstar() = default;
    QORV_PLACEABLE_CLASS(CParamBlockAIRockstar)
    QORV_CLASS_PROPERTY_LIST(CParamBlockAIRockstar)
    ~CParamBlockAIRockstar() override;

    // The named objects, or null when the row names none or another kind.
    const CParamBlockWeapon* GetHeatBeamParams() const;
    CSoundArchetype* GetRegenLoopingSound() const;
    CSoundArchetype* GetFinalSound() const;
    CVisualArchetype* GetGuitarVisualArch() const;
    const CParamBlockStunAndDamage* GetBashStunAndDamage() const;
    const CParamBlockStunAndDamage* GetSpecialBashStunAndDamage() const;
    const CParamBlockStunAndDamage* GetGuitarAttackStunAndDamage() const;
    CSoundArchetype* GetGuitarAttackLoopingSound() const;
    CSoundArchetype* GetFinalGuitarAttackSound() const;

    // Rows, in list order.
    int32_t miHeatBeamAttachBone = 0;                 // the bone (node id) the beam rides and the gaze turns
    void* mpHeatBeamParams = nullptr;                 // the eye beam's weapon block
    Qorv::Vector3 mHBAttachOffset{0.0f, 0.0f, 0.0f};  // from the bone
    Qorv::Vector3 mHBAttachRotation{0.0f, 0.0f, 0.0f}; // degrees
    float mfHBMaxYawRate = 0.0f;                      // degrees per second as read, radians after loading
    float mfHBMaxPitchRate = 0.0f;                    // likewise
    float mfSpecialRegenRate = 0.0f;                  // health per second in Regen
    float mfSpecialHealAmount = 0.0f;                 // health once as Regen ends
    float mfRegenTime = 0.0f;                         // seconds
    void* mpRegenLoopingSound = nullptr;
    void* mpFinalSound = nullptr;
    void* mpGuitarVisualArch = nullptr; // none: no guitar
    int32_t miGuitarAttachBone = 0;
    Qorv::Vector3 mGuitarOffset{0.0f, 0.0f, 0.0f};
    Qorv::Vector3 mGuitarLocalOffset{0.0f, 0.0f, 0.0f};
    void* mpBashStunAndDamage = nullptr;
    void* mpSpecialBashStunAndDamage = nullptr;
    float mfGuitarAttackTime = 0.0f; // seconds of the solo's build-up
    void* mpGuitarAttackStunAndDamage = nullptr;
    void* mpGuitarAttackLoopingSound = nullptr;
    void* mpFinalGuitarAttackSound = nullptr;
    float mfEyeHeight = 0.0f; // above the rock star's position

protected:
    uint32_t _onPostStuff() override;
};
