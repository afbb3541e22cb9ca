#pragma once
// The HOME overlay menu. It cannot be opened yet.

class HomeMenu {
public:
    static void Init(int fallbackLanguage, bool opaque, bool saving);
    static void Start();
    static void Stop();
    static int Update(); // below 0 open, 0 closed, 1 to the system menu, 2 restart
    static void RenderIconIfDisplayed();

    static bool m_bActive;
};
