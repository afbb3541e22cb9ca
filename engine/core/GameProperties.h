#pragma once
// Registers the reference property types (asset and instance references, ids
// 512 and 513) with the factory. Runs during start-up after CoreProperties.

namespace Qorv {

class Status;

class GameProperties
{
public:
    // Reports success when given a status.
    static void Init(Status* status = nullptr);
};

} // namespace Qorv
