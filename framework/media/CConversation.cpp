#include "framework/media/CConversation.h"

#include "engine/core/asset/ConversationFileFormat.h"
#include "engine/core/io/SerialData.h"
#include "engine/core/math/Quat.h"
#include "engine/core/memory/Memory.h"
#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/types/BoolProperty.h"
#include "engine/core/property/types/EnumProperty.h"
#include "engine/core/property/types/FloatProperty.h"
#include "engine/core/property/types/StringProperty.h"
#include "engine/core/system/Agent.h"
#include "engine/core/text/StringTableManager.h"
#include "engine/gfx/device/ColorProperty.h"
#include "engine/sound/EventStream.h"
#include "framework/event/CGameEvent.h"
#include "framework/event/CScriptCallSeam.h"
#include "framework/event/EventRegistry.h"
#include "framework/hooks/CGameTimer.h"
#include "framework/windows/CTextWindow.h"
#include "framework/media/CConversationStreamPreloader.h"
#include "framework/media/CCutscene.h"
#include "framework/media/ConversationManager.h"
#include "framework/object/CLocator.h"
#include "framework/object/CObjectRegistry.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/sound/CAudioStream.h"
#include "framework/sound/CSound.h"
#include "framework/sound/CSoundArchetype.h"
#include "framework/sound/SoundManager.h"
#include "framework/state/CGameMode.h"
#include "framework/state/GameState.h"
#include "framework/visual/FullscreenFade.h"
#include "platform/Log.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

