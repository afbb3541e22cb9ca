#pragma once
// The base of the script-driven helper objects that level designers place,
// such as the on-foot alien's proximity leash. It adds nothing to a named
// object but its class, which scripts look such helpers up by.
#include "framework/object/CNamedObject.h"
#include "framework/object/PlaceableClass.h"

class CScriptHelper : public CNamedObject
{
public:
    QORV_RUNTIME_CLASS(CScriptHelper)
};
