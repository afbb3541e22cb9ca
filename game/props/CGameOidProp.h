#pragma once
// The game's prop. For now only the settings kept for all props: how long a
// transmogrified prop lives and the loop it plays while it changes.
class CSoundArchetype;

class CGameOidProp
{
public:
    static void SetTransmogrifyDespawnTime(float seconds) { sfTransmogrifyDespawnTime = seconds; }
    static void SetTransmogrifyLoopingSound(CSoundArchetype* sound) { spTransmogrifyLoopingSound = sound; }
    static float GetTransmogrifyDespawnTime() { return sfTransmogrifyDespawnTime; }
    static CSoundArchetype* GetTransmogrifyLoopingSound() { return spTransmogrifyLoopingSound; }
    // Whether props spawned from now on fade in.
    static void SetFadeInOnSpawn(bool fade) { sbFadeInOnSpawn = fade; }
    static bool GetFadeInOnSpawn() { return sbFadeInOnSpawn; }

private:
    static float sfTransmogrifyDespawnTime;
    static CSoundArchetype* spTransmogrifyLoopingSound;
    static inline bool sbFadeInOnSpawn = true;
};
