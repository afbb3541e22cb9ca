#pragma once
// Which controller button skips a movie while this object's level is loaded.
// The stream's "Skip Button" counts from 1, with 0 for any button (-1 to the
// video manager); the button in force before is given back when the object
// goes.
#include "framework/object/CNamedObject.h"
#include "framework/object/PlaceableClass.h"

#include <cstdint>

class CVideoManagerParams : public CNamedObject
{
public:
    ~CVideoManagerParams() override;

    QORV_PLACEABLE_CLASS(CVideoManagerParams)
    QORV_CLASS_PROPERTY_LIST(CVideoManagerParams)

    int GetSkipButton() const { return miSkipButton; }
    int GetPreviousSkipButton() const { return miPreviousSkipButton; }

protected:
    uint32_t _onInit() override;

    int32_t miSkipButton = -1;
    int32_t miPreviousSkipButton = -1;
    bool mbTookOver = false; // only an object that set the button gives one back
};
