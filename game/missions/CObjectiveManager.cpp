/*
 * Tracks a mission's objectives, shows their texts in a window and marks their targets with
 * beacons. Loading turns name tags into texts, linking resolves the archetypes, and the init finds
 * the window and signs up for frame updates. Setters change packed state bits, from which the
 * objective text is rebuilt on demand; messages are copied into a queue that PerFrameUpdate
 * empties one per frame. Beacons live in fixed slots and are tied to their targets by listeners,
 * while group listeners do the same for whole groups. Both kinds of listener hold the manager's or
 * a slot's address, so they must be withdrawn before either goes away.
 */
#include "game/missions/CObjectiveManager.h"

#include "engine/core/math/Vector3.h"
#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/types/InstanceProperty.h"
#include "engine/core/text/StringTable.h"
#include "engine/core/text/StringTableManager.h"
#include "framework/object/CLocatable.h"
#include "framework/object/CObGroup.h"
#include "framework/object/CObjectRegistry.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/object/ObjectReference.h"
#include "framework/sound/CSoundArchetype.h"
#include "framework/sound/SoundManager.h"
#include "framework/update/CUpdateManager.h"
#include "framework/visual/CMeshArchetype.h"
#include "framework/windows/CTextWindow.h"
#include "game/ai/human/CGameOidAIHuman.h"
#include "game/hud/PopupHintSystem.h"
#include "game/missions/CObjectiveBeacon.h"
#include "game/actors/CGameOidLocalAvatar.h"
#include "game/state/CLocalPlayer.h"
#include "game/state/CMissionManager.h"
#include "game/state/CPlayerManager.h"
#include "platform/Log.h"

#include <cstdio>
#include <initializer_list>

QORV_REGISTER_PLACEABLE(CObjectiveManager, CNamedObject)
QORV_REGISTER_PROPERTY_LIST(CObjectiveManager)

char CObjectiveManager::sacNames[kMaxObjectives][1 + kMaxSubObjectives][kNameSize];

