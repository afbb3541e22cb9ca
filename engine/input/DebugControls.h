#pragma once
// Developer controls on one controller: presses and holds of the framework's
// buttons become numbered debug actions. From action 2 up an action may also
// need the L1 + R1 chord held; while the chord is held the service is in use
// and the game's normal action checks stay quiet. Off until an ini read
// enables it. Main thread only.
//
// Framework buttons read: 0 X, 1 CIRCLE, 2 SQUARE, 3 TRIANGLE, 4 L1, 5 R1,
// 6 and 7 (no default button), 8 LEFT, 9 RIGHT, 10 UP, 11 DOWN, 12 SELECT.
namespace Qorv {
namespace Controls {
class Controller;
}
} // namespace Qorv

namespace DebugControls {

// "Pressed" is down now and not at the previous update; "held" is down now.
enum EAction : int
{
    kAction6Pressed = 0,
    kAction7Pressed = 1,
    kActionSelectPressed = 2, // with no direction held
    kActionSelectHeld = 3,
    kActionLeftPressed = 4, // directions: with no face button held
    kActionRightPressed = 5,
    kActionUpPressed = 6,
    kActionDownPressed = 7,
    kActionLeftHeld = 8,
    kActionRightHeld = 9,
    kActionUpHeld = 10,
    kActionDownHeld = 11,
    kActionXPressed = 12, // face buttons: with no direction held
    kActionCirclePressed = 13,
    kActionSquarePressed = 14,
    kActionTrianglePressed = 15,
    kActionXHeld = 16,
    kActionCircleHeld = 17,
    kActionSquareHeld = 18,
    kActionTriangleHeld = 19,
    // Added to 2, 3 and 12..19: the same while that direction is held.
    kWithLeft = 8,
    kWithRight = 16,
    kWithUp = 24,
    kWithDown = 32,
    kActionCount = kWithDown + kActionTriangleHeld + 1,

    kActionNextButtonMap = kActionXPressed,
    kActionRagDollSelectParticle = kActionLeftPressed,
    kActionRagDollSelectGrab = kActionRightPressed,
    kActionRagDollKick = kActionUpPressed,
    kActionRagDollGrab = kActionXHeld,
};

// Binds the debug controller to a console controller (0-8) and a control
// configuration, and sets whether actions from 2 up need the chord.
void Init(int consoleController, unsigned int configuration, bool lrRequired);
void Enable(bool enabled);
bool IsEnabled();
// Once a frame, after the game's own controls.
void Update();
// False while disabled, and for actions from 2 up without the chord when it is required.
bool CheckAction(EAction action);
// Enabled, and the chord is held or not required.
bool InUse();
Qorv::Controls::Controller& GetController();

} // namespace DebugControls
