#pragma once
// The shell kind "joined_players_list": the names of the players in the
// network game, drawn as the lobby's settings say; ACCEPT starts the game.
#include "engine/shell/Objects.h"

class CShellJoinedPlayersList : public Qorv::Shell::Sequence
{
public:
    QORV_TOKEN_NEW(&Qorv::Memory::DefaultToken)

    void Render(const Qorv::Shell::DrawInfo& parent) override;
    int ExecuteCommand(const char* name, int argc, const char* const* argv) override;

protected:
    Object* _newForClone() const override { return new CShellJoinedPlayersList; }
};

Qorv::Shell::Sequence* CreateShellJoinedPlayersList(const char* name, unsigned typeId);
