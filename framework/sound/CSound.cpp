/*
 * Ties an engine SFX event to an archetype for the life of one sound. InitializeSound must succeed
 * first: it allocates the event, registers with the archetype and installs EventHook. Play and
 * Start then go through _setSample, which sets sample, volume and pitch before the event starts.
 * From there the engine reports to EventHook, which runs the completion agent or ends a
 * fire-and-forget sound. Event and archetype can each turn null before DestroySound runs, so
 * _setSample relies on its callers' null checks.
 */
#include "framework/sound/CSound.h"

#include "engine/core/system/Agent.h"
#include "engine/sound/Emitter.h"
#include "engine/sound/EventSFX.h"
#include "engine/sound/SoundMgr.h"
#include "framework/object/CGameObject.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/sound/CSoundArchetype.h"
#include "framework/sound/SoundManager.h"
#include "framework/state/GameRandom.h"
#include "framework/state/GameState.h"
#include "platform/Log.h"

CRuntimeTypeInfo CSound::s_ClassInfo("CSound");

CSound::~CSound()
{
    // Only the agent is freed here. The event and the archetype's links to this sound are released
    // by DestroySound, which has to run before.
    delete mpCompletionAgent;
}

const CRuntimeTypeInfo* CSound::GetClassID() const
{
    return &s_ClassInfo;
}

// Class records are compared by address. Each base answers with a pointer to its own part of the
// object, so a caller may cast the result only to the class it asked for.
void* CSound::GetAs(const void* classInfo)
{
    if (classInfo == &s_ClassInfo)
        return this;
    if (void* found = CLocatable::GetAs(classInfo))
        return found;
    if (void* found = CGameObjectListener::GetAs(classInfo))
        return found;
    return CBaseSound::GetAs(classInfo);
}

bool CSound::InitializeSound(CSoundArchetype* archetype)
{
    Qorv::Sound::Event* event = Qorv::Sound::SoundMgr::EventSFXAllocate(static_cast<uint8_t>(archetype->muCategory),
                                                                        archetype->GetEventFlags(), nullptr);
    // Leaving before the archetype is touched keeps its instance count and listeners right: a
    // failed sound was never counted and needs no undoing.
    if (!event)
        return false;
    mpEvent = static_cast<Qorv::Sound::EventSFX*>(event);
    mpArchetype = archetype;
    archetype->OnSoundCreated(this);
    archetype->AddListener(this);
    mpEvent->SetStatusHook(EventHook, this);
    mpEvent->SetFalloff(archetype->mfFalloffMin, archetype->mfFalloffMax);
    mpEvent->muPriority = static_cast<uint32_t>(archetype->miPriority);
    mpEvent->mfEffectSend = archetype->mfDSPContribution;
    if (archetype->HasEnvelope())
        mpEvent->SetADSR(archetype->mfAttack, archetype->mfDecay, archetype->mfSustainTime, archetype->mfRelease,
                         archetype->mfSustainLevel);
    if (archetype->HasNoise())
    {
        mpEvent->mfVolumeNoiseFrequency = archetype->mfNoiseVolumeRate;
        mpEvent->mfVolumeNoiseAmplitude = archetype->mfNoiseVolumeAmplitude;
        mpEvent->mfPitchNoiseFrequency = archetype->mfNoisePitchRate;
        mpEvent->mfPitchNoiseAmplitude = archetype->mfNoisePitchAmplitude;
    }
    const bool noPanning =
        archetype->mbDisablePanning || SoundManager::IsOverrideEnabled(SoundManager::kOverrideNoPanning);
    // The force override wins over both the archetype's setting and the no-panning override.
    if (noPanning && !SoundManager::IsOverrideEnabled(SoundManager::kOverrideForcePanning))
    {
        if (Qorv::Sound::Emitter* emitter = Qorv::Sound::Emitter::GetEmitter(mpEvent->GetEmitter()))
            emitter->muFlags |= Qorv::Sound::Emitter::kFlagNoPanning;
    }
    return true;
}

