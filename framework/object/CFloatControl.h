#pragma once
// An object type that scripts address to change one value over time. Nothing
// creates one in this program, so script functions that ask for a float control
// receive null.
#include "framework/object/CFloatInterp.h"

class CRuntimeTypeInfo;

class CFloatControl
{
public:
    void ChangeValue(float target, float duration) { mInterp.ChangeToValue(target, duration); }
    float GetValue() const { return mInterp.GetValue(); }
    CFloatInterp& GetInterp() { return mInterp; }

    static CRuntimeTypeInfo s_ClassInfo;

private:
    CFloatInterp mInterp;
};
