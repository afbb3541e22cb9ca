#pragma once
// A graphics backend that keeps every command it is given and the pipeline
// state they leave (mState), installed for the lifetime of the object (a
// deterministic stand-in for the GPU).
#include "platform/gx/Gx.h"

#include <vector>

namespace QorvTest {

class RecordingGxBackend : public Qorv::Gx::Backend
{
public:
    // What was recorded before goes to the previous backend.
    RecordingGxBackend() : mpPrevious(Qorv::Gx::GetBackend())
    {
        if (Qorv::Gx::IsInitialized())
            Qorv::Gx::Flush();
        Qorv::Gx::SetBackend(this);
    }
    ~RecordingGxBackend() override
    {
        if (Qorv::Gx::IsInitialized())
            Qorv::Gx::Flush();
        Qorv::Gx::SetBackend(mpPrevious);
    }
    RecordingGxBackend(const RecordingGxBackend&) = delete;
    RecordingGxBackend& operator=(const RecordingGxBackend&) = delete;

    void Execute(const Qorv::Gx::Command& command) override
    {
        mCommands.push_back(command);
        Qorv::Gx::Track(mState, command);
    }

    std::vector<Qorv::Gx::Command> Of(Qorv::Gx::ECommand kind) const
    {
        std::vector<Qorv::Gx::Command> found;
        for (const Qorv::Gx::Command& command : mCommands)
            if (command.meKind == kind)
                found.push_back(command);
        return found;
    }

    std::vector<Qorv::Gx::Command> mCommands;
    Qorv::Gx::State mState;

private:
    Qorv::Gx::Backend* mpPrevious;
};

} // namespace QorvTest
