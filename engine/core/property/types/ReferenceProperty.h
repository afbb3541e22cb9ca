#pragma once
// The common shape of the reference types: the field holds a pointer to what
// the reference names, data holds its 64-bit id, and there is no text form.
// TDerived reads and writes the id in its own way.
#include "engine/core/property/ValueProperty.h"

namespace Qorv {

template <class TDerived, uint32_t TTypeId>
class ReferenceProperty : public ValueProperty<TDerived, void*, TTypeId>
{
public:
    // References have no text form.
    bool FromString(void*, const char*) override { return false; }
    bool ToString(const void*, char*, unsigned int) override { return false; }

    virtual void SetValue(void* object, void* value) { *this->_value(object) = value; }
    virtual void* GetValue(const void* object) { return *this->_value(object); }
};

} // namespace Qorv
