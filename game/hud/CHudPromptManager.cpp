/*
 * Shows and hides the HUD's prompts by enabling text objects and filling them from string-table
 * tags. The property list reads object names and tags into fixed character fields, and _onInit
 * then resolves the names to handles, so no prompt can appear before it has run. Each left or
 * right prompt call checks its handles and compares the type with the current one before touching
 * the texts. The skip prompt works by counting: muSkipState holds the open requests and, in its
 * lowest bit, whether the window is up.
 */
#include "game/hud/CHudPromptManager.h"

#include <cstddef>

#include "engine/core/property/Property.h"
#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/types/StringProperty.h"
#include "engine/core/system/CallTrace.h"
#include "engine/core/text/StringTableManager.h"
#include "framework/hud/CHudText.h"
#include "framework/object/CObjectRegistry.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/windows/CTextWindow.h"
#include "game/hud/QEXHudCommon.h"
#include "platform/Log.h"

QORV_REGISTER_PLACEABLE(CHudPromptManager, CNamedObject)
QORV_REGISTER_PROPERTY_LIST(CHudPromptManager)

CHudPromptManager* CHudPromptManager::spHudPromptManager = nullptr;

namespace {

// Appends the text (may be null) to the buffer, keeping at most limit characters.
unsigned int promptAppend(unsigned short* buffer, unsigned int length, unsigned int limit, const unsigned short* text)
{
    // A null text skips the loop and still gets the terminator below. Text that would pass the
    // limit is cut: after 60 units and a blank, 3 more fit in a limit of 64.
    for (unsigned int i = 0; text && text[i] && length < limit; ++i)
        buffer[length++] = text[i];
    // At this point length can equal limit, so the buffer needs room for limit + 1 units, as
    // mawSkipText has.
    buffer[length] = 0;
    return length;
}

} // namespace

// The class has virtual functions but no virtual base: its field offsets are fixed.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void CHudPromptManager::InitPropertyList()
{
    Qorv::PropertyList& l = sPropertyList;
    // The capacity given to the property equals the size of the field it fills, so both must
    // change together. The cast holds because the property was just created with the
    // StringProperty type id.
    const auto text = [](const char* label, std::size_t offset) {
        if (Qorv::Property* p =
                sPropertyList.AddNewProperty(Qorv::StringProperty::kTypeId, label, static_cast<unsigned>(offset)))
            static_cast<Qorv::StringProperty*>(p)->SetCapacity(kNameSize);
    };
    text("Left: Prompt CHudText Name", offsetof(CHudPromptManager, macLeftPromptName));
    text("Left: Icon CHudText Name", offsetof(CHudPromptManager, macLeftIconName));
    text("Right: Hint CHudText Name", offsetof(CHudPromptManager, macRightPromptName));
    text("Right: Icon CHudText Name", offsetof(CHudPromptManager, macRightIconName));
    text("Skip CTextWindow Name", offsetof(CHudPromptManager, macSkipWindowName));
    // Row order must match EPromptType, since i picks both the label and the tag row that
    // DisplayPrompt later indexes by type.
    static const char* const kLeftLabels[kNumPrompts][2] = {
        {"UFO Entry Tag", "UFO Entry Icon Tag"},
        {"UFO Landing Tag", "UFO Landing Icon Tag"},
        {"UFO Entry/Exit Skip Tag", "UFO Entry/Exit Skip Icon Tag"},
        {"UFO Disabled Tag", "UFO Disabled Icon Tag"},
        {"UFO Can't Enter Tag", "UFO Can't Enter Icon Tag"},
        {"Gorbo Entry Tag", "Gorbo Entry Icon Tag"},
        {"Gorbo Disabled Tag", "Gorbo Disabled Icon Tag"},
        {"Gorbo Can't Enter Tag", "Gorbo Can't Enter Icon Tag"},
        {"Remote Avatar Call Tag", "Remote Avatar Call Icon Tag"},
    };
    for (unsigned int i = 0; i < kNumPrompts; ++i)
    {
        // Rows lie kNameSize bytes apart: type 2 is found 2 * 33 = 66 bytes into the array.
        text(kLeftLabels[i][0], offsetof(CHudPromptManager, macLeftTags) + i * kNameSize);
        text(kLeftLabels[i][1], offsetof(CHudPromptManager, macLeftIconTags) + i * kNameSize);
    }
    static const char* const kRightLabels[kNumRightPrompts][2] = {
        {"Exit Bodysnatch Tag", "Exit Bodysnatch Icon Tag"},
        {"Exit Gorbo Tag", "Exit Gorbo Icon Tag"},
        {"Brainbattle Tag", "Brainbattle Icon Tag"},
    };
    for (unsigned int i = 0; i < kNumRightPrompts; ++i)
    {
        text(kRightLabels[i][0], offsetof(CHudPromptManager, macRightTags) + i * kNameSize);
        text(kRightLabels[i][1], offsetof(CHudPromptManager, macRightIconTags) + i * kNameSize);
    }
    text("Skip Tag", offsetof(CHudPromptManager, macSkipTag));
    text("Skip Icon Tag", offsetof(CHudPromptManager, macSkipIconTag));
    if (!l.AllAdded())
        Qorv::Log::Warning("CHudPromptManager", "a property type is not registered or a name repeats; not all "
                                                "properties are read");
}
#pragma GCC diagnostic pop

CHudPromptManager::CHudPromptManager()
{
    // The object constructed last becomes the instance.
    spHudPromptManager = this;
}

