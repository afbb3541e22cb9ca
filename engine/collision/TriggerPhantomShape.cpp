/*
 * Turns part-by-part overlap events into one enter and one leave per body. Each trigger keeps its
 * own list of overlapping bodies with a part count, while the queue of leaves and the set of
 * deferred owners are shared by all triggers. OnOverlapEnd reports a leave at once, or queues it
 * when either owner is in the set. An enter for a pair still in the queue cancels that leave
 * instead of being reported. ProcessDeferredLeaves empties both the queue and the set, so owners
 * have to ask for deferral again afterwards.
 */
#include "engine/collision/TriggerPhantomShape.h"

#include <new>

#include "engine/collision/CGameRigidBody.h"
#include "engine/collision/CRigidBodyOwner.h"
#include "engine/collision/SBodyEnterData.h"
#include "platform/Log.h"
#include "platform/physics/Body.h"
#include "platform/physics/Shape.h"

namespace {

Qorv::Memory::Token sTriggerEventRecordToken(Qorv::Memory::kScope, "TriggerEventRecord", 0xFFFFFFFFu, 0);

// One queued leave for a pair of owners. Either pointer may be null: a body without an owner, or
// one cleared by ForgetOwner.
struct SLeaveRecord
{
    // Set when the pair overlaps again. The record stays queued and QueueLeave revives it if they
    // part once more.
    bool mbCancelled;
    // Which side hears the leave: a trigger meeting a trigger is queued by both, each for its own owner.
    bool mbTellFirst;
    bool mbTellSecond;
    CRigidBodyOwner* mpFirst;
    CRigidBodyOwner* mpSecond;
    SLeaveRecord* mpNext;
};

SLeaveRecord* spLeaves = nullptr; // newest first

constexpr int kMaxDeferredOwners = 4;
CRigidBodyOwner* spaDeferredOwners[kMaxDeferredOwners] = {};
int siDeferredOwnerCount = 0;

bool IsDeferred(const CRigidBodyOwner* owner)
{
    if (!owner)
        return false;
    for (int i = 0; i < siDeferredOwnerCount; ++i)
        if (spaDeferredOwners[i] == owner)
            return true;
    return false;
}

CRigidBodyOwner* OwnerOf(const Qorv::PhysicsKit::Body* body)
{
    CGameRigidBody* game = CGameRigidBody::FromKitBody(body);
    return game ? game->GetOwner() : nullptr;
}

// Matches the pair in either order, because two triggers that meet queue it with the roles
// swapped. Cancelled records are found as well.
SLeaveRecord* FindLeave(CRigidBodyOwner* a, CRigidBodyOwner* b)
{
    for (SLeaveRecord* record = spLeaves; record; record = record->mpNext)
        if ((record->mpFirst == a && record->mpSecond == b) || (record->mpFirst == b && record->mpSecond == a))
            return record;
    return nullptr;
}

// Keeps one record per pair; second is the reporting trigger's owner and is always told. When
// triggers of A and B part, A's queues (B, A, false), which tells only A. B's then queues (A, B,
// false), finds the same record reversed and sets mbTellFirst, so both are told once.
void QueueLeave(CRigidBodyOwner* first, CRigidBodyOwner* second, bool tellFirst)
{
    if (SLeaveRecord* record = FindLeave(first, second))
    {
        record->mbCancelled = false;
        const bool same = record->mpFirst == first;
        (same ? record->mbTellFirst : record->mbTellSecond) |= tellFirst;
        (same ? record->mbTellSecond : record->mbTellFirst) = true;
        return;
    }
    // The record holds pointers: 4-byte alignment would do on 32-bit hosts only.
    void* memory = Qorv::Memory::Malloc(sizeof(SLeaveRecord), &sTriggerEventRecordToken, alignof(SLeaveRecord));
    if (!memory)
    {
        Qorv::Log::Warning("TriggerPhantomShape", "no memory for a leave record; the leave is reported at once");
        if (second)
            second->BodyLeave(first);
        if (first && tellFirst)
            first->BodyLeave(second);
        return;
    }
    spLeaves = new (memory) SLeaveRecord{false, tellFirst, true, first, second, spLeaves};
}

} // namespace

TriggerPhantomShape::TriggerPhantomShape(CRigidBodyOwner* owner)
    : mpOwner(owner), mpShape(Qorv::PhysicsKit::Shape::CreateTrigger(this))
{}

TriggerPhantomShape::~TriggerPhantomShape()
{
    Qorv::Memory::Free(mpOverlaps);
}

// Dropping the last reference deletes this object through OnTriggerShapeFreed, so the caller must
// not use it afterwards.
void TriggerPhantomShape::RemoveReference()
{
    mpShape->RemoveReference();
}

void TriggerPhantomShape::OnTriggerShapeFreed()
{
    delete this;
}

int TriggerPhantomShape::_find(const Qorv::PhysicsKit::Body* body) const
{
    for (int i = 0; i < miOverlapCount; ++i)
        if (mpOverlaps[i].mpBody == body)
            return i;
    return -1;
}

// Capacity goes 64, 128, 256. On failure the list and its capacity stay as they were.
bool TriggerPhantomShape::_grow()
{
    // The first entry makes room for a crowd at once: a zone moving through
    // one would otherwise reallocate at every new high.
    const int capacity = miOverlapCapacity ? miOverlapCapacity * 2 : kOverlapRoom;
    void* memory = Qorv::Memory::Realloc(mpOverlaps, sizeof(SOverlap) * capacity, &Qorv::Memory::DefaultToken,
                                         alignof(SOverlap));
    if (!memory)
        return false;
    mpOverlaps = static_cast<SOverlap*>(memory);
    miOverlapCapacity = capacity;
    return true;
}

