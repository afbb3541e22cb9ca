#pragma once
// Type 513: a reference to another placed object. The field holds a pointer;
// in data: the object's 64-bit unique id. Reading only notes the reference
// with the instance linker; the field is filled when the level links its
// objects (null for an id that no object carries).
#include "engine/core/property/PropertyTypeIds.h"
#include "engine/core/property/types/ReferenceProperty.h"
#include "engine/core/property/types/ReferencePropertyLocalStorage.h"

namespace Qorv {

class PropertyDescriptor;
class PropertyList;

namespace Game {

class InstanceProperty : public ReferenceProperty<InstanceProperty, kPropertyTypeInstance>
{
public:
    Property* Clone() override;
    bool Read(void* object, SerialData* data) override;
    // Writes an id of 0: objects carry no way back to their ids here.
    bool Write(const void* object, SerialData* data) override;

    // The class of object the reference takes (a literal runtime class name, or a short list of
    // them separated by '|' where the code takes any of several), or null for any: the link
    // resolves an object of another class to nothing, with one warning.
    void SetObjectClass(const char* className) { mpObjectClass = className; }
    const char* GetObjectClass() const { return mpObjectClass; }
    // The same for the list's instance property of that name; false, with a warning, when it
    // has none.
    static bool SetObjectClass(PropertyList& list, const char* property, const char* className);
    // One row of a class's table of the classes its references take.
    struct SObjectClass
    {
        const char* mpProperty;
        const char* mpClass; // a literal runtime class name, or alternatives separated by '|'
    };
    // SetObjectClass for each row; a row naming no instance property of the list is a
    // programming error, logged with the list's name. False when any row was.
    static bool SetObjectClasses(PropertyList& list, const char* listName, const SObjectClass* rows,
                                 unsigned int count);
    template <unsigned int N>
    static bool SetObjectClasses(PropertyList& list, const char* listName, const SObjectClass (&rows)[N])
    {
        return SetObjectClasses(list, listName, rows, N);
    }

protected:
    // The field of a class-wide record is filled when the object links, long after it was
    // read: a refused reference gets its default back then too, or it would hold what the
    // object linked before it left there.
    void _restoreBoundDefault(void* object) const override;

private:
    const char* mpObjectClass = nullptr;
};

// Keeps the raw id; registers no link.
using InstancePropertyLocalStorage = ReferencePropertyLocalStorage<InstanceProperty>;

// The factory's functions for this type.
Property* CreateInstanceProperty(bool localStorage);
void DestroyInstanceProperty(Property* property);
PropertyDescriptor* CreateInstancePropertyDescriptor();
void DestroyInstancePropertyDescriptor(PropertyDescriptor* descriptor);

} // namespace Game
} // namespace Qorv