namespace {

constexpr unsigned int kNameSize = CConversation::kScriptNameSize;

// The record of the conversation being loaded. The eight switches keep the
// value last read (a record that omits one inherits it); the other fields
// return to their defaults with each new conversation.
struct SScratch
{
    char macSubtitleWindow[kNameSize];
    char macCommandWindow[kNameSize];
    int miAdvanceType;
    int miQueueType;
    char macStartingScript[kNameSize];
    char macCompletionScript[kNameSize];
    // Indexed by sound category, the same number that GetDuckRatio takes. The order is set by the
    // five float properties in InitPropertyList, from 0 for "GUI" to 4 for "Effects
    // (Non-positional)".
    float mafDuckRatio[CConversation::kCategoryCount];
    float mfFadeIn;
    float mfFadeOut;
    float mfStayFaded;
    Qorv::Color mFadeColor;
};

// The properties of sConversationList write straight into this record and the switches below, so
// two conversations cannot be loaded at the same time.
SScratch sScratch;
// The switches stand outside SScratch so that resetScratch leaves them alone.
bool sbConvSkip = true;
bool sbLineSkip = false;
bool sbSuspend = true;
bool sbSingleUse = false;
bool sbShowTextBox = true;
bool sbDuck = false;
bool sbFadeOnStart = false;
bool sbFadeOnEnd = false;

Qorv::PropertyList sConversationList;

void resetScratch()
{
    // Zeroes the whole record, which gives empty names and fade times of 0; the lines below set
    // only the fields whose default is not zero.
    sScratch = SScratch{};
    sScratch.miAdvanceType = -1;
    sScratch.miQueueType = -1;
    for (float& ratio : sScratch.mafDuckRatio)
        ratio = -1.0f;
    sScratch.mFadeColor = Qorv::Color(0, 0, 0, 255);
}

// Turns a handle back into a conversation. Null when the object no longer exists or is of another
// class, so each caller has to test the result.
CConversation* conversationOf(uint32_t handle)
{
    CGameObject* object = CGameObject::FromHandle(handle);
    return object ? static_cast<CConversation*>(object->GetAs(&CConversation::s_ClassInfo)) : nullptr;
}

// Agents keep the conversation's handle: a conversation destroyed before its
// sound or fade ends is then simply not called.
class CConvSoundCompleteAgent : public Qorv::Agent
{
public:
    QORV_TOKEN_NEW(&Qorv::Memory::DefaultToken)
    explicit CConvSoundCompleteAgent(uint32_t handle) : muHandle(handle) {}
    void Do(void*) override
    {
        if (CConversation* conversation = conversationOf(muHandle))
            ConversationManager::SoundEndedCallback(conversation);
    }

private:
    uint32_t muHandle;
};

// The first line's stream has started: a cutscene held for it runs on.
class CConvSoundStartAgent : public Qorv::Agent
{
public:
    QORV_TOKEN_NEW(&Qorv::Memory::DefaultToken)
    explicit CConvSoundStartAgent(uint32_t handle) : muHandle(handle) {}
    void Do(void*) override
    {
        CConversation* conversation = conversationOf(muHandle);
        if (!conversation)
            return;
        if (conversation->GetCurrentLine() == 1) // 1-based
            if (CCutscene* cutscene = CCutscene::GetActiveCutscene())
                cutscene->SetHeld(false);
        // The preloader is told whichever line is current, unlike the cutscene, which is released
        // only on the first.
        if (conversation->GetPreloader())
            conversation->GetPreloader()->SoundStartedCallback(conversation);
    }

private:
    uint32_t muHandle;
};

// Runs one step of the fade sequence. The step is a member function pointer, so a single class
// serves the end of the opening fade-out, of the opening fade-in and of the closing fade-out.
class CConvFadeAgent : public Qorv::Agent
{
public:
    QORV_TOKEN_NEW(&Qorv::Memory::DefaultToken)
    using Step = void (CConversation::*)();
    CConvFadeAgent(uint32_t handle, Step step) : muHandle(handle), mStep(step) {}
    void Do(void*) override
    {
        if (CConversation* conversation = conversationOf(muHandle))
            (conversation->*mStep)();
    }

private:
    uint32_t muHandle;
    Step mStep;
};

// Reads a length-prefixed string; false when the length passes the bytes left.
char* readTag(Qorv::SerialData& data, uint32_t& bytesLeft)
{
    // bytesLeft shrinks with each part read, so the next call sees the true remainder. With 12
    // bytes left and a length of 5, the prefix leaves 8, 5 fits, 6 bytes are allocated and 3
    // remain. The caller owns the text and releases it with Memory::Free.
    uint32_t length = 0;
    if (bytesLeft < 4 || !data.ReadU32(length))
        return nullptr;
    bytesLeft -= 4;
    if (length > bytesLeft)
        return nullptr;
    char* text = static_cast<char*>(Qorv::Memory::Malloc(length + 1ul, &Qorv::Memory::DefaultToken));
    if (!text)
        return nullptr;
    if (length && !data.ReadBytes(text, length))
    {
        Qorv::Memory::Free(text);
        return nullptr;
    }
    text[length] = '\0';
    bytesLeft -= length;
    return text;
}

// Counts 16-bit units up to the terminating zero; null counts as 0.
unsigned int textLength(const unsigned short* text)
{
    unsigned int n = 0;
    while (text && text[n])
        ++n;
    return n;
}

// Null stands for no text, whether the tag is null or the string tables are not up yet. textLength
// and appendText both accept it as an empty string.
const unsigned short* lookupText(const char* tag)
{
    if (!tag || !Qorv::StringTableManager::IsInitialised())
        return nullptr;
    return Qorv::StringTableManager::Instance()->Lookup(tag);
}

void appendText(unsigned short* out, unsigned int& n, const unsigned short* text)
{
    // One slot always stays free for the terminator that _updateWindow writes, so text that is too
    // long is cut. The position n carries over between calls, which lets pieces be appended one
    // after another.
    for (unsigned int i = 0; text && text[i] && n + 1 < CConversation::kSubtitleSize; ++i)
        out[n++] = text[i];
}

void callScript(const char* name)
{
    // An empty name means that no script is set.
    if (name && name[0])
        CScriptCallSeam::Call(name, nullptr, 0);
}

CTextWindow* findWindow(const char* name)
{
    if (!name[0] || !CObjectRegistry::spCurrentManager)
        return nullptr;
    CNamedObject* object = CObjectRegistry::spCurrentManager->GetObjectByName(name);
    // An object that has the right name but is not a text window gives null, the same as a name
    // that is not found.
    return object ? static_cast<CTextWindow*>(object->GetAs(&CTextWindow::s_ClassInfo)) : nullptr;
}

} // namespace

QORV_DEFINE_RUNTIME_CLASS(CConversation)
QORV_REGISTER_PLACEABLE_FACTORY(CConversation)
QORV_REGISTER_PROPERTY_LIST_OF(CConversation, sConversationList)
EventDefinition CConversation::sConversationEndEvent("ConversationEnd", CConversation::s_ClassInfo);

