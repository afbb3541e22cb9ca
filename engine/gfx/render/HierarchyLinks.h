#pragma once
// The tree links, reference counting and loading-list handling shared by the
// records that form trees inside one array (transforms, bounding volumes).
// Node names its parent, first child, next sibling, child count, reference
// count and flags as mpParent, mpFirstChild, mpNextSibling, muChildCount,
// muRefCount and muFlags, has kFlagArrayMember and a static LoadingManager of
// the nodes read so far, and befriends HierarchyLinks<Node>.
#include "engine/core/io/SerialData.h"
#include "engine/gfx/device/GfxMemTokens.h"
#include "platform/Log.h"

#include <cstdint>
#include <new>

namespace Qorv {

template <class Node>
struct HierarchyLinks
{
    // A single node with one reference; null when memory runs out.
    static Node* Create()
    {
        void* block = Memory::Malloc(sizeof(Node), &GfxOsMemTokenDefault, 16);
        if (!block)
            return nullptr;
        Node* node = new (block) Node();
        node->muRefCount = 1;
        return node;
    }

    // n constructed nodes in one block, each an array member; null when n is
    // 0 or memory runs out.
    static Node* CreateArray(unsigned int n)
    {
        if (n == 0)
            return nullptr;
        void* block = Memory::Malloc(sizeof(Node) * static_cast<unsigned long>(n), &GfxOsMemTokenDefault, 16);
        if (!block)
            return nullptr;
        Node* nodes = static_cast<Node*>(block);
        for (unsigned int i = 0; i < n; ++i)
        {
            new (&nodes[i]) Node();
            nodes[i].muFlags |= Node::kFlagArrayMember;
        }
        return nodes;
    }

    static void DeleteArray(Node* nodes, unsigned int n)
    {
        if (!nodes)
            return;
        for (unsigned int i = 0; i < n; ++i)
            nodes[i].~Node();
        Memory::Free(nodes);
    }

    // A node that is no array member goes with its last reference.
    static void RemoveRef(Node* node)
    {
        if (node->muRefCount > 0)
            --node->muRefCount;
        if (node->muRefCount == 0 && !(node->muFlags & Node::kFlagArrayMember))
        {
            DestroyTree(node);
            SetParent(node, nullptr);
            node->~Node();
            Memory::Free(node);
        }
    }

    static void AddChild(Node* parent, Node* child)
    {
        child->mpNextSibling = nullptr;
        if (!parent->mpFirstChild)
            parent->mpFirstChild = child;
        else
        {
            Node* last = parent->mpFirstChild;
            while (last->mpNextSibling)
                last = last->mpNextSibling;
            last->mpNextSibling = child;
        }
        ++parent->muChildCount;
        child->SetParent(parent);
        child->AddRef();
    }

    static void SetParent(Node* node, Node* parent)
    {
        Node* old = node->mpParent;
        if (parent)
            parent->AddRef();
        node->mpParent = parent;
        if (old)
            old->RemoveRef();
    }

    // Detaches and releases everything below node.
    static void DestroyTree(Node* node)
    {
        Node* child = node->mpFirstChild;
        while (child)
        {
            child->DestroyTree();
            Node* next = child->mpNextSibling;
            child->SetParent(nullptr);
            child->mpNextSibling = nullptr;
            child->RemoveRef();
            child = next;
        }
        node->mpFirstChild = nullptr;
        node->muChildCount = 0;
    }

    // The node that a record's 1-based parent reference names (null for 0).
    // The parent must have been read before node; node may already be listed,
    // so its own position is refused too, as is one of its descendants. False
    // (with an error naming the record kind what) when the reference is bad.
    static bool FindReadParent(Node* node, uint32_t parent, const char* what, Node*& found)
    {
        found = nullptr;
        if (parent == 0)
            return true;
        const uint32_t listed = static_cast<uint32_t>(Node::LoadingManager.GetCount());
        if (parent > listed || Node::LoadingManager[int32_t(parent - 1)] == node)
        {
            Log::Error("Gfx", "%s names parent %u of the %u read so far", what, parent, listed);
            return false;
        }
        Node* candidate = Node::LoadingManager[int32_t(parent - 1)];
        for (Node* up = candidate; up; up = up->mpParent)
            if (up == node)
            {
                Log::Error("Gfx", "%s names its own descendant %u as parent", what, parent);
                return false;
            }
        found = candidate;
        return true;
    }

    // Lists each of the n nodes on the loading list, references it and reads
    // its record. False at the first record that fails or a full list.
    static bool ReadArray(Node* nodes, unsigned int n, SerialData* stream, Status* status, const char* what)
    {
        for (unsigned int i = 0; i < n; ++i)
        {
            Node& node = nodes[i];
            if (!Node::LoadingManager.PushBack(&node))
            {
                Log::Error("Gfx", "the %s loading list is full", what);
                return false;
            }
            node.AddRef();
            if (!node.Read(stream, status))
                return false;
        }
        return true;
    }

    // Every node drops its links (other roots' subtrees too), the loading
    // list of the file being read stops naming them (a record that failed, a
    // hierarchy nothing kept), and the array goes.
    static void DeleteLinkedArray(Node* nodes, unsigned int n)
    {
        if (!nodes)
            return;
        for (unsigned int i = 0; i < n; ++i)
            nodes[i].DestroyTree();
        for (unsigned int i = 0; i < n; ++i)
            nodes[i].SetParent(nullptr);
        auto& listed = Node::LoadingManager;
        for (int32_t i = 0; i < listed.GetCount(); ++i)
            if (listed[i] >= nodes && listed[i] < nodes + n)
                listed[i] = nullptr;
        DeleteArray(nodes, n);
    }
};

} // namespace Qorv
