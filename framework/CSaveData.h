#pragma once
// The game's save record and the save flows.

class CSaveData {
public:
    static void Init();
    static void Update();
    static bool IsAutosaving() { return sbAutosaving; }

    static bool sbAutosaving;
};