CHudPromptManager::~CHudPromptManager()
{
    // An older manager destroyed after a newer one took over must leave the newer pointer in
    // place.
    if (spHudPromptManager == this)
        spHudPromptManager = nullptr;
}

uint32_t CHudPromptManager::_onInit()
{
    const uint32_t result = CNamedObject::_onInit();
    if (result != 0)
        return result;
    CHudRef<CHudText>* texts[] = {&mLeftPrompt, &mLeftIcon, &mRightPrompt, &mRightIcon};
    const char* names[] = {macLeftPromptName, macLeftIconName, macRightPromptName, macRightIconName};
    for (int i = 0; i < 4; ++i)
    {
        CHudText* text = QEXHudCommon::GetInstance<CHudText>(0, names[i]);
        // A name that finds nothing leaves a null handle, and the display calls then return early.
        // Found texts stay disabled until a prompt needs them.
        texts[i]->Set(text);
        if (text)
            text->UserDisable();
    }
    const CObjectRegistry* registry = CObjectRegistry::spCurrentManager;
    CNamedObject* window = registry ? registry->GetObjectByName(macSkipWindowName) : nullptr;
    mSkipWindow.Set(window ? static_cast<CTextWindow*>(window->GetAs(&CTextWindow::s_ClassInfo)) : nullptr);
    return 0;
}

void CHudPromptManager::_display(CHudText* text, CHudText* icon, const char* textTag, const char* iconTag)
{
    text->UserEnable();
    text->SetTextFromStringTable(textTag);
    icon->UserEnable();
    icon->SetTextFromStringTable(iconTag);
}

void CHudPromptManager::DisplayPrompt(EPromptType type)
{
    CHudText* text = mLeftPrompt.Get();
    CHudText* icon = mLeftIcon.Get();
    // The bounds keep type valid as an array index, and kNumPrompts itself is refused. A missing
    // text returns before meCurrentPrompt changes, so the same prompt can still be asked for
    // later.
    if (!text || !icon || type < 0 || type >= kNumPrompts || type == meCurrentPrompt)
        return;
    meCurrentPrompt = type;
    _display(text, icon, macLeftTags[type], macLeftIconTags[type]);
}

void CHudPromptManager::HidePrompt(EPromptType type)
{
    CHudText* text = mLeftPrompt.Get();
    CHudText* icon = mLeftIcon.Get();
    // A late hide for a replaced prompt is ignored: show 5, show 6, hide 5 leaves 6 on screen.
    if (!text || !icon || type != meCurrentPrompt)
        return;
    text->UserDisable();
    icon->UserDisable();
    meCurrentPrompt = kNumPrompts;
}

void CHudPromptManager::DisplayRightPrompt(ERightPromptType type)
{
    CHudText* text = mRightPrompt.Get();
    CHudText* icon = mRightIcon.Get();
    // Left and right prompts keep separate current types and texts, so one of each can show at
    // once.
    if (!text || !icon || type < 0 || type >= kNumRightPrompts || type == meCurrentRightPrompt)
        return;
    meCurrentRightPrompt = type;
    _display(text, icon, macRightTags[type], macRightIconTags[type]);
}

void CHudPromptManager::HideRightPrompt(ERightPromptType type)
{
    CHudText* text = mRightPrompt.Get();
    CHudText* icon = mRightIcon.Get();
    if (!text || !icon || type != meCurrentRightPrompt)
        return;
    text->UserDisable();
    icon->UserDisable();
    meCurrentRightPrompt = kNumRightPrompts;
}

void CHudPromptManager::DisplaySkipPrompt()
{
    Qorv::CallTrace::Record("CHudPromptManager::DisplaySkipPrompt");
    unsigned int count = GetSkipRequestCount();
    // The count has 15 bits: past its top further requests are not counted.
    if (count < kMaxSkipRequests)
        ++count;
    // Repacks the new count above the unchanged shown bit. With a window, two requests take the
    // state from 0 through 3 to 5. The top count gives 0xfffe or 0xffff, still within 16 bits.
    muSkipState = static_cast<uint16_t>((count << 1) | (muSkipState & 1u));
    CTextWindow* window = mSkipWindow.Get();
    if (!window || count == 0 || IsSkipPromptShown())
        return;
    muSkipState |= 1u;
    unsigned int length =
        promptAppend(mawSkipText, 0, kSkipTextLength, Qorv::StringTableManager::TextOrEmpty(macSkipIconTag));
    static const unsigned short kBlank[] = {' ', 0};
    length = promptAppend(mawSkipText, length, kSkipTextLength, kBlank);
    promptAppend(mawSkipText, length, kSkipTextLength, Qorv::StringTableManager::TextOrEmpty(macSkipTag));
    window->SetText(mawSkipText);
    window->Show(-1.0f);
}

void CHudPromptManager::HideSkipPrompt()
{
    Qorv::CallTrace::Record("CHudPromptManager::HideSkipPrompt");
    unsigned int count = GetSkipRequestCount();
    // A hide without requests keeps the count at 0, where an unsigned decrement would wrap to a
    // huge value.
    if (count > 0)
        --count;
    muSkipState = static_cast<uint16_t>((count << 1) | (muSkipState & 1u));
    CTextWindow* window = mSkipWindow.Get();
    // From state 5, one release gives 3 and the window stays; the next gives 1, the shown bit
    // alone, which is cleared below.
    if (!window || count > 0 || !IsSkipPromptShown())
        return;
    muSkipState &= static_cast<uint16_t>(~1u);
    window->Hide();
}
