#include "framework/sound/CAudioStream.h"

#include "engine/core/system/Agent.h"
#include "engine/sound/SoundEvent.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/object/PlaceableClass.h"

QORV_DEFINE_RUNTIME_CLASS(CAudioStream)
QORV_DEFINE_GETAS(CAudioStream, CNamedObject)

CAudioStream::CAudioStream() = default;
CAudioStream::~CAudioStream() = default;

void CAudioStream::_replace(std::unique_ptr<Qorv::Agent>& slot, Qorv::Agent* agent)
{
    if (slot.get() != agent)
        slot.reset(agent);
}

void CAudioStream::SetStartAgent(Qorv::Agent* agent)
{
    _replace(mpStartAgent, agent);
}

void CAudioStream::SetCompletionAgent(Qorv::Agent* agent)
{
    _replace(mpCompletionAgent, agent);
}

void CAudioStream::Pause()
{
    if (mpEvent)
        mpEvent->mbPaused = true;
}

void CAudioStream::Resume()
{
    if (mpEvent)
        mpEvent->mbPaused = false;
}

void CAudioStream::Started()
{
    mbPlaying = true;
    if (mpStartAgent)
        mpStartAgent->Do(this);
}

void CAudioStream::Finish()
{
    if (!mpEvent)
        return;
    mbPlaying = false;
    if (mpCompletionAgent)
        mpCompletionAgent->Do(this);
}

void CAudioStream::_onEnable()
{
    if (!mpEvent)
        mpEvent.reset(new Qorv::Sound::Event());
    if (!mpEvent)
        return;
    mpEvent->SetPos(mLocation);
    mpEvent->mbPreload = (muStreamFlags & kFlagPreload) != 0;
    if (!mpEvent->mbPreload)
        Started();
}

void CAudioStream::_onDisable()
{
    mbPlaying = false;
    mpEvent.reset();
}
