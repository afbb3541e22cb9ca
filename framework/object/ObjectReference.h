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
