/*
 * Picks one of four frames from readiness and focus, and updates and draws that frame alone.
 * Readiness is asked afresh at each use, while the focus is remembered from the focus commands, so
 * the frame can change without any command when a remote comes or goes.
 */
#include "game/menus/lobby/CMPStartButton.h"

#include <cstring>

#include "engine/input/Controls.h"
#include "framework/hooks/SIniData.h"

namespace {

bool isButtonCommand(const char* name, const char* command)
{
    return name && std::strcmp(name, command) == 0;
}

} // namespace

bool CMPStartButton::IsReady()
{
    // Bits 0 and 1 must both be set: 1 or 2 is not enough, 3 or 7 is.
    return (Qorv::Controls::get_console_controllers() & 3u) == 3u || g_IniData.mbAllowOnePlayerMP;
}

int CMPStartButton::GetDesiredFrame() const
{
    // Not ready with the focus gives 3 + 1 = 4.
    return (IsReady() ? 1 : 3) + (mbHasFocus ? 1 : 0);
}

void CMPStartButton::Update(float dt)
{
    // Only the shown frame runs: the others would play their commands too.
    if (Qorv::Shell::Frame* frame = mpFrameArray ? mpFrameArray->GetFrame(GetDesiredFrame()) : nullptr)
        frame->Update(dt);
}

void CMPStartButton::Render(const Qorv::Shell::DrawInfo& parent)
{
    if (Qorv::Shell::Frame* frame = mpFrameArray ? mpFrameArray->GetFrame(GetDesiredFrame()) : nullptr)
        frame->Render(_compose(parent));
}

int CMPStartButton::ExecuteCommand(const char* name, int argc, const char* const* argv)
{
    if (isButtonCommand(name, "GAINFOCUS") || isButtonCommand(name, "LOSEFOCUS"))
    {
        const bool gain = isButtonCommand(name, "GAINFOCUS");
        const bool ready = IsReady();
        // Sent before mbHasFocus changes; the plain command follows after, and only its result is
        // returned.
        Sequence::ExecuteCommand(gain ? (ready ? "GAINFOCUS_READY" : "GAINFOCUS_NOTREADY")
                                      : (ready ? "LOSEFOCUS_READY" : "LOSEFOCUS_NOTREADY"),
                                 0, nullptr);
        mbHasFocus = gain;
        return Sequence::ExecuteCommand(name, argc, argv);
    }
    // When not ready, the base class never sees ACCEPT.
    if (isButtonCommand(name, "ACCEPT"))
        return IsReady() ? Sequence::ExecuteCommand(name, argc, argv) : 0;
    return Sequence::ExecuteCommand(name, argc, argv);
}
