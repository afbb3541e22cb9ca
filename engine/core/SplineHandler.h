#pragma once
// Asset handler of type "SPLINE". Records of the type are not read yet.

namespace Qorv {

class SplineHandler {
public:
    static void Init(); // registers the handler
};

} // namespace Qorv