// Ties each property name to its place in the scratch. The addresses are those of the file's
// statics, so one list serves all conversations, and a loaded value reaches an object only when
// _onPostStuff copies it.
void CConversation::InitPropertyList()
{
    using namespace Qorv;
    resetScratch();
    sConversationList.AddNewStringPropertyAt("Subtitle Window", sScratch.macSubtitleWindow, kNameSize);
    sConversationList.AddNewStringPropertyAt("Command Window", sScratch.macCommandWindow, kNameSize);
    // -1 leaves the manager's choice.
    sConversationList.AddNewEnumPropertyAt("Advance Type", &sScratch.miAdvanceType,
                                           Qorv::PropertyValues::Range(-1, kConversationAdvanceSound));
    // Another queue type never queues the conversation.
    sConversationList.AddNewEnumPropertyAt("Queue Type", &sScratch.miQueueType,
                                           Qorv::PropertyValues::Range(-1, kConversationQueueSkipIfBusy),
                                           Qorv::Property::kTakeOthers);
    sConversationList.AddNewStringPropertyAt("Starting Script", sScratch.macStartingScript, kNameSize);
    sConversationList.AddNewStringPropertyAt("Completion Script", sScratch.macCompletionScript, kNameSize);
    sConversationList.AddNewPropertyAt(BoolProperty::kTypeId, "Allow Conv Skip", &sbConvSkip);
    sConversationList.AddNewPropertyAt(BoolProperty::kTypeId, "Allow Line Skip", &sbLineSkip);
    sConversationList.AddNewPropertyAt(BoolProperty::kTypeId, "Suspend Gameplay", &sbSuspend);
    sConversationList.AddNewPropertyAt(BoolProperty::kTypeId, "Single Use", &sbSingleUse);
    sConversationList.AddNewPropertyAt(BoolProperty::kTypeId, "Show Text Box", &sbShowTextBox);
    sConversationList.AddNewPropertyAt(BoolProperty::kTypeId, "Duck Sounds", &sbDuck);
    sConversationList.AddNewPropertyAt(FloatProperty::kTypeId, "GUI", &sScratch.mafDuckRatio[0]);
    sConversationList.AddNewPropertyAt(FloatProperty::kTypeId, "Effects (Positional)", &sScratch.mafDuckRatio[1]);
    sConversationList.AddNewPropertyAt(FloatProperty::kTypeId, "Music", &sScratch.mafDuckRatio[2]);
    sConversationList.AddNewPropertyAt(FloatProperty::kTypeId, "Voice", &sScratch.mafDuckRatio[3]);
    sConversationList.AddNewPropertyAt(FloatProperty::kTypeId, "Effects (Non-positional)", &sScratch.mafDuckRatio[4]);
    sConversationList.AddNewPropertyAt(BoolProperty::kTypeId, "Fade Out/In On Start", &sbFadeOnStart);
    sConversationList.AddNewPropertyAt(BoolProperty::kTypeId, "Fade Out/In On End", &sbFadeOnEnd);
    sConversationList.AddNewPropertyAt(FloatProperty::kTypeId, "Fade In Duration", &sScratch.mfFadeIn);
    sConversationList.AddNewPropertyAt(FloatProperty::kTypeId, "Fade Out Duration", &sScratch.mfFadeOut);
    sConversationList.AddNewPropertyAt(FloatProperty::kTypeId, "Time To Stay Faded", &sScratch.mfStayFaded);
    sConversationList.AddNewPropertyAt(ColorProperty::kTypeId, "Fade Color", &sScratch.mFadeColor);
}

CConversation::CConversation()
{
    // Gives the new conversation's properties a fresh start. Because the scratch is shared,
    // constructing another conversation between a property load and its _onPostStuff would wipe
    // the loaded values.
    resetScratch();
}

CConversation::~CConversation()
{
    // The manager lets go of the conversation before its audio and lines are torn down, so it
    // holds no pointer to a half-destroyed object.
    ConversationManager::Forget(this);
    _stopCurrentAudio();
    _freeLines();
}

// Callers cast the returned void pointer straight to the class they asked for, so each branch must
// return the address of exactly that class. With more than one base, these addresses can differ.
void* CConversation::GetAs(const void* classInfo)
{
    if (classInfo == &s_ClassInfo)
        return this;
    if (void* named = CNamedObject::GetAs(classInfo))
        return named;
    return CLocatable::GetAs(classInfo);
}

