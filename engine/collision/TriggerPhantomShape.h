#pragma once
// The trigger shape of a bounding volume: reports bodies entering and leaving it.

class TriggerPhantomShape {
public:
    static void ProcessDeferredLeaves(); // after each physics step
};
