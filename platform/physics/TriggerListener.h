#pragma once
// Receiver of a trigger shape's overlap reports. A body whose shape is a
// bounding volume with a trigger child is a trigger volume: it never pushes
// anything, rays pass through it, and for every part of another body (each
// child of a compound, each triangle of a mesh, the whole of a convex shape)
// that starts or stops overlapping its bounding shape, its trigger's listener
// hears one begin and, later, one end. Begins are reported at the end of a
// world step; ends at the end of a step or at once when either body leaves the
// world. Both run on the thread that steps or edits the world.
#include <cstdint>

namespace Qorv {
namespace PhysicsKit {

class Body;
class Shape;

struct Overlap
{
    Body* trigger = nullptr;       // the trigger volume's body
    Shape* triggerShape = nullptr; // its trigger child shape
    Body* other = nullptr;         // the other body (may itself be a trigger volume)
    uint32_t otherShapeKey = 0;    // part of the other body; kInvalidShapeKey for a whole convex shape
};

class TriggerListener
{
public:
    virtual void OnOverlapBegin(const Overlap& overlap) = 0;
    virtual void OnOverlapEnd(const Overlap& overlap) = 0;
    // The trigger shape bound to this listener was freed (its last reference went).
    virtual void OnTriggerShapeFreed() {}

protected:
    ~TriggerListener() = default;
};

} // namespace PhysicsKit
} // namespace Qorv