uint32_t CConversation::_onPostStuff()
{
    // A base class failure ends the step here, and the scratch is not copied.
    const uint32_t result = CNamedObject::_onPostStuff();
    if (result != 0)
        return result;
    std::memcpy(macSubtitleWindow, sScratch.macSubtitleWindow, kNameSize);
    std::memcpy(macCommandWindow, sScratch.macCommandWindow, kNameSize);
    std::memcpy(macStartingScript, sScratch.macStartingScript, kNameSize);
    std::memcpy(macCompletionScript, sScratch.macCompletionScript, kNameSize);
    // Forces a terminator into the last byte of each name, so later string reads stop inside the
    // array whatever the scratch held.
    macSubtitleWindow[kNameSize - 1] = macCommandWindow[kNameSize - 1] = '\0';
    macStartingScript[kNameSize - 1] = macCompletionScript[kNameSize - 1] = '\0';
    miAdvanceType = sScratch.miAdvanceType;
    miQueueType = sScratch.miQueueType;
    std::memcpy(mafDuckRatio, sScratch.mafDuckRatio, sizeof mafDuckRatio);
    mfFadeInDuration = sScratch.mfFadeIn;
    mfFadeOutDuration = sScratch.mfFadeOut;
    mfTimeToStayFaded = sScratch.mfStayFaded;
    mFadeColor = sScratch.mFadeColor;
    mbConvSkip = sbConvSkip;
    mbLineSkip = sbLineSkip;
    mbSuspendGameplay = sbSuspend;
    mbSingleUse = sbSingleUse;
    mbShowTextBox = sbShowTextBox;
    mbDuckSounds = sbDuck;
    mbFadeOnStart = sbFadeOnStart;
    mbFadeOnEnd = sbFadeOnEnd;
    mbPlacedByLevel = true;
    return 0;
}

uint32_t CConversation::_onInit()
{
    const uint32_t result = CNamedObject::_onInit();
    if (result != 0)
        return result;
    // Naming a subtitle window is mandatory, and an empty name fails the init. A name that finds
    // no window passes: the pointer stays null and is tested before each use.
    if (!macSubtitleWindow[0])
    {
        Qorv::Log::Warning("CConversation", "%s: no subtitle window", GetName());
        return static_cast<uint32_t>(-1);
    }
    mpSubtitleWindow = findWindow(macSubtitleWindow);
    mpCommandWindow = findWindow(macCommandWindow);
    return 0;
}

float CConversation::ComputeLineTime(const char* lineTag)
{
    // The time grows with the length of the text: 50 characters give 50 / 5 = 10, times 0.3 is
    // 3.0. A tag without text gives 0.
    return 0.3f * (static_cast<float>(textLength(lookupText(lineTag))) / 5.0f);
}

// Replaces any lines loaded earlier. When the data is damaged the partly read lines are freed too,
// so the conversation ends up with none rather than with some.
bool CConversation::Read(Qorv::SerialData& data, uint32_t bytesLeft)
{
    _freeLines();
    if (!_readLines(data, bytesLeft))
    {
        _freeLines();
        return false;
    }
    // This has to follow _readLines, because HasSound looks at the first line. SetAdvanceType
    // applies the same rule to later changes: a conversation with sound advances by sound, not by
    // time.
    if (miAdvanceType == kConversationAdvanceTimed && HasSound())
        miAdvanceType = kConversationAdvanceSound;
    mbLinesLoaded = true;
    return true;
}

// The least size of a line bounds the count before anything is allocated.
bool CConversation::_readLines(Qorv::SerialData& data, uint32_t bytesLeft)
{
    uint32_t count = 0;
    if (bytesLeft < 4 || !data.ReadU32(count))
        return false;
    bytesLeft -= 4;
    // The count is compared with a quotient instead of being multiplied by the line size, so a
    // huge count cannot wrap round and pass.
    if (count > bytesLeft / Qorv::kConversationLineMinSize)
    {
        Qorv::Log::Error("CConversation", "%s: %u lines cannot fit in %u bytes", GetName(), count, bytesLeft);
        return false;
    }
    if (count == 0)
        return true;
    // The memory is raw and no constructor runs on it, so only the entries below muLineCount may
    // be read or freed.
    mpLines = static_cast<SConversationLine*>(
        Qorv::Memory::Malloc(sizeof(SConversationLine) * count, &Qorv::Memory::DefaultToken));
    if (!mpLines)
        return false;
    for (uint32_t i = 0; i < count; ++i)
    {
        SConversationLine& line = mpLines[i];
        line.mpSpeakerTag = readTag(data, bytesLeft);
        // The second tag is read only if the first one succeeded, so the single null test below
        // covers a failure of either.
        line.mpLineTag = line.mpSpeakerTag ? readTag(data, bytesLeft) : nullptr;
        if (!line.mpLineTag)
        {
            // This entry is not counted yet and _freeLines will not reach it, so its speaker tag
            // is released here.
            Qorv::Memory::Free(line.mpSpeakerTag);
            Qorv::Log::Error("CConversation", "%s: line %u is damaged", GetName(), i);
            return false;
        }
        line.mfLineTime = ComputeLineTime(line.mpLineTag);
        muLineCount = i + 1;
    }
    return true;
}

