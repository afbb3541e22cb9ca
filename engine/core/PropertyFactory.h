#pragma once
// Creates properties by type id.

namespace Qorv {

class PropertyFactory {
public:
    static void Init(); // registers the types
};

} // namespace Qorv
