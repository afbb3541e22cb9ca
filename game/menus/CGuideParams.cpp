/*
 * Holds the guide's entries in one array, fills it through a property list and answers questions
 * about it by entry number or name tag. A text is found in two steps: the number gives a tag, and
 * the tag gives the string-table text. The getters meet a bad number with an empty tag or 0, so
 * callers can pass one on without checking. The property list writes into the entries by byte
 * offset, so the labels, the entry numbers and the layout of SEntry have to agree.
 */
#include "game/menus/CGuideParams.h"

#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/PropertyTypeIds.h"
#include "engine/core/property/types/StringProperty.h"
#include "engine/core/text/StringTableManager.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "platform/Log.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

QORV_REGISTER_PLACEABLE(CGuideParams, CNamedObject)
QORV_REGISTER_PLACEABLE(CGuideParamsWii, CGuideParams)
QORV_REGISTER_PROPERTY_LIST(CGuideParamsWii)

CGuideParams* CGuideParams::spInstance = nullptr;

namespace {

// Indexed by entry number. InitPropertyList makes three property labels from each name, so the
// names must stay distinct and in entry order.
const char* const kEntryLabels[CGuideParams::kHintCount] = {
    "Zapper", "Deep Probe", "Deep Probe Advanced", "Disintegrator", "Shrink Ray", "Ion Mine", "Ball Lightning",
    "Zombie Gun", "Zombie Gun Advanced", "Zeth Shields", "Zeth Aiming", "Zeth Weapon Select", "Jetpack", "Using PK",
    "PK Brain Battle", "PK Pickup", "PK Throw", "PK Throw Advanced", "PK Transmogrify", "PK Hypnotize",
    "PK Bodysnatch", "Death Ray", "Sonic Boom", "Phase Split", "Electro-Cone", "Saucer Shields", "Cloaking",
    "Saucer Entry/Exit", "Abduction Ray", "Drain", "Batteries", "Jump Start", "Eating", "Gorbo Entry/Exit",
    "Gorbo Grab", "Gorbo Throw", "Gorbo Pound", "Heat Beam Eyes", "Spew", "Windbreaker", "Attracting Attention",
    "StarMap", "Upgrading", "MiniMap", "Zeth Movement", "Saucer Movement", "Gorbo Movement", "Competitive",
    "Sponsor A", "Mission Beacon", "Sponsor B", "Vantaris and Water", "Cloning and You", "Completing a Mission"};

// The getters take a signed number, so a negative one has to be stopped here before it indexes the
// array. The setters take an unsigned one, where a negative arrives as a huge value and the upper
// test is enough.
bool validHint(int hint)
{
    return hint >= 0 && hint < static_cast<int>(CGuideParams::kHintCount);
}

} // namespace

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
// Registers a name tag, a text tag and an image for each entry, 162 properties in all, each by its
// byte offset from the start of the object.
void CGuideParamsWii::InitPropertyList()
{
    Qorv::PropertyList& l = sPropertyList;
    // Properties keep their names by pointer: the labels live as long as the list.
    static char sLabels[kHintCount][3][48];
    // Stream order is entry order, except that 50 comes before 49.
    for (unsigned int n = 0; n < kHintCount; ++n)
    {
        // Position 49 registers "Sponsor B" and position 50 "Mission Beacon". Label and offset
        // both come from hint, so the swap changes the order alone and each property still fills
        // its own entry.
        const unsigned int hint = n == 49 ? 50 : n == 50 ? 49 : n;
        // An SEntry is 32 + 32 + 4 = 68 bytes, so entry 2 starts 136 bytes into maEntries and its
        // image type lies 64 bytes further, at 200.
        const size_t entry = offsetof(CGuideParamsWii, maEntries) + hint * sizeof(SEntry);
        char(&labels)[3][48] = sLabels[hint];
        std::snprintf(labels[0], sizeof labels[0], "%s Name Tag", kEntryLabels[hint]);
        std::snprintf(labels[1], sizeof labels[1], "%s Text Tag", kEntryLabels[hint]);
        std::snprintf(labels[2], sizeof labels[2], "%s Image", kEntryLabels[hint]);
        if (Qorv::Property* p =
                l.AddNewProperty(Qorv::kPropertyTypeString, labels[0], entry + offsetof(SEntry, macNameTag)))
            static_cast<Qorv::StringProperty*>(p)->SetCapacity(kTagSize);
        if (Qorv::Property* p =
                l.AddNewProperty(Qorv::kPropertyTypeString, labels[1], entry + offsetof(SEntry, macTextTag)))
            static_cast<Qorv::StringProperty*>(p)->SetCapacity(kTagSize);
        // The pause menu shows image type + 1, a frame number of at least 1.
        l.AddNewEnumProperty(labels[2], entry + offsetof(SEntry, miImageType),
                             Qorv::PropertyValues::Range(0, INT32_MAX - 1));
    }
    if (!l.AllAdded())
        Qorv::Log::Warning("CGuideParamsWii", "a property type is not registered or a name repeats; not all "
                                              "properties are read");
}
#pragma GCC diagnostic pop

// The newest one made is the one answered.
CGuideParams::CGuideParams()
{
    spInstance = this;
}

// Any one destroyed leaves none.
CGuideParams::~CGuideParams()
{
    spInstance = nullptr;
}

const char* CGuideParams::GetEntryLabel(unsigned int hint)
{
    return hint < kHintCount ? kEntryLabels[hint] : "";
}

const char* CGuideParams::GetHintNameTag(int hint) const
{
    return validHint(hint) ? maEntries[hint].macNameTag : "";
}

const char* CGuideParams::GetHintTextTag(int hint) const
{
    return validHint(hint) ? maEntries[hint].macTextTag : "";
}

const unsigned short* CGuideParams::GetHintDisplayName(int hint) const
{
    return Qorv::StringTableManager::TextOrEmpty(GetHintNameTag(hint));
}

const unsigned short* CGuideParams::GetHintDisplayText(int hint) const
{
    return Qorv::StringTableManager::TextOrEmpty(GetHintTextTag(hint));
}

int CGuideParams::GetHintImageType(int hint) const
{
    return validHint(hint) ? maEntries[hint].miImageType : 0;
}

unsigned int CGuideParams::GetHintFromNameTag(const char* tag) const
{
    // An entry that was never filled in has an empty name tag, so an empty search would match the
    // first of those.
    if (!tag || !tag[0])
        return kHintCount;
    for (unsigned int n = 0; n < kHintCount; ++n)
        if (std::strcmp(maEntries[n].macNameTag, tag) == 0)
            return n;
    // One past the last entry. Passed back to the getters it fails validHint and gives empty texts
    // and image type 0.
    return kHintCount;
}

void CGuideParams::SetHintNameTag(unsigned int hint, const char* tag)
{
    if (hint < kHintCount)
        std::snprintf(maEntries[hint].macNameTag, kTagSize, "%s", tag ? tag : "");
}

void CGuideParams::SetHintTextTag(unsigned int hint, const char* tag)
{
    if (hint < kHintCount)
        std::snprintf(maEntries[hint].macTextTag, kTagSize, "%s", tag ? tag : "");
}

void CGuideParams::SetHintImageType(unsigned int hint, int type)
{
    // Stored as given. The pause menu adds one to it, so callers should stay within the range the
    // property list states.
    if (hint < kHintCount)
        maEntries[hint].miImageType = type;
}
