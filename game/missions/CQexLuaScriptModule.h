#pragma once
// The game's common scripts: each "CQexLuaScriptModule" record of a stream
// runs its script at once and is remembered, so that a restart of the script
// state (entering the open world) runs again exactly what the current level
// placed, in stream order. The class makes no objects.
#include "engine/core/containers/LinkedList.h"
#include "framework/object/PlaceableClass.h"

class CQexLuaScriptModule
{
public:
    struct SInitData
    {
        void* mpScript = nullptr; // "Script": the text of the record being read
    };

    static void* CreateOb(); // creates nothing: null
    static bool PostStuff(void* object);
    QORV_CLASS_PROPERTY_LIST(CQexLuaScriptModule)

    // Start-up: the list's nodes come from the global list-node pool.
    static void PostInit();
    // Level flush: the level's scripts are forgotten.
    static void FlushLevel();
    // Restarts the script state with the framework's and the game's script
    // libraries and runs every remembered script in order.
    static void LoadCommonScripts();

    // The game's script library ("qex"), registered into the current script
    // state; the script room installs it. Null: InitLibrary does nothing.
    using LibraryInit = void (*)();
    static void SetLibraryInit(LibraryInit init) { spLibraryInit = init; }
    static void InitLibrary();
    static unsigned int GetCommonScriptCount() { return mCommonScripts.GetCount(); }

    static SInitData sInitData;
    static Qorv::LinkedList<const char> mCommonScripts;

private:
    static inline LibraryInit spLibraryInit = nullptr;
};
