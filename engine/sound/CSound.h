#pragma once
// A playing sound made from a sound archetype. Its completion agent (owned)
// runs once when the sound ends.
#include "engine/core/math/Vector3.h"
#include "engine/core/memory/Memory.h"

#include <memory>

class CSoundArchetype;

namespace Qorv {

class Agent;

class CSound
{
public:
    QORV_TOKEN_NEW(&Memory::DefaultToken)

    CSound();
    ~CSound();
    CSound(const CSound&) = delete;
    CSound& operator=(const CSound&) = delete;

    void Play() { mbPlaying = true; }
    void Pause() { mbPaused = true; }
    void Resume() { mbPaused = false; }
    // Replaces (and deletes) any previous agent.
    void SetCompletionAgent(Agent* agent);
    void MoveToPos(const Vector3& pos, float dt) { mPosition = pos; }
    void Teleport(const Vector3& pos, const Vector3& velocity)
    {
        mPosition = pos;
        mVelocity = velocity;
    }
    void SetVolumeScale(float scale) { mfVolumeScale = scale; }
    void SetArchetype(CSoundArchetype* archetype) { mpArchetype = archetype; }
    CSoundArchetype* GetArchetype() const { return mpArchetype; }
    // The voice reached its end: runs the completion agent once.
    void Finish();

    bool IsPlaying() const { return mbPlaying; }
    bool IsPaused() const { return mbPaused; }
    const Vector3& GetPosition() const { return mPosition; }
    const Vector3& GetVelocity() const { return mVelocity; }
    float GetVolumeScale() const { return mfVolumeScale; }

private:
    std::unique_ptr<Agent> mpCompletionAgent;
    CSoundArchetype* mpArchetype = nullptr; // not owned
    Vector3 mPosition{0.0f, 0.0f, 0.0f};
    Vector3 mVelocity{0.0f, 0.0f, 0.0f};
    float mfVolumeScale = 1.0f;
    bool mbPlaying = false;
    bool mbPaused = false;
};

} // namespace Qorv
