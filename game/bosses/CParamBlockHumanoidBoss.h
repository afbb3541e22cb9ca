#pragma once
// The tuning shared by the walking bosses, over the AI human's: the melee's
// stun zone and where it is placed, the taunt delays, the melee sound and the
// looping sounds out of and in water. It sets no defaults of its own.
#include "framework/object/PlaceableClass.h"
#include "game/ai/CParamBlockAIHuman.h"

class CParamBlockStunAndDamage;
class CSoundArchetype;

class CParamBlockHumanoidBoss : public CParamBlockAIHuman
{
public:
    CParamBlockHumanoidBoss() = default;
    QORV_PLACEABLE_CLASS(CParamBlockHumanoidBoss)
    QORV_CLASS_PROPERTY_LIST(CParamBlockHumanoidBoss)
    ~CParamBlockHumanoidBoss() override;

    // The named objects, or null when the row names none or another kind.
    const CParamBlockStunAndDamage* GetMeleeStunAndDamage() const;
    CSoundArchetype* GetMeleeSound() const;
    CSoundArchetype* GetAmbientSound() const;
    CSoundArchetype* GetWaterSound() const;

    // Properties, in list order.
    void* mpMeleeStunAndDamage = nullptr; // "Melee Stun and Damage": the zone the melee hit places
    float mfMeleeZoneOffset = 0.0f;       // how far in front of the boss the zone is centred
    float mfMinTauntDelay = 0.0f;         // seconds
    float mfMaxTauntDelay = 0.0f;         // seconds
    void* mpMeleeSoundArch = nullptr;     // once at each melee start
    void* mpAmbientSoundArch = nullptr;   // loops while out of water
    void* mpWaterSoundArch = nullptr;     // loops while in water
};
