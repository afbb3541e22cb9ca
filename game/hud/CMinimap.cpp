/*
 * Keeps sprites on a round map in step with tracked objects, turned to the player's view heading.
 * AddBlip registers the map as a listener on the object, takes a slot from a fixed pool and
 * appends it to the dense list mapBlips. Each frame PreCollideUpdate reads the player's view and
 * passes the listed blips through _updateBlip, which places, fades or expires them. Groups add and
 * remove blips for their members through the same calls. An object keeps one listener registration
 * while any blip tracks it, so removals go through _removeBlips unless the object itself is being
 * destroyed.
 */
#include "game/hud/CMinimap.h"

#include <cmath>
#include <cstddef>
#include <cstdio>

#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/types/FloatProperty.h"
#include "engine/core/property/types/InstanceProperty.h"
#include "engine/core/property/types/IntProperty.h"
#include "engine/core/system/CallTrace.h"
#include "engine/gfx/device/Color.h"
#include "framework/camera/CView.h"
#include "framework/object/CLocatable.h"
#include "framework/object/CObGroup.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/update/CUpdateManager.h"
#include "game/hud/CQEXHud.h"
#include "game/state/CLocalPlayer.h"
#include "game/state/CPlayerManager.h"
#include "platform/Log.h"

QORV_REGISTER_PLACEABLE(CMinimap, CNamedObject)
QORV_REGISTER_PROPERTY_LIST(CMinimap)

float CMinimap::sfRadiusTweak = 0.0f;
float CMinimap::sfFadeDurationSustain = 3.0f;
float CMinimap::sfFadeDurationRelease = 2.0f;

namespace {

constexpr int kMinimapDefaultLayer = 7;
constexpr int kMinimapCentred = 1; // sprite alignment on both axes

const char* const kMinimapTypeLabels[CMapBlip::kNumTypes] = {
    "Location Blip", "Enemy Blip", "Saucer Blip", "Mission Blip", "Side Mission Blip", "Gorbo Blip", "LZone Blip",
    "Boss Blip",     "Ally Blip",  "Shot Blip",   "P1 Beacon",    "Neut. Beacon",      "P2 Beacon",
};

// Refuses ANY, which is 13 and would index past the 13-entry tables, and negative values such as
// the -1 of GetBlipTypeFromName.
bool minimapAddableType(CMapBlip::EBlipType type)
{
    return type >= 0 && type < CMapBlip::kNumTypes;
}

// The view's ground heading, normalised; ahead for a view looking straight up or down.
Qorv::Vector3 minimapHeading(const Qorv::Vector3& forward)
{
    // Height is dropped before normalising, so a tilted view still gives a heading of length 1.
    // The test below keeps a vertical view from dividing by zero.
    const float length = std::sqrt(forward.x * forward.x + forward.z * forward.z);
    if (length > 0.0f)
        return Qorv::Vector3(forward.x / length, 0.0f, forward.z / length);
    return Qorv::Vector3(0.0f, 0.0f, 1.0f);
}

Qorv::Color minimapWhite(int alpha)
{
    return Qorv::Color(255, 255, 255, static_cast<uint8_t>(alpha));
}

} // namespace

