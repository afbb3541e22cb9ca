#pragma once
// Visual effect instances.

class CEffect {
public:
    static void InitGlobalLists(); // the list of fire-and-forget effects
    static void PurgeFireAndForgets();
};
