#pragma once
// A placed object that makes a sound archetype sound at its position: a
// looping archetype loops while the object is enabled; any other is replayed
// at random intervals (a minimum time plus a random part from the local
// generator). Scripts and motion controllers can move it or force an early play.
#include "engine/core/math/Vector3.h"
#include "framework/object/CObjectArchetype.h"
#include "framework/object/CPlacedLocatable.h"
#include "framework/object/PlaceableClass.h"
#include "framework/update/CUpdateObject.h"

#include <cstdint>

class CSound;
class CSoundArchetype;
namespace Qorv {
class PropertyList;
}

class CAmbientSound : public CPlacedLocatable, public CUpdateObject
{
public:
    enum : uint32_t
    {
        kFlagWaitingForLoop = 0x1, // a declined loop start is retried every tick
    };

    CAmbientSound() = default;
    CAmbientSound(const Qorv::Vector3& pos, CSoundArchetype* archetype, float minTime, float timeRange);
    CAmbientSound(CSoundArchetype* archetype, float minTime, float timeRange);
    ~CAmbientSound() override;

    QORV_PLACEABLE_CLASS(CAmbientSound)
    QORV_CLASS_PROPERTY_LIST(CAmbientSound)

    void DeInit() override;

    // The next update plays (no effect on a looping sound).
    void ForcePlay() { mfReplayTimer = 0.0f; }
    void Teleport(const Qorv::Vector3& pos);

    void GetProvidedPos(Qorv::Vector3& pos) const override { pos = mPosition; }
    void GetProvidedRot(Qorv::Quat& rot) const override;
    void SetControlPos(const Qorv::Vector3& pos) override;
    void SetControlRot(const Qorv::Quat&) override {}

    void PreCollideUpdate(float dt) override;
    void PerFrameUpdate(float) override {}

    CSound* GetPersistentSound() const { return mpSound; }
    float GetReplayTimer() const { return mfReplayTimer; }
    uint32_t GetAmbientFlags() const { return muAmbientFlags; }

    Qorv::Vector3 mPosition{0.0f, 0.0f, 0.0f};
    CSoundArchetype* mpArchetype = nullptr; // "CSound Archetype"
    float mfMinTime = 0.0f;                 // "Random Interval Min. Time"
    float mfTimeRange = 0.0f;               // "Random Interval Time Range"

protected:
    void _onEnable() override;
    void _onDisable() override;
    uint32_t _onPostStuff() override;
    uint32_t _onLink() override;

private:
    int _soundType() const;
    void _armTimer();
    void _activate();
    void _deactivate();
    void _destroySound();

    CSound* mpSound = nullptr;
    float mfReplayTimer = 0.0f;
    uint32_t muAmbientFlags = 0;
};

class CAmbientSoundArchetype : public CObjectArchetype
{
public:
    QORV_PLACEABLE_CLASS(CAmbientSoundArchetype)
    QORV_CLASS_PROPERTY_LIST(CAmbientSoundArchetype)
    ~CAmbientSoundArchetype() override;

    CSoundArchetype* mpArchetype = nullptr; // "CSound Archetype"
    float mfMinTime = 0.0f;                 // "Random Interval Min. Time"
    float mfTimeRange = 0.0f;               // "Random Interval Time Range"

protected:
    CGameObject* _makeObject() override;
};
