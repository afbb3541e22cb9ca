#pragma once
// Builds a class's property list from class-wide scratch fields: each
// property is bound by address, so the loader writes the value of the object
// being read there and the object takes it over in its post-stuff step.
#include <cstdint>

namespace Qorv {
class PropertyList;
}

class CPropertyListHelper
{
public:
    enum : uint32_t
    {
        kTypeFloat = 0,
        kTypeBool = 2,
        kTypeEnum = 3,
        kTypeVector = 4,
        kTypeMatrix = 5,
        kTypeString = 6,
        kTypeAsset = 512,
        kTypeInstance = 513,
    };

    // The name is not copied. False (logged) when the type is not registered
    // or the list refuses the name; the property is then dropped.
    static bool Add(Qorv::PropertyList& list, uint32_t type, const char* name, void* address);
    // A STRING property over a field of capacity bytes, terminator included.
    static bool AddString(Qorv::PropertyList& list, const char* name, char* address, unsigned int capacity);
};
