#pragma once
// Up to ten sound archetypes played as one event: each part starts at its own
// time after the start, and the composite ends itself after its life time
// once every part has played. The archetype offers the same play interface as
// a sound archetype, so callers can play either kind.
//
// Post-processing sets each part's high start time to its low one, so a part
// starts exactly at its low time (authored data relies on that).
#include "engine/core/math/Vector3.h"
#include "framework/object/CNamedObject.h"
#include "framework/object/PlaceableClass.h"
#include "framework/sound/CBaseSound.h"
#include "framework/sound/CBaseSoundArchetype.h"
#include "framework/update/CUpdateObject.h"

#include <cstdint>

class CCompositeSoundArchetype;
class CSound;
class CSoundArchetype;
namespace Qorv {
class PropertyList;
}

class CCompositeSoundArchetype : public CNamedObject, public CBaseSoundArchetype
{
public:
    static constexpr unsigned int kMaxParts = 10;

    QORV_PLACEABLE_CLASS(CCompositeSoundArchetype)
    QORV_CLASS_PROPERTY_LIST(CCompositeSoundArchetype)
    ~CCompositeSoundArchetype() override;

    // A new composite (the caller plays and owns it); null when none can be made.
    CBaseSound* CreateBaseSound() override;
    // A new composite played at once; it destroys itself when it ends.
    void CreateFireAndForget() override;

    // The part archetype n, null when unset or not a sound archetype.
    CSoundArchetype* GetPart(unsigned int n) const;

    float mfLifeTime = 0.0f; // "Life Time(sec)"
    float mafStartLow[kMaxParts] = {};
    float mafStartHigh[kMaxParts] = {};
    CSoundArchetype* mapParts[kMaxParts] = {}; // "Sound Archetype n"

protected:
    uint32_t _onPostStuff() override;
};

class CCompositeSound : public CNamedObject, public CUpdateObject, public CBaseSound
{
public:
    static constexpr unsigned int kMaxParts = CCompositeSoundArchetype::kMaxParts;

    CCompositeSound();
    ~CCompositeSound() override;

    const CRuntimeTypeInfo* GetClassID() const override;
    void* GetAs(const void* classInfo) override;
    static CRuntimeTypeInfo s_ClassInfo;

    bool Play() override;
    // True hands the object to the game-object manager; false takes it back.
    void SetIsFireAndForget(bool fireAndForget);
    using CNamedObject::SetArchetype;
    void SetArchetype(CCompositeSoundArchetype* archetype) { mpArchetype = archetype; }

    void PostCollideUpdate(float dt) override;
    void PerFrameUpdate(float) override {}

    float GetElapsed() const { return mfElapsed; }
    float GetStartTime(unsigned int n) const { return n < kMaxParts ? mafStartTimes[n] : 0.0f; }
    bool HasPlayed(unsigned int n) const { return n < kMaxParts && mabPlayed[n]; }
    CSound* GetPartSound(unsigned int n) const { return n < kMaxParts ? mapSounds[n] : nullptr; }
    bool IsFireAndForget() const { return mbFireAndForget; }

protected:
    void _onEnable() override;
    void _onDisable() override;

private:
    void _releaseSounds();

    Qorv::Vector3 mPosition{0.0f, 0.0f, 0.0f};
    float mafStartTimes[kMaxParts] = {};
    CSound* mapSounds[kMaxParts] = {};
    bool mabPlayed[kMaxParts] = {};
    float mfElapsed = 0.0f;
    CCompositeSoundArchetype* mpArchetype = nullptr;
    bool mbFireAndForget = false;
};