// The class has virtual functions but no virtual base: its field offsets are fixed.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void CMinimap::InitPropertyList()
{
    using namespace Qorv;
    using InstanceProperty = Qorv::Game::InstanceProperty;
    PropertyList& l = sPropertyList;
    l.AddNewProperty(InstanceProperty::kTypeId, "Minimap Hud Element", offsetof(CMinimap, mpElementRef));
    l.AddNewProperty(InstanceProperty::kTypeId, "Minimap Sprite", offsetof(CMinimap, mpSpriteRef));
    // Bound to a static, as the two fade timers below are: one value serves every minimap, and the
    // last one read stays.
    l.AddNewPropertyAt(FloatProperty::kTypeId, "Minimap Radius Tweak", &sfRadiusTweak);
    l.AddNewProperty(FloatProperty::kTypeId, "Inside Range (Ground)", offsetof(CMinimap, mfInsideRangeGround));
    l.AddNewProperty(FloatProperty::kTypeId, "Inside Range (UFO)", offsetof(CMinimap, mfInsideRangeUfo));
    l.AddNewProperty(FloatProperty::kTypeId, "Max Enemy Display Range (Ground)",
                     offsetof(CMinimap, mfEnemyRangeGround));
    l.AddNewProperty(FloatProperty::kTypeId, "Max Enemy Display Range (UFO)", offsetof(CMinimap, mfEnemyRangeUfo));
    l.AddNewProperty(InstanceProperty::kTypeId, "Blip Sprite Bank", offsetof(CMinimap, mpBlipBankRef));
    // The labels are kept by pointer: built once, they live as long as the program.
    static char sLabels[3][CMapBlip::kNumTypes][40];
    static const char* const kRows[3] = {"Idx", "Layer", "Scale"};
    const std::size_t tables[3] = {offsetof(CMinimap, maiBlipIndex), offsetof(CMinimap, maiBlipLayer),
                                   offsetof(CMinimap, mafBlipScale)};
    const uint32_t types[3] = {IntProperty::kTypeId, IntProperty::kTypeId, FloatProperty::kTypeId};
    // Fills one label per table and type: row 0 with type 1 gives "Enemy Blip Sprite Idx". The
    // order of kRows, tables and types must agree.
    for (int row = 0; row < 3; ++row)
        for (int t = 0; t < CMapBlip::kNumTypes; ++t)
        {
            // The blip rows say "Blip Sprite", the beacon rows "Sprite" alone.
            std::snprintf(sLabels[row][t], sizeof sLabels[row][t], "%s Sprite %s", kMinimapTypeLabels[t], kRows[row]);
            l.AddNewProperty(types[row], sLabels[row][t], static_cast<unsigned>(tables[row] + 4u * t));
        }
    l.AddNewProperty(FloatProperty::kTypeId, "LZ Fade Begin Distance", offsetof(CMinimap, mfLZFadeBegin));
    l.AddNewProperty(FloatProperty::kTypeId, "LZ Fade End Distance", offsetof(CMinimap, mfLZFadeEnd));
    l.AddNewPropertyAt(FloatProperty::kTypeId, "Fade Begin Timer", &sfFadeDurationSustain);
    l.AddNewPropertyAt(FloatProperty::kTypeId, "Fade Duration", &sfFadeDurationRelease);
    if (!l.AllAdded())
        Log::Warning("CMinimap", "a property type is not registered or a name repeats; not all properties are read");
    // The classes its references take: the linker drops an object of another class.
    const Qorv::Game::InstanceProperty::SObjectClass takes[] = {
        {"Minimap Hud Element", "CHudElement"},
        {"Minimap Sprite", "CHudSprite"},
        {"Blip Sprite Bank", "CSpriteBank"},
    };
    Qorv::Game::InstanceProperty::SetObjectClasses(sPropertyList, "CMinimap", takes);
}
#pragma GCC diagnostic pop

CMinimap::CMinimap()
{
    for (int t = 0; t < CMapBlip::kNumTypes; ++t)
    {
        // A negative index means none was set; _addBlip then uses image 0.
        maiBlipIndex[t] = -1;
        maiBlipLayer[t] = kMinimapDefaultLayer;
        mafBlipScale[t] = 1.0f;
    }
    if (CUpdateManager::spCurrent)
        CUpdateManager::spCurrent->ActivateObject(this);
}

CMinimap::~CMinimap()
{
    // Clear runs first so that no tracked object keeps this map as a listener after it is gone.
    Clear();
    if (CUpdateManager::spCurrent)
        CUpdateManager::spCurrent->DeactivateObject(this);
}

void CMinimap::SetHudObjects(CHudElement* element, CHudSprite* sprite, CSpriteBank* blipBank)
{
    mElement.Set(element);
    mMinimapSprite.Set(sprite);
    mBlipBank.Set(blipBank);
}

