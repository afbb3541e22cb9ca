#pragma once
// Membership of an object in an InlineList. The node is embedded in the listed
// object, so linking never allocates. An unlinked node has null links; a node
// is in at most one list at a time.

namespace Qorv {

class ListNode
{
public:
    ListNode() = default;
    explicit ListNode(void* data) : mpData(data) {}
    ListNode(const ListNode&) = delete;
    ListNode& operator=(const ListNode&) = delete;

    void* GetData() const { return mpData; }
    void SetData(void* data) { mpData = data; }
    ListNode* GetNext() const { return mpNext; }
    ListNode* GetPrev() const { return mpPrev; }

private:
    friend class InlineList;

    void* mpData = nullptr;
    ListNode* mpPrev = nullptr;
    ListNode* mpNext = nullptr;
};

} // namespace Qorv