void CConversation::_freeLines()
{
    for (unsigned int i = 0; i < muLineCount; ++i)
    {
        Qorv::Memory::Free(mpLines[i].mpSpeakerTag);
        Qorv::Memory::Free(mpLines[i].mpLineTag);
    }
    Qorv::Memory::Free(mpLines);
    mpLines = nullptr;
    muLineCount = 0;
    muCurrentLine = 0;
}

void CConversation::PostInit()
{
    for (unsigned int i = 0; i < muLineCount; ++i)
    {
        // Times worked out in Read are 0 if the string tables were not up by then, so they are
        // computed again. This overwrites times given through SetLineTimes, which therefore has to
        // come later.
        mpLines[i].mfLineTime = ComputeLineTime(mpLines[i].mpLineTag);
        // The string tables are loaded by now: a tag they lack shows no text.
        if (!Qorv::StringTableManager::IsInitialised())
            continue;
        // Empty tags are passed over, and a missing one only brings a warning: the conversation
        // still plays.
        for (const char* tag : {mpLines[i].mpSpeakerTag, mpLines[i].mpLineTag})
            if (tag && tag[0] && !Qorv::StringTableManager::Instance()->Holds(tag))
                Qorv::Log::Warning("CConversation", "%s: line %u names \"%s\", which no string table holds", GetName(),
                                   i, tag);
    }
}

const SConversationLine* CConversation::GetLine(unsigned int index) const
{
    // The one range check for lines: the getters below and _updateWindow pass on any index and
    // test for null.
    return index < muLineCount ? &mpLines[index] : nullptr;
}

float CConversation::GetCurrentLineTime() const
{
    const SConversationLine* line = GetLine(muCurrentLine);
    return line ? line->mfLineTime : 0.0f;
}

// The line tag has three uses: key of the subtitle text, name of the sound archetype and name of
// the stream object. Renaming one of them therefore means renaming the others.
CSoundArchetype* CConversation::GetLineSoundArch(unsigned int index) const
{
    const SConversationLine* line = GetLine(index);
    return line ? CSoundArchetype::GetArchetype(line->mpLineTag) : nullptr;
}

CAudioStream* CConversation::GetLineStreamArch(unsigned int index) const
{
    const SConversationLine* line = GetLine(index);
    if (!line || !CObjectRegistry::spCurrentManager)
        return nullptr;
    CNamedObject* object = CObjectRegistry::spCurrentManager->GetObjectByName(line->mpLineTag);
    return object ? static_cast<CAudioStream*>(object->GetAs(&CAudioStream::s_ClassInfo)) : nullptr;
}

bool CConversation::HasSound() const
{
    // Only the first line is asked, so a conversation whose first line is silent counts as having
    // no sound, even if later lines have some.
    return GetLineSoundArch(0) || GetLineStreamArch(0);
}

void CConversation::SetLineTimes(unsigned int count, const float* times)
{
    // Surplus times are ignored, lines without a new time keep the old one, and a null array
    // changes nothing.
    for (unsigned int i = 0; times && i < count && i < muLineCount; ++i)
        mpLines[i].mfLineTime = times[i];
}

void CConversation::SetLineAdvanceAgent(Qorv::Agent* agent)
{
    // Takes ownership of the agent. Without this test, passing the agent already held would delete
    // it and keep a dangling pointer.
    if (agent != mpLineAdvanceAgent.get())
        mpLineAdvanceAgent.reset(agent);
}

void CConversation::SetCompletionCallback(const char* name)
{
    // A null name clears the script, and a name longer than the array is cut to fit.
    std::snprintf(macCompletionScript, sizeof macCompletionScript, "%s", name ? name : "");
}

void CConversation::ClearConversationCallbacks()
{
    macStartingScript[0] = '\0';
    macCompletionScript[0] = '\0';
}

void CConversation::SetAdvanceType(int type)
{
    miAdvanceType = (type == kConversationAdvanceTimed && HasSound()) ? kConversationAdvanceSound : type;
}

void CConversation::SetDucking(bool on, float ratio)
{
    // Switching off leaves the ratios as they are; switching on sets every category to the same
    // ratio and so replaces those loaded from the properties.
    mbDuckSounds = on;
    if (!on)
        return;
    for (float& each : mafDuckRatio)
        each = ratio;
}

void CConversation::SetSkipping(bool conversation, bool line)
{
    mbConvSkip = conversation;
    mbLineSkip = line;
}

float CConversation::GetDuckRatio(unsigned int category) const
{
    // An unknown category gives -1, the same value the scratch uses for a ratio that was never
    // set.
    return category < kCategoryCount ? mafDuckRatio[category] : -1.0f;
}

