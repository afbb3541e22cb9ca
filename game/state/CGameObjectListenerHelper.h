#pragma once
// A pointer to a game object that turns null when the object is destroyed.
// The pointed-to class need only be complete where the pointer is set or the
// holder destroyed.
#include "framework/object/CGameObjectListener.h"

template <class T>
class CGameObjectListenerHelper : public CGameObjectListener
{
public:
    CGameObjectListenerHelper() = default;
    CGameObjectListenerHelper(const CGameObjectListenerHelper&) = delete;
    CGameObjectListenerHelper& operator=(const CGameObjectListenerHelper&) = delete;
    ~CGameObjectListenerHelper() { SetPointer(nullptr); }

    void SetPointer(T* object)
    {
        if (object == mpObject)
            return;
        if (mpObject)
            mpObject->RemoveListener(this);
        mpObject = object;
        if (mpObject)
            mpObject->AddListener(this);
    }
    T* GetPointer() const { return mpObject; }

    // The object has already dropped its listeners.
    void OnGameObjectDestroyed(CGameObject*) override { mpObject = nullptr; }

private:
    T* mpObject = nullptr;
};
