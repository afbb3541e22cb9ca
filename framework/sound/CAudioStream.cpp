#include "framework/sound/CAudioStream.h"

#include "engine/core/system/Agent.h"
#include "engine/sound/SoundEvent.h"
#include "framework/object/CRuntimeTypeInfo.h"

CRuntimeTypeInfo CAudioStream::s_ClassInfo("CAudioStream");

CAudioStream::~CAudioStream()
{
    delete mpEvent;
    delete mpStartAgent;
    delete mpCompletionAgent;
}

const CRuntimeTypeInfo* CAudioStream::GetClassID() const
{
    return &s_ClassInfo;
}

void* CAudioStream::GetAs(const void* classInfo)
{
    return classInfo == &s_ClassInfo ? this : CNamedObject::GetAs(classInfo);
}

void CAudioStream::_replace(Qorv::Agent*& slot, Qorv::Agent* agent)
{
    if (slot != agent)
        delete slot;
    slot = agent;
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
        mpEvent = new Qorv::Sound::Event();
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
    delete mpEvent;
    mpEvent = nullptr;
}
