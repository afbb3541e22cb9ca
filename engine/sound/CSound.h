#pragma once
// A playing sound made from a sound archetype. Its completion agent (owned)
// runs once when the sound ends.
#include "engine/core/Memory.h"
#include "engine/core/Vector3.h"

namespace Qorv {

class Agent;

class CSound {
public:
    QORV_TOKEN_NEW(&Memory::DefaultToken)

    CSound() = default;
    ~CSound();
    CSound(const CSound&) = delete;
    CSound& operator=(const CSound&) = delete;

    void Play() { mbPlaying = true; }
    void Pause() { mbPaused = true; }
    void Resume() { mbPaused = false; }
    // Replaces (and deletes) any previous agent.
    void SetCompletionAgent(Agent* agent);
    void MoveToPos(const Vector3& pos, float dt) { mPosition = pos; }
    // The voice reached its end: runs the completion agent once.
    void Finish();

    bool IsPlaying() const { return mbPlaying; }
    bool IsPaused() const { return mbPaused; }
    const Vector3& GetPosition() const { return mPosition; }

private:
    Agent* mpCompletionAgent = nullptr;
    Vector3 mPosition{0.0f, 0.0f, 0.0f};
    bool mbPlaying = false;
    bool mbPaused = false;
};

} // namespace Qorv
