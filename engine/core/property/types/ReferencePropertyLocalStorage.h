#pragma once
// The local-storage form of a reference type: keeps the raw id from data and
// resolves or links nothing, so its value is always null.
#include <cstdint>

#include "engine/core/property/PropertyStream.h"

namespace Qorv {

template <class TBase>
class ReferencePropertyLocalStorage : public TBase
{
public:
    Property* Clone() override
    {
        ReferencePropertyLocalStorage* clone = new ReferencePropertyLocalStorage();
        if (clone)
        {
            this->_copyBindingTo(clone);
            clone->muId = muId;
        }
        return clone;
    }

    bool Read(void*, SerialData* data) override
    {
        muId = 0;
        return PropertyStream::ReadU64(data, muId);
    }

    bool Write(const void*, SerialData* data) override { return PropertyStream::WriteU64(data, muId); }
    void SetValue(void*, void*) override {}
    void* GetValue(const void*) override { return nullptr; }

    uint64_t GetId() const { return muId; }
    void SetId(uint64_t id) { muId = id; }

private:
    uint64_t muId = 0;
};

} // namespace Qorv
