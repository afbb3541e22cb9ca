#pragma once
// Feeds controller input to the shell menus.

class ShellControls
{
public:
    static void Init();
    static void Shutdown();
    static void PreRenderUpdate(float runTime);
};
