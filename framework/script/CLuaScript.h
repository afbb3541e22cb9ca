#pragma once
// A named object that stands for one global script function, so that level
// data and scripts can refer to a function as an object.
#include "framework/object/CNamedObject.h"

class CLuaScript : public CNamedObject
{
public:
    static constexpr unsigned int kFunctionLength = 63;

    CLuaScript();
    ~CLuaScript() override;

    const CRuntimeTypeInfo* GetClassID() const override;
    void* GetAs(const void* classInfo) override;

    // Copies at most 63 characters; null gives the empty name.
    void SetFunction(const char* function);
    const char* GetFunction() const { return macFunction; }

    static void* CreateOb();
    static bool StaticPostStuff(void* object);
    static void InitPropertyList();

    static CRuntimeTypeInfo s_ClassInfo;

protected:
    uint32_t _onPostStuff() override;

private:
    static char sacFunction[kFunctionLength + 1]; // "Function" of the record being read

    char macFunction[kFunctionLength + 1];
};
