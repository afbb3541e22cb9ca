#pragma once
// A player's radar on the HUD. A least body: it keeps which objects carry a
// blip of which type (so the callers' choices can be read back) and logs its
// calls to the call trace; nothing is drawn yet. It listens to every object it
// tracks, so a destroyed object loses its blips.
#include <cstdint>

#include "framework/object/CLocatableListener.h"

class CLocatable;
class CObGroup;

class CMapBlip
{
public:
    enum EBlipType : int
    {
        LOCATION = 0,
        ENEMY = 1,
        SAUCER = 2,
        MISSION = 3,
        SIDE_MISSION = 4,
        GORBO = 5,
        LANDING_ZONE = 6,
        BOSS = 7,
        ALLY = 8,
        ENEMYSHOT = 9,
        P1_BEACON = 10,
        NEUTRAL_BEACON = 11,
        P2_BEACON = 12,
        ANY = 13, // removals only: every type
    };
    static constexpr int kNumTypes = 13;

    // The script name's type (exact match with "LOCATION" .. "P2_BEACON"); -1
    // for null or any other name.
    static int GetBlipTypeFromName(const char* name);

    EBlipType meType = LOCATION;
    CLocatable* mpObject = nullptr;
    bool mbAlwaysShow = false;
};

class CMinimap : public CLocatableListener
{
public:
    static constexpr unsigned int kMaxBlips = 100;

    CMinimap() = default;
    CMinimap(const CMinimap&) = delete;
    CMinimap& operator=(const CMinimap&) = delete;
    // Stops listening to the objects it still tracks.
    ~CMinimap();

    void SetPlayerIndex(int player) { miPlayerIndex = player; }
    int GetPlayerIndex() const { return miPlayerIndex; }

    // Nothing when obj already has a blip of the type, for ANY or a type out
    // of range, for a null object or once the 100 blips are used.
    void AddBlip(CMapBlip::EBlipType type, CLocatable* obj, bool alwaysShow);
    // Every blip of obj of the type (ANY: of every type).
    void RemoveBlip(CMapBlip::EBlipType type, CLocatable* obj);
    bool ContainsBlip(CMapBlip::EBlipType type, const CLocatable* obj) const;
    // A blip of the type for every member of the group that is a locatable,
    // as AddBlip; the group's later members are not followed yet.
    void AddBlipsToGroup(CMapBlip::EBlipType type, CObGroup* group, bool alwaysShow);
    // RemoveBlip for every locatable member of the group.
    void RemoveBlipsFromGroup(CMapBlip::EBlipType type, CObGroup* group);
    // The always-show flag of obj's first ENEMY blip, when it has one.
    void SetAlwaysShow(CLocatable* obj, bool on);
    void Clear();
    unsigned int GetNumBlips() const { return muNumBlips; }
    const CMapBlip& GetBlip(unsigned int index) const { return maBlips[index]; }

    void OnLocatableDestroyed(CLocatable* locatable) override;

    // A blip that shows for sustain seconds and fades over release (shooters
    // flash this way). Least body: the call is traced and counted.
    void AddTemporaryBlip(CMapBlip::EBlipType type, float sustain, float release, CLocatable* obj, bool alwaysShow);
    unsigned int GetTemporaryBlipCount() const { return muTemporaryBlips; }
    float GetTemporaryBlipSustainTime() const { return mfTemporarySustain; }
    float GetTemporaryBlipReleaseTime() const { return mfTemporaryRelease; }

private:
    bool _tracks(const CLocatable* obj) const;
    // Drops the blips matching; true when any went.
    bool _remove(CMapBlip::EBlipType type, const CLocatable* obj);

    CMapBlip maBlips[kMaxBlips];
    unsigned int muNumBlips = 0;
    int miPlayerIndex = 0;
    unsigned int muTemporaryBlips = 0;
    float mfTemporarySustain = 1.0f;
    float mfTemporaryRelease = 0.5f;
};
