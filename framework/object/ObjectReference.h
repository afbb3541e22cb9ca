#pragma once
// Object references read from level data. The instance linker stores a
// referenced object as it was created, and the data may name an object of any
// class, so a reference is checked to be of the expected class before use.
#include "framework/object/CGameObject.h"

// The referenced object as a T, or null when it is none (or there is no reference).
template <class T>
T* ObjectReferenceAs(void* reference)
{
    if (!reference)
        return nullptr;
    return static_cast<T*>(static_cast<CGameObject*>(reference)->GetAs(&T::s_ClassInfo));
}

// References kept past the link as handles: a referenced object destroyed
// later reads as null rather than as freed memory.
// The object of the handle as a T, or null when it is gone or of another class.
template <class T>
T* ObjectHandleAs(uint32_t handle)
{
    CGameObject* object = handle ? CGameObject::FromHandle(handle) : nullptr;
    return object ? static_cast<T*>(object->GetAs(&T::s_ClassInfo)) : nullptr;
}

// The handle of the referenced object when it is a T, else 0.
template <class T>
uint32_t ObjectReferenceHandle(void* reference)
{
    T* object = ObjectReferenceAs<T>(reference);
    return object ? object->GetHandle() : 0;
}
