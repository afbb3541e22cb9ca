#pragma once
// The psychokinesis menu, one per local player: while the alien holds a
// target in psychokinesis target mode it opens beside the target on the
// screen, and its ring (the shell's "pk_menu_selector") writes the chosen
// value here; the alien applies it when the PK button is let go. It keeps the
// target's screen point, clamped to its limits, and asks to close when the
// target is lost; a cutscene closes it with the choice reset to cancel.
// Placed once in the HUD stream; the second player's copy is cloned.
#include "engine/core/math/Vector3.h"
#include "game/hud/CSplitFlashMenu.h"

class CZethPKMenuWii : public CSplitFlashMenu
{
public:
    static constexpr int kNumInstances = 2;
    static constexpr unsigned int kPageNameSize = 32; // characters with the terminator

    // The values the ring writes, read by the alien.
    enum ESelectedValue : int
    {
        kValueCancel = 0,
        kValueCancelEntry = 1,
        kValueCarry = 2,
        kValueBodySnatch = 3,
        kValueHypnotise = 4,
        kValueExtract = 5,
        kValueTransmogrify = 6,
    };

    // Entered as player 0's menu.
    CZethPKMenuWii();
    // Entered as the player's menu (players 0 and 1).
    explicit CZethPKMenuWii(int player);
    // Leaves the table when it is the entry there.
    ~CZethPKMenuWii() override;

    QORV_PLACEABLE_CLASS(CZethPKMenuWii)
    QORV_CLASS_PROPERTY_LIST(CZethPKMenuWii)

    // The player's menu, or null.
    static CZethPKMenuWii* GetInstance(int player);

    // Where the ring is drawn: x right and z up from the screen's centre (1 an edge).
    Qorv::Vector3* GetTargetPoint() { return &mTargetPoint; }
    const Qorv::Vector3& GetTargetPoint() const { return mTargetPoint; }
    // The ring's highlight moved: the cursor sound.
    void OnCurrentIndexChanged();
    int GetSelectedValue() const { return miSelectedValue; }
    void SetSelectedValue(int value) { miSelectedValue = value; }
    bool IsCloseRequested() const { return mbCloseRequest; }
    bool IsHumanPage() const { return mbHumanPage; }
    const char* GetHumanPageName() const { return macHumanPageName; }
    const char* GetObjectPageName() const { return macObjectPageName; }
    float GetScreenXMin() const { return mfScreenXMin; }
    float GetScreenXMax() const { return mfScreenXMax; }
    float GetScreenYMin() const { return mfScreenYMin; }
    float GetScreenYMax() const { return mfScreenYMax; }

    // While open: follows the target's screen point; closes for a cutscene.
    void PerFrameUpdate(float dt) override;

protected:
    // The menu's step, then the enter sound, choice cancel and the page for the target's kind.
    void _onEnable() override;
    // The menu's step, then the exit sound.
    void _onDisable() override;
    // The choice goes back to cancel.
    void _onDeactivate() override;
    CSplitFlashMenu* _newForClone(int player) const override;
    // The split menu's copy step, then the screen limits and the page names.
    void _cloneData(CSplitFlashMenu* copy) const override;

private:
    void _enter(int player);

    int miSelectedValue = kValueCancel;
    Qorv::Vector3 mTargetPoint{0.0f, 0.0f, 0.0f};
    float mfScreenXMin = -0.4f;
    float mfScreenXMax = 0.4f;
    float mfScreenYMin = -0.5f;
    float mfScreenYMax = 0.5f;
    bool mbHumanPage = false;
    bool mbCloseRequest = false;
    char macHumanPageName[kPageNameSize] = "pk_human";
    char macObjectPageName[kPageNameSize] = "pk_object";

    static CZethPKMenuWii* spaInstances[kNumInstances];
};
