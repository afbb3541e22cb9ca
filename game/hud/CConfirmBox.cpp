/*
 * Runs a dialog box that pauses the game while enabled and hands the player's answer to a native
 * callback, a Lua callback or both. Owners set the texts and callbacks, _onActivate clears the
 * last answer and opens the page for miPageKind, and HandleAccept or HandleCancel records the
 * answer and closes the box. _onDisable then undoes the pause and reports. The unlock page works
 * differently: it reads button actions itself, compares the entered code with the string table and
 * skips the callbacks. Pause, toggle lock and render registration each have a flag, so that what
 * was taken is given back once.
 */
#include "game/hud/CConfirmBox.h"

#include "engine/core/math/Vector3.h"
#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/PropertyTypeIds.h"
#include "engine/core/property/types/InstanceProperty.h"
#include "engine/core/property/types/StringProperty.h"
#include "engine/core/system/CallTrace.h"
#include "engine/core/text/StringTableManager.h"
#include "engine/gfx/device/RenderContext.h"
#include "engine/input/Controller.h"
#include "engine/input/PointerDevice.h"
#include "engine/shell/ShellState.h"
#include "framework/main/Game.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/object/ObjectReference.h"
#include "framework/script/Lua.h"
#include "framework/shell/CShellObject.h"
#include "framework/sound/CSoundArchetype.h"
#include "framework/sound/SoundManager.h"
#include "framework/visual/CRenderWorld.h"
#include "game/state/CInventoryManager.h"
#include "game/state/CLocalPlayer.h"
#include "game/state/ProtoControls.h"
#include "platform/Log.h"

#include <cctype>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <vector>

QORV_DEFINE_RUNTIME_CLASS(CConfirmBox)
QORV_DEFINE_GETAS(CConfirmBox, CFlashMenu)
QORV_REGISTER_PLACEABLE_FACTORY(CConfirmBox)
QORV_REGISTER_PROPERTY_LIST(CConfirmBox)

CConfirmBox* CConfirmBox::spInstance = nullptr;

namespace {

unsigned length(const unsigned short* text)
{
    unsigned n = 0;
    while (text && text[n])
        ++n;
    return n;
}

void copyName(char* to, unsigned size, const char* from)
{
    // Cuts a name that is too long and still terminates it; null becomes an empty string.
    std::snprintf(to, size, "%s", from ? from : "");
}

// A bare global name is called as a function; anything else runs as a line of script.
bool isFunctionName(const char* text)
{
    // "OnYes" counts as a function name, while "OnYes()" and "menu.close" do not because of their
    // punctuation. An empty text or a leading digit is refused as well.
    if (!text[0] || std::isdigit(static_cast<unsigned char>(text[0])))
        return false;
    for (const char* c = text; *c; ++c)
        if (!std::isalnum(static_cast<unsigned char>(*c)) && *c != '_')
            return false;
    return true;
}

Qorv::Controls::PointerDevice* pointerOf(int controller)
{
    Qorv::Controls::Controller* pad = ProtoControls::GetController(controller);
    return pad ? pad->Pointer() : nullptr;
}

} // namespace

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void CConfirmBox::InitPropertyList()
{
    Qorv::PropertyList& l = sPropertyList;
    // The page names are rows of one two-dimensional array, so a row's offset is the array's start
    // plus its kind times kNameSize: row 2 begins 2 * kNameSize bytes in.
    const struct
    {
        const char* mpLabel;
        size_t muOffset;
    } kStrings[] = {
        {"Confirmation Page Name", offsetof(CConfirmBox, macPageNames) + PAGE_CONFIRM * kNameSize},
        {"Unlock Entry Page Name", offsetof(CConfirmBox, macPageNames) + PAGE_UNLOCK_ENTRY * kNameSize},
        {"Message Page Name", offsetof(CConfirmBox, macPageNames) + PAGE_MESSAGE * kNameSize},
        {"MP End Page Name", offsetof(CConfirmBox, macPageNames) + PAGE_MP_END * kNameSize},
        {"Out of Slots Page Name", offsetof(CConfirmBox, macPageNames) + PAGE_OUT_OF_SLOTS * kNameSize},
        {"Start Mission Text Tag", offsetof(CConfirmBox, macStartMissionTag)},
        {"MP Mission End Title Text Tag", offsetof(CConfirmBox, macMPEndTitleTag)},
        {"MP Replay Mission Text Tag", offsetof(CConfirmBox, macMPReplayTag)},
        {"MP Return Shell Mission Text Tag", offsetof(CConfirmBox, macMPReturnTag)},
    };
    for (const auto& s : kStrings)
        if (Qorv::Property* p = l.AddNewProperty(Qorv::kPropertyTypeString, s.mpLabel, s.muOffset))
            static_cast<Qorv::StringProperty*>(p)->SetCapacity(kNameSize);
    l.AddNewProperty(Qorv::kPropertyTypeInstance, "Unlock Success Sound Archetype",
                     offsetof(CConfirmBox, mpUnlockSuccessSound));
    l.AddNewProperty(Qorv::kPropertyTypeInstance, "Unlock Failed Sound Archetype",
                     offsetof(CConfirmBox, mpUnlockFailedSound));
    if (!l.AllAdded())
        Qorv::Log::Warning("CConfirmBox", "a property type is not registered or a name repeats; not all properties "
                                          "are read");
    // The classes its references take: the linker drops an object of another class.
    const Qorv::Game::InstanceProperty::SObjectClass takes[] = {
        {"Unlock Success Sound Archetype", "CSoundArchetype"},
        {"Unlock Failed Sound Archetype", "CSoundArchetype"},
    };
    Qorv::Game::InstanceProperty::SetObjectClasses(sPropertyList, "CConfirmBox", takes);
}
#pragma GCC diagnostic pop

