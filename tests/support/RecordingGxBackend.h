#pragma once
// A graphics backend that keeps every command it is given and the pipeline
// state they leave (mState), installed for the lifetime of the object (a
// deterministic stand-in for the GPU).
#include "platform/gx/Gx.h"

#include <cstdint>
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

// A graphics backend that keeps each command with the index stream of its draw
// (the stream can be read only while the command runs), installed by the caller.
class DrawStreamRecorder : public Qorv::Gx::Backend
{
public:
    struct SRun
    {
        Qorv::Gx::Command mCommand;
        std::vector<uint8_t> mStream;
    };
    void Execute(const Qorv::Gx::Command& command) override
    {
        SRun run{command, {}};
        if (command.meKind == Qorv::Gx::kCmdDraw)
        {
            uint32_t bytes = 0;
            const uint8_t* stream = Qorv::Gx::GetDrawStream(&bytes);
            run.mStream.assign(stream, stream + bytes);
        }
        mRuns.push_back(run);
    }
    int Count(Qorv::Gx::ECommand kind) const
    {
        int n = 0;
        for (const SRun& run : mRuns)
            n += run.mCommand.meKind == kind;
        return n;
    }
    std::vector<const SRun*> All(Qorv::Gx::ECommand kind) const
    {
        std::vector<const SRun*> runs;
        for (const SRun& run : mRuns)
            if (run.mCommand.meKind == kind)
                runs.push_back(&run);
        return runs;
    }
    const SRun* Last(Qorv::Gx::ECommand kind) const
    {
        for (auto it = mRuns.rbegin(); it != mRuns.rend(); ++it)
            if (it->mCommand.meKind == kind)
                return &*it;
        return nullptr;
    }

    std::vector<SRun> mRuns;
};

} // namespace QorvTest