void CSound::DestroySound()
{
    // Set before the event is freed, so that a status arriving during the teardown is dropped by
    // EventHook and cannot destroy the sound a second time.
    mbDestroyed = true;
    // While the manager resets, the engine releases every event itself.
    if (!SoundManager::IsResetting() && mpEvent)
        Qorv::Sound::SoundMgr::EventFree(mpEvent);
    mpEvent = nullptr;
    mpBank = nullptr;
    // An archetype still set is alive (a dying one clears it first), and its
    // live list and listeners must not keep this sound, reset or not.
    if (mpArchetype)
    {
        mpArchetype->OnSoundDestroyed(this);
        mpArchetype->RemoveListener(this);
    }
    miSampleIndex = -1;
    mfVolumeScale = 1.0f;
    delete mpCompletionAgent;
    mpCompletionAgent = nullptr;
    // With event, agent and archetype all null, a second call releases nothing twice and does not
    // lower the archetype's count again.
    mpArchetype = nullptr;
}

bool CSound::_setSample()
{
    const uint32_t index = mpArchetype->GetSoundIndex();
    // A repeated index keeps the sample and the volume already drawn; only the pitch is set anew.
    // The index starts at -1, so the first call goes through here.
    if (static_cast<int>(index) != miSampleIndex)
    {
        Qorv::Sound::Bank* bank = SoundManager::GetBankPointer(mpArchetype->GetBankIndex(index));
        // The stored index is still the old one, so the next attempt looks for the bank again.
        if (!bank)
            return false;
        mpBank = bank;
        miSampleIndex = static_cast<int>(index);
        mpEvent->SetSample(bank, static_cast<int>(index));
        mpEvent->mfVolume = mfVolumeScale * mpArchetype->GetVolumeWithRandomness(index);
    }
    float pitch = mpArchetype->mfPitchLow;
    // For a range of 0.9 to 1.1 the draw gets the width 0.2 and is added to 0.9. Without the flag
    // the low value is used as it is. Either way a pitch given to SetPitch lasts only until the
    // next Play or Start.
    if (mpArchetype->GetFlags() & CSoundArchetype::kFlagRandomPitch)
        pitch += gLclRandom.frand(mpArchetype->mfPitchHigh - mpArchetype->mfPitchLow);
    mpEvent->mfPitch = pitch;
    return true;
}

bool CSound::Play()
{
    // Without its archetype there is nothing to pick a sample from.
    if (!mpEvent || !mpArchetype)
        return false;
    // With a chance of 30, rolls of 30 and above are refused, so false can simply mean that the
    // sound was not drawn this time.
    if (gLclRandom.urand(100) >= static_cast<uint32_t>(mpArchetype->miChanceToPlay))
        return false;
    if (!_setSample())
        return false;
    mpEvent->Start();
    return true;
}

bool CSound::Start()
{
    if (!mpEvent || !mpArchetype)
        return false;
    mpEvent->Stop();
    _runCompletionAgent();
    if (!_setSample())
        return false;
    mpEvent->Start();
    return true;
}

void CSound::Stop()
{
    if (mpEvent)
        mpEvent->Stop();
    _runCompletionAgent();
}

void CSound::Pause()
{
    if (mpEvent)
        mpEvent->Pause();
}

void CSound::Resume()
{
    if (mpEvent)
        mpEvent->Resume();
}

void CSound::SetVolumeScale(float scale)
{
    mfVolumeScale = scale;
    // Before a sample is chosen there is no volume to scale; the stored scale is then applied by
    // _setSample. Each call here draws the random part of the volume again.
    if (mpEvent && mpArchetype && miSampleIndex >= 0)
        mpEvent->mfVolume = scale * mpArchetype->GetVolumeWithRandomness(static_cast<uint32_t>(miSampleIndex));
}