namespace {

// The tag's text in the level or the permanent tables; null when neither has it.
const unsigned short* findText(const char* tag)
{
    if (!tag || !*tag || !Qorv::StringTableManager::IsInitialised())
        return nullptr;
    const Qorv::StringTableManager* tables = Qorv::StringTableManager::Instance();
    // The level's table is asked first, so its text wins over a permanent one with the same tag.
    // The text is not copied: the pointer is good only as long as the table keeps it.
    for (bool permanent : {false, true})
        if (const Qorv::StringTable* table = tables->GetTable(permanent))
            if (const unsigned short* text = table->Lookup(tag))
                return text;
    return nullptr;
}

// Appends as much of the text as fits, keeping the terminator.
void append(unsigned short* buffer, unsigned int size, const unsigned short* text)
{
    // Finds the end of what is already there. If no terminator turns up within size, n equals size
    // and both steps below leave the buffer alone.
    unsigned int n = 0;
    while (n < size && buffer[n])
        ++n;
    // Stops one short of the end. With size 8, "abcde" plus "xyz" becomes "abcdexy" and the
    // terminator. A null text adds nothing, so callers may pass a text that was not found.
    for (; text && *text && n + 1 < size; ++text)
        buffer[n++] = *text;
    if (n < size)
        buffer[n] = 0;
}

// Where the first local player's avatar is; the origin without one.
Qorv::Vector3 playerPosition()
{
    Qorv::Vector3 position(0.0f, 0.0f, 0.0f);
    const CLocalPlayer* player = CPlayerManager::GetLocalPlayer(0);
    if (CGameOidLocalAvatar* avatar = player ? player->GetCurrentAvatar() : nullptr)
        avatar->GetProvidedPos(position);
    return position;
}

// Bit positions within a group of three, not masks: active is worth 1, complete 2 and failed 4
// before the group's shift.
constexpr unsigned int kActive = 0;
constexpr unsigned int kComplete = 1;
constexpr unsigned int kFailed = 2;

// A dead human's beacon goes with it; the humans sit below the missions.
void removeDeadHumansBeacon(CLocatable* target)
{
    if (CObjectiveManager* objectives = CMissionManager::GetObjectives())
        objectives->RemoveBeacon(target);
}
// Installs the hook during static initialisation, with no call needed from elsewhere; the comma
// expression only gives the constant its value.
[[maybe_unused]] const bool sbBeaconRemovalHook =
    (CGameOidAIHuman::SetBeaconRemovalHook(&removeDeadHumansBeacon), true);

} // namespace

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
// Column 0 of the name table holds an objective's tag and columns 1 + j its sub-objectives' tags.
// The names are registered by address because they are class-wide, while the two references are
// offsets into the object.
void CObjectiveManager::InitPropertyList()
{
    using namespace Qorv;
    PropertyList& l = sPropertyList;
    // The list keeps the labels' addresses.
    static char sacLabels[kMaxObjectives][1 + kMaxSubObjectives][24];
    for (unsigned int i = 0; i < kMaxObjectives; ++i)
    {
        std::snprintf(sacLabels[i][0], sizeof sacLabels[i][0], "Objective Name #%u", i);
        l.AddNewStringPropertyAt(sacLabels[i][0], sacNames[i][0], kNameSize);
        for (unsigned int j = 0; j < kMaxSubObjectives; ++j)
        {
            // The 24 characters hold two-digit numbers: "#12 Sub Objective #10" takes 21 and the
            // terminator. Longer labels would be cut short, and cut labels could coincide.
            std::snprintf(sacLabels[i][1 + j], sizeof sacLabels[i][1 + j], "#%u Sub Objective #%u", i, j);
            l.AddNewStringPropertyAt(sacLabels[i][1 + j], sacNames[i][1 + j], kNameSize);
        }
    }
    l.AddNewProperty(Qorv::Game::InstanceProperty::kTypeId, "Mesh Archetype for Beacons",
                     offsetof(CObjectiveManager, mpBeaconArchetypeObject));
    l.AddNewProperty(Qorv::Game::InstanceProperty::kTypeId, "Update Sound Ref",
                     offsetof(CObjectiveManager, mpUpdateSoundObject));
    if (!l.AllAdded())
        Log::Error("CObjectiveManager", "not every property of the objective manager could be registered");
    // The classes its references take: the linker drops an object of another class.
    const Qorv::Game::InstanceProperty::SObjectClass takes[] = {
        {"Mesh Archetype for Beacons", "CMeshArchetype"},
        {"Update Sound Ref", "CSoundArchetype"},
    };
    Qorv::Game::InstanceProperty::SetObjectClasses(sPropertyList, "CObjectiveManager", takes);
}
#pragma GCC diagnostic pop

CObjectiveManager::CObjectiveManager()
{
    maText[0] = 0;
}

CObjectiveManager::~CObjectiveManager()
{
    // Leaves the update list first, so that no frame update can reach a manager that is being
    // taken apart.
    if (CUpdateManager::spCurrent)
        CUpdateManager::spCurrent->DeactivateObject(this);
    // Targets and groups keep addresses of this object and its listeners; they must drop them
    // while the members still exist.
    ClearBeacons();
    while (SObjectiveMessage* message = mpQueueHead)
    {
        mpQueueHead = message->mpNext;
        delete message;
    }
    mpQueueTail = nullptr;
    muQueued = 0;
}

// ---- Loading ----

uint32_t CObjectiveManager::_onPostStuff()
{
    const uint32_t result = CNamedObject::_onPostStuff();
    if (result != 0)
        return result;
    // Both separators are required, as every text built later uses them; without either the object
    // fails to load.
    mpNewline = findText("NEWLINE");
    mpTab = findText("TAB");
    if (!mpNewline || !mpTab)
    {
        Qorv::Log::Warning("CObjectiveManager", "\"%s\": the string tables need \"NEWLINE\" and \"TAB\"", GetName());
        return static_cast<uint32_t>(-1);
    }
    muObjectiveCount = 0;
    // The first empty name ends the list, so names after a gap are not read. The tags are resolved
    // here because sacNames is shared by all managers and another one's load would replace them.
    for (unsigned int i = 0; i < kMaxObjectives && sacNames[i][0][0]; ++i)
    {
        SObjective& objective = maObjectives[i];
        objective.mpName = findText(sacNames[i][0]);
        if (objective.mpName)
            ++muObjectiveCount;
        // A sub-objective whose tag has no text keeps a null entry, which the text builder passes
        // over.
        for (unsigned int j = 0; j < kMaxSubObjectives && sacNames[i][1 + j][0]; ++j)
            objective.mapSubNames[j] = findText(sacNames[i][1 + j]);
    }
    return 0;
}

