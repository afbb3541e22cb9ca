#pragma once
// Base of everything that moves a locatable over time. A controller is made by
// game code, started with HandleAttachment (which ends the controllers already
// driving the same channels), then owned by the motion manager: it is stepped
// once per motion pass in its phase and deleted when Stuff returns false, when
// it is killed, or at the level flush.
#include <cstddef>
#include <cstdint>

#include "engine/core/containers/ListNode.h"

namespace Qorv {
struct Vector3;
}

class CLocatable;

class CMotionController
{
public:
    enum : uint32_t
    {
        kStateKilled = 0x1, // detached, waiting for the pass to delete it
        kStateHeld = 0x2,   // kept in its list without being stepped
    };

    explicit CMotionController(CLocatable* controlled);
    virtual ~CMotionController() = default;
    CMotionController(const CMotionController&) = delete;
    CMotionController& operator=(const CMotionController&) = delete;

    // Default token, 16-byte aligned; null when the memory is exhausted.
    static void* operator new(std::size_t size) noexcept;
    static void operator delete(void* block);

    virtual bool DoesControlPos() const = 0;
    virtual bool DoesControlRot() const = 0;
    virtual void GetVelocity(Qorv::Vector3& velocity) const;
    // Advances by dt seconds; false when the controller has finished.
    virtual bool Stuff(float dt) = 0;
    virtual void Translate(const Qorv::Vector3& delta) {}

    // Starts the controller; the motion manager owns it from then on. False when the
    // manager cannot take it (not running, or no room in its locatable's node): the
    // controller is deleted unstarted, its completion agent unrun.
    bool HandleAttachment();
    // finished: true when Stuff returned false, false when destroyed or killed.
    void HandleDetach(bool finished) { _OnDetach(finished); }
    // Drops the dependencies, then detaches; the next pass of its phase deletes it.
    void Kill();
    void KillNoDependencyCleanup();

    CLocatable* GetControlledOb() const { return mpControlled; }
    void SetUpdatePhase(unsigned int phase) { muUpdatePhase = phase; }
    unsigned int GetUpdatePhase() const { return muUpdatePhase; }
    uint32_t GetState() const { return muState; }
    void SetState(uint32_t state) { muState = state; }
    bool IsKilled() const { return (muState & kStateKilled) != 0; }
    // Clears the locatable's motion flags of the channels this controller drives.
    void ClearChannelFlags();
    // Membership in the list of its phase; the motion manager links it.
    Qorv::ListNode& GetListNode() { return mListNode; }

protected:
    virtual void _OnAttach() {}
    virtual void _OnDetach(bool finished) {}

private:
    Qorv::ListNode mListNode{this};
    CLocatable* mpControlled;
    uint32_t muState = 0;
    uint32_t muUpdatePhase = 0;
};