void CMinimap::SetBlipLook(CMapBlip::EBlipType type, int index, int layer, float scale)
{
    if (!minimapAddableType(type))
        return;
    // Only blips added later use these values, since _addBlip copies them into the new sprite.
    maiBlipIndex[type] = index;
    maiBlipLayer[type] = layer;
    mafBlipScale[type] = scale;
}

// ---- life ----

uint32_t CMinimap::_onLink()
{
    const uint32_t result = CNamedObject::_onLink();
    if (result != 0)
        return result;
    mElement.SetFromLoaded(mpElementRef);
    mMinimapSprite.SetFromLoaded(mpSpriteRef);
    mBlipBank.SetFromLoaded(mpBlipBankRef);
    // The blip bank may be missing; without the element or the disc the link fails with a non-zero
    // result.
    if (mElement.Get() && mMinimapSprite.Get())
        return 0;
    Qorv::Log::Warning("CMinimap", "\"%s\": needs a \"Minimap Hud Element\" and a \"Minimap Sprite\"", GetName());
    return static_cast<uint32_t>(-1);
}

uint32_t CMinimap::_onInit()
{
    const uint32_t result = CNamedObject::_onInit();
    if (result != 0)
        return result;
    const CHudSprite* disc = mMinimapSprite.Get();
    const float half = disc ? 0.5f * disc->GetWidth() : 0.0f;
    // A tweak that would make the radius negative is dropped whole: for a half width of 100, -10
    // gives 90 but -150 leaves 100.
    mfRadius = half + sfRadiusTweak >= 0.0f ? half + sfRadiusTweak : half;
    // Sends the first update in any other mode through _takeMode, which works out the ranges and
    // the scale from this radius.
    meCurrentMode = CPlayer::kAvatarModeNone;
    return 0;
}

void CMinimap::_onDisable()
{
    CNamedObject::_onDisable();
    // mbHidden keeps a repeated disable from running again and also stops PreCollideUpdate, so
    // temporary blips do not age there while the map is off.
    if (mbHidden)
        return;
    for (unsigned int i = 0; i < muNumBlips; ++i)
        if (mapBlips[i]->mpSprite)
            mapBlips[i]->mpSprite->Disable();
    if (CHudSprite* disc = mMinimapSprite.Get())
        disc->Disable();
    mbHidden = true;
}

void CMinimap::_onEnable()
{
    CNamedObject::_onEnable();
    if (!mbHidden)
        return;
    if (CHudSprite* disc = mMinimapSprite.Get())
        disc->Enable();
    Qorv::Vector3 pos;
    Qorv::Vector3 forward;
    CPlayer::EAvatarMode mode = CPlayer::kAvatarModeNone;
    const bool placed = _playerView(pos, forward, mode);
    for (unsigned int i = 0; i < muNumBlips; ++i)
    {
        CMapBlip& blip = *mapBlips[i];
        // Every sprite is enabled first; the update that follows switches enemies out of range off
        // again.
        if (blip.mpSprite)
            blip.mpSprite->Enable();
        // With dt 0 no blip can expire here.
        if (placed)
            _updateBlip(0.0f, blip, pos, minimapHeading(forward), mode);
    }
    mbHidden = false;
}

// ---- blips ----

CMapBlip* CMinimap::_addBlip(CMapBlip::EBlipType type)
{
    if (!minimapAddableType(type) || muNumBlips >= kMaxBlips)
        return nullptr;
    // Pool slots keep their place while mapBlips stays dense, so after removals a free slot has to
    // be searched for and cannot be taken from muNumBlips.
    unsigned int slot = 0;
    while (slot < kMaxBlips && mabBlipUsed[slot])
        ++slot;
    if (slot == kMaxBlips)
        return nullptr;
    CHudSprite* sprite = new CHudSprite();
    if (!sprite)
        return nullptr;
    sprite->SetHudElement(mElement.Get());
    sprite->SetBank(mBlipBank.Get());
    sprite->SetIndex(maiBlipIndex[type] < 0 ? 0u : static_cast<unsigned>(maiBlipIndex[type]));
    sprite->SetLayer(static_cast<unsigned>(maiBlipLayer[type]));
    sprite->SetScale(mafBlipScale[type]);
    sprite->SetAlignment(kMinimapCentred, kMinimapCentred);
    sprite->SetColor(minimapWhite(255));
    sprite->SetRotationAngle(0.0f);
    sprite->Init();
    sprite->Enable();

    CMapBlip& blip = maBlipPool[slot];
    // Reset comes before the new sprite is stored, because it deletes whatever sprite the blip
    // holds.
    blip.Reset();
    blip.meType = type;
    blip.mpSprite = sprite;
    mabBlipUsed[slot] = true;
    mapBlips[muNumBlips++] = &blip;
    // The blip has no object yet; the caller must set mpObject, since removal finds blips by it.
    return &blip;
}

