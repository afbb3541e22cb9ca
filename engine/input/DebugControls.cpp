/*
 * Turns the buttons of one private controller into numbered debug actions. Update refreshes the
 * buttons; CheckAction then tests the enable flag, the chord where it is required and last the
 * rule for the action, without polling again. A combined action is its base number plus the offset
 * of a direction, so the check takes off the offset of the held direction and tests what is left.
 */
#include "engine/input/DebugControls.h"

#include "engine/input/Controller.h"

namespace DebugControls {
namespace {

enum : int
{
    kX = 0,
    kL1 = 4,
    kR1 = 5,
    k6 = 6,
    k7 = 7,
    kLeft = 8,
    kRight = 9,
    kUp = 10,
    kDown = 11,
    kSelect = 12,
};

bool sbEnabled = false;
bool sbLRRequired = false;

Qorv::Controls::Controller& controller()
{
    static Qorv::Controls::Controller sController;
    return sController;
}

bool held(int button)
{
    return controller().Value(button) != 0;
}

// The edge lasts until the controller's next evaluation, so several checks in one frame see the
// same press.
bool pressed(int button)
{
    const Qorv::Controls::Controller::SButton& state = controller().Button(button);
    return state.miValue != 0 && state.miPrevious == 0;
}

bool anyFaceHeld()
{
    return held(kX) || held(kX + 1) || held(kX + 2) || held(kX + 3);
}

bool chordHeld()
{
    return held(kL1) && held(kR1);
}

// SELECT and the face buttons, for an action with its direction part taken off.
bool faceRule(unsigned int m)
{
    if (m == kActionSelectPressed)
        return pressed(kSelect);
    if (m == kActionSelectHeld)
        return held(kSelect);
    if (m >= kActionXPressed && m <= kActionTrianglePressed)
        return pressed(kX + int(m - kActionXPressed));
    if (m >= kActionXHeld && m <= kActionTriangleHeld)
        return held(kX + int(m - kActionXHeld));
    return false;
}

bool checkDebugControls(int n)
{
    if ((n == kAction6Pressed && pressed(k6)) || (n == kAction7Pressed && pressed(k7)))
        return true;
    // A direction together with a face button is a combined action, so the plain direction actions
    // need all four face buttons up.
    if (n >= kActionLeftPressed && n <= kActionDownPressed && pressed(kLeft + n - kActionLeftPressed) && !anyFaceHeld())
        return true;
    if (n >= kActionLeftHeld && n <= kActionDownHeld && held(kLeft + n - kActionLeftHeld) && !anyFaceHeld())
        return true;
    // Unsigned, so an action below the offset wraps to a huge number that faceRule rejects. With
    // LEFT held, action 20 becomes 12 (X pressed), while action 3 wraps and fails.
    const unsigned int u = static_cast<unsigned int>(n);
    // The first held direction wins in this order: LEFT and UP together test only the LEFT
    // actions.
    if (held(kLeft))
        return faceRule(u - kWithLeft);
    if (held(kRight))
        return faceRule(u - kWithRight);
    if (held(kUp))
        return faceRule(u - kWithUp);
    if (!held(kDown))
        return faceRule(u);
    return faceRule(u - kWithDown);
}

} // namespace

void Init(int consoleController, unsigned int configuration, bool lrRequired)
{
    // The configuration goes first because binding evaluates the buttons at once.
    controller().SetConfiguration(configuration);
    controller().SetConsoleController(consoleController);
    sbLRRequired = lrRequired;
}

void Enable(bool enabled)
{
    sbEnabled = enabled;
}

bool IsEnabled()
{
    return sbEnabled;
}

void Update()
{
    controller().Update();
}

bool CheckAction(EAction action)
{
    if (!sbEnabled)
        return false;
    if (sbLRRequired && action >= kActionSelectPressed && !chordHeld())
        return false;
    return checkDebugControls(action);
}

bool InUse()
{
    return sbEnabled && (!sbLRRequired || chordHeld());
}

Qorv::Controls::Controller& GetController()
{
    return controller();
}

} // namespace DebugControls
