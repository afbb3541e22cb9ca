#pragma once
// A mission's objectives: up to 8, each with up to 6 sub-objectives, named by
// string-table keys and set active, complete or failed by the mission script.
// It builds the objective text (description, then every active objective and
// its active sub-objectives), announces completed objectives, and queues these
// messages for the shared window "TextWindow_MissionTexts", one a rendered
// frame. It marks targets with beacons, singly or for every member of a
// group, optionally showing only the one closest to the first local player.
// The 56 name properties are bound to one class-wide table: a record that
// leaves one out keeps the name read last. Main thread only.
#include <cstdint>

#include "framework/object/CLocatableListener.h"
#include "framework/object/CNamedObject.h"
#include "framework/object/PlaceableClass.h"
#include "framework/update/CUpdateObject.h"
#include "game/missions/CBeaconGroupListener.h"

class CLocatable;
class CMeshArchetype;
class CObGroup;
class CObjectiveBeacon;
class CSoundArchetype;
class CTextWindow;

class CObjectiveManager : public CNamedObject, public CUpdateObject, public CLocatableListener
{
public:
    static constexpr unsigned int kMaxObjectives = 8;
    static constexpr unsigned int kMaxSubObjectives = 6;
    static constexpr unsigned int kNameSize = 32;
    static constexpr unsigned int kTextSize = 1024; // characters, terminator included
    static constexpr unsigned int kMaxBeacons = 60;
    static constexpr unsigned int kMaxGroupListeners = 16;
    static constexpr float kAnnounceSeconds = 5.0f;
    static constexpr float kClosestBeaconRangeSq = 1000000.0f; // 1,000 units
    static constexpr const char* kWindowName = "TextWindow_MissionTexts";

    CObjectiveManager();
    ~CObjectiveManager() override;

    QORV_PLACEABLE_CLASS(CObjectiveManager)
    QORV_CLASS_PROPERTY_LIST(CObjectiveManager)

    // Objective i's name, then its six sub-objectives', for each of the 8 (class-wide).
    static char sacNames[kMaxObjectives][1 + kMaxSubObjectives][kNameSize];

    // ---- States: an index out of range changes nothing and answers false ----
    void SetObjectiveActive(unsigned int i);
    void SetObjectiveComplete(unsigned int i, bool announce);
    void SetObjectiveFailed(unsigned int i);
    bool IsObjectiveActive(unsigned int i) const;
    bool IsObjectiveComplete(unsigned int i) const;
    bool IsObjectiveFailed(unsigned int i) const;
    void SetSubObjectiveActive(unsigned int i, unsigned int j);
    void SetSubObjectiveComplete(unsigned int i, unsigned int j);
    void SetSubObjectiveFailed(unsigned int i, unsigned int j);
    bool IsSubObjectiveActive(unsigned int i, unsigned int j) const;
    bool IsSubObjectiveComplete(unsigned int i, unsigned int j) const;
    bool IsSubObjectiveFailed(unsigned int i, unsigned int j) const;
    unsigned int GetObjectiveCount() const { return muObjectiveCount; }

    // ---- Texts and display ----
    // The tag's text; null or a tag no table holds clears it.
    void SetMissionDescription(const char* tag);
    // Queues the objective text for the display window (seconds <= 0: until
    // hidden) unless it is empty, then plays the update sound once.
    void DisplayObjectives(float seconds);
    void HideObjectives();
    // Builds and returns the text (the pause menu shows it).
    const unsigned short* GetObjectiveText();
    // Removes every beacon; the mission manager's exit calls it.
    void Clear() { ClearBeacons(); }
    unsigned int GetQueuedMessageCount() const { return muQueued; }
    // Debug output at a run's end: the display window's text while it shows,
    // escaped onto one line (a run in another process is checked by it).
    void LogRunEnd() const;

    // ---- Beacons ----
    void AddBeacon(CLocatable* target);
    void RemoveBeacon(CLocatable* target);
    void ClearBeacons();
    void SetShowClosestBeaconOnly(bool on);
    void AddBeaconsToGroup(CObGroup* group);
    void RemoveBeaconsFromGroup(CObGroup* group);
    void RemoveBeaconsFromAllGroups();
    // A group with beacons was destroyed (its listener calls this).
    void GroupDestroyed(CBeaconGroupListener* listener);
    // The beacon of the target; null when it has none.
    const CObjectiveBeacon* FindBeacon(const CLocatable* target) const;
    unsigned int GetBeaconCount() const;
    unsigned int GetGroupListenerCount() const { return muGroupListeners; }

    void PerFrameUpdate(float dt) override;
    void OnLocatableDestroyed(CLocatable* target) override;

protected:
    uint32_t _onPostStuff() override;
    uint32_t _onInit() override;
    uint32_t _onLink() override;

private:
    struct SObjective
    {
        const unsigned short* mpName = nullptr;
        const unsigned short* mapSubNames[kMaxSubObjectives] = {};
        uint32_t muState = 0;
    };
    struct SObjectiveMessage
    {
        uint32_t muWindow; // handle
        unsigned short maText[kTextSize];
        float mfSeconds;
        SObjectiveMessage* mpNext;
    };

    void _setState(unsigned int i, int sub, unsigned int state);
    bool _hasState(unsigned int i, int sub, unsigned int state) const;
    void _constructObjectiveText();
    // The window of a role; null when it was missing or has gone.
    static CTextWindow* _window(uint32_t handle);
    void _queueMessage(uint32_t window, const unsigned short* text, const unsigned short* more, float seconds);
    bool _removeBeacon(CLocatable* target);
    void _showClosestBeacon();
    void _removeGroupListener(unsigned int index);

    unsigned int muObjectiveCount = 0;
    SObjective maObjectives[kMaxObjectives];
    const unsigned short* mpNewline = nullptr;
    const unsigned short* mpTab = nullptr;
    const unsigned short* mpCompletion = nullptr;
    // Handles of the three roles' window (all "TextWindow_MissionTexts"); 0: none.
    uint32_t muCompletionWindow = 0;
    uint32_t muDisplayWindow = 0;
    uint32_t muPauseWindow = 0;
    const unsigned short* mpDescription = nullptr;
    unsigned short maText[kTextSize];
    SObjectiveMessage* mpQueueHead = nullptr;
    SObjectiveMessage* mpQueueTail = nullptr;
    unsigned int muQueued = 0;
    CBeaconGroupListener maGroupListeners[kMaxGroupListeners];
    unsigned int muGroupListeners = 0;
    CObjectiveBeacon* mapBeacons[kMaxBeacons] = {};
    void* mpBeaconArchetypeObject = nullptr; // "Mesh Archetype for Beacons", as read
    void* mpUpdateSoundObject = nullptr;     // "Update Sound Ref", as read
    CMeshArchetype* mpBeaconArchetype = nullptr;
    CSoundArchetype* mpUpdateSound = nullptr;
    bool mbShowClosestOnly = false;
    bool mbBeaconShown = false;
};
