#pragma once
// A named object that stands for one global script function, so that level
// data and scripts can refer to a function as an object.
#include "framework/object/CNamedObject.h"
#include "framework/object/PlaceableClass.h"

class CLuaScript : public CNamedObject
{
public:
    static constexpr unsigned int kFunctionLength = 63;

    CLuaScript();
    ~CLuaScript() override;

    QORV_PLACEABLE_CLASS(CLuaScript)

    // Copies at most 63 characters; null gives the empty name.
    void SetFunction(const char* function);
    const char* GetFunction() const { return macFunction; }

    QORV_CLASS_PROPERTY_LIST(CLuaScript)

protected:
    uint32_t _onPostStuff() override;

private:
    static char sacFunction[kFunctionLength + 1]; // "Function" of the record being read

    char macFunction[kFunctionLength + 1];
};
