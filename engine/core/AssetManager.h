#pragma once
// The registry of loaded assets and of the handlers that read them.

namespace Qorv {

class AssetManager {
public:
    static void Init();
};

} // namespace Qorv
