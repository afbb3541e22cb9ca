#pragma once
// Interface of everything with a place in the world: it provides a position
// and an orientation, takes position and orientation commands from motion
// controllers, can be teleported, and tells its listeners of teleports and of
// its destruction. No virtual destructor: owners delete the full object.
#include <cstdint>

#include "engine/core/containers/LinkedList.h"

namespace Qorv {
struct Quat;
struct Vector3;
} // namespace Qorv

class CLocatableListener;
class CRuntimeTypeInfo;

class CLocatable
{
public:
    enum : uint32_t
    {
        kMotionPositional = 0x1, // a positional motion controller drives it
        kMotionRotational = 0x2, // a rotational motion controller drives it
        kMotionLeader = 0x8,     // a controller of another object depends on it
    };

    CLocatable() = default;
    CLocatable(const CLocatable&) = delete;
    CLocatable& operator=(const CLocatable&) = delete;

    virtual const CRuntimeTypeInfo* GetClassID() const;
    virtual void GetProvidedPos(Qorv::Vector3& pos) const {}
    virtual void GetProvidedRot(Qorv::Quat& rot) const {}
    virtual bool IsProvidingOrientation() const { return true; }
    virtual bool IsControllable() const { return true; }
    virtual void SetControlPos(const Qorv::Vector3& pos) {}
    virtual void SetControlRot(const Qorv::Quat& rot) {}
    virtual void SetControlPosRot(const Qorv::Vector3& pos, const Qorv::Quat& rot);
    // A game object is enabled and handed to the framework, which destroys it at the
    // latest at the next level flush.
    virtual void DoFireAndForget();
    // Motion phase this locatable is updated in; -1 for none.
    virtual int GetPhaseUpdatedIn() const { return -1; }
    virtual void* GetAs(const void* classInfo);

    void ControlTeleport(const Qorv::Vector3& pos, const Qorv::Vector3& velocity);
    void ControlTeleport(const Qorv::Vector3& pos, const Qorv::Quat& rot, const Qorv::Vector3& velocity);

    // False when no list node was left.
    bool AddLocatableListener(CLocatableListener* listener);
    void RemoveLocatableListener(CLocatableListener* listener);

    uint32_t GetMotionFlags() const { return muMotionFlags; }
    void SetMotionFlags(uint32_t flags) { muMotionFlags = flags; }

    // Releases the motion controllers of a locatable that dies while they drive
    // it (the motion manager installs it); null: none.
    using MotionReleaseHook = void (*)(CLocatable* locatable);
    static void SetMotionReleaseHook(MotionReleaseHook hook) { spMotionReleaseHook = hook; }

    static CRuntimeTypeInfo s_ClassInfo;

protected:
    // Destroys the motion controller that drives it, then tells the listeners.
    ~CLocatable();

    virtual void _doTeleport(const Qorv::Vector3& pos, const Qorv::Vector3& velocity);
    virtual void _doTeleport(const Qorv::Vector3& pos, const Qorv::Quat& rot, const Qorv::Vector3& velocity);

private:
    static MotionReleaseHook spMotionReleaseHook;

    using ListenerList = Qorv::LinkedList<CLocatableListener>;

    // A walk over the listeners that tells them of a teleport; walks nest when a
    // listener teleports the locatable again.
    struct STeleportWalk
    {
        ListenerList::Node* mpCurrent;
        ListenerList::Node* mpNext;
        STeleportWalk* mpOuter;
    };

    void _notifyTeleported(const Qorv::Vector3& velocity);

    uint32_t muMotionFlags = 0;
    ListenerList mListeners;
    STeleportWalk* mpTeleportWalk = nullptr; // the innermost running walk
};
