#pragma once
// The level's sound mix: master volume, peak volume per sound category, movie
// volume and speed of sound, applied when the object initialises. The
// volumes go through the sound manager's rules (nothing in quiet mode); the
// speed of sound is written to the device even then.
#include "framework/object/CGameObject.h"
#include "framework/object/PlaceableClass.h"

namespace Qorv {
class PropertyList;
}

class CSoundBalanceParams : public CGameObject
{
public:
    CSoundBalanceParams();
    ~CSoundBalanceParams() override;

    QORV_PLACEABLE_CLASS(CSoundBalanceParams)
    QORV_CLASS_PROPERTY_LIST(CSoundBalanceParams)

    // The last one constructed; null once it is destroyed.
    static CSoundBalanceParams* spInstance;

    float mafPeak[6] = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f}; // per ESoundCategory
    float mfMovieVolume = 1.0f;
    float mfMasterVolume = 1.0f;
    float mfSpeedOfSound = 340.0f; // units per second

protected:
    uint32_t _onInit() override;
};
