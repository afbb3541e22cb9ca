#pragma once
// Least body of the animation factory: the animation kinds by type byte,
// registered once during the graphics start-up.
namespace Qorv {

class Status;

class AnimFactory
{
public:
    // Reports success when given a status.
    static void Init(Status* status);
};

} // namespace Qorv
