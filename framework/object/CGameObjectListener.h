#pragma once
// Told when a game object it listens to is destroyed; each listener is told at
// most once per object, and may remove itself or other listeners meanwhile.

class CGameObject;
class CRuntimeTypeInfo;

class CGameObjectListener
{
public:
    virtual const CRuntimeTypeInfo* GetClassID() const;
    virtual void OnGameObjectDestroyed(CGameObject* object) = 0;
    virtual void* GetAs(const void* classInfo);

    static CRuntimeTypeInfo s_ClassInfo;

protected:
    ~CGameObjectListener() = default;
};
