#pragma once
// A loader class without instances: each "CLuaScriptModule" record of a level
// stream runs the script asset it names at the moment the loader reaches it, so
// the level's scripts define their functions before its objects are linked and
// initialised. A record whose asset is missing runs nothing and does not stop
// the load.
#include "framework/object/PlaceableClass.h"

class CLuaScriptModule
{
public:
    static void* CreateScriptModule();   // creates nothing: null
    static bool PostStuff(void* object); // runs the record's script; true either way
    // The name a level's script chunk goes by: its stream file's, without folders, as a
    // ".lua" file ("Level2.stream" gives "Level2.lua"); "script" without a level.
    static void LevelChunkName(char* out, unsigned int size);
    QORV_CLASS_PROPERTY_LIST(CLuaScriptModule)

    static void* spScript; // "Script": the text of the record being read, or null
};
