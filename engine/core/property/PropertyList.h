#pragma once
// The properties of one class, in the order the class declared them. Names are
// unique within a list, compared in their first 31 characters. The list owns
// its properties and destroys them through the factory.
#include <cstddef>
#include <cstdint>

#include "engine/core/containers/InlineList.h"
#include "engine/core/property/Property.h"
#include "engine/core/property/PropertyStream.h"
#include "engine/core/property/PropertyTypeIds.h"

namespace Qorv {

class ListNode;
class StringProperty;

class PropertyList
{
public:
    // Names compare in this many characters (fields in files are 32 bytes).
    static constexpr unsigned int kNameLength = PropertyStream::kNameFieldSize - 1;

    PropertyList() = default;
    ~PropertyList(); // Clear
    PropertyList(const PropertyList&) = delete;
    PropertyList& operator=(const PropertyList&) = delete;

    // Appends at the tail; false (and the list unchanged) when a property of the same name is
    // already in the list. A rejected property stays with the caller.
    bool AddProperty(Property* property);
    // Creates a property of the type, names it (the name is not copied: it must outlive the
    // list) and binds it to the field at offset in each object, then appends it. Null when the
    // type is not registered or the name is taken; a refused property is destroyed. created,
    // when given, tells whether the factory made one (true for a refused name too).
    Property* AddNewProperty(uint32_t type, const char* name, unsigned int offset, bool* created = nullptr);
    // One row of a class's table of properties, for AddNewProperties.
    struct SField
    {
        uint32_t muType;
        const char* mpName; // not copied
        size_t muOffset;
        // What a reference row takes (a literal): an asset row's asset type, an instance row's
        // object class (see InstanceProperty::SetObjectClass).
        const char* mpTakes = nullptr;
        // The values an enum or bounded integer row admits (Property::SetValues).
        PropertyValues mValues = {};

        // An enum row: its values are part of it.
        static constexpr SField Enum(const char* name, size_t offset, const PropertyValues& values)
        {
            return {kPropertyTypeEnum, name, offset, nullptr, values};
        }
    };
    // AddNewProperty for each row in order, going on past a refused one; false when any was refused.
    bool AddNewProperties(const SField* fields, unsigned int count);
    template <unsigned int N>
    bool AddNewProperties(const SField (&fields)[N])
    {
        return AddNewProperties(fields, N);
    }
    // The same bound to one address (a class-wide record the loader fills).
    Property* AddNewPropertyAt(uint32_t type, const char* name, void* address, bool* created = nullptr);
    // An enum property, with the values it admits (a value read outside them is refused).
    Property* AddNewEnumProperty(const char* name, unsigned int offset, const PropertyValues& values,
                                 Property::ERefusal refusal = Property::kKeepDefault);
    Property* AddNewEnumPropertyAt(const char* name, void* address, const PropertyValues& values,
                                   Property::ERefusal refusal = Property::kKeepDefault);
    // An asset reference that takes assets of assetType only (a literal, e.g. "ANIM").
    Property* AddNewAssetProperty(const char* name, unsigned int offset, const char* assetType);
    Property* AddNewAssetPropertyAt(const char* name, void* address, const char* assetType);
    // A string property over capacity bytes at address, terminator included.
    StringProperty* AddNewStringPropertyAt(const char* name, void* address, unsigned int capacity);
    // Registers the range of the named property (see Property::SetRange); false when the list
    // has no property of that name.
    bool SetRange(const char* name, double min, double max, Property::ERefusal refusal = Property::kKeepDefault);
    // Declares the values of the named property (see Property::SetValues); false when the list
    // has no property of that name.
    bool SetValues(const char* name, const PropertyValues& values,
                   Property::ERefusal refusal = Property::kKeepDefault);
    // The first property from the head whose name matches in 31 characters, else null. Names
    // are unique in a list, so the one after the last found (which is what level data, written
    // in declaration order, asks for next) is tried first.
    Property* FindProperty(const char* name) const;
    // The same for a name of length characters that count (PropertyStream::NameLength).
    Property* FindProperty(const char* name, unsigned int length) const;
    // Cursor iteration in list order; null after the last and on an empty list.
    Property* GetFirstProperty();
    Property* GetNextProperty();
    unsigned int GetCount() const { return mList.GetCount(); }
    // False once any AddNew* call since the list was made or cleared returned null, so a class
    // can fill its list and then report once that not all of its properties are read.
    bool AllAdded() const { return mbAllAdded; }
    // Destroys every property, from the tail.
    void Clear();

private:
    Property* _addNew(uint32_t type, const char* name, unsigned int offset, void* address, bool* created);

    // Level data asks for the same few unknown names object after object:
    // hashes that no property of the list has answer them without the walk.
    // Emptied whenever the list changes (a listed property keeps its name).
    static constexpr unsigned int kAbsentHashes = 8;

    InlineList mList;
    ListNode* mpCursor = nullptr;
    mutable ListNode* mpLastFound = nullptr;
    mutable uint32_t maAbsentHashes[kAbsentHashes] = {};
    mutable uint8_t muAbsentCount = 0;
    mutable uint8_t muAbsentNext = 0;
    bool mbAllAdded = true;
};

} // namespace Qorv
