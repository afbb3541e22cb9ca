/*
 * Plays several sound archetypes as one sound, each part after its own delay. The archetype holds
 * the parts, delays and life time; a sound made from it reads them through its archetype pointer,
 * so that pointer must be set before Play. Enabling fixes the start times and creates the looping
 * parts, and updates start whatever is due. After the last part has started and the life time is
 * over, the sound disables itself, which stops its loops, and a fire-and-forget one is also marked
 * for death.
 */
#include "framework/sound/CCompositeSound.h"

#include "engine/core/math/Random.h"
#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/PropertyTypeIds.h"
#include "engine/core/property/types/InstanceProperty.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/object/SharedDefinition.h"
#include "framework/sound/CSound.h"
#include "framework/sound/CSoundArchetype.h"
#include "framework/sound/SoundManager.h"
#include "framework/update/CUpdateManager.h"

#include <cstddef>
#include <cstdio>

QORV_DEFINE_RUNTIME_CLASS(CCompositeSoundArchetype)
QORV_SHARED_DEFINITION(CCompositeSoundArchetype)
QORV_REGISTER_PLACEABLE_FACTORY(CCompositeSoundArchetype)
QORV_REGISTER_PROPERTY_LIST(CCompositeSoundArchetype)

CRuntimeTypeInfo CCompositeSound::s_ClassInfo("CCompositeSound");

namespace {

constexpr unsigned int kParts = CCompositeSoundArchetype::kMaxParts;
// Static storage keeps the built labels alive after the list is set up. The longest one, "Sound 0
// Start Time High(sec)", takes 28 characters and a terminator, which fits in 32.
char saPartLabels[kParts][3][32];

} // namespace

// ---- CCompositeSoundArchetype

CCompositeSoundArchetype::~CCompositeSoundArchetype() = default;

