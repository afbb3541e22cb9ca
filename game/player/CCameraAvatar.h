#pragma once
// The player's camera avatar. For now only its static settings: the sizes of
// the pointer's active zones in the basic and the advanced camera control mode.
class CCameraAvatar
{
public:
    static void SetCameraControlModeParameters(float basicHorizontal, float basicVertical, float advancedHorizontal,
                                               float advancedVertical);
    static float GetBasicHorizontalAZSize() { return sfBasicHorizontalAZSize; }
    static float GetBasicVerticalAZSize() { return sfBasicVerticalAZSize; }
    static float GetAdvancedHorizontalAZSize() { return sfAdvancedHorizontalAZSize; }
    static float GetAdvancedVerticalAZSize() { return sfAdvancedVerticalAZSize; }

private:
    static float sfBasicHorizontalAZSize;
    static float sfBasicVerticalAZSize;
    static float sfAdvancedHorizontalAZSize;
    static float sfAdvancedVerticalAZSize;
};
