#pragma once
// The player's camera avatar. For now only its static settings: the sizes of
// the pointer's active zones in the basic and the advanced camera control mode.
class CCameraAvatar
{
public:
    // 0 basic, 1 advanced, 2 the third scheme; other values are passed on as they are.
    enum ECameraControlMode : int
    {
        kCameraControlBasic = 0,
        kCameraControlAdvanced = 1,
        kCameraControlClassic = 2,
    };
    static void SetCameraControlMode(ECameraControlMode mode) { seCameraControlMode = mode; }
    static ECameraControlMode GetCameraControlMode() { return seCameraControlMode; }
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
    static inline ECameraControlMode seCameraControlMode = kCameraControlBasic;
};
