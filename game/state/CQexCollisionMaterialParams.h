#pragma once
// The game's collision-material block: whether projectiles pass through the
// surface, and the sounds played on it for footsteps and landings per kind of
// character, projectile impacts and car braking and skidding. Sound references
// of another class are dropped at link. "Projectiles Pass Through" is read into
// a class-wide scratch value, kept from block to block like the material name.
#include "framework/physics/CCollisionMaterialParams.h"

class CSoundArchetype;

class CQexCollisionMaterialParams : public CCollisionMaterialParams
{
public:
    enum : uint8_t
    {
        kFlagProjectilesPassThrough = 0x80,
    };

    CQexCollisionMaterialParams() = default;
    QORV_PLACEABLE_CLASS(CQexCollisionMaterialParams)
    ~CQexCollisionMaterialParams() override;

    bool ProjectilesPassThrough() const { return (muFlags & kFlagProjectilesPassThrough) != 0; }

    static bool sbProjectilesPassThrough; // "Projectiles Pass Through" scratch

    // Fills the class's property list (the registrar calls it once per run).
    QORV_CLASS_PROPERTY_LIST(CQexCollisionMaterialParams)

    CSoundArchetype* mpZethFootstep = nullptr;        // "Zeth- Footstep Sound"
    CSoundArchetype* mpZethLand = nullptr;            // "Zeth- Land Sound"
    CSoundArchetype* mpHumanMaleFootstep = nullptr;   // "Human- Male Footstep Sound"
    CSoundArchetype* mpHumanFemaleFootstep = nullptr; // "Human- Female Footstep Sound"
    CSoundArchetype* mpHumanMaleLand = nullptr;       // "Human- Male Land Sound"
    CSoundArchetype* mpHumanFemaleLand = nullptr;     // "Human- Female Land Sound"
    CSoundArchetype* mpBallisticSmall = nullptr;      // "Projectile- Ballistic Small"
    CSoundArchetype* mpBallisticLarge = nullptr;      // "Projectile- Ballistic Large"
    CSoundArchetype* mpEnergy = nullptr;              // "Projectile- Energy"
    CSoundArchetype* mpCarBraking = nullptr;          // "Car- Breaking"
    CSoundArchetype* mpCarSkidding = nullptr;         // "Car- Skidding"

protected:
    uint32_t _onPostStuff() override;
    uint32_t _onLink() override;
};
