#pragma once
// Asset handler of type "RENDERWORLD". Records of the type are not read yet.

namespace Qorv {

class RenderWorldHandler {
public:
    static void Init(); // registers the handler
};

} // namespace Qorv
