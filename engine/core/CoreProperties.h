#pragma once
// The engine's built-in property types.

namespace Qorv {

class CoreProperties {
public:
    static void Init(); // registers the types
};

} // namespace Qorv
