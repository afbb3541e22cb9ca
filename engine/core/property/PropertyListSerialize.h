#pragma once
// Reads one serialised property list: a u32 item count, then per item a
// 32-byte name, a u32 type id and the type's encoding. Items are matched to the
// list by name (31 characters) and type; any other item is read into a
// temporary local-storage property and dropped, so the stream stays in step.

namespace Qorv {

class PropertyList;
class SerialData;

class PropertyListSerialize
{
public:
    // False when the data ended early or an item's type id is not registered (its size is then
    // unknown, so nothing after it can be read in step); items before it stay applied. A null
    // object leaves offset-bound fields alone (their values are consumed).
    static bool Read(void* object, PropertyList* list, SerialData* data);
};

} // namespace Qorv