// The address returned can be that of a base part of the object, so a caller must cast it to the
// class it asked for.
void* CCompositeSoundArchetype::GetAs(const void* classInfo)
{
    if (classInfo == &s_ClassInfo)
        return this;
    if (void* found = CNamedObject::GetAs(classInfo))
        return found;
    return CBaseSoundArchetype::GetAs(classInfo);
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void CCompositeSoundArchetype::InitPropertyList()
{
    using namespace Qorv;
    sPropertyList.AddNewProperty(kPropertyTypeFloat, "Life Time(sec)", offsetof(CCompositeSoundArchetype, mfLifeTime));
    for (unsigned int n = 0; n < kParts; ++n)
    {
        std::snprintf(saPartLabels[n][0], sizeof saPartLabels[n][0], "Sound Archetype %u", n);
        std::snprintf(saPartLabels[n][1], sizeof saPartLabels[n][1], "Sound %u Start Time Low(sec)", n);
        std::snprintf(saPartLabels[n][2], sizeof saPartLabels[n][2], "Sound %u Start Time High(sec)", n);
        sPropertyList.AddNewProperty(kPropertyTypeInstance, saPartLabels[n][0],
                                     offsetof(CCompositeSoundArchetype, mapParts) + n * sizeof(CSoundArchetype*));
        Qorv::Game::InstanceProperty::SetObjectClass(sPropertyList, saPartLabels[n][0],
                                                     CSoundArchetype::s_ClassInfo.GetName());
        sPropertyList.AddNewProperty(kPropertyTypeFloat, saPartLabels[n][1],
                                     offsetof(CCompositeSoundArchetype, mafStartLow) + n * sizeof(float));
        sPropertyList.AddNewProperty(kPropertyTypeFloat, saPartLabels[n][2],
                                     offsetof(CCompositeSoundArchetype, mafStartHigh) + n * sizeof(float));
    }
}
#pragma GCC diagnostic pop

uint32_t CCompositeSoundArchetype::_onPostStuff()
{
    const uint32_t result = CNamedObject::_onPostStuff();
    if (result != 0)
        return result;
    for (unsigned int n = 0; n < kParts; ++n)
        mafStartHigh[n] = mafStartLow[n];
    return 0;
}

// The linker fills a part with whatever object carries the id; only sound
// archetypes play.
CSoundArchetype* CCompositeSoundArchetype::GetPart(unsigned int n) const
{
    if (n >= kParts || !mapParts[n])
        return nullptr;
    // The slot holds a CGameObject address under another pointer type, so it is reinterpreted, not
    // converted. GetAs then gives the proper address, or null for another class; read the parts
    // through this method, not from mapParts.
    auto* object = reinterpret_cast<CGameObject*>(mapParts[n]);
    return static_cast<CSoundArchetype*>(object->GetAs(&CSoundArchetype::s_ClassInfo));
}

// The sound comes back silent and is not put under CGameObject's management; the caller starts it
// with Play.
CBaseSound* CCompositeSoundArchetype::CreateBaseSound()
{
    auto* sound = new CCompositeSound();
    if (!sound)
        return nullptr;
    sound->SetArchetype(this);
    return sound;
}

void CCompositeSoundArchetype::CreateFireAndForget()
{
    auto* sound = new CCompositeSound();
    if (!sound)
        return;
    // Management and archetype are both set before Play: enabling without an archetype returns
    // early and would never start the updates that end the sound.
    sound->SetIsFireAndForget(true);
    sound->SetArchetype(this);
    sound->Play();
}

// ---- CCompositeSound

CCompositeSound::CCompositeSound()
{
    SetName("CompositeSound");
}

CCompositeSound::~CCompositeSound()
{
    _releaseSounds();
}

const CRuntimeTypeInfo* CCompositeSound::GetClassID() const
{
    return &s_ClassInfo;
}

void* CCompositeSound::GetAs(const void* classInfo)
{
    if (classInfo == &s_ClassInfo)
        return this;
    if (void* found = CNamedObject::GetAs(classInfo))
        return found;
    return CBaseSound::GetAs(classInfo);
}

// Reports true even when nothing will be heard, for example while SoundManager is quiet.
bool CCompositeSound::Play()
{
    Enable();
    return true;
}

void CCompositeSound::SetIsFireAndForget(bool fireAndForget)
{
    mbFireAndForget = fireAndForget;
    if (fireAndForget)
        CGameObject::ManageObject(this);
    else
        CGameObject::UnManageObject(this);
}

void CCompositeSound::_releaseSounds()
{
    // Slots are cleared through the reference, so the destructor finds nothing left to destroy
    // after a disable has already released the loops.
    for (CSound*& sound : mapSounds)
    {
        if (!sound)
            continue;
        sound->Stop();
        SoundManager::DestroySound(sound);
        sound = nullptr;
    }
}

void CCompositeSound::_onEnable()
{
    CNamedObject::_onEnable();
    if (SoundManager::IsQuiet() || !mpArchetype)
        return;
    for (unsigned int n = 0; n < kMaxParts; ++n)
    {
        CSoundArchetype* part = mpArchetype->GetPart(n);
        mabPlayed[n] = false;
        if (!part)
            continue;
        const float low = mpArchetype->mafStartLow[n];
        const float window = mpArchetype->mafStartHigh[n] - low;
        // A window of zero or less adds nothing: low 2 and high 2 start the part at exactly 2
        // seconds.
        mafStartTimes[n] = low + (window > 0.0f ? Qorv::frand(window) : 0.0f);
        // A replay recreates the looping parts.
        if (mapSounds[n])
        {
            SoundManager::DestroySound(mapSounds[n]);
            mapSounds[n] = nullptr;
        }
        // Only loops need a sound that can be stopped later; other parts are fired when due and
        // keep an empty slot.
        if (part->GetFlags() & CSoundArchetype::kFlagLooping)
            mapSounds[n] = SoundManager::CreatePersistent(part);
    }
    mfElapsed = 0.0f;
    if (CUpdateManager::spCurrent)
        CUpdateManager::spCurrent->ActivateObject(this);
}

void CCompositeSound::_onDisable()
{
    _releaseSounds();
    CNamedObject::_onDisable();
    if (!SoundManager::IsQuiet() && CUpdateManager::spCurrent)
        CUpdateManager::spCurrent->DeactivateObject(this);
}

// Starts each part once its time has come. With starts at 0 and 0.5, a life time of 2 and steps of
// 0.25, the first part plays on update 1, the second on update 2, and the sound ends on update 8.
void CCompositeSound::PostCollideUpdate(float dt)
{
    if (!IsEnabled() || SoundManager::IsQuiet() || !mpArchetype)
        return;
    mfElapsed += dt;
    bool pending = false;
    for (unsigned int n = 0; n < kMaxParts; ++n)
    {
        CSoundArchetype* part = mpArchetype->GetPart(n);
        if (!part || mabPlayed[n])
            continue;
        // Set even for a part that starts in this very update, so the sound ends at the earliest
        // one update after its last start, even with a life time of 0.
        pending = true;
        if (mafStartTimes[n] > mfElapsed)
            continue;
        if (part->GetFlags() & CSoundArchetype::kFlagLooping)
        {
            if (mapSounds[n])
            {
                mapSounds[n]->Teleport(mPosition, Qorv::Vector3::ZERO);
                mapSounds[n]->Play();
            }
        }
        else
        {
            SoundManager::PlayFireAndForget(part, mPosition, 1.0f);
        }
        // Marked as played even if a loop's sound could not be created; otherwise the part would
        // stay pending and the composite would never end.
        mabPlayed[n] = true;
    }
    if (pending || mfElapsed < mpArchetype->mfLifeTime)
        return;
    // Disabling comes first so that the loops are released before the object is marked. A sound
    // that is not fire-and-forget stays and can be played again.
    Disable();
    if (mbFireAndForget)
        CGameObject::MarkObjectForDeath(this);
}
