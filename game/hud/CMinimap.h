#pragma once
// A player's radar on the HUD, a placed object of the HUD stream ("Minimap",
// "Minimap2"). Its blips are small sprites on "Minimap Hud Element" for the
// objects it tracks, placed about the centre by their ground offset from the
// player's avatar and turned with the view so that ahead is up; near blips to
// scale, far ones on the rim. Enemy blips show only within a range, landing
// zones fade with distance, temporary blips stay opaque for a while and fade
// out. It can follow object groups, giving joining members blips. Blips and
// group records come from fixed pools (100 and 16). It listens to every
// object it holds a blip of, exactly while it holds one. Main thread only.
#include <cstdint>

#include "engine/core/math/Vector3.h"
#include "framework/hud/CHudElement.h"
#include "framework/hud/CHudRef.h"
#include "framework/hud/CHudSprite.h"
#include "framework/object/CLocatableListener.h"
#include "framework/object/CNamedObject.h"
#include "framework/object/PlaceableClass.h"
#include "framework/update/CUpdateObject.h"
#include "framework/windows/CSpriteBank.h"
#include "game/hud/CBlipGroupListener.h"
#include "game/hud/CMapBlip.h"
#include "game/state/CPlayer.h"

class CHudElement;
class CHudSprite;
class CLocatable;
class CObGroup;
class CSpriteBank;

class CMinimap : public CNamedObject, public CUpdateObject, public CLocatableListener
{
public:
    static constexpr unsigned int kMaxBlips = 100;
    static constexpr unsigned int kMaxGroups = 16;
    // Closer than this a blip sits on the centre.
    static constexpr float kCentreDistance = 0.0001f;
    // Enemies this much inside the display range already drop off.
    static constexpr float kEnemyRangeMargin = 2.0f;

    CMinimap();
    ~CMinimap() override;

    QORV_PLACEABLE_CLASS(CMinimap)
    QORV_CLASS_PROPERTY_LIST(CMinimap)

    void SetPlayerIndex(int player) { miPlayerIndex = player; }
    int GetPlayerIndex() const { return miPlayerIndex; }

    // Nothing when obj already has a blip of the type, for ANY or a type out
    // of range, for a null object or once the 100 blips are used.
    void AddBlip(CMapBlip::EBlipType type, CLocatable* obj, bool alwaysShow);
    // A blip that stays opaque for sustain seconds and fades over release;
    // one already there restarts when temporary and is kept when permanent.
    void AddTemporaryBlip(CMapBlip::EBlipType type, float sustain, float release, CLocatable* obj, bool alwaysShow);
    bool ContainsBlip(CMapBlip::EBlipType type, const CLocatable* obj) const;
    // Every blip of obj of the type (ANY: of every type).
    void RemoveBlip(CMapBlip::EBlipType type, CLocatable* obj);
    // The always-show flag of obj's first ENEMY blip, when it has one; an
    // AI human keeps the mark itself too (through the HUD's reader).
    void SetAlwaysShow(CLocatable* obj, bool on);
    // Every blip and every group record.
    void Clear();
    // Blips for the group's locatable members now and, while fewer than 16
    // groups are followed, for those that join later.
    void AddBlipsToGroup(CMapBlip::EBlipType type, CObGroup* group, bool alwaysShow);
    void RemoveBlipsFromGroup(CMapBlip::EBlipType type, CObGroup* group);
    void RemoveBlipsFromAllGroups(CMapBlip::EBlipType type);

    static float GetFadeDurationSustain() { return sfFadeDurationSustain; }
    static float GetFadeDurationRelease() { return sfFadeDurationRelease; }

    void PreCollideUpdate(float dt) override;
    void PerFrameUpdate(float) override {}
    void OnLocatableDestroyed(CLocatable* locatable) override;

    // Places every blip as seen from pos looking along forward in the avatar
    // mode; expired temporary blips go.
    void UpdateBlips(float dt, const Qorv::Vector3& pos, const Qorv::Vector3& forward, CPlayer::EAvatarMode mode);

    unsigned int GetNumBlips() const { return muNumBlips; }
    const CMapBlip& GetBlip(unsigned int index) const { return *mapBlips[index]; }
    unsigned int GetNumGroups() const { return muNumGroups; }
    const CBlipGroupListener& GetGroup(unsigned int index) const { return *mapGroups[index]; }
    float GetRadius() const { return mfRadius; }
    float GetInsideRange() const { return mfCurrentInsideRange; }
    float GetEnemyDisplayRange() const { return mfCurrentEnemyRange; }
    bool IsHidden() const { return mbHidden; }
    CHudElement* GetHudElement() const { return mElement.Get(); }
    CHudSprite* GetMinimapSprite() const { return mMinimapSprite.Get(); }
    // The element, disc and bank for a minimap made in code; the radius follows at init.
    void SetHudObjects(CHudElement* element, CHudSprite* sprite, CSpriteBank* blipBank);
    void SetBlipLook(CMapBlip::EBlipType type, int index, int layer, float scale);

