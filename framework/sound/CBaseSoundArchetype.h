#pragma once
// What every sound archetype offers, single or composite: a persistent sound
// for the caller, or one played and forgotten.
class CBaseSound;
class CRuntimeTypeInfo;

class CBaseSoundArchetype
{
public:
    virtual const CRuntimeTypeInfo* GetClassID() const;
    virtual ~CBaseSoundArchetype() = default;
    virtual void* GetAs(const void* classInfo);
    virtual CBaseSound* CreateBaseSound() = 0;
    virtual void CreateFireAndForget() = 0;

    static CRuntimeTypeInfo s_ClassInfo;
};