CMapBlip* CMinimap::_find(CMapBlip::EBlipType type, const CLocatable* obj) const
{
    for (unsigned int i = 0; i < muNumBlips; ++i)
        if (mapBlips[i]->mpObject == obj && mapBlips[i]->meType == type)
            return mapBlips[i];
    return nullptr;
}

bool CMinimap::_tracks(const CLocatable* obj) const
{
    for (unsigned int i = 0; i < muNumBlips; ++i)
        if (mapBlips[i]->mpObject == obj)
            return true;
    return false;
}

bool CMinimap::ContainsBlip(CMapBlip::EBlipType type, const CLocatable* obj) const
{
    return _find(type, obj) != nullptr;
}

void CMinimap::AddBlip(CMapBlip::EBlipType type, CLocatable* obj, bool alwaysShow)
{
    Qorv::CallTrace::Record("CMinimap::AddBlip", miPlayerIndex, type);
    if (!obj || !minimapAddableType(type) || ContainsBlip(type, obj))
        return;
    // One listener registration per tracked object, however many blips it has.
    const bool listening = _tracks(obj);
    // Capacity is tested first, so a full map does not register itself on the object. An object
    // added as MISSION and then as ENEMY is registered with once.
    if (muNumBlips >= kMaxBlips || (!listening && !obj->AddLocatableListener(this)))
        return;
    CMapBlip* blip = _addBlip(type);
    if (!blip)
    {
        // Undoes only the registration made above; one made for an earlier blip stays.
        if (!listening)
            obj->RemoveLocatableListener(this);
        return;
    }
    blip->mpObject = obj;
    blip->mbAlwaysShow = alwaysShow;
    Qorv::Vector3 pos;
    Qorv::Vector3 forward;
    CPlayer::EAvatarMode mode = CPlayer::kAvatarModeNone;
    // Places the blip at once rather than at the next frame; dt 0 takes nothing off its timers.
    if (_playerView(pos, forward, mode))
        _updateBlip(0.0f, *blip, pos, minimapHeading(forward), mode);
}

void CMinimap::AddTemporaryBlip(CMapBlip::EBlipType type, float sustain, float release, CLocatable* obj,
                                bool alwaysShow)
{
    Qorv::CallTrace::Record("CMinimap::AddTemporaryBlip", miPlayerIndex, type);
    if (!obj)
        return;
    // Repeating the call for a temporary blip restarts its times, while a permanent blip of the
    // same type stays permanent.
    CMapBlip* blip = _find(type, obj);
    if (!blip)
    {
        AddBlip(type, obj, alwaysShow);
        blip = _find(type, obj);
    }
    else if (!blip->IsTemporary())
        return;
    if (!blip)
        return;
    if (blip->mpSprite)
        blip->mpSprite->SetColor(minimapWhite(255));
    // A negative sustain would make the blip permanent; 0 goes to the fade without an opaque
    // phase.
    blip->mfSustainLeft = sustain;
    blip->mfReleaseDuration = release;
    blip->mfReleaseLeft = release;
}

