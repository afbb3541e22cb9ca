#pragma once
// The trigger child of a bounding-volume shape. While its body is in the
// physics world it counts, per other body, the parts that overlap the bounding
// shape. The first part of a body to enter calls OnBodyEnter on both owners
// (this shape's owner and the other body's owner, each with the other party);
// further parts only count ("a collidable counted twice enters once"). When
// the last part leaves, both owners hear BodyLeave at once (this shape's owner
// first), inside the world step. When the other body is a trigger volume too,
// its own trigger tells its owner, so each trigger tells only its own: every
// owner hears one enter and one leave per overlap. A listen-only trigger tells
// only its own owner of what it meets and nothing else hears of it: a sensor
// that wants one kind of body must not show up in every zone it crosses.
// Owners that must not be called inside the step are put in the deferral set
// (DeferLeavesOf, up to four per tick): their leaves are queued and
// ProcessDeferredLeaves (run once per tick right after PhysicsManager::Poll)
// reports them and empties the set. A body that leaves
// and enters again before the queue is processed produces neither the leave
// nor the enter.
//
// Lifetime follows the kit shape: the creator holds one reference and releases
// it with RemoveReference once the bounding volume holds the shape; the object
// deletes itself when the last reference goes. Main thread only.
#include <cstdint>

#include "engine/core/memory/Memory.h"
#include "platform/physics/TriggerListener.h"

class CRigidBodyOwner;

class TriggerPhantomShape final : public Qorv::PhysicsKit::TriggerListener
{
public:
    // Bodies the overlap list holds before it first grows.
    static constexpr int kOverlapRoom = 64;

    QORV_TOKEN_NEW(&Qorv::Memory::DefaultToken)

    explicit TriggerPhantomShape(CRigidBodyOwner* owner);
    TriggerPhantomShape(const TriggerPhantomShape&) = delete;
    TriggerPhantomShape& operator=(const TriggerPhantomShape&) = delete;

    Qorv::PhysicsKit::Shape* GetKitShape() const { return mpShape; }
    CRigidBodyOwner* GetOwner() const { return mpOwner; }
    void RemoveReference();
    // Set before the body joins the world: overlaps already told stay as they were told.
    void SetListenOnly(bool listenOnly) { mbListenOnly = listenOnly; }
    bool IsListenOnly() const { return mbListenOnly; }
    // The trigger of a trigger volume's body, else null.
    static TriggerPhantomShape* Of(const Qorv::PhysicsKit::Body* body);

    void OnOverlapBegin(const Qorv::PhysicsKit::Overlap& overlap) override;
    void OnOverlapEnd(const Qorv::PhysicsKit::Overlap& overlap) override;
    void OnTriggerShapeFreed() override;

    static void ProcessDeferredLeaves(); // after each physics step
    // Leaves of pairs involving the owner wait for ProcessDeferredLeaves; false when the set is full.
    static bool DeferLeavesOf(CRigidBodyOwner* owner);
    // Drops queued leaves that name the owner (it is being destroyed).
    static void ForgetOwner(CRigidBodyOwner* owner);
    static uint32_t GetDeferredLeaveCount();

private:
    struct SOverlap
    {
        uint32_t muCount;
        const Qorv::PhysicsKit::Body* mpBody;
        bool mbToldOther; // its owner heard the enter from this side, so hears the leave too
    };

    ~TriggerPhantomShape();
    int _find(const Qorv::PhysicsKit::Body* body) const;
    bool _grow();

    CRigidBodyOwner* mpOwner;
    Qorv::PhysicsKit::Shape* mpShape;
    SOverlap* mpOverlaps = nullptr;
    int miOverlapCount = 0;
    int miOverlapCapacity = 0;
    bool mbListenOnly = false;
};
