/*
 * Maps script names to blip types and returns a blip to its empty state, destroying the sprite it
 * owns.
 */
#include "game/hud/CMapBlip.h"

#include <cstring>

#include "framework/hud/CHudSprite.h"

// Indexed by EBlipType, so the order must follow the enum: "SAUCER" at index 2 yields type 2.
const char* const CMapBlip::saszBlipTypeName[kNumTypes] = {
    "LOCATION", "ENEMY", "SAUCER",    "MISSION",   "SIDE_MISSION",   "GORBO",     "LANDING_ZONE",
    "BOSS",     "ALLY",  "ENEMYSHOT", "P1_BEACON", "NEUTRAL_BEACON", "P2_BEACON",
};

int CMapBlip::GetBlipTypeFromName(const char* name)
{
    if (!name)
        return -1;
    for (int i = 0; i < kNumTypes; ++i)
        if (std::strcmp(name, saszBlipTypeName[i]) == 0)
            return i;
    return -1;
}

CMapBlip::~CMapBlip()
{
    Reset();
}

void CMapBlip::Reset()
{
    if (mpSprite)
    {
        // The sprite's destructor leaves the element and the update manager.
        mpSprite->Disable();
        delete mpSprite;
        mpSprite = nullptr;
    }
    meType = LOCATION;
    mpObject = nullptr;
    mPos = Qorv::Vector3();
    mbAlwaysShow = false;
    // A negative sustain marks the blip as permanent.
    mfSustainLeft = -1.0f;
    mfReleaseDuration = 0.0f;
    mfReleaseLeft = 0.0f;
}
