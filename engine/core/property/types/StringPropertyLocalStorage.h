#pragma once
// The local-storage string: a heap copy of the text (none when empty), grown
// only as the text's bytes actually arrive, so a damaged length in data costs
// no more memory than the data holds.
#include "engine/core/property/types/StringProperty.h"

namespace Qorv {

class StringPropertyLocalStorage : public StringProperty
{
public:
    StringPropertyLocalStorage() = default;
    ~StringPropertyLocalStorage() override;

    Property* Clone() override;
    bool Read(void* object, SerialData* data) override;
    // Replaces the copy; null or empty text leaves no text.
    void SetValue(void* object, const char* text) override;
    // Null when there is no text.
    const char* GetValue(const void* object) override { return mpText; }

private:
    void _free();

    char* mpText = nullptr;
};

} // namespace Qorv
