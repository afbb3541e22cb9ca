#pragma once
// The game mode that plays nothing.
#include "framework/state/CGameMode.h"

#include <cstddef>

class CGameModeNull : public CGameMode
{
public:
    CGameModeNull();
    ~CGameModeNull() override;
    void Init() override;
    void Render() override {}
    void SystemTickUpdate() override {}
    virtual void Shutdown();

    static void* operator new(std::size_t size);
    static void operator delete(void* block);

    static CGameModeNull* spNull;
};

CGameMode* CreateGameModeNull(); // the class registry's factory
