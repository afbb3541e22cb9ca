#pragma once
// One playable instance of a sound archetype over one engine SFX event. The
// sound manager makes and destroys it; game code plays, stops, pauses, moves
// and re-pitches it. Motion controllers can carry it (it is a locatable), and
// it hears of its archetype's destruction, after which it no longer plays.
//
// A fire-and-forget sound belongs to the manager and is destroyed when the
// engine releases its event; a persistent one belongs to its creator.
#include "engine/core/containers/ListNode.h"
#include "engine/core/math/Vector3.h"
#include "engine/core/memory/Memory.h"
#include "engine/sound/Event.h"
#include "framework/object/CGameObjectListener.h"
#include "framework/object/CLocatable.h"
#include "framework/sound/CBaseSound.h"

#include <cstdint>

class CSoundArchetype;
namespace Qorv {
class Agent;
namespace Sound {
class Bank;
class EventSFX;
} // namespace Sound
} // namespace Qorv

class CSound : public CLocatable, public CGameObjectListener, public CBaseSound
{
public:
    QORV_TOKEN_NEW(&Qorv::Memory::DefaultToken)

    CSound() = default;
    ~CSound() override;

    const CRuntimeTypeInfo* GetClassID() const override;
    void* GetAs(const void* classInfo) override;

    // Takes an SFX event of the archetype's category and flags and sets it up
    // from the archetype; false when no event is free.
    bool InitializeSound(CSoundArchetype* archetype);
    void DestroySound();

    // Plays unless the archetype's chance roll fails; false also without an
    // event, without an archetype, or when the sample's bank is not loaded.
    bool Play() override;
    // Restarts without a chance roll: stops, runs the completion agent, plays.
    bool Start();
    // Stops the event, then runs the completion agent (which stays set).
    void Stop();
    void Pause();
    void Resume();
    void SetVolumeScale(float scale);
    float GetVolumeScale() const { return mfVolumeScale; }
    void SetPitch(float pitch);
    float GetPitch() const;
    // The sound owns the agent; the previous one is deleted.
    void SetCompletionAgent(Qorv::Agent* agent);
    // Playing when there is no event.
    Qorv::Sound::EEventStatus GetEventStatus() const;

    // Velocity comes from the move over dt; with dt of 0 or less the previous
    // velocity stays.
    void MoveToPos(const Qorv::Vector3& pos, float dt);
    void Teleport(const Qorv::Vector3& pos, const Qorv::Vector3& velocity);
    void SetControlPos(const Qorv::Vector3& pos) override;
    void GetProvidedPos(Qorv::Vector3& pos) const override { pos = mLastPosition; }

    void OnGameObjectDestroyed(CGameObject* object) override;
    static void EventHook(Qorv::Sound::Event* event, Qorv::Sound::EEventStatus status, void* sound);

    CSoundArchetype* GetArchetype() const { return mpArchetype; }
    Qorv::Sound::EventSFX* GetEvent() const { return mpEvent; }
    const Qorv::Vector3& GetPosition() const { return mLastPosition; }
    const Qorv::Vector3& GetVelocity() const { return mVelocity; }
    int GetSampleIndex() const { return miSampleIndex; }
    bool IsStarted() const { return mbStarted; }
    bool IsDestroyed() const { return mbDestroyed; }
    bool IsFireAndForget() const { return mbFireAndForget; }

    Qorv::ListNode mArchetypeNode; // in the archetype's live list

    static CRuntimeTypeInfo s_ClassInfo;

protected:
    void _doTeleport(const Qorv::Vector3& pos, const Qorv::Vector3& velocity) override;
    void _doTeleport(const Qorv::Vector3& pos, const Qorv::Quat& rot, const Qorv::Vector3& velocity) override;

private:
    friend class SoundManager;

    bool _setSample();
    void _runCompletionAgent();
    void _place(const Qorv::Vector3& pos, const Qorv::Vector3& velocity);

    Qorv::Vector3 mLastPosition{0.0f, 0.0f, 0.0f};
    Qorv::Vector3 mVelocity{0.0f, 0.0f, 0.0f};
    CSoundArchetype* mpArchetype = nullptr;
    Qorv::Agent* mpCompletionAgent = nullptr;
    int miSampleIndex = -1;
    float mfVolumeScale = 1.0f;
    Qorv::Sound::Bank* mpBank = nullptr;
    Qorv::Sound::EventSFX* mpEvent = nullptr;
    bool mbDestroyed = false;
    bool mbStarted = false;
    bool mbFireAndForget = false; // the manager owns it
    bool mbPanLogged = false;
};
