#pragma once
// Told when an object joins or leaves a CObGroup it listens to.
class CGameObject;
class CRuntimeTypeInfo;

class CObGroupListener
{
public:
    virtual const CRuntimeTypeInfo* GetClassID() const;
    virtual void OnGameObjectAdded(CGameObject* object) = 0;
    virtual void OnGameObjectRemoved(CGameObject* object) = 0;
    virtual void* GetAs(const void* classInfo);

    static CRuntimeTypeInfo s_ClassInfo;

protected:
    ~CObGroupListener() = default;
};
