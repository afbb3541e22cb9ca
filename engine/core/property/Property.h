#pragma once
// A named, typed binding to one field of an object. Level data fills objects
// through lists of these: the loader matches each stored item by name and type
// and lets the property read the value into its field.
//
// A property locates its field either by a byte offset from the object (offset
// mode) or by an absolute address (address mode, for class-wide records). The
// local-storage variant of each type keeps the value in the property itself
// and ignores both the object and the location.
#include <cstddef>
#include <cstdint>

#include "engine/core/containers/ListNode.h"
#include "engine/core/property/PropertyStream.h"

namespace Qorv {

class SerialData;

// The values an enum (or a bounded integer) admits, declared where the property
// is registered: consecutive values (Range, or Count from 0) or a list of them.
struct PropertyValues
{
    int32_t miFirst = 0;
    int32_t miLast = -1;           // below miFirst: nothing declared
    const int32_t* mpList = nullptr; // not copied: a static table
    unsigned int muCount = 0;

    static constexpr PropertyValues Range(int32_t first, int32_t last) { return {first, last, nullptr, 0}; }
    // The values 0 to count - 1.
    static constexpr PropertyValues Count(int32_t count) { return {0, count - 1, nullptr, 0}; }
    template <unsigned int N>
    static constexpr PropertyValues List(const int32_t (&values)[N])
    {
        return {0, -1, values, N};
    }
    constexpr bool Declared() const { return mpList ? muCount > 0 : miLast >= miFirst; }
};

class Property
{
public:
    Property();
    virtual ~Property();
    Property(const Property&) = delete;
    Property& operator=(const Property&) = delete;

    // Properties live as long as the class lists that hold them.
    static void* operator new(size_t size) noexcept; // null when the region is full
    static void operator delete(void* block);

    virtual uint32_t GetType() const = 0;
    // False when otherProperty is null or of another type.
    virtual bool Equals(void* object, const void* otherObject, Property* otherProperty) = 0;
    // A new property of the same class, name and location, in no list; the caller destroys it
    // through PropertyFactory::DestroyProperty.
    virtual Property* Clone() = 0;
    virtual void Copy(void* object, const void* sourceObject, Property* sourceProperty) = 0;
    // Reads one encoded value into the field. False when the stream ended before the whole
    // encoding was consumed (what arrived is still stored).
    virtual bool Read(void* object, SerialData* data) = 0;
    virtual bool Write(const void* object, SerialData* data) = 0;
    virtual bool FromString(void* object, const char* text) = 0;
    // Always terminates the buffer on success; false when size is below the type's minimum.
    virtual bool ToString(const void* object, char* buffer, unsigned int size) = 0;

    // The name is not copied: callers pass text that outlives the property.
    // A property in a list keeps its name.
    void SetName(const char* name)
    {
        mpName = name ? name : "";
        muNameLength = static_cast<uint8_t>(PropertyStream::NameLength(mpName));
        muNameHash = PropertyStream::NameHash(mpName, muNameLength);
    }
    const char* GetName() const { return mpName; }
    uint32_t GetNameHash() const { return muNameHash; }
    // The characters of the name that count (PropertyStream::NameLength).
    unsigned int GetNameLength() const { return muNameLength; }
    void SetOffset(unsigned int offset);
    unsigned int GetOffset() const { return static_cast<unsigned int>(muLocation); }
    void SetAddress(void* address);
    void* GetAddress() const { return reinterpret_cast<void*>(muLocation); }
    bool IsAddressMode() const { return muAddressMode != 0; }

    ListNode& GetListNode() { return mListNode; }

    // What a refused value does to the object being read: the field keeps
    // its declared default (a class-wide record gets it back, so no value
    // from the object read before stays), the object is refused as a whole,
    // or (for an integer whose other values all read as its first one) the
    // field takes the first declared value. kTakeOthers refuses nothing: for
    // an enum whose class gives every other value a meaning of its own
    // ("nothing", "keyframed", "unmapped"), the value is stored as read.
    enum ERefusal : uint8_t
    {
        kKeepDefault,
        kFailObject,
        kUseFirst,
        kTakeOthers,
    };
    // The range a number read into the field must lie in, ends included (for
    // an enum its first and last value). A value outside it, like a float or
    // vector or matrix that is not finite, is refused with one warning naming
    // the object, the property and the value.
    void SetRange(double min, double max, ERefusal refusal = kKeepDefault);
    // The values an integer read into the field must be one of (a range or a list); a value
    // outside them is refused like one outside a range. Nothing is set when none are declared.
    void SetValues(const PropertyValues& values, ERefusal refusal = kKeepDefault);
    // Whether a range or a list of values was declared (every enum property must).
    bool DeclaresValues() const { return muHasRange != 0 || muValueCount != 0; }
    void SetRefusal(ERefusal refusal) { muRefusal = refusal; }
    bool HasRange() const { return muHasRange != 0; }
    double GetMin() const { return mfMin; }
    double GetMax() const { return mfMax; }
    ERefusal GetRefusal() const { return static_cast<ERefusal>(muRefusal); }
    // The first declared value: the list's first, else the range's start.
    int32_t FirstValue() const { return muValueCount ? mpValues[0] : static_cast<int32_t>(mfMin); }

    // Logs the refusal of a value read for the object being created ("value"
    // as text, then why) and, under kFailObject, marks the object refused.
    // Under kKeepDefault a field in a class-wide record gets its default back.
    void Refuse(const char* value, const char* why) const;

protected:
    // Whether a number read from data lies in the registered range (or is one of the listed
    // values); refuses it otherwise.
    bool _inRange(double value, const char* text) const;
    // Whether every one of count floats is finite; refuses them otherwise.
    bool _allFinite(const float* values, unsigned int count) const;
    // The bound field: the stored address in address mode, else object + offset.
    void* _fieldAddress(void* object) const;
    const void* _fieldAddress(const void* object) const;
    // Copies name and location into a clone.
    void _copyBindingTo(Property* clone) const;
    // A class-wide record is filled object after object, so a field the loader keeps must
    // be put back to what it held when it was bound (its declared default); a field inside
    // the object still holds its default when a value is refused. Typed properties that
    // refuse values keep that default.
    virtual void _noteBoundDefault() {}
    virtual void _restoreBoundDefault() const {}

private:
    ListNode mListNode;
    const char* mpName;
    uintptr_t muLocation;
    uint32_t muNameHash;
    uint8_t muAddressMode;
    uint8_t muHasRange = 0;
    uint8_t muRefusal = kKeepDefault;
    uint8_t muNameLength = 0;
    double mfMin = 0.0;
    double mfMax = 0.0;
    const int32_t* mpValues = nullptr;
    unsigned int muValueCount = 0;
};

} // namespace Qorv
