#pragma once
// What the catalogue's hints read of the game: the first local player and its
// on-foot alien, the shared saucer and mech (hints run only in one-player
// games), and the timer step their triggers share. Every reader answers null
// or false when the thing it reads is missing.
class CGameOidGorbo;
class CGameOidUfo;
class CGameOidZeth;
class CLocalPlayer;
class CWeaponAbductionRay;

namespace PopupHintAvatars {

CLocalPlayer* Player();
// The first local player's alien, or the stand-in when one is set.
CGameOidZeth* Zeth();
// An alien the hints read in place of the player's, for checks without players; null: the player's own.
void SetZethStandIn(CGameOidZeth* zeth);
CGameOidUfo* Ufo();
CGameOidGorbo* Gorbo();
// The alien, saucer or mech only while it is the avatar the player controls.
CGameOidZeth* ActiveZeth();
CGameOidUfo* ActiveUfo();
CGameOidGorbo* ActiveGorbo();

// The saucer's current weapon is the abduction ray, or the saucer is in ray mode.
bool IsInAbductionMode(const CGameOidUfo& ufo);
// The saucer's abduction ray, or null.
CWeaponAbductionRay* AbductionRay(const CGameOidUfo& ufo);

// Adds dt; true in exactly the step that takes the timer from at most limit to above it.
bool TimerCrosses(float& timer, float dt, float limit);

} // namespace PopupHintAvatars
