#pragma once
// The small bundles of placed HUD objects that the game HUD drives per
// player. Only the reticule's modes are here so far: the game HUD works out
// each player's mode and visibility every frame and keeps them for the group.
namespace QEXHudGroups {

class CReticuleGroup
{
public:
    enum EReticuleMode : int
    {
        RETICULE_NORMAL = 0,       // targeting reticule with target meters
        RETICULE_BRAIN_BATTLE = 1, // psychokinesis reticule
        RETICULE_OFF_SCREEN = 2,   // arrow at the screen edge pointing back to the centre
    };
};

} // namespace QEXHudGroups
