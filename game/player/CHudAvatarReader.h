#pragma once
// What the game HUD reads of the players' avatars and of the heat every
// frame: the on-foot alien's health, weapon, mode and targets, the saucer's
// health, cloak and weapon, the mech's battery. The player manager installs
// it with the HUD. Main thread only.
#include "game/hud/CQEXHud.h"

class CHudAvatarReader : public IHudReader
{
public:
    static CHudAvatarReader* Instance() { return &sInstance; }

    bool ReadAvatar(int player, CPlayer::EAvatarMode mode, SHudAvatarReadout& out) override;
    int GetHeatLevel() override;
    void SetHumanAlwaysShow(CLocatable* obj, bool on) override;

private:
    CHudAvatarReader() = default;
    static CHudAvatarReader sInstance;
};