TriggerPhantomShape* TriggerPhantomShape::Of(const Qorv::PhysicsKit::Body* body)
{
    const Qorv::PhysicsKit::Shape* shape = body ? body->GetShape() : nullptr;
    const Qorv::PhysicsKit::Shape* child = shape ? shape->GetChildShape() : nullptr;
    // Every trigger of the kit is made by this class.
    return child ? static_cast<TriggerPhantomShape*>(child->GetTriggerListener()) : nullptr;
}

void TriggerPhantomShape::OnOverlapBegin(const Qorv::PhysicsKit::Overlap& overlap)
{
    const TriggerPhantomShape* otherTrigger = Of(overlap.other);
    // Left out of the list as well, so the matching OnOverlapEnd finds no entry and stays silent
    // too.
    if (otherTrigger && otherTrigger->mbListenOnly)
        return;
    const int index = _find(overlap.other);
    if (index >= 0)
    {
        ++mpOverlaps[index].muCount;
        return;
    }
    if (miOverlapCount == miOverlapCapacity && !_grow())
    {
        Qorv::Log::Error("TriggerPhantomShape", "no memory for an overlap entry; the enter is not reported");
        return;
    }
    CRigidBodyOwner* other = OwnerOf(overlap.other);
    // Another trigger tells its own owner.
    const bool tellOther = other && !otherTrigger && !mbListenOnly;
    // Listed before any owner is called, so an end raised from inside a callback finds its entry.
    // The entry remembers whether the other owner is told, which keeps enter and leave paired.
    mpOverlaps[miOverlapCount++] = SOverlap{1, overlap.other, tellOther};
    // The owners never heard the queued leave, so to them the body never left. When two triggers
    // meet again, both find this record and both enters are withheld.
    if (SLeaveRecord* record = FindLeave(mpOwner, other))
    {
        record->mbCancelled = true;
        return;
    }
    if (mpOwner)
    {
        SBodyEnterData data{CGameRigidBody::FromKitBody(overlap.other), overlap.other->GetShape(),
                            overlap.otherShapeKey};
        mpOwner->OnBodyEnter(&data);
    }
    if (tellOther)
    {
        // The other owner gets the trigger's body as a whole shape, with no part key.
        SBodyEnterData data{CGameRigidBody::FromKitBody(overlap.trigger), overlap.trigger->GetShape(), 0xFFFFFFFFu};
        other->OnBodyEnter(&data);
    }
}

void TriggerPhantomShape::OnOverlapEnd(const Qorv::PhysicsKit::Overlap& overlap)
{
    const int index = _find(overlap.other);
    // With three parts inside, the count falls 3, 2, 1 and only the step to 0 goes on. Bodies that
    // were never listed are ignored.
    if (index < 0 || --mpOverlaps[index].muCount > 0)
        return;
    const bool tellOther = mpOverlaps[index].mbToldOther;
    // The last entry fills the gap, so list order means nothing; the flag is read first because
    // this overwrites it.
    mpOverlaps[index] = mpOverlaps[--miOverlapCount];
    CRigidBodyOwner* other = OwnerOf(overlap.other);
    // One deferred owner is enough to delay the leave for both sides.
    if (IsDeferred(mpOwner) || IsDeferred(other))
    {
        QueueLeave(other, mpOwner, tellOther);
        return;
    }
    // The callee may destroy this shape (disabling its own body): nothing of it is touched below.
    CRigidBodyOwner* self = mpOwner;
    if (self)
        self->BodyLeave(other);
    if (other && tellOther)
        other->BodyLeave(self);
}

bool TriggerPhantomShape::DeferLeavesOf(CRigidBodyOwner* owner)
{
    // An owner already in the set succeeds without taking a second slot; null fails.
    if (!owner || IsDeferred(owner))
        return owner != nullptr;
    if (siDeferredOwnerCount == kMaxDeferredOwners)
        return false;
    spaDeferredOwners[siDeferredOwnerCount++] = owner;
    return true;
}

void TriggerPhantomShape::ProcessDeferredLeaves()
{
    // Leaves may queue further leaves (a receiver disabling a body): take the list first.
    while (spLeaves)
    {
        SLeaveRecord* record = spLeaves;
        spLeaves = nullptr;
        while (record)
        {
            SLeaveRecord* next = record->mpNext;
            if (!record->mbCancelled)
            {
                if (record->mpFirst && record->mbTellFirst)
                    record->mpFirst->BodyLeave(record->mpSecond);
                if (record->mpSecond && record->mbTellSecond)
                    record->mpSecond->BodyLeave(record->mpFirst);
            }
            Qorv::Memory::Free(record);
            record = next;
        }
    }
    // Cleared only after the queue has run dry, so leaves raised by the callbacks above are still
    // queued for deferred owners and go out in the next pass.
    siDeferredOwnerCount = 0;
}

void TriggerPhantomShape::ForgetOwner(CRigidBodyOwner* owner)
{
    for (int i = 0; i < siDeferredOwnerCount; ++i)
        if (spaDeferredOwners[i] == owner)
            spaDeferredOwners[i--] = spaDeferredOwners[--siDeferredOwnerCount];
    for (SLeaveRecord* record = spLeaves; record; record = record->mpNext)
    {
        // Only this side is cleared. The other owner still hears its leave, with null as the other
        // party.
        if (record->mpFirst == owner)
            record->mpFirst = nullptr;
        if (record->mpSecond == owner)
            record->mpSecond = nullptr;
    }
}

// Cancelled records stay in the queue until it is processed but are not counted here.
uint32_t TriggerPhantomShape::GetDeferredLeaveCount()
{
    uint32_t count = 0;
    for (SLeaveRecord* record = spLeaves; record; record = record->mpNext)
        count += record->mbCancelled ? 0 : 1;
    return count;
}
