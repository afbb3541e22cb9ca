#pragma once
// What every playable sound offers, single or composite.
class CRuntimeTypeInfo;

class CBaseSound
{
public:
    virtual const CRuntimeTypeInfo* GetClassID() const;
    virtual ~CBaseSound() = default;
    virtual void* GetAs(const void* classInfo);
    virtual bool Play() = 0;

    static CRuntimeTypeInfo s_ClassInfo;
};
