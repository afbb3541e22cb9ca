#pragma once
// Shared set-up for the property tests: the engine's types registered once,
// and a big-endian memory stream over bytes built with the data tools.
#include <cstdint>
#include <vector>

#include "engine/core/io/MemSerialData.h"
#include "engine/core/property/CoreProperties.h"
#include "engine/core/property/PropertyFactory.h"
#include "engine/core/property/PropertyListRegistrar.h"
#include "tools/lib/io/DiscBytes.h"
#include "tools/lib/stream/PropertyListBuilder.h"

namespace QorvTest {

inline void InitPropertyTypes()
{
    Qorv::PropertyFactory::Init();
    Qorv::CoreProperties::Init();
    Qorv::PropertyListRegistrar::Init();
}

// A memory stream that owns a copy of its bytes.
class ByteStream
{
public:
    explicit ByteStream(std::vector<uint8_t> bytes) : mBytes(std::move(bytes))
    {
        mStream.Open(mBytes.empty() ? nullptr : mBytes.data(), static_cast<unsigned int>(mBytes.size()), nullptr);
    }
    explicit ByteStream(const Qorv::Tools::DiscBytes& bytes) : ByteStream(bytes.Bytes()) {}

    Qorv::MemSerialData* operator->() { return &mStream; }
    Qorv::MemSerialData& Get() { return mStream; }
    unsigned int Position() const { return mStream.GetPosition(); }
    unsigned int Size() const { return static_cast<unsigned int>(mBytes.size()); }

private:
    std::vector<uint8_t> mBytes;
    Qorv::MemSerialData mStream;
};

inline std::vector<uint8_t> Encode(const Qorv::Tools::PropertyListBuilder& list)
{
    Qorv::Tools::DiscBytes out;
    list.Encode(out);
    return out.Bytes();
}

} // namespace QorvTest