void CConversation::HideTextWindow()
{
    if (mpSubtitleWindow)
        mpSubtitleWindow->Hide();
}

void CConversation::GetProvidedRot(Qorv::Quat& rot) const
{
    // The identity rotation: a conversation has a position but no orientation of its own.
    rot = Qorv::Quat{0.0f, 0.0f, 0.0f, 1.0f};
}

void CConversation::SetControlPos(const Qorv::Vector3& pos)
{
    // Kept as well as passed on, because a line's sound that starts later is placed at mPosition.
    mPosition = pos;
    if (mpSound)
        mpSound->MoveToPos(pos, GameState::GetLastFrameTime());
    // A line's stream is held in mpStream when it is played directly and by the preloader when it
    // was preloaded, so both are moved.
    CAudioStream* streams[2] = {mpStream, mpPreloader ? mpPreloader->GetCurrentStream() : nullptr};
    for (CAudioStream* stream : streams)
    {
        if (!stream)
            continue;
        stream->mLocation = pos;
        // The engine's event is moved only for streams flagged as 3D; the others just keep the new
        // location.
        if ((stream->muStreamFlags & CAudioStream::kFlag3D) && stream->GetSoundEvent())
            stream->GetSoundEvent()->SetPos(pos);
    }
}

// Following a moving target needs the force-attach motion controller; until it
// joins, the conversation takes the target's position when attached.
void CConversation::AttachTo(CLocatable* target)
{
    if (!target)
        return;
    Qorv::Vector3 pos;
    target->GetProvidedPos(pos);
    SetControlPos(pos);
}

void CConversation::SetLocation(const Qorv::Vector3& position)
{
    mpLocator.reset(); // gives its object handle back before the new locator takes one
    mpLocator.reset(new CLocator());
    if (mpLocator)
        mpLocator->SetControlPos(position);
    AttachTo(mpLocator.get());
}

void CConversation::Preload()
{
    // Arms the trigger in Update. Without a stream for the first line no preloader is made, and
    // Update, if mbPreload is set, then triggers without waiting.
    mbPreloadTriggered = false;
    if (!GetLineStreamArch(0))
        return;
    mpPreloader.reset(new CConversationStreamPreloader());
    if (!mpPreloader)
        return;
    // One call for each line, in line order, with null for a line that has no stream.
    for (unsigned int i = 0; i < muLineCount; ++i)
        mpPreloader->AddStream(GetLineStreamArch(i));
    mpPreloader->Init(this);
}

void CConversation::Update()
{
    if (!mbPreload)
        return;
    if (mpPreloader)
        mpPreloader->Update();
    // The flag is set before Trigger, so the conversation starts once per Preload however often
    // Update runs afterwards.
    if (!mbPreloadTriggered && (!mpPreloader || mpPreloader->IsCurrentReady()))
    {
        mbPreloadTriggered = true;
        Trigger();
    }
}

void CConversation::Trigger()
{
    muCurrentLine = 0;
    mbTriggered = true;
    // mbSuspendedGameplay records that this conversation did the suspending. A second trigger then
    // does not suspend again, and Kill ends the suspension exactly once.
    if (mbSuspendGameplay && !mbSuspendedGameplay && GameState::GetGameMode())
    {
        mbSuspendedGameplay = true;
        GameState::GetGameMode()->BeginSuspendGameplay();
    }
    // With a fade, the first line has to wait: fade out, starting script, time to stay faded, fade
    // in, and only then _onStartFadeInDone sets mbStarted and shows the line. Without one, all
    // this happens at once below.
    if (mbFadeOnStart)
    {
        Qorv::FullscreenFade::Fade(mFadeColor, mfFadeOutDuration,
                                   new CConvFadeAgent(GetHandle(), &CConversation::_onStartFadeOutDone));
        return;
    }
    _startingScriptCallback();
    mbStarted = true;
    _updateWindow();
}

void CConversation::_startingScriptCallback()
{
    callScript(macStartingScript);
}

void CConversation::_onStartFadeOutDone()
{
    // The script runs while the fade covers the screen, so changes it makes to the scene are not
    // seen happening.
    _startingScriptCallback();
    if (mfTimeToStayFaded > 0.0f)
        _startFadeWait(kFadeWaitStart);
    else
        _fadeBackIn(true);
}

void CConversation::_onStartFadeInDone()
{
    mbStarted = true;
    _updateWindow();
}

