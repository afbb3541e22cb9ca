#pragma once
// Instance references of placed objects: while a level's objects are read,
// each instance property notes (object, id, field); when the level links its
// objects, LinkObject stores into every noted field the object that the id
// resolves to, or null. Records stay until Shutdown or until their object is
// forgotten, so linking again resolves again. A forgotten object's fields are
// never written again, and the fields that hold it are cleared, so no object
// keeps a linked pointer to one that is gone. Exists while the unique-id
// registry does.
#include <cstdint>

namespace Qorv {

namespace Memory {
class Token;
}

class InstancePropertyLinker
{
public:
    using Resolver = void* (*)(const uint64_t& id);
    // A field's class is one class name, or a short list of alternatives separated by
    // kClassSeparator ("CObjectArchetype|CVisualArchetype") where the code takes either.
    static constexpr char kClassSeparator = '|';
    // Null when target is of the named class, of one of the listed ones, or when none of them is
    // known; else the target's class.
    using ClassCheck = const char* (*)(void* target, const char* className);

    // Makes the unique-id registry start and stop the linker with itself.
    static void InstallRegistryHooks();

    static void Init(Memory::Token* token, Resolver resolver);
    // Frees every record and entry.
    static void Shutdown();
    static bool IsInitialised();
    // How the object model tells an object's class; kept across restarts.
    static void SetClassCheck(ClassCheck check);
    // Copies the index-th name of a class list into out, terminated; false past the last name,
    // for an empty name, and for a name that does not fit in size bytes.
    static bool ClassNameAt(const char* classes, unsigned int index, char* out, unsigned int size);

    // Adds a record at the head of the object's chain; the object's name is
    // taken from the object being read. propertyName and className (the class
    // the field takes, null for any) must outlive the record. False when the
    // linker is not running or memory runs out.
    static bool RegisterForLink(void* object, const uint64_t& id, void** field, const char* propertyName = nullptr,
                                const char* className = nullptr);
    // Adds a record that stores value, resolving nothing: a field of a class-wide record whose
    // reference was refused gets its default back when the object links, not whatever an
    // object linked before left in it. False like RegisterForLink.
    static bool RegisterDefault(void* object, void** field, void* value, const char* propertyName = nullptr);
    // Resolves the object's records, newest first. A non-zero id that names no
    // object, or one of another class than its field takes, leaves the field
    // null with one warning naming the object, the property and both classes.
    static void LinkObject(void* object);
    // The object is being deleted: its records go (a later object at its
    // address starts with none), and, with clearReferrers, every linked field
    // of another object that holds it is nulled. Cheap for an object no field
    // was linked to.
    static void Forget(void* object, bool clearReferrers);
    // Calls visit with each field of the object's records that holds an object now.
    static void ForEachLinkedField(void* object, void (*visit)(void** field, void* context), void* context);
};

} // namespace Qorv