uint32_t CObjectiveManager::_onLink()
{
    const uint32_t result = CNamedObject::_onLink();
    if (result != 0)
        return result;
    // The loader wrote the objects' addresses; a game object's own part comes first.
    auto* archetype = static_cast<CGameObject*>(mpBeaconArchetypeObject);
    // GetAs yields null for an object of another class, so a wrong reference ends up like a
    // missing one.
    mpBeaconArchetype =
        archetype ? static_cast<CMeshArchetype*>(archetype->GetAs(&CMeshArchetype::s_ClassInfo)) : nullptr;
    auto* sound = static_cast<CGameObject*>(mpUpdateSoundObject);
    mpUpdateSound = sound ? static_cast<CSoundArchetype*>(sound->GetAs(&CSoundArchetype::s_ClassInfo)) : nullptr;
    // Only the beacon mesh is required. Without the sound the manager still links, and
    // DisplayObjectives is merely silent.
    if (mpBeaconArchetype)
        return 0;
    Qorv::Log::Warning("CObjectiveManager", "\"%s\": needs a mesh archetype for its beacons", GetName());
    return static_cast<uint32_t>(-1);
}

uint32_t CObjectiveManager::_onInit()
{
    CNamedObject* named =
        CObjectRegistry::spCurrentManager ? CObjectRegistry::spCurrentManager->GetObjectByName(kWindowName) : nullptr;
    auto* window = named ? static_cast<CTextWindow*>(named->GetAs(&CTextWindow::s_ClassInfo)) : nullptr;
    // A missing window does not fail the init: its handle is 0 and the objectives are tracked all
    // the same. The three roles have separate handles, though they share one window here.
    const uint32_t handle = window ? window->GetHandle() : 0;
    muCompletionWindow = handle;
    muDisplayWindow = handle;
    muPauseWindow = handle;
    // May be null when the tables lack the tag; the announcement then consists of the objective's
    // name alone.
    mpCompletion = findText("OBJECTIVE_COMPLETE");
    if (CUpdateManager::spCurrent)
        CUpdateManager::spCurrent->ActivateObject(this);
    return CNamedObject::_onInit();
}

// Looks the window up on each use instead of keeping a pointer, since it may be destroyed before
// the manager. Callers must test the result for null.
CTextWindow* CObjectiveManager::_window(uint32_t handle)
{
    return ObjectHandleAs<CTextWindow>(handle);
}

// ---- States ----

// Bits 0-2 the objective's own; sub-objective j's three from 3 (j + 1).
void CObjectiveManager::_setState(unsigned int i, int sub, unsigned int state)
{
    // A sub of -1 means the objective itself. Indices out of range are ignored, so callers need
    // not know how many objectives were loaded.
    if (i >= muObjectiveCount || sub >= static_cast<int>(kMaxSubObjectives))
        return;
    // Sub -1 gives shift 0, and sub-objective 1 gives 6. The 32 bits have room for nine
    // sub-objectives: the ninth, index 8, takes bits 27 to 29, so kMaxSubObjectives must not grow
    // beyond 9.
    const unsigned int shift = 3u * static_cast<unsigned int>(sub + 1);
    uint32_t& bits = maObjectives[i].muState;
    // Clears the whole group before setting one bit, so the three states exclude each other.
    // Sub-objective 0 going from active to complete turns 8 into 16, and the other groups keep
    // their bits. A group of zero means no state was ever set.
    bits = (bits & ~(7u << shift)) | (1u << (shift + state));
}

bool CObjectiveManager::_hasState(unsigned int i, int sub, unsigned int state) const
{
    if (i >= muObjectiveCount || sub >= static_cast<int>(kMaxSubObjectives))
        return false;
    const unsigned int shift = 3u * static_cast<unsigned int>(sub + 1);
    return (maObjectives[i].muState & (1u << (shift + state))) != 0;
}

