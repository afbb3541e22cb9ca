#pragma once
// The two-player session state. There is no session yet: the game plays alone.

class NetGame {
public:
    static void Init(const char* productId, unsigned int packetTypes);
    static void Update(float runTime);
    static void PerTickUpdate();
    static bool CanAdvance() { return sbCanAdvance; }
    static bool InMultiplayerGame() { return sbInMultiplayerGame; }
    static void SetPause(bool paused);
    static void Flush();
    static void QueueLeaveGame();

    static bool sbInMultiplayerGame;
    static bool sbCanAdvance;
};
