#pragma once
// One blip of a minimap: the tracked object, its type, the sprite that shows
// it (owned) and, for a temporary blip, how long it stays opaque and how long
// it then takes to fade out.
#include "engine/core/math/Vector3.h"

class CHudSprite;
class CLocatable;

class CMapBlip
{
public:
    enum EBlipType : int
    {
        LOCATION = 0,
        ENEMY = 1,
        SAUCER = 2,
        MISSION = 3,
        SIDE_MISSION = 4,
        GORBO = 5,
        LANDING_ZONE = 6,
        BOSS = 7,
        ALLY = 8,
        ENEMYSHOT = 9,
        P1_BEACON = 10,
        NEUTRAL_BEACON = 11,
        P2_BEACON = 12,
        ANY = 13, // removals only: every type
    };
    static constexpr int kNumTypes = 13;
    // The script names, by type.
    static const char* const saszBlipTypeName[kNumTypes];

    // The script name's type (exact match with "LOCATION" .. "P2_BEACON"); -1
    // for null or any other name.
    static int GetBlipTypeFromName(const char* name);

    CMapBlip() = default;
    CMapBlip(const CMapBlip&) = delete;
    CMapBlip& operator=(const CMapBlip&) = delete;
    // Detaches, disables and destroys the sprite.
    virtual ~CMapBlip();
    // Back to a blip of nothing, its sprite destroyed.
    void Reset();

    bool IsTemporary() const { return mfSustainLeft >= 0.0f; }

    EBlipType meType = LOCATION;
    CLocatable* mpObject = nullptr;
    Qorv::Vector3 mPos;
    CHudSprite* mpSprite = nullptr;
    bool mbAlwaysShow = false;
    float mfSustainLeft = -1.0f;    // seconds; -1 for a permanent blip
    float mfReleaseDuration = 0.0f; // seconds
    float mfReleaseLeft = 0.0f;     // seconds
};