void CObjectiveManager::SetObjectiveActive(unsigned int i)
{
    _setState(i, -1, kActive);
}

void CObjectiveManager::SetObjectiveComplete(unsigned int i, bool announce)
{
    if (i >= muObjectiveCount)
        return;
    // Must be asked before the state is written below: afterwards the objective would already
    // count as complete and nothing would be announced. Completing it again therefore queues no
    // second message.
    if (announce && !IsObjectiveComplete(i) && _window(muCompletionWindow))
        _queueMessage(muCompletionWindow, mpCompletion, maObjectives[i].mpName, kAnnounceSeconds);
    _setState(i, -1, kComplete);
}

void CObjectiveManager::SetObjectiveFailed(unsigned int i)
{
    _setState(i, -1, kFailed);
}

bool CObjectiveManager::IsObjectiveActive(unsigned int i) const
{
    return _hasState(i, -1, kActive);
}

bool CObjectiveManager::IsObjectiveComplete(unsigned int i) const
{
    return _hasState(i, -1, kComplete);
}

bool CObjectiveManager::IsObjectiveFailed(unsigned int i) const
{
    return _hasState(i, -1, kFailed);
}

// The check on j comes before the cast in this and the other sub-objective methods. Without it
// 0xFFFFFFFF would become -1 and change the objective's own state.
void CObjectiveManager::SetSubObjectiveActive(unsigned int i, unsigned int j)
{
    if (j < kMaxSubObjectives)
        _setState(i, static_cast<int>(j), kActive);
}

void CObjectiveManager::SetSubObjectiveComplete(unsigned int i, unsigned int j)
{
    if (j < kMaxSubObjectives)
        _setState(i, static_cast<int>(j), kComplete);
}

void CObjectiveManager::SetSubObjectiveFailed(unsigned int i, unsigned int j)
{
    if (j < kMaxSubObjectives)
        _setState(i, static_cast<int>(j), kFailed);
}

bool CObjectiveManager::IsSubObjectiveActive(unsigned int i, unsigned int j) const
{
    return j < kMaxSubObjectives && _hasState(i, static_cast<int>(j), kActive);
}

bool CObjectiveManager::IsSubObjectiveComplete(unsigned int i, unsigned int j) const
{
    return j < kMaxSubObjectives && _hasState(i, static_cast<int>(j), kComplete);
}

bool CObjectiveManager::IsSubObjectiveFailed(unsigned int i, unsigned int j) const
{
    return j < kMaxSubObjectives && _hasState(i, static_cast<int>(j), kFailed);
}

// ---- Texts ----

void CObjectiveManager::SetMissionDescription(const char* tag)
{
    // An unknown or empty tag gives null, which removes the earlier description from the text.
    mpDescription = findText(tag);
}

// Rebuilds the whole text: the description and a blank line, then each active objective with its
// active sub-objectives indented below. Text beyond kTextSize is cut off by append.
void CObjectiveManager::_constructObjectiveText()
{
    maText[0] = 0;
    if (mpDescription)
    {
        append(maText, kTextSize, mpDescription);
        append(maText, kTextSize, mpNewline);
        append(maText, kTextSize, mpNewline);
    }
    for (unsigned int i = 0; i < muObjectiveCount; ++i)
    {
        // Skips the sub-objectives too, so one that is still active disappears along with an
        // objective that is complete or failed.
        if (!IsObjectiveActive(i))
            continue;
        const SObjective& objective = maObjectives[i];
        append(maText, kTextSize, objective.mpName);
        append(maText, kTextSize, mpNewline);
        for (unsigned int j = 0; j < kMaxSubObjectives; ++j)
        {
            if (!objective.mapSubNames[j] || !IsSubObjectiveActive(i, j))
                continue;
            append(maText, kTextSize, mpTab);
            append(maText, kTextSize, objective.mapSubNames[j]);
            append(maText, kTextSize, mpNewline);
        }
    }
}

// Returns the manager's own buffer. The next call, or a DisplayObjectives, overwrites it, so a
// caller that keeps the text must copy it.
const unsigned short* CObjectiveManager::GetObjectiveText()
{
    _constructObjectiveText();
    return maText;
}

