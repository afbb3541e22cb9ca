/*
 * Reseeds the game's random sources at the frames listed by the input script. FromInputScript
 * builds the list, and muNext marks the first restart not yet made, so Apply makes each one once.
 */
#include "framework/main/CRandomRestarts.h"

#include "engine/input/InputDevices.h"
#include "framework/state/GameRandom.h"
#include "platform/Log.h"

#include <utility>

CRandomRestarts::CRandomRestarts(std::vector<SRestart> restarts) : maRestarts(std::move(restarts))
{}

CRandomRestarts CRandomRestarts::FromInputScript()
{
    std::vector<SRestart> restarts;
    unsigned int frame = 0;
    uint32_t seed = 0;
    for (unsigned int i = 0; Qorv::Controls::InputScriptRandomRestart(i, frame, seed); ++i)
        restarts.push_back({static_cast<long>(frame), seed});
    return CRandomRestarts(std::move(restarts));
}

void CRandomRestarts::Apply(long frame)
{
    // Restarts for frames that were passed over are caught up here in order; negative frames make
    // none.
    for (; frame >= 0 && muNext < maRestarts.size() && maRestarts[muNext].miFrame <= frame; ++muNext)
    {
        RestartSharedRandom(maRestarts[muNext].muSeed);
        Qorv::Log::Info("qorv", "random sources restarted (seed %u)", unsigned(maRestarts[muNext].muSeed));
    }
}