bool CMinimap::_destroyBlips(CMapBlip::EBlipType type, const CLocatable* obj)
{
    // Compacts the list in place and keeps its order: A B A C without A becomes B C. Listener
    // registrations are left to the caller, which lets OnLocatableDestroyed use this for an object
    // that is going away.
    unsigned int kept = 0;
    for (unsigned int i = 0; i < muNumBlips; ++i)
    {
        CMapBlip* blip = mapBlips[i];
        if (blip->mpObject == obj && (type == CMapBlip::ANY || blip->meType == type))
        {
            mabBlipUsed[blip - maBlipPool] = false;
            blip->Reset();
            continue;
        }
        mapBlips[kept++] = blip;
    }
    const bool removed = kept != muNumBlips;
    muNumBlips = kept;
    return removed;
}

void CMinimap::_removeBlips(CMapBlip::EBlipType type, CLocatable* obj)
{
    // The registration goes only with the object's last blip of any type.
    if (obj && _destroyBlips(type, obj) && !_tracks(obj))
        obj->RemoveLocatableListener(this);
}

void CMinimap::RemoveBlip(CMapBlip::EBlipType type, CLocatable* obj)
{
    Qorv::CallTrace::Record("CMinimap::RemoveBlip", miPlayerIndex, type);
    _removeBlips(type, obj);
}

void CMinimap::SetAlwaysShow(CLocatable* obj, bool on)
{
    // Only the ENEMY blip is looked up, because _updateBlip reads the flag for that type alone.
    // The reader is told even when no blip exists.
    if (CMapBlip* blip = _find(CMapBlip::ENEMY, obj))
        blip->mbAlwaysShow = on;
    if (IHudReader* reader = CQEXHud::GetReader())
        reader->SetHumanAlwaysShow(obj, on);
}

void CMinimap::Clear()
{
    // Each pass removes all blips of the first object. The loop ends because AddBlip gives every
    // listed blip an object; for a null one _removeBlips would do nothing and the count would
    // never fall.
    while (muNumBlips > 0)
        _removeBlips(CMapBlip::ANY, mapBlips[0]->mpObject);
    // With no blips left this just releases the group records.
    RemoveBlipsFromAllGroups(CMapBlip::ANY);
}

void CMinimap::OnLocatableDestroyed(CLocatable* locatable)
{
    // The object is leaving: its listener list goes with it.
    _destroyBlips(CMapBlip::ANY, locatable);
}

// ---- groups ----

int CMinimap::_findGroup(const CObGroup* group) const
{
    for (unsigned int i = 0; i < muNumGroups; ++i)
        if (mapGroups[i]->GetGroup() == group)
            return static_cast<int>(i);
    return -1;
}

void CMinimap::AddBlipsToGroup(CMapBlip::EBlipType type, CObGroup* group, bool alwaysShow)
{
    // A group already followed is ignored, even for another type.
    if (!group || _findGroup(group) >= 0)
        return;
    if (muNumGroups < kMaxGroups)
    {
        unsigned int slot = 0;
        // Needs no bound: fewer than kMaxGroups records in use means a free slot exists.
        while (mabGroupUsed[slot])
            ++slot;
        CBlipGroupListener& record = maGroupPool[slot];
        record.Set(this, group, type, alwaysShow);
        mabGroupUsed[slot] = true;
        mapGroups[muNumGroups++] = &record;
        record.StartListening();
    }
    else
        Qorv::Log::Warning("CMinimap", "\"%s\": %u groups followed already; \"%s\" is not", GetName(), kMaxGroups,
                           group->GetName());
    // Runs even when no record was free, so the present members still get blips. Members that are
    // not CLocatable are skipped.
    for (auto* node = group->GetMembers().GetHead(); node; node = CGroup::MemberList::GetNext(node))
        if (auto* locatable = static_cast<CLocatable*>(node->data->GetAs(&CLocatable::s_ClassInfo)))
            AddBlip(type, locatable, alwaysShow);
}

void CMinimap::_removeGroupMemberBlips(CMapBlip::EBlipType type, CObGroup* group)
{
    for (auto* node = group->GetMembers().GetHead(); node; node = CGroup::MemberList::GetNext(node))
        if (auto* locatable = static_cast<CLocatable*>(node->data->GetAs(&CLocatable::s_ClassInfo)))
            _removeBlips(type, locatable);
}