void CObjectiveManager::DisplayObjectives(float seconds)
{
    _constructObjectiveText();
    // With no description and no active objective no message is queued, but the update sound below
    // still plays.
    if (maText[0])
        _queueMessage(muDisplayWindow, maText, nullptr, seconds);
    if (!mpUpdateSound)
        return;
    SoundManager::PlayFireAndForget(mpUpdateSound, playerPosition(), 1.0f);
}

void CObjectiveManager::LogRunEnd() const
{
    const CTextWindow* window = _window(muDisplayWindow);
    if (!window || !window->IsShown() || !Qorv::Log::IsEnabled(Qorv::Log::kDebug))
        return;
    // Six characters at most for each of the window's characters.
    char line[CTextWindow::kTextCapacity * 6 + 1];
    size_t n = 0;
    for (const unsigned short* c = window->GetText(); c && *c; ++c)
    {
        if (*c == '\n' || *c == '\t' || *c == '"' || *c == '\\')
        {
            line[n++] = '\\';
            line[n++] = *c == '\n' ? 'n' : *c == '\t' ? 't' : static_cast<char>(*c);
        }
        else if (*c >= 0x20 && *c < 0x7F)
            line[n++] = static_cast<char>(*c);
        else
            n +=
                static_cast<size_t>(std::snprintf(line + n, sizeof line - n, "\\u%04X", static_cast<unsigned int>(*c)));
    }
    line[n] = 0;
    Qorv::Log::Debug("Objectives", "\"%s\" shows \"%s\"", kWindowName, line);
}

void CObjectiveManager::HideObjectives()
{
    if (CTextWindow* window = _window(muDisplayWindow))
        window->Hide();
}

// Joins both texts into the message's own buffer. The copy matters: maText may be rebuilt before
// the message gets its turn.
void CObjectiveManager::_queueMessage(uint32_t window, const unsigned short* text, const unsigned short* more,
                                      float seconds)
{
    if (!_window(window))
        return;
    auto* message = new SObjectiveMessage;
    if (!message)
        return;
    message->muWindow = window;
    message->maText[0] = 0;
    append(message->maText, kTextSize, text);
    append(message->maText, kTextSize, more);
    message->mfSeconds = seconds;
    message->mpNext = nullptr;
    // A null tail means an empty queue, so the new message becomes the head as well.
    if (mpQueueTail)
        mpQueueTail->mpNext = message;
    else
        mpQueueHead = message;
    mpQueueTail = message;
    ++muQueued;
}

// Takes one message per frame, without waiting for the window to finish the one before. Two queued
// in the same frame are therefore shown on successive frames, the second replacing the first.
void CObjectiveManager::PerFrameUpdate(float)
{
    SObjectiveMessage* message = mpQueueHead;
    if (!message)
        return;
    // One window serves every role: whatever it shows now makes way.
    for (uint32_t handle : {muCompletionWindow, muDisplayWindow, muPauseWindow})
        if (CTextWindow* window = _window(handle))
            if (window->IsShown())
                window->FastHide();
    mpQueueHead = message->mpNext;
    // The tail would otherwise point at the message deleted below, and the next _queueMessage
    // would write through it.
    if (!mpQueueHead)
        mpQueueTail = nullptr;
    --muQueued;
    // Looked up again, as the window may have gone since the message was queued; the message is
    // then dropped.
    if (CTextWindow* window = _window(message->muWindow))
    {
        window->SetText(message->maText);
        window->Show(message->mfSeconds);
        PopupHintSystem::SuspendUntilWindowIsDone(window);
    }
    delete message;
}

// ---- Beacons ----

const CObjectiveBeacon* CObjectiveManager::FindBeacon(const CLocatable* target) const
{
    for (const CObjectiveBeacon* beacon : mapBeacons)
        if (beacon && target && beacon->GetTarget() == target)
            return beacon;
    return nullptr;
}

unsigned int CObjectiveManager::GetBeaconCount() const
{
    unsigned int n = 0;
    for (const CObjectiveBeacon* beacon : mapBeacons)
        n += beacon ? 1u : 0u;
    return n;
}