void CConversation::_onEndFadeOutDone()
{
    // The end event and the completion script run under full cover, before the screen fades back
    // in.
    _endEffects();
    if (mfTimeToStayFaded > 0.0f)
        _startFadeWait(kFadeWaitEnd);
    else
        _fadeBackIn(false);
}

void CConversation::_fadeBackIn(bool starting)
{
    // Only the opening fade has a next step. After the closing one nothing waits for the picture,
    // so no agent is passed.
    Qorv::Agent* agent = starting ? new CConvFadeAgent(GetHandle(), &CConversation::_onStartFadeInDone) : nullptr;
    Qorv::FullscreenFade::Fade(Qorv::Color(0, 0, 0, 0), mfFadeInDuration, agent);
}

void CConversation::_startFadeWait(EFadeWait wait)
{
    // If the manager does not take the wait, the stay is skipped and the screen fades back in now
    // instead of remaining covered.
    if (!ConversationManager::AddFadeWait(this))
    {
        _fadeBackIn(wait == kFadeWaitStart);
        return;
    }
    meFadeWait = wait;
    muFadeWaitStart = CGameTimer::suGameTimerLowerOrderMilliseconds;
    // From seconds to the timer's milliseconds: 1.5 becomes 1500.
    muFadeWaitDuration = static_cast<uint32_t>(mfTimeToStayFaded * 1000.0f);
}

// Returns true while the wait goes on, false once it is over or if there was none.
bool CConversation::UpdateFadeWait()
{
    if (meFadeWait == kFadeWaitNone)
        return false;
    // Subtracting first keeps the test right when a 32-bit timer wraps: from 0xFFFFFF00 to 0x100
    // the unsigned difference is 0x200, which is 512 ms.
    if (CGameTimer::suGameTimerLowerOrderMilliseconds - muFadeWaitStart < muFadeWaitDuration)
        return true;
    // Remembered before meFadeWait is cleared, since it decides whether the fade-in leads to the
    // first line or to nothing.
    const bool starting = meFadeWait == kFadeWaitStart;
    meFadeWait = kFadeWaitNone;
    ConversationManager::RemoveFadeWait(this);
    _fadeBackIn(starting);
    return false;
}

// Presents the current line: sound, stream, then text. An index past the last line does nothing.
void CConversation::_updateWindow()
{
    const SConversationLine* line = GetLine(muCurrentLine);
    if (!line)
        return;
    if (CSoundArchetype* archetype = GetLineSoundArch(muCurrentLine))
    {
        mpSound = SoundManager::CreatePersistent(archetype);
        if (mpSound)
        {
            // The agent and the position are set before Play, so an early end is not missed and
            // the sound does not start in the wrong place.
            mpSound->SetCompletionAgent(new CConvSoundCompleteAgent(GetHandle()));
            mpSound->MoveToPos(mPosition, 0.0f);
            mpSound->Play();
        }
    }
    if (mbPreload)
    {
        // The preloader started the first stream itself once it was ready.
        if (mpPreloader && muCurrentLine > 0)
            mpPreloader->Advance();
    }
    else
    {
        _playLineStream(muCurrentLine);
    }
    // With the text box off, neither window is touched, the command window included; the audio
    // started above plays on.
    if (!mbShowTextBox)
        return;
    unsigned short subtitle[kSubtitleSize];
    unsigned int n = 0;
    static const unsigned short kSeparator[] = {':', ' ', 0};
    // Builds "speaker: line", such as "Guard: Halt", from the string table texts of the two tags.
    appendText(subtitle, n, lookupText(line->mpSpeakerTag));
    appendText(subtitle, n, kSeparator);
    appendText(subtitle, n, lookupText(line->mpLineTag));
    subtitle[n] = 0;
    // Switching subtitles off hides only this window; the sound and the command window are not
    // affected.
    if (ConversationManager::SubtitlesAreEnabled() && mpSubtitleWindow)
    {
        mpSubtitleWindow->SetText(subtitle);
        mpSubtitleWindow->Show(-1.0f);
    }
    else
    {
        HideTextWindow();
    }
    if (mpCommandWindow)
        mpCommandWindow->Show(-1.0f);
}

Qorv::Agent* CConversation::MakeSoundStartAgent() const
{
    return new CConvSoundStartAgent(GetHandle());
}

