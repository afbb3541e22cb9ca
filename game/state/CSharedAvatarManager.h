#pragma once
// The avatars the local players share: the level's one saucer "UFO" and one
// mech "Gorbo", made when the players are and destroyed with them, and the
// two permissions that say whether the alien may switch to either.
//
// The instance is one static object, so that every user may ask it at any
// time; between Shutdown and Init it simply holds no avatars. A saucer or
// mech registered through SetUfo/SetGorbo stands in for the made one: Init
// makes only what is missing and Shutdown destroys only what Init made.
//
// The instance, the getters and the permissions are defined in
// state/CSharedAvatarManagerData.cpp, as every room asks them; making the
// avatars and changing the permissions with the vehicles.
#include <cstdint>

class CGameObject;
class CGameOidGorbo;
class CGameOidLocalAvatar;
class CGameOidUfo;

class CSharedAvatarManager
{
public:
    enum : uint8_t
    {
        kFlagSwitchToUfoAllowed = 0x80,
        kFlagSwitchToGorboAllowed = 0x40,
    };

    static CSharedAvatarManager* Instance() { return &sInstance; }
    // Both permissions granted; makes the saucer (unless switched off) and
    // the mech, enabled and registered under their names.
    static void Init();
    // Destroys what Init made (deferred while the object lists are locked).
    static void Shutdown();

    // Null when not made, or once the object has been destroyed elsewhere.
    CGameOidUfo* GetUfo() const;
    CGameOidGorbo* GetGorbo() const;
    // The same, as the rooms below the vehicles see them.
    CGameOidLocalAvatar* GetUfoAvatar() const;
    CGameOidLocalAvatar* GetGorboAvatar() const;
    // Registers a saucer or mech made elsewhere (null: none). A made one it
    // replaces is destroyed.
    void SetUfo(CGameOidUfo* ufo);
    void SetGorbo(CGameOidGorbo* gorbo);

    // The permission, once the inventory has the avatar unlocked; the debug
    // switches grant it regardless.
    bool IsSwitchToUfoAllowed() const;
    bool IsSwitchToGorboAllowed() const;
    // In a one-player game the player's current avatar then redraws its
    // minimap, which shows or hides the landing marker.
    void SetSwitchToUfoAllowed(bool allowed);
    void SetSwitchToGorboAllowed(bool allowed);
    uint8_t GetFlags() const { return muFlags; }

    // Debug switches: whether Init makes a saucer (on by default), and
    // whether the switches are allowed whatever the flags and unlocks say
    // (off by default). They are the ini's "otherenableUFO",
    // "cheatalwaysallowufo" and "cheatalwaysallowgorbo".
    static void SetUfoEnabled(bool enabled);
    static bool IsUfoEnabled();
    static void SetAlwaysAllowUfo(bool allow);
    static void SetAlwaysAllowGorbo(bool allow);

private:
    void _setFlag(uint8_t flag, bool allowed);

    // Each avatar with its handle, to notice a destruction elsewhere, and
    // whether Init made it. The avatar as a game object and as a local avatar
    // are kept beside it, so the getters need not see the avatar classes.
    CGameOidUfo* mpUfo = nullptr;
    CGameOidGorbo* mpGorbo = nullptr;
    CGameObject* mpUfoObject = nullptr;
    CGameObject* mpGorboObject = nullptr;
    CGameOidLocalAvatar* mpUfoAvatar = nullptr;
    CGameOidLocalAvatar* mpGorboAvatar = nullptr;
    uint32_t muUfoHandle = 0;
    uint32_t muGorboHandle = 0;
    bool mbOwnsUfo = false;
    bool mbOwnsGorbo = false;
    uint8_t muFlags = kFlagSwitchToUfoAllowed | kFlagSwitchToGorboAllowed;

    static CSharedAvatarManager sInstance;
};