    // Read ranges, for code that makes a minimap without a stream.
    void SetRanges(float insideGround, float insideUfo, float enemyGround, float enemyUfo)
    {
        mfInsideRangeGround = insideGround;
        mfInsideRangeUfo = insideUfo;
        mfEnemyRangeGround = enemyGround;
        mfEnemyRangeUfo = enemyUfo;
        meCurrentMode = CPlayer::kAvatarModeNone;
    }
    void SetLandingZoneFade(float begin, float end)
    {
        mfLZFadeBegin = begin;
        mfLZFadeEnd = end;
    }
    void SetRadius(float radius)
    {
        mfRadius = radius;
        meCurrentMode = CPlayer::kAvatarModeNone;
    }

protected:
    uint32_t _onLink() override;
    uint32_t _onInit() override;
    void _onEnable() override;
    void _onDisable() override;

private:
    // A blip from the pool at the back of the list, with its sprite; null
    // for ANY or when the pool is used up.
    CMapBlip* _addBlip(CMapBlip::EBlipType type);
    CMapBlip* _find(CMapBlip::EBlipType type, const CLocatable* obj) const;
    bool _tracks(const CLocatable* obj) const;
    // Destroys the matching blips (ANY: every type); true when any went.
    bool _destroyBlips(CMapBlip::EBlipType type, const CLocatable* obj);
    // _destroyBlips, then leaves obj's listener list once it has no blip left.
    void _removeBlips(CMapBlip::EBlipType type, CLocatable* obj);
    void _removeGroupMemberBlips(CMapBlip::EBlipType type, CObGroup* group);
    // False when the blip expired (the caller removes it). The heading is the
    // view's, on the ground and normalised.
    bool _updateBlip(float dt, CMapBlip& blip, const Qorv::Vector3& pos, const Qorv::Vector3& heading,
                     CPlayer::EAvatarMode mode);
    void _takeMode(CPlayer::EAvatarMode mode);
    bool _playerView(Qorv::Vector3& pos, Qorv::Vector3& forward, CPlayer::EAvatarMode& mode) const;
    int _findGroup(const CObGroup* group) const;

    // Read.
    void* mpElementRef = nullptr;      // "Minimap Hud Element"
    void* mpSpriteRef = nullptr;       // "Minimap Sprite"
    void* mpBlipBankRef = nullptr;     // "Blip Sprite Bank"
    float mfInsideRangeGround = 30.0f; // "Inside Range (Ground)"
    float mfInsideRangeUfo = 80.0f;    // "Inside Range (UFO)"
    float mfEnemyRangeGround = 50.0f;  // "Max Enemy Display Range (Ground)"
    float mfEnemyRangeUfo = 100.0f;    // "Max Enemy Display Range (UFO)"
    int maiBlipIndex[CMapBlip::kNumTypes];
    int maiBlipLayer[CMapBlip::kNumTypes];
    float mafBlipScale[CMapBlip::kNumTypes];
    float mfLZFadeBegin = 1.0f; // multiples of the inside range
    float mfLZFadeEnd = 2.0f;

    static float sfRadiusTweak;         // "Minimap Radius Tweak", pixels
    static float sfFadeDurationSustain; // "Fade Begin Timer", seconds
    static float sfFadeDurationRelease; // "Fade Duration", seconds

    CHudRef<CHudElement> mElement;
    CHudRef<CHudSprite> mMinimapSprite;
    CHudRef<CSpriteBank> mBlipBank;
    int miPlayerIndex = 0;
    float mfRadius = 0.0f;
    CPlayer::EAvatarMode meCurrentMode = CPlayer::kAvatarModeNone;
    float mfCurrentInsideRange = 0.0f;
    float mfCurrentEnemyRange = 0.0f;
    float mfCurrentScale = 0.0f; // pixels per world unit
    bool mbHidden = false;

    CMapBlip maBlipPool[kMaxBlips];
    bool mabBlipUsed[kMaxBlips] = {};
    CMapBlip* mapBlips[kMaxBlips] = {}; // in list order
    unsigned int muNumBlips = 0;
    CBlipGroupListener maGroupPool[kMaxGroups];
    bool mabGroupUsed[kMaxGroups] = {};
    CBlipGroupListener* mapGroups[kMaxGroups] = {}; // removal moves the last into the gap
    unsigned int muNumGroups = 0;
};
