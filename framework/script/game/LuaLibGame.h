#pragma once
// The "game" script table and the pad-button constants, registered in every
// new level state.
//
// The functions live in the binding files of framework/script/game/, each of
// which exports one table of its functions. The registration order is kept
// exactly as it has always been (the order pairs visits the table in depends on
// it), and it interleaves the files. Rather than a second list of names to keep
// in step with the files, each entry names its section of the table: the table
// is laid out section by section in the order of ESection, and inside a section
// in the order the files list their entries (the files taken in the order of
// LuaLibGame.cpp, though a section normally comes from one file). A function
// added to a section goes in its file's table and nowhere else.
struct lua_State;
struct luaL_Reg;

class LuaLibGame
{
public:
    enum ESection
    {
        kSectionShell,          // shell variables, new games and saves
        kSectionPlacement,      // teleports and stopping motion
        kSectionLook,           // mesh colour, alpha and shader animation
        kSectionMotion,         // rotations, attachments, splines and motion controllers
        kSectionControls,       // float controls and players
        kSectionTextWindow,     // the GUI text window
        kSectionHud,            // HUD texts, timers, sprites, meters and switches
        kSectionQueries,        // positions, rotations, distances and trigger zones
        kSectionPad,            // pads
        kSectionAnimation,      // bone meshes and animation requests
        kSectionObjects,        // objects, events, triggers, groups, timers and levels
        kSectionGameControl,    // ini files and pausing
        kSectionView,           // sounds, DSP effects, views, cameras and shakes
        kSectionPickup,         // pickups
        kSectionScreen,         // the debug overlay and menu, and fades
        kSectionVideo,          // net game streams and videos
        kSectionCutsceneAttach, // attaching to a cutscene's transforms
        kSectionCutscenes,      // cutscenes and conversations
        kSectionToggleButtons,  // shell toggle buttons
        kSectionCount
    };

    // One function of a binding file's table.
    struct SFunction
    {
        const char* mpName;
        int (*mpFunction)(lua_State*);
        ESection meSection;
    };

    // Registers the table and runs the constants chunk; returns the chunk's status.
    static int Init();
    // The table in registration order, ending with a null entry.
    static const luaL_Reg* GetFunctions();
    // The one function behind every name the table keeps but does nothing for.
    static int DoNothing(lua_State*);
};
