#include "framework/menu/CShellZoneManager.h"

CShellZoneManager* CShellZoneManager::sapInstances[kMaxInstances] = {};

CShellZoneManager* CShellZoneManager::CreateInstance(int index)
{
    if (index < 0 || index >= kMaxInstances)
        return nullptr;
    if (!sapInstances[index])
        sapInstances[index] = new CShellZoneManager();
    return sapInstances[index];
}

void CShellZoneManager::DestroyInstance(int index)
{
    if (index < 0 || index >= kMaxInstances)
        return;
    delete sapInstances[index];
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
