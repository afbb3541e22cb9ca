#pragma once
// Turns controller buttons into the command names shell menus take, and
// answers pointer questions for them. The game may replace the generic
// button mapping with a command function of its own. Controller indices are
// 0-7; others read as nothing. Main thread only.
namespace Qorv {
namespace Controls {
class Controller;
}
} // namespace Qorv

class ShellControls
{
public:
    static constexpr int kControllers = 8;

    // At most kMax names, each pointing at a constant string.
    class CommandList
    {
    public:
        static constexpr unsigned kMax = 32;
        void Clear() { muCount = 0; }
        // False when full.
        bool Add(const char* name)
        {
            if (muCount == kMax)
                return false;
            mapNames[muCount++] = name;
            return true;
        }
        unsigned GetCount() const { return muCount; }
        const char* Get(unsigned i) const { return i < muCount ? mapNames[i] : nullptr; }

    private:
        const char* mapNames[kMax] = {};
        unsigned muCount = 0;
    };
    using CommandFunc = void (*)(int controller, CommandList& list);

    // Binds controller i to console controller i with configuration 0.
    static void Init();
    static void Shutdown();
    static void PreRenderUpdate(float runTime);

    static void Enable(bool on) { sbEnabled = on; }
    static bool IsEnabled() { return sbEnabled; }
    // Null puts the generic mapping back.
    static void SetCommandFunc(CommandFunc func) { spfCommandFunc = func; }
    static CommandFunc GetCommandFunc() { return spfCommandFunc; }

    // Updates the controller and lists its commands of this update.
    static void GetCommands(int controller, CommandList& list);
    static void CheckForGenericCommands(int controller, CommandList& list);
    static void EnablePointer(int controller, bool on);
    // False while input is off or the controller does not point at the screen.
    static bool GetPointerPosition(int controller, int& x, int& y);
    static bool GetPointerValuesAreValid(int controller);
    static bool IsControllerUnplugged(int controller);
    // "ACCEPT" for a new press of button 0, whatever the button layout.
    static void GetPointerZoneCommands(int controller, CommandList& list);
    // The stick's axis 0 (x) or 1 (y), about -1..1; 0 while shell input is off.
    static float GetAnalogValue(int controller, int axis);
    static bool GetDPadUsed(int controller);

    static Qorv::Controls::Controller* GetController(int controller);
    // Whether the button went down in the controller's last update.
    static bool IsNewPress(int controller, int button);
    // Commands listed for any controller since start (both lists above): a
    // script compares two readings to tell whether anyone pressed between them.
    static unsigned GetCommandCount() { return suCommandCount; }

private:
    static bool sbEnabled;
    static unsigned suCommandCount;
    static CommandFunc spfCommandFunc;
    static bool sabDPadUsed[kControllers];
};