void CConversation::_playLineStream(unsigned int index)
{
    CAudioStream* stream = GetLineStreamArch(index);
    if (!stream)
        return;
    // Remembered before the stream is enabled, so that _stopCurrentAudio can release it from then
    // on.
    mpStream = stream;
    // The hold and the start agent are in place before Enable. The other way round, a stream that
    // started at once could release the cutscene before it was held.
    if (index == 0)
        if (CCutscene* cutscene = CCutscene::GetActiveCutscene())
        {
            cutscene->SetHeld(true);
            stream->SetStartAgent(MakeSoundStartAgent());
        }
    stream->SetCompletionAgent(new CConvSoundCompleteAgent(GetHandle()));
    // Rewinds the stream, which may have been stopped partway through an earlier run.
    stream->GetStreamFileInfo()->muPosition = 0;
    stream->Enable();
    // A stream without an engine event never starts: the cutscene must not wait for it.
    if (index == 0 && !stream->GetSoundEvent())
        if (CCutscene* cutscene = CCutscene::GetActiveCutscene())
        {
            cutscene->SetHeld(false);
            stream->SetStartAgent(nullptr);
        }
}

// The sound was created for this line and is destroyed. The stream is a registered object that is
// only borrowed, so it is just disabled.
void CConversation::_stopCurrentAudio()
{
    SoundManager::DestroySound(mpSound);
    mpSound = nullptr;
    if (mpStream)
    {
        // Released, not ended: the line's sound did not finish on its own.
        mpStream->SetCompletionAgent(nullptr);
        mpStream->Disable();
    }
    mpStream = nullptr;
}

void CConversation::_advanceLine()
{
    _stopCurrentAudio();
    ++muCurrentLine;
    // With 3 lines, going on from index 2 gives 3 and ends the conversation. An abort takes effect
    // here too, whatever lines remain.
    if (muCurrentLine < muLineCount && !mbAborted)
    {
        // Called after the index has moved and before the line appears, so the agent sees the new
        // line as the current one and can still prepare for it.
        if (mpLineAdvanceAgent)
            mpLineAdvanceAgent->Do(this);
        _updateWindow();
        return;
    }
    Kill();
}

// Ends the run and leaves the object ready for another Trigger. With a closing fade, the end event
// and completion script come only once the fade-out is done, well after this returns.
void CConversation::Kill()
{
    ConversationManager::ConversationEnded(this);
    HideTextWindow();
    if (mpCommandWindow)
        mpCommandWindow->Hide();
    _stopCurrentAudio();
    if (mpPreloader)
    {
        mpPreloader->Shutdown();
        mpPreloader.reset();
    }
    if (mbSuspendedGameplay)
    {
        // The switch stays off: a later trigger of this conversation leaves gameplay running.
        mbSuspendedGameplay = false;
        mbSuspendGameplay = false;
        if (GameState::GetGameMode())
            GameState::GetGameMode()->EndSuspendGameplay();
    }
    // Cleared before _endEffects, whose script may trigger the conversation again; clearing them
    // afterwards would undo the state of the new run.
    mbAborted = false;
    mbStarted = false;
    if (mbFadeOnEnd)
        Qorv::FullscreenFade::Fade(mFadeColor, mfFadeOutDuration,
                                   new CConvFadeAgent(GetHandle(), &CConversation::_onEndFadeOutDone));
    else
        _endEffects();
}

// The completion script may trigger this conversation again: its name is copied first.
void CConversation::_endEffects()
{
    char completion[kScriptNameSize];
    std::memcpy(completion, macCompletionScript, sizeof completion);
    // The event goes out first. If its handling fills in a callback name, that script is called
    // with the conversation as its argument; the completion script comes last and takes none.
    const uint64_t id = GetEndEventId();
    CGameEvent event(this, id);
    const char* callback = nullptr;
    Qorv::SendEvent(id, event, &callback);
    if (callback)
    {
        const CScriptCallSeam::SArg argument = CScriptCallSeam::SArg::Object(this);
        CScriptCallSeam::Call(callback, &argument, 1);
    }
    callScript(completion);
}

void CConversation::Pause()
{
    // A second Pause does nothing, so one Resume is enough however many Pauses came before it.
    if (mbPaused)
        return;
    mbPaused = true;
    if (mpSound)
        mpSound->Pause();
    if (mpStream)
        mpStream->Pause();
    if (mpPreloader && mpPreloader->GetCurrentStream())
        mpPreloader->GetCurrentStream()->Pause();
}

void CConversation::Resume()
{
    if (!mbPaused)
        return;
    mbPaused = false;
    if (mpSound)
        mpSound->Resume();
    if (mpStream)
        mpStream->Resume();
    // The same three audio sources as in Pause, so a source added to one method belongs in the
    // other as well.
    if (mpPreloader && mpPreloader->GetCurrentStream())
        mpPreloader->GetCurrentStream()->Resume();
}
