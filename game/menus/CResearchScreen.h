#pragma once
// The shell kind "research_screen": the research (upgrade) menu's screen. It
// shows one upgradeable of a group at a time with its upgrade sets (up to
// three) and their levels (up to three), the selected level's description
// and what researching it requires, all as global shell variables the shell
// data draws. The research itself is the inventory's.
#include <cstdint>

#include "engine/shell/Objects.h"
#include "engine/shell/Variable.h"

class CResearchScreen : public Qorv::Shell::Sequence
{
public:
    enum EUpgradeGroup : int
    {
        kGroupZeth = 0,   // upgradeables 0-11
        kGroupSaucer = 1, // 12-18, once the saucer is unlocked
        kGroupMech = 2,   // 19-22, once the mech is unlocked
    };
    enum EArrowState : int
    {
        kArrowIdle = 1,
        kArrowShown = 2,
        kArrowHighlighted = 3,
    };
    static constexpr int kSets = 3;
    static constexpr int kLevels = 3;
    static constexpr int kLines = 6;
    static constexpr int kNoIcon = 27;
    static constexpr int kMaxPlayers = 4;

    CResearchScreen();
    ~CResearchScreen() override;

    // The screen registered for the player (only player 0 has one), or null.
    static CResearchScreen* GetInstance(int player);

    int Init() override;
    void Update(float dt) override;
    void SetSequenceVariables(Qorv::Shell::VariableDictionary&) override {}
    void SetInstanceVariables(Qorv::Shell::VariableDictionary&) override {}
    int ExecuteCommand(const char* name, int argc, const char* const* argv) override;

    // Makes the group's first upgradeable current; a value outside the
    // groups is kept and changes nothing else.
    void SetUpgradeGroup(EUpgradeGroup group);

    int GetUpgradeable() const { return miUpgradeable; }
    int GetSet() const { return muSet; }
    int GetLevel() const { return muLevel; }
    bool IsTitleSelected() const { return mbTitleSelected; }
    bool HasFocus() const { return mbHasFocus; }

    // "mm:ss", at least two digits of minutes, within 16 characters.
    static void FormatMinutesSeconds(unsigned int seconds, char* out, unsigned int size);

protected:
    Object* _newForClone() const override { return new CResearchScreen; }

private:
    void _bindVariables();
    void _changeUpgradeable(int delta);
    void _changeLevel(int delta);
    void _changeSet(int delta);
    void _selectSetLevel(int set, int level, bool forced);
    void _setArrows(int left, int right);
    void _publish();
    void _publishRequirements(bool unlocked);
    void _publishSets(bool unlocked);
    void _publishHints();
    bool _isUnlocked() const;

    int miUpgradeable = 4;
    uint16_t muSet = 0;
    uint16_t muLevel = 1;
    int miGroup = kGroupZeth;
    bool mbTitleSelected = false;
    bool mbHasFocus = false;
    int miLeftArrow = kArrowIdle;
    int miRightArrow = kArrowIdle;

    Qorv::Shell::Variable mTitleSelect, mArrowL, mArrowR, mPortrait, mUpgradeName, mCurSetName, mDescText;
    Qorv::Shell::Variable maSetName[kSets];
    Qorv::Shell::Variable maSetSlider[kSets];
    Qorv::Shell::Variable maLevelIcon[kSets][kLevels];
    Qorv::Shell::Variable maUnlock[kLines], maUnlockSlider[kLines], maUnlockVal[kLines], maUnlockReq[kLines],
        maUnlockString[kLines];
    Qorv::Shell::Variable mHintIconL, mHintTextL, mHintIconR, mHintTextR;

    static CResearchScreen* spInstances[kMaxPlayers];
};
