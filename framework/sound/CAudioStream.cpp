#include "framework/sound/CAudioStream.h"

#include "engine/core/system/Agent.h"
#include "engine/sound/EventStream.h"
#include "engine/sound/SoundMgr.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/object/PlaceableClass.h"

QORV_DEFINE_RUNTIME_CLASS(CAudioStream)
QORV_DEFINE_GETAS(CAudioStream, CNamedObject)

CAudioStream::CAudioStream() = default;
CAudioStream::~CAudioStream()
{
    _releaseEvent();
}

void CAudioStream::_releaseEvent()
{
    Qorv::Sound::SoundMgr::EventFree(mpEvent);
    mpEvent = nullptr;
}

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
        mpEvent->Pause();
}

void CAudioStream::Resume()
{
    if (mpEvent)
        mpEvent->Resume();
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
    {
        const uint16_t flags = (muStreamFlags & kFlag3D) ? Qorv::Sound::Event::kFlagPositional : 0;
        Qorv::Sound::Event* event = Qorv::Sound::SoundMgr::EventStreamAllocate(muCategory, flags, nullptr);
        mpEvent = Qorv::Sound::EventStream::FromEvent(event);
    }
    if (!mpEvent)
        return;
    mpEvent->SetPos(mLocation);
    if (!(muStreamFlags & kFlagPreload))
        Started();
}

void CAudioStream::_onDisable()
{
    mbPlaying = false;
    _releaseEvent();
}