// Gives a target at most one beacon, so repeated calls and groups that overlap are harmless.
void CObjectiveManager::AddBeacon(CLocatable* target)
{
    if (!target || FindBeacon(target))
        return;
    // Removal leaves holes in the array, so the first empty slot is searched for; a count could
    // not serve as the index.
    unsigned int slot = 0;
    while (slot < kMaxBeacons && mapBeacons[slot])
        ++slot;
    if (slot == kMaxBeacons)
    {
        Qorv::Log::Warning("CObjectiveManager", "\"%s\": all %u beacons are in use; another is refused", GetName(),
                           kMaxBeacons);
        return;
    }
    auto* beacon = new CObjectiveBeacon();
    if (!beacon)
        return;
    // Without the listener a destroyed target would leave its beacon behind.
    if (!target->AddLocatableListener(this))
    {
        delete beacon;
        return;
    }
    beacon->CreateMesh(mpBeaconArchetype);
    beacon->AttachTo(target);
    mapBeacons[slot] = beacon;
    if (!mbShowClosestOnly)
        return;
    // AttachTo has already shown the beacon. In closest-only mode the first one stays visible and
    // later ones are hidden without comparing distances; that happens only in _showClosestBeacon.
    if (!mbBeaconShown)
        mbBeaconShown = true;
    else
        beacon->Disable();
}

bool CObjectiveManager::_removeBeacon(CLocatable* target)
{
    for (CObjectiveBeacon*& beacon : mapBeacons)
    {
        if (!beacon || beacon->GetTarget() != target)
            continue;
        // Read before Detach, which clears the flag.
        const bool wasShown = beacon->IsEnabled();
        beacon->Detach();
        delete beacon;
        beacon = nullptr;
        // The slot is already null here, so the search cannot choose the beacon just removed or
        // ask a dying target for its position. If a hidden beacon went, the visible one simply
        // stays.
        if (mbShowClosestOnly && wasShown)
            _showClosestBeacon();
        return true;
    }
    return false;
}

void CObjectiveManager::RemoveBeacon(CLocatable* target)
{
    // The listener was added together with the beacon, so it is withdrawn only when a beacon was
    // really removed.
    if (target && _removeBeacon(target))
        target->RemoveLocatableListener(this);
}

void CObjectiveManager::OnLocatableDestroyed(CLocatable* target)
{
    // The dying target drops its listeners itself.
    _removeBeacon(target);
}

void CObjectiveManager::ClearBeacons()
{
    // Removes the beacons directly and not through _removeBeacon, which in closest-only mode would
    // look for a new closest one after the visible one went.
    for (CObjectiveBeacon*& beacon : mapBeacons)
    {
        if (!beacon)
            continue;
        if (CLocatable* target = beacon->GetTarget())
            target->RemoveLocatableListener(this);
        beacon->Detach();
        delete beacon;
        beacon = nullptr;
    }
    mbBeaconShown = false;
    // The group listeners must go too. Their members' beacons are already deleted, so the
    // RemoveBeacon calls made on the way find nothing.
    RemoveBeaconsFromAllGroups();
}

void CObjectiveManager::SetShowClosestBeaconOnly(bool on)
{
    if (on == mbShowClosestOnly)
        return;
    mbShowClosestOnly = on;
    // Hides all beacons first because _showClosestBeacon only enables one and never hides another.
    // Switching off leaves mbBeaconShown as it is: it is read only in closest-only mode and set
    // afresh when that starts.
    if (on)
    {
        mbBeaconShown = false;
        for (CObjectiveBeacon* beacon : mapBeacons)
            if (beacon)
                beacon->Disable();
        _showClosestBeacon();
        return;
    }
    for (CObjectiveBeacon* beacon : mapBeacons)
        if (beacon)
            beacon->Enable();
}

