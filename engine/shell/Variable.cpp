/*
 * Keeps named values, each an integer or 16-bit text, that several handles can share. Registering
 * a handle looks the name up in the global list (context -1) or in one context's list, creates the
 * value if it is absent, and joins the handle to it. A set, through a handle or by name, stores
 * the value and then notifies the handles bound to it. The value is freed when its last handle
 * leaves. The static accessors by name see only the global list and do not create values.
 */
#include "engine/shell/Variable.h"

#include "engine/core/memory/Memory.h"

#include <cstring>
#include <new>

namespace Qorv {
namespace Shell {

namespace {

// Values outlive levels: game code holds handles for the whole run.
Memory::Token* variableToken()
{
    static Memory::Token token(Memory::kPermanent, "ShellVariables", Memory::kCategoryNone, 0);
    return &token;
}

VariableData* spGlobal = nullptr;
VariableData* sapLocal[LocalContext::kCount] = {};

bool validContext(int id)
{
    return id >= -1 && id < LocalContext::kCount;
}

VariableData* findIn(VariableData* head, const char* name)
{
    // A null name ends the loop before strcmp can see it, so it finds nothing.
    for (VariableData* data = head; name && data; data = data->mpNext)
        if (std::strcmp(data->GetName(), name) == 0)
            return data;
    return nullptr;
}

void addTo(VariableData*& head, VariableData* data)
{
    // Tail is the link to fill; in an empty list that is head itself, so the first value needs no
    // special case.
    VariableData** tail = &head;
    while (*tail)
        tail = &(*tail)->mpNext;
    *tail = data;
    data->mpNext = nullptr;
}

void removeFrom(VariableData*& head, VariableData* data)
{
    // Walks links rather than values, so the head is unlinked like any other; a value not in the
    // list changes nothing.
    for (VariableData** link = &head; *link; link = &(*link)->mpNext)
        if (*link == data)
        {
            *link = data->mpNext;
            return;
        }
}

// Counts 16-bit units up to the terminator; null text has length 0.
unsigned length16(const unsigned short* text)
{
    unsigned n = 0;
    while (text && text[n])
        ++n;
    return n;
}

} // namespace

// ---- VariableData

int VariableData::Init()
{
    // The lists are static: nothing to create, and values bound by game code stay.
    return LocalContext::Init();
}

VariableData* VariableData::Find(const char* name, int contextId)
{
    if (!validContext(contextId))
        return nullptr;
    return contextId < 0 ? findIn(spGlobal, name) : LocalContext::FindVariableDataForContext(name, contextId);
}

VariableData* VariableData::Create(const char* name, int contextId)
{
    if (!name || !validContext(contextId))
        return nullptr;
    void* block = Memory::Malloc(sizeof(VariableData), variableToken(), alignof(VariableData));
    if (!block)
        return nullptr;
    // Built in raw token memory, so it must be ended by the destructor call and Memory::Free in
    // Unregister, not by delete.
    auto* data = new (block) VariableData;
    std::strncpy(data->macName, name, kNameSize - 1); // cut to 31 characters
    data->miContextId = contextId;
    if (contextId < 0)
        addTo(spGlobal, data);
    else
        LocalContext::AddVariableDataForContext(data, contextId);
    return data;
}

VariableData::~VariableData()
{
    if (mpString)
        Memory::Free(mpString);
}

void VariableData::Register(Variable* handle)
{
    // A handle already in the list is left alone, so it is counted once and must leave only once.
    Variable** tail = &mpHandles;
    for (; *tail; tail = &(*tail)->mpNext)
        if (*tail == handle)
            return;
    *tail = handle;
    handle->mpNext = nullptr;
    ++muHandleCount;
}

void VariableData::Unregister(Variable* handle)
{
    for (Variable** link = &mpHandles; *link; link = &(*link)->mpNext)
        if (*link == handle)
        {
            *link = handle->mpNext;
            handle->mpNext = nullptr;
            --muHandleCount;
            break;
        }
    if (muHandleCount)
        return;
    // The last handle has gone. The value must leave its list before it is freed, or a later
    // lookup would walk into freed memory.
    if (miContextId < 0)
        removeFrom(spGlobal, this);
    else
        LocalContext::RemoveVariableDataForContext(this, miContextId);
    this->~VariableData();
    Memory::Free(this);
}

void VariableData::_notify()
{
    // A callback may bind or unbind handles of other values; the list of this
    // one is walked by link, so a handle added at the end is told too.
    for (Variable* handle = mpHandles; handle; handle = handle->mpNext)
        if (handle->miContextId == miContextId && handle->mpfCallback)
            handle->mpfCallback(handle->mpContext);
}

void VariableData::SetIntegerValue(int value)
{
    if (mpString)
        Memory::Free(mpString);
    // Cleared so that neither the destructor nor a later text set frees the old block again.
    mpString = nullptr;
    miCapacity = -1;
    miValue = value;
    meType = kTypeInteger;
    _notify();
}

void VariableData::SetStringValue(const unsigned short* text)
{
    const unsigned n = length16(text);
    // The buffer is kept when the new text fits. After a 5-unit text, a 2-unit one reuses it and
    // the capacity stays 5; a 7-unit one allocates 8 units (16 bytes), terminator included.
    if (!(meType == kTypeString && mpString && static_cast<int>(n) <= miCapacity))
    {
        if (mpString)
            Memory::Free(mpString);
        mpString = static_cast<unsigned short*>(Memory::Malloc((n + 1ul) * 2, variableToken(), 2));
        miCapacity = mpString ? static_cast<int>(n) : -1;
        if (!mpString)
        {
            // The old text is already freed, so the value is left without a type and the handles
            // are not notified.
            meType = kTypeNone;
            return;
        }
    }
    // Null or empty text copies nothing and is stored as just a terminator.
    if (n)
        std::memcpy(mpString, text, n * 2ul);
    mpString[n] = 0;
    meType = kTypeString;
    _notify();
}

// ---- LocalContext

VariableData* LocalContext::FindVariableDataForContext(const char* name, int id)
{
    return id >= 0 && id < kCount ? findIn(sapLocal[id], name) : nullptr;
}

void LocalContext::AddVariableDataForContext(VariableData* data, int id)
{
    if (id >= 0 && id < kCount)
        addTo(sapLocal[id], data);
}

void LocalContext::RemoveVariableDataForContext(VariableData* data, int id)
{
    if (id >= 0 && id < kCount)
        removeFrom(sapLocal[id], data);
}

// ---- Variable

bool Variable::Register(const char* name, int contextId)
{
    // The old binding goes first, even if the new name is then refused. If this was the value's
    // only handle, registering the same name again starts a new value.
    Unregister();
    if (!name || !*name || !validContext(contextId))
        return false;
    VariableData* data = VariableData::Find(name, contextId);
    if (!data)
        data = VariableData::Create(name, contextId);
    if (!data)
        return false;
    mpData = data;
    miContextId = contextId;
    data->Register(this);
    return true;
}

void Variable::Unregister()
{
    if (!mpData)
        return;
    VariableData* data = mpData;
    // Cleared before the call, because the value may free itself there.
    mpData = nullptr;
    data->Unregister(this);
}

void Variable::SetIntegerValue(int value)
{
    if (mpData)
        mpData->SetIntegerValue(value);
}

void Variable::SetStringValue(const unsigned short* text)
{
    if (mpData)
        mpData->SetStringValue(text);
}

int Variable::Init()
{
    return VariableData::Init();
}

int Variable::GetIntegerValue(const char* name, int& value)
{
    // When the name is not found, the caller's value stays untouched.
    const VariableData* data = VariableData::Find(name, -1);
    if (!data)
        return 0;
    value = data->GetIntegerValue();
    return 1;
}

int Variable::SetIntegerValue(const char* name, int value)
{
    VariableData* data = VariableData::Find(name, -1);
    if (!data)
        return 0;
    data->SetIntegerValue(value);
    return 1;
}

int Variable::SetVariableStringValue(const char* name, const unsigned short* text)
{
    VariableData* data = VariableData::Find(name, -1);
    if (!data)
        return 0;
    data->SetStringValue(text);
    return 1;
}

const unsigned short* Variable::GetVariableStringValue(const char* name)
{
    const VariableData* data = VariableData::Find(name, -1);
    return data ? data->GetStringValue() : nullptr;
}

} // namespace Shell
} // namespace Qorv