void CMinimap::RemoveBlipsFromGroup(CMapBlip::EBlipType type, CObGroup* group)
{
    const int index = _findGroup(group);
    if (!group || index < 0)
        return;
    // Blips are removed by type and object, so one that a direct AddBlip made for a member goes
    // too.
    _removeGroupMemberBlips(type, group);
    CBlipGroupListener* record = mapGroups[index];
    record->Set(nullptr, nullptr, CMapBlip::LOCATION, false);
    mabGroupUsed[record - maGroupPool] = false;
    // The last entry fills the gap, so the order of groups can change. If index is itself the
    // last, the entry is simply cleared.
    mapGroups[index] = mapGroups[--muNumGroups];
    mapGroups[muNumGroups] = nullptr;
}

void CMinimap::RemoveBlipsFromAllGroups(CMapBlip::EBlipType type)
{
    for (unsigned int i = 0; i < muNumGroups; ++i)
    {
        CBlipGroupListener* record = mapGroups[i];
        if (muNumBlips > 0 && record->GetGroup())
            _removeGroupMemberBlips(type, record->GetGroup());
        record->Set(nullptr, nullptr, CMapBlip::LOCATION, false);
        mabGroupUsed[record - maGroupPool] = false;
        mapGroups[i] = nullptr;
    }
    muNumGroups = 0;
}

// ---- frame ----

bool CMinimap::_playerView(Qorv::Vector3& pos, Qorv::Vector3& forward, CPlayer::EAvatarMode& mode) const
{
    // The outputs are written only when the result is true, so callers must test it before using
    // them.
    if (miPlayerIndex < 0 || miPlayerIndex >= CPlayerManager::kMaxLocalPlayers)
        return false;
    const CLocalPlayer* player = CPlayerManager::smapLocalPlayerList[miPlayerIndex];
    if (!player)
        return false;
    pos = player->GetCharacterPos();
    const CView* view = player->GetView();
    forward = view ? view->GetForwardRef() : Qorv::Vector3(0.0f, 0.0f, 1.0f);
    mode = player->GetAvatarMode();
    return true;
}

void CMinimap::PreCollideUpdate(float dt)
{
    if (mbHidden)
        return;
    Qorv::Vector3 pos;
    Qorv::Vector3 forward;
    CPlayer::EAvatarMode mode = CPlayer::kAvatarModeNone;
    if (_playerView(pos, forward, mode))
        UpdateBlips(dt, pos, forward, mode);
}

void CMinimap::UpdateBlips(float dt, const Qorv::Vector3& pos, const Qorv::Vector3& forward, CPlayer::EAvatarMode mode)
{
    const Qorv::Vector3 heading = minimapHeading(forward);
    for (unsigned int i = 0; i < muNumBlips;)
    {
        CMapBlip& blip = *mapBlips[i];
        if (_updateBlip(dt, blip, pos, heading, mode))
        {
            ++i;
            continue;
        }
        // The expired blip leaves the list; the next one moves into its place.
        _removeBlips(blip.meType, blip.mpObject);
    }
}

void CMinimap::_takeMode(CPlayer::EAvatarMode mode)
{
    meCurrentMode = mode;
    const bool ufo = mode == CPlayer::kAvatarModeUfo;
    mfCurrentInsideRange = ufo ? mfInsideRangeUfo : mfInsideRangeGround;
    mfCurrentEnemyRange = ufo ? mfEnemyRangeUfo : mfEnemyRangeGround;
    // Map units per world unit inside the range: radius 100 over a range of 50 gives 2. A range of
    // 0 avoids the division, and _updateBlip then puts blips on the rim.
    mfCurrentScale = mfCurrentInsideRange > 0.0f ? mfRadius / mfCurrentInsideRange : 0.0f;
}

