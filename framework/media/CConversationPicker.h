#pragma once
// Picks one of the conversations attached to it in the level, in random,
// looping or shuffled order. The mission code plays what it picks.
#include "framework/object/CNamedObject.h"
#include "framework/object/PlaceableClass.h"

#include <cstdint>
#include <memory>

class CConversation;

namespace Qorv {
class MathListPicker;
}

enum EConversationPickerOrder : int
{
    kConversationPickRandom = 0,
    kConversationPickLoop = 1,
    kConversationPickShuffle = 2,
};

class CConversationPicker : public CNamedObject
{
public:
    CConversationPicker();
    ~CConversationPicker() override;

    QORV_PLACEABLE_CLASS(CConversationPicker)

    // The conversation at the current index; then the order moves on. Null before a link succeeded.
    CConversation* PickConversation();

    // Builds the list from objects in attachment order: 0, or -1 when there is none, one is
    // not a conversation, or the creation order is not 0-2.
    uint32_t BuildFromObjects(CGameObject* const* objects, int count);
    void SetCreationOrder(int order) { miCreationOrder = order; }
    unsigned int GetCount() const { return muCount; }

    static void InitPropertyList();

protected:
    uint32_t _onPostStuff() override;
    uint32_t _onLink() override;

private:
    void _release();

    CConversation** mpConversations = nullptr;
    unsigned int muCount = 0;
    int miCreationOrder = kConversationPickRandom;
    std::unique_ptr<Qorv::MathListPicker> mpPicker;
    uint64_t muUid = 0;
};
