#pragma once
// Told when a moving body's bounds leave the world's bounds (after a step).
// Returning true removes the body from the world.
namespace Qorv {
namespace PhysicsKit {

class Body;

class BorderListener
{
public:
    virtual bool OnBodyOutsideWorld(Body* body) = 0;

protected:
    ~BorderListener() = default;
};

} // namespace PhysicsKit
} // namespace Qorv
