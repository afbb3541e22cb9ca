#pragma once
// Every loaded asset under its 64-bit id, with the handler that made it, until
// the level flush destroys them all. Entries come from the token "Asset
// Manager".
#include "engine/core/asset/AssetHandler.h"
#include "engine/core/containers/BinTree.h"
#include "engine/core/containers/HashIndex.h"

#include <cstdint>

namespace Qorv {

class AssetManager
{
public:
    static void Init();
    // Destroys every asset and the manager (tests and shutdown).
    static void Shutdown();
    static AssetManager* Instance();

    // False, and nothing entered, when the id is already registered.
    bool RegisterAsset(const uint64_t& id, void* asset, AssetHandler::HandlerDesc* handler);
    // Outputs are optional.
    bool FindObject(const uint64_t& id, void** asset, AssetHandler::HandlerDesc** handler) const;
    // The lookup of every asset reference in level data: false, with one
    // warning naming the referrer (object and property), when the id is not
    // registered or its asset is not of type typeName (null takes any type;
    // an asset registered without a handler takes any). Level data may name
    // any asset where it means one kind, and the readers cast what they get.
    // Outputs are optional and left alone on failure.
    bool FindTyped(const uint64_t& id, const char* typeName, void** asset, AssetHandler::HandlerDesc** handler,
                   const char* objectName, const char* propertyName) const;
    // Whether the asset registered at that address was made by the handler of
    // typeName. Assets that are not registered, or have no handler (made in
    // code), pass.
    bool IsOfType(const void* asset, const char* typeName) const;
    // Searches in id order for the entry holding asset.
    bool FindID(const void* asset, uint64_t* id) const;
    // Calls each destroy function in ascending id order and forgets every entry.
    void DestroyAll();
    unsigned int GetCount() const;

private:
    AssetManager();
    ~AssetManager();
    AssetManager(const AssetManager&) = delete;
    AssetManager& operator=(const AssetManager&) = delete;

    struct SEntry
    {
        void* mpAsset;
        AssetHandler::HandlerDesc* mpHandler;
    };
    using Tree = BinTree<uint64_t, SEntry>;
    using Index = HashIndex<uint64_t, SEntry>;

    static AssetManager* spInstance;
    // The tree gives the walks in id order; the index, holding the same
    // entries, answers the lookups by id that every asset reference makes.
    Tree mTree;
    Index mIndex;
};

} // namespace Qorv