CConfirmBox::CConfirmBox()
{
    // These defaults stand unless the level's properties replace them. PAGE_NOTICE gets no name of
    // its own because GetPageName sends it to PAGE_MESSAGE.
    copyName(macPageNames[PAGE_CONFIRM], kNameSize, "confirm_dialog");
    copyName(macPageNames[PAGE_UNLOCK_ENTRY], kNameSize, "unlock_entry");
    copyName(macPageNames[PAGE_MESSAGE], kNameSize, "message_dialog");
    copyName(macPageNames[PAGE_MP_END], kNameSize, "mp_end_dialog");
    copyName(macPageNames[PAGE_OUT_OF_SLOTS], kNameSize, "out_of_slots");
    copyName(macStartMissionTag, kNameSize, "DIALOG_START_MISSION");
    copyName(macMPEndTitleTag, kNameSize, "DIALOG_MPEND_TITLE");
    copyName(macMPReplayTag, kNameSize, "DIALOG_MPEND_RETRY");
    copyName(macMPReturnTag, kNameSize, "DIALOG_MPEND_GOSHELL");
    // Bound from the start, so that what owners set before the level's start is kept.
    mUnlockInputText.Register("unlock_input_text", -1);
    mDialogText.Register("dialog_text", -1);
    mMessageText.Register("message_text", -1);
    mMPEndTitle.Register("mp_end_title", -1);
    mMPEndLine1.Register("mp_end_line01", -1);
    mMPEndLine2.Register("mp_end_line02", -1);
    spInstance = this;
}

// A box that goes while open (the level's flush) must not leave the game paused or the pause toggle locked.
CConfirmBox::~CConfirmBox()
{
    if (mbToggleLocked)
        CLocalPlayer::PopLockTogglePause();
    if (mbRegistered && CRenderWorld::spCurrent)
        CRenderWorld::spCurrent->UnRegisterObject(this);
    if (mbPausePushed)
        Game::PopSimPauseRequest();
    // A box constructed later may have taken over spInstance, and its pointer must survive this
    // one.
    if (spInstance == this)
        spInstance = nullptr;
}

const char* CConfirmBox::GetPageName(int kind) const
{
    if (kind == PAGE_NOTICE)
        kind = PAGE_MESSAGE;
    return (kind >= 0 && kind < kNumPages) ? macPageNames[kind] : "";
}

