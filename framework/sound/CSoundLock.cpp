/*
 * Lets one sound at a time hold the lock among all the archetypes attached to it. Linking hands
 * the attached objects to Attach, which registers the lock as a listener and points each archetype
 * back at it. OnSoundCreated then moves mpHolder to the newest sound and ends the previous one,
 * while OnSoundDestroyed clears it. Either side may go first, so the destructor and
 * OnGameObjectDestroyed both undo the link.
 */
#include "framework/sound/CSoundLock.h"

#include "engine/core/property/PropertyObjectFactory.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/sound/CSound.h"
#include "framework/sound/CSoundArchetype.h"
#include "framework/sound/SoundManager.h"
#include "platform/Log.h"

QORV_DEFINE_RUNTIME_CLASS(CSoundLock)
QORV_REGISTER_PLACEABLE_FACTORY(CSoundLock)

CSoundLock::~CSoundLock()
{
    for (int i = 0; i < miArchetypes; ++i)
    {
        // An archetype attached to another lock afterwards points at that one, so the pointer is
        // cleared just when it still names this lock.
        if (mapArchetypes[i]->mpLock == this)
            mapArchetypes[i]->mpLock = nullptr;
        mapArchetypes[i]->RemoveListener(this);
    }
}

void* CSoundLock::GetAs(const void* classInfo)
{
    if (classInfo == &s_ClassInfo)
        return this;
    if (void* found = CGameObject::GetAs(classInfo))
        return found;
    return CGameObjectListener::GetAs(classInfo);
}

void CSoundLock::Attach(CGameObject* object)
{
    if (!object)
        return;
    auto* archetype = static_cast<CSoundArchetype*>(object->GetAs(&CSoundArchetype::s_ClassInfo));
    if (!archetype || miArchetypes >= kMaxArchetypes)
        return;
    for (int i = 0; i < miArchetypes; ++i)
    {
        if (mapArchetypes[i] == archetype)
            return;
    }
    // Registration comes first: if it is refused, the archetype is left without a pointer to a
    // lock that would not hear of its destruction.
    if (!archetype->AddListener(this))
        return;
    archetype->mpLock = this;
    mapArchetypes[miArchetypes++] = archetype;
}

void CSoundLock::OnGameObjectDestroyed(CGameObject* object)
{
    for (int i = 0; i < miArchetypes; ++i)
    {
        if (static_cast<CGameObject*>(mapArchetypes[i]) != object)
            continue;
        // The last entry fills the gap, so order is not kept: removing A from A, B, C leaves C, B.
        mapArchetypes[i] = mapArchetypes[--miArchetypes];
        return;
    }
}

uint32_t CSoundLock::_onLink()
{
    const uint32_t result = CGameObject::_onLink();
    if (result != 0)
        return result;
    constexpr int kMaxAttached = 64;
    const int total = CGameObject::GetAttachedCount(GetUniqueID());
    if (total > kMaxAttached)
        Qorv::Log::Warning("sound", "sound lock with %d attached objects; the first %d are locked", total,
                           kMaxAttached);
    void* attached[kMaxAttached];
    const int count = CGameObject::GetAttachedList(GetUniqueID(), attached, kMaxAttached);
    for (int i = 0; i < count; ++i)
        Attach(static_cast<CGameObject*>(attached[i]));
    return 0;
}

void CSoundLock::OnSoundCreated(CSound* sound)
{
    CSound* previous = mpHolder;
    mpHolder = sound;
    if (!previous || previous == sound)
        return;
    if (previous->IsFireAndForget())
        SoundManager::DestroySound(previous); // its destruction no longer finds it holding
    else
        previous->Stop();
}

void CSoundLock::OnSoundDestroyed(CSound* sound)
{
    if (mpHolder == sound)
        mpHolder = nullptr;
}
