#pragma once
// Least body of the light manager: the lights loaded into the hardware slots.
namespace Qorv {

class LightManager
{
public:
    static void Init();
};

} // namespace Qorv