// Returns false only when a temporary blip's fade has run out; UpdateBlips then removes it.
// Distance and direction use x and z alone, so height does not matter.
bool CMinimap::_updateBlip(float dt, CMapBlip& blip, const Qorv::Vector3& pos, const Qorv::Vector3& heading,
                           CPlayer::EAvatarMode mode)
{
    if (mode != meCurrentMode)
        _takeMode(mode);
    if (blip.mpObject)
        blip.mpObject->GetProvidedPos(blip.mPos);
    CHudSprite* sprite = blip.mpSprite;
    const float dx = blip.mPos.x - pos.x;
    const float dz = blip.mPos.z - pos.z;
    const float d = std::sqrt(dx * dx + dz * dz);
    // Keeps a tiny d out of the mfRadius / d below.
    if (d <= kCentreDistance)
    {
        if (sprite)
            sprite->SetPosition(0.0f, 0.0f);
        return true;
    }
    if (blip.meType == CMapBlip::ENEMY)
    {
        const bool inRange = blip.mbAlwaysShow || d + kEnemyRangeMargin <= mfCurrentEnemyRange;
        if (sprite && inRange != sprite->IsEnabled())
        {
            if (inRange)
                sprite->Enable();
            else
                sprite->Disable();
        }
        if (!inRange)
            return true;
    }
    if (blip.meType == CMapBlip::LANDING_ZONE && sprite)
    {
        // No inside range puts every landing zone beyond its fade.
        const float r = mfCurrentInsideRange > 0.0f ? d / mfCurrentInsideRange : INFINITY;
        int alpha = 0;
        // The two comparisons also guard the division, which is reached only with r above begin
        // and below end. With begin 1 and end 2, an r of 1.5 gives alpha 127.
        if (r <= mfLZFadeBegin)
            alpha = 255;
        else if (r < mfLZFadeEnd)
            alpha = static_cast<int>(255.0f * (1.0f - (r - mfLZFadeBegin) / (mfLZFadeEnd - mfLZFadeBegin)));
        sprite->SetColor(minimapWhite(alpha));
    }
    // Beyond the range the blip sits on the rim: with radius 100 and d 200, s is 0.5 and the
    // offset is 100 long. Inside it the scale is linear, and both agree at the range itself.
    const float s = d >= mfCurrentInsideRange ? mfRadius / d : mfCurrentScale;
    const float hx = heading.x;
    const float hz = heading.z;
    // Splits the offset into the parts across and along the heading. For heading (0, 0, 1), an
    // object 10 ahead at s 2 lands at (0, -20).
    if (sprite)
        sprite->SetPosition((dz * hx - dx * hz) * s, -(dx * hx + dz * hz) * s);

    // Sustain above 0 is the opaque phase, exactly 0 the fade, and below 0 a permanent blip that
    // skips both branches.
    if (blip.mfSustainLeft > 0.0f)
    {
        blip.mfSustainLeft -= dt;
        if (blip.mfSustainLeft <= 0.0f)
        {
            // The overshoot comes off the fade.
            blip.mfReleaseLeft = blip.mfReleaseDuration + blip.mfSustainLeft;
            // Set to exactly 0, since the negative overshoot would read as permanent. With 0.02
            // left, dt 0.05 and a release of 2, the fade starts at 1.97.
            blip.mfSustainLeft = 0.0f;
            if (blip.mfReleaseLeft <= 0.0f)
                return false;
        }
    }
    else if (blip.mfSustainLeft == 0.0f)
    {
        blip.mfReleaseLeft -= dt;
        if (blip.mfReleaseLeft <= 0.0f)
            return false;
        // Alpha follows the share of the fade that remains: 1 second of 2 gives 127. This colour
        // replaces the landing-zone alpha set earlier in the same update.
        float left = blip.mfReleaseDuration > 0.0f ? blip.mfReleaseLeft / blip.mfReleaseDuration : 0.0f;
        left = left < 0.0f ? 0.0f : (left > 1.0f ? 1.0f : left);
        if (sprite)
            sprite->SetColor(minimapWhite(static_cast<int>(255.0f * left)));
    }
    return true;
}
