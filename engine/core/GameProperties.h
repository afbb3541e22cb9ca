#pragma once
// The asset and instance property types.

namespace Qorv {

class GameProperties {
public:
    static void Init(); // registers the types
};

} // namespace Qorv