void CObjectiveManager::_showClosestBeacon()
{
    const Qorv::Vector3 from = playerPosition();
    CObjectiveBeacon* best = nullptr;
    // Starting from the squared range makes it the limit: a beacon exactly at that distance is not
    // chosen. Squares are compared throughout, so offsets of 3, 0 and 4 count as 25 and no root is
    // needed. Of two equally near beacons the lower slot wins.
    float bestSq = kClosestBeaconRangeSq;
    for (CObjectiveBeacon* beacon : mapBeacons)
    {
        if (!beacon || !beacon->GetTarget())
            continue;
        Qorv::Vector3 at(0.0f, 0.0f, 0.0f);
        beacon->GetTarget()->GetProvidedPos(at);
        const float dx = at.x - from.x;
        const float dy = at.y - from.y;
        const float dz = at.z - from.z;
        const float d2 = dx * dx + dy * dy + dz * dz;
        if (d2 < bestSq)
        {
            bestSq = d2;
            best = beacon;
        }
    }
    // With nothing in range this becomes false, and the next beacon added is shown whatever its
    // distance.
    mbBeaconShown = best != nullptr;
    if (best)
        best->Enable();
}

// ---- Group beacons ----

void CObjectiveManager::AddBeaconsToGroup(CObGroup* group)
{
    if (!group)
        return;
    // A group already listened to is left alone, so its members are not walked again.
    for (unsigned int i = 0; i < muGroupListeners; ++i)
        if (maGroupListeners[i].GetGroup() == group)
            return;
    if (muGroupListeners < kMaxGroupListeners)
    {
        CBeaconGroupListener& listener = maGroupListeners[muGroupListeners];
        // Built in its final slot before it starts listening, because the group records that
        // address. If listening fails the slot is blanked and the count stays, so the next group
        // reuses it.
        listener = CBeaconGroupListener(this, group);
        if (listener.StartListening())
            ++muGroupListeners;
        else
            listener = CBeaconGroupListener();
    }
    else
        Qorv::Log::Warning("CObjectiveManager", "\"%s\": %u groups carry beacons; \"%s\" gets no listener", GetName(),
                           kMaxGroupListeners, group->GetName());
    // Runs even when the group got no listener: its present members still receive beacons. Members
    // that are not locatable are skipped.
    for (auto* node = group->GetMembers().GetHead(); node; node = CGroup::MemberList::GetNext(node))
        if (auto* locatable = static_cast<CLocatable*>(node->data->GetAs(&CLocatable::s_ClassInfo)))
            AddBeacon(locatable);
}

// Takes the members' beacons away, then fills the gap with the last listener to keep the array
// dense. Removing index 1 of four moves entry 3 into slot 1 and leaves three.
void CObjectiveManager::_removeGroupListener(unsigned int index)
{
    CBeaconGroupListener& listener = maGroupListeners[index];
    if (CObGroup* group = listener.GetGroup())
        for (auto* node = group->GetMembers().GetHead(); node; node = CGroup::MemberList::GetNext(node))
            if (auto* locatable = static_cast<CLocatable*>(node->data->GetAs(&CLocatable::s_ClassInfo)))
                RemoveBeacon(locatable);
    // Has to come before the slot is overwritten, while the listener still knows its group.
    listener.StopListening();
    const unsigned int last = --muGroupListeners;
    if (index != last)
    {
        // The group lists the listener's address: the moved one listens anew.
        maGroupListeners[index] = maGroupListeners[last];
        maGroupListeners[last] = CBeaconGroupListener();
        maGroupListeners[index].StartListening();
    }
    else
        listener = CBeaconGroupListener();
}

// Returns right after the removal, which may have moved another listener into this index. A group
// without a listener here is ignored.
void CObjectiveManager::RemoveBeaconsFromGroup(CObGroup* group)
{
    for (unsigned int i = 0; i < muGroupListeners; ++i)
        if (group && maGroupListeners[i].GetGroup() == group)
        {
            _removeGroupListener(i);
            return;
        }
}

void CObjectiveManager::RemoveBeaconsFromAllGroups()
{
    // Working from the end means no listener has to be moved and registered again.
    while (muGroupListeners > 0)
        _removeGroupListener(muGroupListeners - 1);
}

// Identifies the listener by its address in the array. The removal still walks the group's
// members, so this must be called while the group's member list is intact.
void CObjectiveManager::GroupDestroyed(CBeaconGroupListener* listener)
{
    for (unsigned int i = 0; i < muGroupListeners; ++i)
        if (&maGroupListeners[i] == listener)
        {
            _removeGroupListener(i);
            return;
        }
}
