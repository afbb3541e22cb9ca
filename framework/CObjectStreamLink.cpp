#include "framework/CObjectStreamLink.h"

// The loader and the level-scope registries are not linked into this build
// yet: outside a load every answer is empty, which is what these report.

uint64_t CObjectStreamLink::GetCurrentId()
{
    return 0;
}

const char* CObjectStreamLink::GetCurrentName()
{
    return "";
}

bool CObjectStreamLink::LinkObject(CGameObject*)
{
    return true;
}

int CObjectStreamLink::GetAttachedCount(uint64_t)
{
    return 0;
}

int CObjectStreamLink::GetAttachedList(uint64_t, void** out, int capacity)
{
    for (int i = 0; out && i < capacity; ++i)
        out[i] = nullptr;
    return 0;
}

bool CObjectStreamLink::RegisterInitStruct(void*, void*, unsigned int)
{
    return false;
}

bool CObjectStreamLink::RestoreInitStruct(void*, void*, unsigned int)
{
    return false;
}
