/*
 * Ties a shell variable to a private copy of a text object, and leaves it to the derived class to
 * write the value into that text. Init binds globally and makes the copy; a later context change
 * only rebinds the variable.
 */
#include "game/menus/CShellValueDisplay.h"

#include <cstring>

#include "platform/Log.h"

CShellValueDisplay::CShellValueDisplay(const char* textTag)
    : mValue(&CShellValueDisplay::_onChanged, this), mpTextTag(textTag)
{}

CShellValueDisplay::~CShellValueDisplay()
{
    // Unbound first: the text must not be written once it is gone.
    mValue.Unregister();
    delete mpText;
}

void CShellValueDisplay::_bind(int contextId)
{
    // Binding again to the value it holds would drop a value it alone keeps.
    const Qorv::Shell::VariableData* data = mValue.GetData();
    if (data && mValue.GetContextId() == contextId && std::strcmp(data->GetName(), GetName()) == 0)
        return;
    mValue.Register(GetName(), contextId);
}

int CShellValueDisplay::Init()
{
    _bind(-1);
    // Drops the copy from an earlier Init and nulls the pointer, so the early return below cannot
    // leave a dangling one.
    delete mpText;
    mpText = nullptr;
    const Qorv::Shell::Frame* first = mpFrameArray ? mpFrameArray->GetFrame(1) : nullptr;
    Qorv::Shell::Object* found = first ? first->FindObject(mpTextTag) : nullptr;
    // The type test is what makes the static_cast to Text below valid.
    if (!found || found->GetObjectType() != Qorv::Shell::Object::kTypeText)
    {
        Qorv::Log::Warning("Shell", "display %s has no text \"%s\" and shows nothing", GetName(), mpTextTag);
        return 1;
    }
    mpText = static_cast<Qorv::Shell::Text*>(found->Clone());
    if (mpText)
        mpText->SetWrapWidth(muWrapWidth);
    return 1;
}

void CShellValueDisplay::SetLocalContextID(int id)
{
    Sequence::SetLocalContextID(id);
    _bind(id);
}

void CShellValueDisplay::SetSequenceVariables(Qorv::Shell::VariableDictionary& dict)
{
    // The present width is passed as the default. Init applies the width to the text, so a later
    // change here does not reach an existing copy.
    muWrapWidth = static_cast<uint16_t>(dict.GetU32("wrapwidth", muWrapWidth));
}

void CShellValueDisplay::SetInstanceVariables(Qorv::Shell::VariableDictionary& dict)
{
    SetSequenceVariables(dict);
}

void CShellValueDisplay::SetPriorityLevel(uint16_t level)
{
    Sequence::SetPriorityLevel(level);
    if (mpText)
        mpText->SetPriorityLevel(level);
}

void CShellValueDisplay::Render(const Qorv::Shell::DrawInfo& parent)
{
    if (mpFrameArray && mpText)
        mpText->Render(_compose(parent));
}

bool CShellValueDisplay::_cloneObjectData(Object* copy) const
{
    if (!Sequence::_cloneObjectData(copy))
        return false;
    // The text is not copied: each display deletes its own, and a shared pointer would be freed
    // twice.
    static_cast<CShellValueDisplay*>(copy)->muWrapWidth = muWrapWidth;
    return true;
}
