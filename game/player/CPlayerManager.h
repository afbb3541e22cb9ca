#pragma once
// The players of a game: smiNumPlayers in all, of which the machine's own
// (the local mask's bits) are local players with a view each: local player i
// looks through view i, which Init makes when the view manager has none of
// that id. The views outlive the manager: the flush hook destroys them.
// A least body: players have no avatars yet; its updates go to the call trace.
class CLocalPlayer;

class CPlayerManager
{
public:
    static constexpr int kMaxLocalPlayers = 2;

    static void Init(int players, unsigned int localMask);
    static void SetStartingAvatars(int mode);
    static void SystemTickUpdate();
    static void GameSimTickUpdate(float dt);
    static void GameRunUpdate(float dt);
    static void BeginSuspendGameplay();
    static void EndSuspendGameplay();
    static void BeginCutscene();
    static void EndCutscene();
    static void Shutdown();

    // Local player i, or null.
    static CLocalPlayer* GetLocalPlayer(int index);

    static int smiNumPlayers;
    static int smiNumLocalPlayers;
    static CLocalPlayer* smapLocalPlayerList[kMaxLocalPlayers];

private:
    static void _clear();
};
