#pragma once
// The asset (512) and instance (513) reference property types.

namespace Qorv {

class GameProperties
{
public:
    // Registers both types with the property factory and lets the unique-id
    // registry start the instance linker.
    static void Init();
};

} // namespace Qorv
