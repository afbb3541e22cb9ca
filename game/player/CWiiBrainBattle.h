#pragma once
// The brain battle's tuning as a level places it: target radius, the target
// meshes of the three mind powers, and the effect, sounds and rumble of hits
// and misses; and the battle the on-foot alien owns. A least battle: it is
// never engaged yet, so it is never won; the block loads its labels so that
// the alien's tuning block can require it.
#include <cstdint>

#include "engine/core/memory/Memory.h"
#include "framework/object/CNamedObject.h"
#include "framework/object/PlaceableClass.h"

class CEffectArchetype;
class CGameOidAvatar;
class CGameOidProp;
class CMeshArchetype;
class CSoundArchetype;
class CVibration;

class CWiiBrainBattleParams : public CNamedObject
{
public:
    CWiiBrainBattleParams() = default;
    QORV_PLACEABLE_CLASS(CWiiBrainBattleParams)
    QORV_CLASS_PROPERTY_LIST(CWiiBrainBattleParams)
    ~CWiiBrainBattleParams() override;

    CNamedObject* mpPerHudParams = nullptr;                // not read yet
    CMeshArchetype* mpTargetMeshTransmogrify = nullptr;    // "Target Mesh Arch- Transmogrify"
    CMeshArchetype* mpTargetMeshHypnotize = nullptr;       // "Target Mesh Arch- Hypnotize"
    CMeshArchetype* mpTargetMeshBodysnatch = nullptr;      // "Target Mesh Arch- Bodysnatch"
    float mfTargetRadius = 0.0f;                           // "Target Radius", metres
    CEffectArchetype* mpTargetDestructionEffect = nullptr; // "Effect Arch- Target Destruction"
    CSoundArchetype* mpLoopSound = nullptr;                // "Sound Arch- Brain Battle Loop"
    CSoundArchetype* mpTargetDestructionSound = nullptr;   // "Sound Arch- Target Destruction"
    CSoundArchetype* mpTargetMissSound = nullptr;          // "Sound Arch- Target Miss"
    CVibration* mpTargetHitVib = nullptr;                  // "Target Hit Vib."

protected:
    // Keeps each reference only when it is of the expected class.
    uint32_t _onLink() override;
};

class CWiiBrainBattle
{
public:
    QORV_TOKEN_NEW(&Qorv::Memory::DefaultToken)

    // Either may be null.
    CWiiBrainBattle(const CWiiBrainBattleParams* params, CGameOidAvatar* owner) : mpParams(params), mpOwner(owner) {}

    const CWiiBrainBattleParams* GetParams() const { return mpParams; }
    CGameOidAvatar* GetOwner() const { return mpOwner; }
    bool IsEngaged() const { return false; }
    bool IsWon() const { return false; }
    // Starts a battle over the victim for a psychokinesis ability
    // (CGameOidZeth::EPKAbility); least: traced, nothing engages.
    void Engage(const CGameOidProp* victim, int ability);
    unsigned GetNumTargetsAlive() const { return 0; }
    bool IsBrainBattleWon() const { return false; }
    // Ends the battle; a least body until the battle is played (logged once, traced).
    void Disengage();

private:
    const CWiiBrainBattleParams* mpParams;
    CGameOidAvatar* mpOwner;
};
