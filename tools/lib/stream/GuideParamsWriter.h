#pragma once
// The guide parameters' property list (class "CGuideParamsWii"): for each of
// the 54 entries a name tag, a text tag and an image, labelled by the entry's
// name, in stream order (entry 50 before entry 49).
#include "tools/lib/stream/PropertyListBuilder.h"

#include <string>
#include <vector>

namespace Qorv {
namespace Tools {

struct SGuideEntry
{
    unsigned hint = 0; // 0-53
    std::string nameTag;
    std::string textTag;
    int32_t image = 0;
};

constexpr unsigned kGuideEntries = 54;

// The entry's name as its labels begin ("Zapper"); "" past the last.
const char* GuideEntryLabel(unsigned hint);
// All 162 properties; entries not given have empty tags and image 0.
PropertyListBuilder GuideParamsList(const std::vector<SGuideEntry>& entries);

} // namespace Tools
} // namespace Qorv
