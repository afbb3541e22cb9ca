/*
 * Expands a partial set of guide entries into the full property list, three properties for each
 * entry. GuideParamsList fills a table indexed by hint, then emits it in stream order with names
 * made from kLabels.
 */
#include "tools/lib/stream/GuideParamsWriter.h"

namespace Qorv {
namespace Tools {

namespace {

// An entry's position here is its hint number, so reordering the names would attach tags and
// images to the wrong labels.
const char* const kLabels[kGuideEntries] = {
    "Zapper", "Deep Probe", "Deep Probe Advanced", "Disintegrator", "Shrink Ray", "Ion Mine", "Ball Lightning",
    "Zombie Gun", "Zombie Gun Advanced", "Zeth Shields", "Zeth Aiming", "Zeth Weapon Select", "Jetpack", "Using PK",
    "PK Brain Battle", "PK Pickup", "PK Throw", "PK Throw Advanced", "PK Transmogrify", "PK Hypnotize",
    "PK Bodysnatch", "Death Ray", "Sonic Boom", "Phase Split", "Electro-Cone", "Saucer Shields", "Cloaking",
    "Saucer Entry/Exit", "Abduction Ray", "Drain", "Batteries", "Jump Start", "Eating", "Gorbo Entry/Exit",
    "Gorbo Grab", "Gorbo Throw", "Gorbo Pound", "Heat Beam Eyes", "Spew", "Windbreaker", "Attracting Attention",
    "StarMap", "Upgrading", "MiniMap", "Zeth Movement", "Saucer Movement", "Gorbo Movement", "Competitive",
    "Sponsor A", "Mission Beacon", "Sponsor B", "Vantaris and Water", "Cloning and You", "Completing a Mission"};

} // namespace

const char* GuideEntryLabel(unsigned hint)
{
    return hint < kGuideEntries ? kLabels[hint] : "";
}

PropertyListBuilder GuideParamsList(const std::vector<SGuideEntry>& entries)
{
    // Every slot starts with its own hint and empty values, so entries not supplied still get the
    // right label. Given entries overwrite their slot: the last of two with the same hint wins,
    // and a hint past the end is dropped.
    SGuideEntry all[kGuideEntries];
    for (unsigned n = 0; n < kGuideEntries; ++n)
        all[n].hint = n;
    for (const SGuideEntry& entry : entries)
        if (entry.hint < kGuideEntries)
            all[entry.hint] = entry;
    PropertyListBuilder list;
    for (unsigned n = 0; n < kGuideEntries; ++n)
    {
        // Swaps only the output order of two entries: n = 49 emits hint 50, "Sponsor B", and n =
        // 50 emits hint 49, "Mission Beacon". The label follows entry.hint, not n, to stay with
        // its values.
        const SGuideEntry& entry = all[n == 49 ? 50 : n == 50 ? 49 : n];
        const std::string label = kLabels[entry.hint];
        list.String(label + " Name Tag", entry.nameTag)
            .String(label + " Text Tag", entry.textTag)
            .Enum(label + " Image", entry.image);
    }
    return list;
}

} // namespace Tools
} // namespace Qorv
