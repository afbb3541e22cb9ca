#pragma once
// The framework's three built-in control configurations: 0 a generic remote
// map, 1 a pad map and 2 the debug map (the same table as 1). The game adds
// its own from slot 3.
//
//   virtual button   configuration 0 (remote)   configuration 1 (pad)
//   0                A                          A
//   1                B                          X
//   2                1                          B
//   3                2                          Y
//   4                C                          L
//   5                Z                          R
//   8-11             left, right, up, down      left, right, up, down
//   12               minus                      Z
//   13               plus                       START
//   14, 15           stick x, y (axes)          main stick x, y (axes)
namespace Qorv {
namespace Controls {
struct ButtonTranslation;
}
} // namespace Qorv

class CoreControls
{
public:
    static void Init();
    static const Qorv::Controls::ButtonTranslation* RemoteTable();
    static const Qorv::Controls::ButtonTranslation* PadTable();
};