void CSound::SetPitch(float pitch)
{
    if (mpEvent)
        mpEvent->mfPitch = pitch;
}

float CSound::GetPitch() const
{
    return mpEvent ? mpEvent->mfPitch : 1.0f;
}

void CSound::SetCompletionAgent(Qorv::Agent* agent)
{
    // Setting the agent already held must not delete it.
    if (agent == mpCompletionAgent)
        return;
    delete mpCompletionAgent;
    mpCompletionAgent = agent;
}

void CSound::_runCompletionAgent()
{
    if (mpCompletionAgent)
        mpCompletionAgent->Do(this);
}

Qorv::Sound::EEventStatus CSound::GetEventStatus() const
{
    return mpEvent ? mpEvent->GetStatus() : Qorv::Sound::kEventPlaying;
}

void CSound::_place(const Qorv::Vector3& pos, const Qorv::Vector3& velocity)
{
    if (mpEvent)
    {
        mpEvent->SetPos(pos);
        mpEvent->SetVelocity(velocity);
    }
    // Stored even without an event, so that the next MoveToPos measures from the right place.
    mVelocity = velocity;
    mLastPosition = pos;
}

void CSound::Teleport(const Qorv::Vector3& pos, const Qorv::Vector3& velocity)
{
    _place(pos, velocity);
}

void CSound::_doTeleport(const Qorv::Vector3& pos, const Qorv::Vector3& velocity)
{
    _place(pos, velocity);
}

void CSound::_doTeleport(const Qorv::Vector3& pos, const Qorv::Quat&, const Qorv::Vector3& velocity)
{
    _place(pos, velocity);
}

// A paused game moves with dt 0: the velocity the engine has stays.
void CSound::MoveToPos(const Qorv::Vector3& pos, float dt)
{
    // Moving from x = 1 to x = 3 with dt 0.5 gives a velocity of 4 along x.
    const Qorv::Vector3 velocity = dt > 0.0f ? (pos - mLastPosition) * (1.0f / dt) : mVelocity;
    _place(pos, velocity);
}

void CSound::SetControlPos(const Qorv::Vector3& pos)
{
    MoveToPos(pos, GameState::GetLastFrameTime());
}

void CSound::OnGameObjectDestroyed(CGameObject* object)
{
    // The cast to the base makes the two addresses comparable. Clearing the pointer keeps
    // DestroySound from calling into the dead archetype; the event is left alone, so a sound
    // already playing is not stopped here.
    if (object && static_cast<CGameObject*>(mpArchetype) == object)
    {
        mpArchetype->OnSoundDestroyed(this);
        mpArchetype = nullptr;
    }
}

// The context is the sound that InitializeSound registered.
void CSound::EventHook(Qorv::Sound::Event* event, Qorv::Sound::EEventStatus status, void* context)
{
    auto* sound = static_cast<CSound*>(context);
    if (!sound || sound->mbDestroyed)
        return;
    switch (status)
    {
        case Qorv::Sound::kEventFree:
            // The engine has taken the event back, so the pointer goes first; DestroySound would
            // otherwise free it again.
            sound->mpEvent = nullptr;
            // A persistent sound stays its owner's until returned; only the
            // manager's own sounds end here.
            if (sound->mbFireAndForget)
                SoundManager::DestroySound(sound);
            break;
        case Qorv::Sound::kEventFinished:
            // A finish reported before the event ever played does not count as a completion.
            if (sound->mbStarted)
                sound->_runCompletionAgent();
            break;
        case Qorv::Sound::kEventPlaying:
            sound->mbStarted = true;
            if (!sound->mbPanLogged && event && sound->mpArchetype)
            {
                sound->mbPanLogged = true;
                // Debug: a line per sound started would fill a third of a session's log.
                Qorv::Log::Debug("Sound", "%s pan %.3f", sound->mpArchetype->GetName(), event->GetPan());
            }
            break;
        default:
            break;
    }
}
