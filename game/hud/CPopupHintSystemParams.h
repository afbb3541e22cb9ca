#pragma once
// The level's hint settings: the text window hints appear in and their
// timing. Linking hands it to the hint system, which stays inactive for the
// level when no CTextWindow of the name exists; destroying it hides a hint on
// screen without telling the scripts.
#include "framework/object/CNamedObject.h"
#include "framework/object/PlaceableClass.h"

class CPopupHintSystemParams : public CNamedObject
{
public:
    static constexpr unsigned int kNameSize = 33; // 32 characters

    CPopupHintSystemParams() = default;
    QORV_PLACEABLE_CLASS(CPopupHintSystemParams)
    QORV_CLASS_PROPERTY_LIST(CPopupHintSystemParams)
    ~CPopupHintSystemParams() override;

    char macTextWindowName[kNameSize] = {}; // "Hint TextWindow Name", exact
    float mfTimeOut = 0.0f;                 // "Hint TimeOut", seconds a non-critical hint stays up
    float mfMinDisplayTime = 0.0f;          // "Hint Min Display Time", seconds up once the goal is met
    int32_t miMaxDisplayTimes = 0;          // "Hint Max Display Times"

protected:
    uint32_t _onLink() override;
};
