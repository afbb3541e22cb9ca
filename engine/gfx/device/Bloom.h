#pragma once
// Least body of the bloom pass: the glow drawn over the frame after the views.
// Nothing is drawn yet.
namespace Qorv {

class Bloom
{
public:
    static void Init();
    static void Render();
    static void Reset(); // at a level flush
    static bool IsInitialized() { return sbInitialized; }

private:
    static bool sbInitialized;
};

} // namespace Qorv
