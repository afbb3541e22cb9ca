#pragma once
// Registers the surface shaders with the shader factory, once, during the
// graphics start-up.
namespace Qorv {

class Status;

class Shaders
{
public:
    // Reports success when given a status.
    static void Init(Status* status);
};

} // namespace Qorv
