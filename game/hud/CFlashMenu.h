#pragma once
// The base of every menu that opens over the running game. A flash menu owns
// nothing drawn: it drives one placed shell object and decides when it runs,
// for which controller, on which part of the screen, with which font, and how
// long its input is dropped after each opening. Open means: the active bit
// set, the game object and its shell object enabled, the update object
// listed, the player's reticule blocked; closing undoes each. Enabling may
// be deferred to the end of the frame; the active bit changes at once.
// Main thread only.
#include "framework/object/CNamedObject.h"
#include "framework/object/PlaceableClass.h"
#include "framework/update/CUpdateObject.h"

#include <cstdint>

class CShellObject;

class CFlashMenu : public CNamedObject, public CUpdateObject
{
public:
    static constexpr unsigned kFontNameSize = 32; // characters with the terminator
    static constexpr float kDefaultIgnoreInputDelay = 1.0f;

    // Controller 0, view id -1 (all bits set).
    CFlashMenu();
    // The player is both the controller id and the view id.
    explicit CFlashMenu(int player);
    ~CFlashMenu() override;

    QORV_RUNTIME_CLASS(CFlashMenu)
    QORV_CLASS_PROPERTY_LIST(CFlashMenu)

    // Opens or closes the menu; nothing happens when the state does not change.
    void SetActive(bool open);
    // The menu's active bit (not the update list's).
    bool IsActive() const { return (muMenuFlags & kMenuFlagActive) != 0; }
    // Taken by the shell object at the next opening; owners set them right before SetActive(true).
    void SetController(int id) { miControllerId = id; }
    void SetViewID(unsigned int id) { muViewId = id; }
    int GetController() const { return miControllerId; }
    unsigned int GetViewID() const { return muViewId; }

    // Null without one, or once it is gone.
    CShellObject* GetShellObject() const;
    void SetShellObject(CShellObject* shell);
    const char* GetFontName() const { return macFontName; }
    // Cut to kFontNameSize - 1 characters; null empties it.
    void SetFontName(const char* name);
    float GetIgnoreInputDelay() const { return mfIgnoreInputDelay; }
    void SetIgnoreInputDelay(float seconds) { mfIgnoreInputDelay = seconds; }

    void PerFrameUpdate(float) override {}

protected:
    enum : uint32_t
    {
        kMenuFlagActive = 1,
    };

    // Subclass hooks of opening and closing, before the game object changes.
    virtual void _onActivate() {}
    virtual void _onDeactivate() {}
    // The whole logical screen.
    virtual void _setupPort();

    void _onEnable() override;
    void _onDisable() override;
    // Fails when the shell-object reference names no shell object.
    uint32_t _onLink() override;
    uint32_t _onInit() override;

    int miControllerId = 0;
    unsigned int muViewId = ~0u;
    float mfIgnoreInputDelay = kDefaultIgnoreInputDelay;
    char macFontName[kFontNameSize] = {};
    void* mpShellObjectRef = nullptr; // the instance property, until link

private:
    uint32_t muMenuFlags = 0;
    uint32_t muShellHandle = 0; // the shell object's handle: it is checked at every use
};
