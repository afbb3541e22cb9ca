/*
 * Owns a heap copy of one string, with a null mpText standing for no text. SetValue and Read both
 * drop the old copy first; Read then builds the new one piece by piece, so its buffer follows the
 * bytes received and not the length announced.
 */
#include "engine/core/property/types/StringPropertyLocalStorage.h"

#include <cstring>

#include "engine/core/property/PropertyMemory.h"
#include "engine/core/property/PropertyStream.h"

namespace Qorv {

namespace {

// Text arrives in pieces of this size; the copy grows with each piece.
constexpr uint32_t kPieceSize = 1024;

} // namespace

StringPropertyLocalStorage::~StringPropertyLocalStorage()
{
    _free();
}

void StringPropertyLocalStorage::_free()
{
    PropertyMemory::Free(mpText);
    mpText = nullptr;
}

Property* StringPropertyLocalStorage::Clone()
{
    StringPropertyLocalStorage* clone = new StringPropertyLocalStorage();
    if (clone)
    {
        _copyBindingTo(clone);
        _copyCapacityTo(clone);
        // If memory is short here, the clone is still returned, but without text.
        clone->SetValue(nullptr, mpText);
    }
    return clone;
}

bool StringPropertyLocalStorage::Read(void* object, SerialData* data)
{
    _free();
    uint32_t length = 0;
    if (!PropertyStream::ReadU32(data, length))
        return false;
    uint32_t have = 0;
    while (have < length)
    {
        // A length of 2500 is read as 1024, 1024 and 452 bytes, with the buffer growing to 1025,
        // 2049 and 2501; the extra byte is for the terminator.
        uint32_t piece = length - have < kPieceSize ? length - have : kPieceSize;
        char* grown = static_cast<char*>(PropertyMemory::Reallocate(mpText, have + piece + 1));
        if (!grown)
            return PropertyStream::ReadText(data, length - have, nullptr, 0);
        mpText = grown;
        uint32_t kept = 0;
        bool complete = PropertyStream::ReadText(data, piece, mpText + have, piece + 1, &kept);
        have += kept;
        if (!complete)
            return false;
    }
    return true;
}

void StringPropertyLocalStorage::SetValue(void* object, const char* text)
{
    // Setting the property to its own text must stop here, because _free would destroy the source
    // before it is copied.
    if (text == mpText)
        return;
    _free();
    if (!text || !text[0])
        return;
    size_t length = std::strlen(text);
    mpText = static_cast<char*>(PropertyMemory::Allocate(length + 1));
    if (mpText)
        std::memcpy(mpText, text, length + 1);
}

} // namespace Qorv
