#include "game/menus/CGuideParams.h"

#include <cstdio>
#include <new>
#include <strings.h>

CGuideParams* CGuideParams::spInstance = nullptr;

CGuideParams* CGuideParams::CreateInstance()
{
    if (!spInstance)
        spInstance = new (std::nothrow) CGuideParams();
    return spInstance;
}

void CGuideParams::DestroyInstance()
{
    delete spInstance;
    spInstance = nullptr;
}

void CGuideParams::SetHintNameTag(unsigned int n, const char* tag)
{
    if (n < kHintCount)
        std::snprintf(macTags[n], kTagSize, "%s", tag ? tag : "");
}

unsigned int CGuideParams::GetHintFromNameTag(const char* tag) const
{
    if (!tag || !tag[0])
        return kHintCount;
    for (unsigned int n = 0; n < kHintCount; ++n)
        if (strcasecmp(macTags[n], tag) == 0)
            return n;
    return kHintCount;
}