void CConfirmBox::SetPageName(int kind, const char* name)
{
    // The notice kind cannot be renamed by itself; it follows whatever name PAGE_MESSAGE has.
    if (kind >= 0 && kind < kNumPages && kind != PAGE_NOTICE)
        copyName(macPageNames[kind], kNameSize, name);
}

void CConfirmBox::HandleAccept()
{
    // Recorded before SetActive, because closing can lead to _onDisable, which reads miResult to
    // decide what to report.
    miResult = RESULT_ACCEPTED;
    SetActive(false);
}

void CConfirmBox::HandleCancel()
{
    miResult = RESULT_CANCELLED;
    SetActive(false);
}

void CConfirmBox::SetConfirmStringTextTag(const char* tag)
{
    copyName(macDialogTag, kNameSize, tag);
    mDialogText.SetStringValue(Qorv::StringTableManager::TextOrEmpty(tag));
}

void CConfirmBox::SetConfirmStringText(const unsigned short* text)
{
    // Stands in for a null text, so that SetStringValue gets a valid pointer. The tag is emptied
    // below since the text no longer comes from one.
    static const unsigned short kEmpty[1] = {0};
    macDialogTag[0] = '\0';
    mDialogText.SetStringValue(text ? text : kEmpty);
}

void CConfirmBox::SetConfirmMissionNameTag(const char* tag)
{
    copyName(macDialogTag, kNameSize, tag);
    const unsigned short* name = Qorv::StringTableManager::TextOrEmpty(tag);
    const unsigned short* start = Qorv::StringTableManager::TextOrEmpty(macStartMissionTag);
    const unsigned nameLength = length(name), startLength = length(start);
    // Room for the name, a line break, the start text and the final zero. A name of 6 and a start
    // text of 13 units need 21: the break goes to index 6, the start text to 7 through 19 and the
    // zero to 20.
    std::vector<unsigned short> text(nameLength + 1 + startLength + 1);
    std::copy(name, name + nameLength, text.begin());
    text[nameLength] = u'\n';
    std::copy(start, start + startLength, text.begin() + nameLength + 1);
    text.back() = 0;
    mDialogText.SetStringValue(text.data());
}

void CConfirmBox::SetMessageStringTextTag(const char* tag)
{
    copyName(macMessageTag, kNameSize, tag);
    mMessageText.SetStringValue(Qorv::StringTableManager::TextOrEmpty(tag));
}

void CConfirmBox::SetConfirmCallback(ConfirmCallback callback, void* context)
{
    // Both are kept for one closing: _onDisable clears them before it calls. Closing the unlock
    // page leaves them in place.
    mpCallback = callback;
    mpCallbackContext = context;
}

void CConfirmBox::SetConfirmLuaCallback(const char* name)
{
    copyName(macLuaCallback, kLuaCallbackSize, name);
}

uint32_t CConfirmBox::_onInit()
{
    const uint32_t result = CFlashMenu::_onInit();
    if (result != 0)
        return result;
    // The order has to match the actions that begin at kActionCodeUp, because HandleCodeAction
    // uses the distance from it as the index.
    static const char* const kCharacterTags[4] = {"UNLOCK_CHAR_UP", "UNLOCK_CHAR_DOWN", "UNLOCK_CHAR_LEFT",
                                                  "UNLOCK_CHAR_RIGHT"};
    for (int i = 0; i < 4; ++i)
        maCodeCharacters[i] = static_cast<char16_t>(Qorv::StringTableManager::TextOrEmpty(kCharacterTags[i])[0]);
    // Looked up here and not in the constructor, since the level's properties may have replaced
    // the tags in between.
    mMPEndTitle.SetStringValue(Qorv::StringTableManager::TextOrEmpty(macMPEndTitleTag));
    mMPEndLine1.SetStringValue(Qorv::StringTableManager::TextOrEmpty(macMPReplayTag));
    mMPEndLine2.SetStringValue(Qorv::StringTableManager::TextOrEmpty(macMPReturnTag));
    return 0;
}

