#pragma once
// Which menus of a controller take input while several are open: each
// enabled menu of level 1-3 holds a request on its controller (or on all of
// them), and a menu or zone takes input only while its level is at least its
// controller's level. Controller indices outside 0-7 are ignored.
#include <cstdint>

class CShellPriorityManager
{
public:
    static constexpr int kControllers = 8;
    static constexpr unsigned kMaxLevel = 3;

    struct PriorityBlock
    {
        uint32_t mauCounts[kMaxLevel] = {}; // levels 1, 2, 3
    };

    // Level 0 holds no request.
    static void RegisterPriorityRequest(unsigned level, int controller, bool universal);
    static void UnregisterPriorityRequest(unsigned level, int controller, bool universal);
    // The highest level with a request out, else 0.
    static unsigned GetPriorityLevel(int controller);
    static void Reset();

private:
    static void _change(unsigned level, int controller, bool universal, bool up);
    static PriorityBlock saBlocks[kControllers];
};
