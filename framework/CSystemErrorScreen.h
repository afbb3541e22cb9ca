#pragma once
// The screen shown while the disc cannot be read.

class CSystemErrorScreen {
public:
    static void Init();
};