void CConfirmBox::_onActivate()
{
    // The flag keeps a second activation from pushing another lock that _onDeactivate would not
    // pop.
    if (!mbToggleLocked)
        CLocalPlayer::PushLockTogglePause();
    mbToggleLocked = true;
    // Without this reset, a box closed with no answer would report the one from its previous use.
    miResult = RESULT_NONE;
    muCodeCount = 0;
    maCode[0] = 0;
    _publishCode();
    // A kind outside 0-5 shows no page.
    if (miPageKind >= 0 && miPageKind < kNumPages)
        if (CShellObject* shell = GetShellObject())
            shell->GotoPage(GetPageName(miPageKind), true);
}

void CConfirmBox::_onDeactivate()
{
    if (mbToggleLocked)
        CLocalPlayer::PopLockTogglePause();
    mbToggleLocked = false;
}

void CConfirmBox::_onEnable()
{
    CFlashMenu::_onEnable();
    // Without a render world the flag stays false, so _onDisable does not unregister something
    // that was never registered.
    if (!mbRegistered && CRenderWorld::spCurrent)
    {
        CRenderWorld::spCurrent->RegisterObject(this);
        mbRegistered = true;
    }
    if (!mbPausePushed)
    {
        Game::PushSimPauseRequest();
        mbPausePushed = true;
    }
    if (Qorv::Controls::PointerDevice* pointer = pointerOf(miControllerId))
    {
        // The pointer's region is saved before it is widened to the whole frame buffer. With no
        // pointer device mbPointerSaved is not set, and _onDisable restores nothing.
        pointer->GetScreenParameters(&maSavedPointer[0], &maSavedPointer[1], &maSavedPointer[2], &maSavedPointer[3]);
        mbPointerSaved = true;
        unsigned int width = 0, height = 0;
        Qorv::RenderContext::GetFrameBufferDimensions(width, height);
        pointer->SetScreenParameters(0, 0, static_cast<int>(width), static_cast<int>(height));
    }
}

void CConfirmBox::_onDisable()
{
    if (mbPointerSaved)
        if (Qorv::Controls::PointerDevice* pointer = pointerOf(miControllerId))
            pointer->SetScreenParameters(maSavedPointer[0], maSavedPointer[1], maSavedPointer[2], maSavedPointer[3]);
    mbPointerSaved = false;
    if (mbRegistered && CRenderWorld::spCurrent)
        CRenderWorld::spCurrent->UnRegisterObject(this);
    mbRegistered = false;
    CFlashMenu::_onDisable();
    // The pause is given up before the callbacks run, and the flag is cleared so that a callback
    // which opens the box again can push a new request.
    if (mbPausePushed)
        Game::PopSimPauseRequest();
    mbPausePushed = false;
    // The unlock page has already dealt with its result in _confirmCode.
    if (miPageKind == PAGE_UNLOCK_ENTRY)
        return;
    // The Lua callback runs on acceptance, and for PAGE_MESSAGE whatever the result. Cancelling a
    // confirmation page only discards the name.
    if ((miResult == RESULT_ACCEPTED || miPageKind == PAGE_MESSAGE) && macLuaCallback[0])
        _runLuaCallback();
    macLuaCallback[0] = '\0';
    // Taken first: the callback may open the box again with callbacks of its own.
    ConfirmCallback callback = mpCallback;
    void* context = mpCallbackContext;
    mpCallback = nullptr;
    mpCallbackContext = nullptr;
    // The native callback hears of both outcomes: true for an accepted box, false for a cancelled
    // or unanswered one.
    if (callback)
        callback(context, miResult == RESULT_ACCEPTED);
}

void CConfirmBox::_runLuaCallback()
{
    // A local copy is executed, so a script that changes the box's callback name does not alter
    // the text being run.
    char name[kLuaCallbackSize];
    copyName(name, sizeof name, macLuaCallback);
    macLuaCallback[0] = '\0';
    Qorv::Shell::Chunk* chunk = mpCallbackChunk;
    mpCallbackChunk = nullptr;
    // Fetched before the switch, so the caller's chunk can be put back once the script has run in
    // the callback's own.
    Qorv::Shell::Chunk* previous = Qorv::Shell::ShellState::GetCurrentChunk();
    if (chunk)
        Qorv::Shell::ShellState::SetCurrentChunk(chunk);
    if (isFunctionName(name))
        Lua::CallFunction(name);
    else
        Lua::DirectCall(name);
    Lua::CollectGarbage();
    if (chunk)
        Qorv::Shell::ShellState::SetCurrentChunk(previous);
}

