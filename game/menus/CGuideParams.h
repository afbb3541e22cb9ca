#pragma once
// The guide's 54 entries: for each the string-table keys of its title and its
// text and the kind of picture shown with it. Placed; the last one made is
// the one answered until any guide object is destroyed. CGuideParamsWii is
// the kind this console's streams place: it carries the property list.
#include "framework/object/CNamedObject.h"
#include "framework/object/PlaceableClass.h"

#include <cstdint>

class CGuideParams : public CNamedObject
{
public:
    static constexpr unsigned int kHintCount = 54;
    static constexpr unsigned int kTagSize = 32; // with the terminator

    CGuideParams();
    ~CGuideParams() override;

    QORV_PLACEABLE_CLASS(CGuideParams)

    static CGuideParams* Instance() { return spInstance; }
    static CGuideParams* GetInstance() { return spInstance; }
    static bool HasInstance() { return spInstance != nullptr; }

    // The string-table texts of the entry's keys (empty for a missing key or
    // an entry outside 0-53) and its picture kind (0 outside).
    const unsigned short* GetHintDisplayName(int hint) const;
    const unsigned short* GetHintDisplayText(int hint) const;
    int GetHintImageType(int hint) const;
    // The first entry whose name tag is exactly the tag; kHintCount for a null
    // or empty tag or when none has it.
    unsigned int GetHintFromNameTag(const char* tag) const;

    const char* GetHintNameTag(int hint) const;
    const char* GetHintTextTag(int hint) const;
    // Cut to 31 characters; null empties it. Entries outside 0-53 are refused.
    void SetHintNameTag(unsigned int hint, const char* tag);
    void SetHintTextTag(unsigned int hint, const char* tag);
    void SetHintImageType(unsigned int hint, int type);

    // The entry's name as its property labels begin ("Zapper"), for 0-53.
    static const char* GetEntryLabel(unsigned int hint);

protected:
    struct SEntry
    {
        char macNameTag[kTagSize];
        char macTextTag[kTagSize];
        int32_t miImageType;
    };
    SEntry maEntries[kHintCount] = {};

private:
    static CGuideParams* spInstance;
};

class CGuideParamsWii : public CGuideParams
{
public:
    QORV_PLACEABLE_CLASS(CGuideParamsWii)
    QORV_CLASS_PROPERTY_LIST(CGuideParamsWii)
};
