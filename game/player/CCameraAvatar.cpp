#include "game/player/CCameraAvatar.h"

float CCameraAvatar::sfBasicHorizontalAZSize = 0.0f;
float CCameraAvatar::sfBasicVerticalAZSize = 0.0f;
float CCameraAvatar::sfAdvancedHorizontalAZSize = 0.0f;
float CCameraAvatar::sfAdvancedVerticalAZSize = 0.0f;

void CCameraAvatar::SetCameraControlModeParameters(float basicHorizontal, float basicVertical, float advancedHorizontal,
                                                   float advancedVertical)
{
    sfBasicHorizontalAZSize = basicHorizontal;
    sfBasicVerticalAZSize = basicVertical;
    sfAdvancedHorizontalAZSize = advancedHorizontal;
    sfAdvancedVerticalAZSize = advancedVertical;
}
