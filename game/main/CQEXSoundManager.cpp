/*
 * Keeps one heap instance behind a static pointer and traces each request; a repeated Create keeps
 * the existing instance, and after Destroy the pointer is null, so Create can make another.
 */
#include "game/main/CQEXSoundManager.h"

#include "engine/core/system/CallTrace.h"

#include <new>

CQEXSoundManager* CQEXSoundManager::spInstance = nullptr;

CQEXSoundManager::CQEXSoundManager() : mpWords(new (std::nothrow) unsigned int[1]{0})
{}

CQEXSoundManager::~CQEXSoundManager()
{
    delete[] mpWords;
}

void CQEXSoundManager::Create()
{
    Qorv::CallTrace::Record("CQEXSoundManager::Create");
    if (!spInstance)
        spInstance = new (std::nothrow) CQEXSoundManager();
}

void CQEXSoundManager::Destroy()
{
    Qorv::CallTrace::Record("CQEXSoundManager::Destroy");
    delete spInstance;
    spInstance = nullptr;
}
