#pragma once
// Least body of the depth blur: the far scene blurred by distance after the
// views. Nothing is drawn yet.
namespace Qorv {

class DepthBlur
{
public:
    static void Init();
    static void Render();
    static void Flush(); // at a level flush
    static bool IsInitialized() { return sbInitialized; }

private:
    static bool sbInitialized;
};

} // namespace Qorv
