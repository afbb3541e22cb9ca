#pragma once
// Groups sound archetypes (the objects attached to the lock in the level
// data) so that at most one of their sounds holds the lock: a new sound of any
// member takes it from the previous one. A fire-and-forget holder is
// destroyed; a persistent one belongs to its creator and is only stopped, so
// its owner's pointer stays good.
#include "framework/object/CGameObject.h"
#include "framework/object/CGameObjectListener.h"
#include "framework/object/PlaceableClass.h"

class CSound;
class CSoundArchetype;

class CSoundLock : public CGameObject, public CGameObjectListener
{
public:
    ~CSoundLock() override;

    static CRuntimeTypeInfo s_ClassInfo;
    QORV_PLACEABLE_FACTORY(CSoundLock)
    static constexpr int kMaxArchetypes = 64;

    void OnSoundCreated(CSound* sound);
    void OnSoundDestroyed(CSound* sound);
    // Attaches the lock to an archetype (what linking does for attached ones).
    void Attach(CGameObject* object);

    CSound* GetHolder() const { return mpHolder; }

    // Forgets an attached archetype that is being destroyed.
    void OnGameObjectDestroyed(CGameObject* object) override;
    const CRuntimeTypeInfo* GetClassID() const override;
    void* GetAs(const void* classInfo) override;

protected:
    uint32_t _onLink() override;

private:
    CSound* mpHolder = nullptr;
    // The archetypes pointing at this lock, cleared when the lock goes first.
    CSoundArchetype* mapArchetypes[kMaxArchetypes] = {};
    int miArchetypes = 0;
};
