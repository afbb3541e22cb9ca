#pragma once
// The shell kind "available_games_list": the games announced to a browsing
// guest, each as its host's name and the level's name, the current one
// highlighted; UP and DOWN choose (no wrap) and losing the focus hands the
// choice to the lobby. Games whose announcement is not whole are not listed.
#include "engine/shell/Objects.h"

class CShellAvailableGamesList : public Qorv::Shell::Sequence
{
public:
    QORV_TOKEN_NEW(&Qorv::Memory::DefaultToken)
    static constexpr unsigned kTextSize = 96; // a drawn entry, with the terminator

    void Render(const Qorv::Shell::DrawInfo& parent) override;
    int ExecuteCommand(const char* name, int argc, const char* const* argv) override;

    int GetCurrentEntry() const { return miCurrentEntry; }
    bool HasFocus() const { return mbHasFocus; }

protected:
    Object* _newForClone() const override { return new CShellAvailableGamesList; }

private:
    void _clampEntry();

    int miCurrentEntry = -1;
    bool mbHasFocus = false;
};

Qorv::Shell::Sequence* CreateShellAvailableGamesList(const char* name, unsigned typeId);
