#pragma once
// The shell kind "mp_start_button": the lobby's start button, ready when
// remotes 0 and 1 are both connected or the ini allows a one-player network
// game. Its frames: 1 ready, 2 ready with the focus, 3 not ready, 4 not ready
// with the focus; only that frame is updated and drawn. Focus changes send
// the button "GAINFOCUS_READY" or "GAINFOCUS_NOTREADY" (and the LOSEFOCUS
// pair) for the shell data to react to; ACCEPT passes only when ready.
#include "engine/shell/Objects.h"

class CMPStartButton : public Qorv::Shell::Sequence
{
public:
    void Update(float dt) override;
    void Render(const Qorv::Shell::DrawInfo& parent) override;
    int ExecuteCommand(const char* name, int argc, const char* const* argv) override;

    static bool IsReady();
    // 1-4 as above.
    int GetDesiredFrame() const;
    bool HasFocus() const { return mbHasFocus; }

protected:
    Object* _newForClone() const override { return new CMPStartButton; }

private:
    bool mbHasFocus = false;
};
