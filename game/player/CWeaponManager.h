#pragma once
// Gives the players' weapons their per-tick persistent update whether or not
// they are selected or held, so that a stowed weapon can recharge, cool down
// or keep an effect alive: the saucer's five first, then each local player's
// on-foot alien's seven, in player-list order. Owners drive everything else
// (the mech's and the AI's weapons, every weapon's Update). No state.
class CGameOidUfo;
class CGameOidZeth;

class CWeaponManager
{
public:
    static void Update(float dt);
    // The same walk over the given saucer (null: none) and aliens (null entries skipped).
    static void UpdateWeapons(float dt, CGameOidUfo* ufo, CGameOidZeth* const* zeths, int count);
};
