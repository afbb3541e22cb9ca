#pragma once
// Asset handler of type "ANIM". Records of the type are not read yet.

namespace Qorv {

class AnimHandler {
public:
    static void Init(); // registers the handler
};

} // namespace Qorv