void CConfirmBox::WallClockUpdate(float)
{
    if (miPageKind == PAGE_UNLOCK_ENTRY && IsActive())
        _codeEntryStep();
}

void CConfirmBox::_codeEntryStep()
{
    // IsActive is asked again on each turn because confirm and back can close the box; the actions
    // after them are then dropped.
    for (int action = kActionCodeUp; action <= kActionCodeBack && IsActive(); ++action)
        if (ProtoControls::CheckAction(0, action))
            HandleCodeAction(action);
}

void CConfirmBox::HandleCodeAction(int action)
{
    // The third direction, kActionCodeUp + 2, enters maCodeCharacters[2]. This needs the four
    // direction actions to be consecutive and to end just before kActionCodeConfirm.
    if (action >= kActionCodeUp && action < kActionCodeConfirm)
        _addCodeCharacter(maCodeCharacters[action - kActionCodeUp]);
    else if (action == kActionCodeConfirm)
        _confirmCode();
    else if (action == kActionCodeBack)
    {
        // Back with nothing entered leaves the page.
        if (muCodeCount == 0)
        {
            SetActive(false);
            return;
        }
        // The count drops first, so the zero overwrites the last character entered.
        maCode[--muCodeCount] = 0;
        _publishCode();
    }
}

void CConfirmBox::_addCodeCharacter(char16_t c)
{
    // Characters beyond kCodeLength are ignored. At full length the terminator lands at index
    // kCodeLength, so maCode needs one element more than that.
    if (muCodeCount >= kCodeLength)
        return;
    maCode[muCodeCount++] = c;
    maCode[muCodeCount] = 0;
    _publishCode();
}

void CConfirmBox::_publishCode()
{
    // Starts filled with zeros, so the copied characters are terminated at any length, including
    // none.
    unsigned short text[kCodeLength + 1] = {};
    for (unsigned i = 0; i < muCodeCount; ++i)
        text[i] = maCode[i];
    mUnlockInputText.SetStringValue(text);
}

void CConfirmBox::_confirmCode()
{
    int match = 0;
    // An entry of fewer than two characters is not compared at all and counts as a failure.
    if (muCodeCount >= 2)
        for (unsigned i = 1; i <= kNumCodes && !match; ++i)
        {
            // The prefix takes 12 characters, a 32-bit number at most 10 and the terminator 1, 23
            // in all.
            char tag[24];
            std::snprintf(tag, sizeof tag, "UNLOCK_CODE_%u", i);
            const unsigned short* code = Qorv::StringTableManager::TextOrEmpty(tag);
            // Equal length is required first, so the start of a longer code does not match and the
            // loop below stays inside both texts.
            if (length(code) != muCodeCount)
                continue;
            bool same = true;
            for (unsigned c = 0; c < muCodeCount && same; ++c)
                same = code[c] == maCode[c];
            if (same)
                match = static_cast<int>(i);
        }
    if (match)
    {
        // match counts from 1 because 0 means no match, while unlock states count from 0:
        // UNLOCK_CODE_3 sets state 2.
        CInventoryManager::Instance()->SetUnlockState(static_cast<unsigned>(match - 1), true);
        _playSound(mpUnlockSuccessSound, true);
    }
    else
        _playSound(mpUnlockFailedSound, false);
    // The box closes after a wrong code too, so another try means opening it again.
    SetActive(false);
}

void CConfirmBox::_playSound(void* reference, bool success)
{
    // Recorded before the lookup, so the outcome is traced even when no sound is set.
    Qorv::CallTrace::Record("CConfirmBox::UnlockSound", success ? 1 : 0);
    if (CSoundArchetype* sound = ObjectReferenceAs<CSoundArchetype>(reference))
        SoundManager::PlayFireAndForget(sound, Qorv::Vector3(0.0f, 0.0f, 0.0f), 1.0f);
}
