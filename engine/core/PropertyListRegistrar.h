#pragma once
// Builds the property lists that classes register before start-up.

namespace Qorv {

class PropertyListRegistrar {
public:
    static void Init();
};

} // namespace Qorv
