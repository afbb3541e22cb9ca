/*
 * Keeps a fixed table of managers created on demand, where a null slot means that index has none.
 */
#include "framework/menu/CShellZoneManager.h"

CShellZoneManager* CShellZoneManager::sapInstances[kMaxInstances] = {};

CShellZoneManager* CShellZoneManager::CreateInstance(int index)
{
    if (index < 0 || index >= kMaxInstances)
        return nullptr;
    // An existing manager is returned as it is, so repeating Init keeps its time and viewport.
    if (!sapInstances[index])
        sapInstances[index] = new CShellZoneManager();
    return sapInstances[index];
}

void CShellZoneManager::DestroyInstance(int index)
{
    if (index < 0 || index >= kMaxInstances)
        return;
    delete sapInstances[index];
    // Emptied so that HasInstance turns false and CreateInstance can make a new one.
    sapInstances[index] = nullptr;
}

bool CShellZoneManager::HasInstance(int index)
{
    return index >= 0 && index < kMaxInstances && sapInstances[index] != nullptr;
}

CShellZoneManager* CShellZoneManager::GetInstance(int index)
{
    return HasInstance(index) ? sapInstances[index] : nullptr;
}

void CShellZoneManager::Init(int count)
{
    // A count of 12 makes managers 0 to 7.
    for (int i = 0; i < count && i < kMaxInstances; ++i)
        CreateInstance(i);
}

// No zones are kept yet: nothing to forget.
void CShellZoneManager::FlushLevel()
{}
