/*
 * Binds the keys of one ini section to variables that belong to the caller. Each add method wraps
 * a target pointer in a Param subclass whose constructor writes the default, then passes it to
 * _add, which takes ownership. parse pulls tokens from the IniParser, finds the key with _find and
 * lets the matching Param convert the value; print walks the same array and writes what the
 * targets hold now. Key text, section name and targets are kept as bare pointers, so they must
 * outlive their use here.
 */
#include "framework/main/ParamSection.h"

#include "engine/core/memory/Memory.h"
#include "framework/main/IniParser.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <strings.h>

namespace {

Qorv::Memory::Token sParamToken(Qorv::Memory::kTransient, "ParamSection", Qorv::Memory::kCategoryNone, 0);

// The text must not be null, since strlen reads it at once. The copy belongs to the caller, who
// releases it with Memory::Free; null means the allocation failed.
char* _copyText(const char* text)
{
    size_t length = std::strlen(text);
    char* copy = static_cast<char*>(Qorv::Memory::Malloc(length + 1, &sParamToken, 1));
    if (copy)
        std::memcpy(copy, text, length + 1);
    return copy;
}

} // namespace

class ParamSection::Param
{
public:
    QORV_TOKEN_NEW(&sParamToken)

    explicit Param(const char* key) : mpKey(key) {}
    virtual ~Param() = default;
    // Gives back what the value holds. It is separate from the destructor, so whoever deletes a
    // Param calls this first, as _add and ~ParamSection do.
    virtual void destroy() {}
    // Takes the parser's current token as the value; false when it is refused.
    virtual bool parse(IniParser* parser) = 0;
    virtual void print() = 0;

    const char* getKey() const { return mpKey; }

private:
    const char* mpKey;
};

namespace {

// Decimal digits only, up to 4,294,967,295: a sign, trailing text or an
// overflow is not a number.
bool _parseDecimal(const char* text, unsigned int& out)
{
    if (!text || !*text)
        return false;
    // The test after each digit keeps the value within 32 bits before the next multiplication, so
    // the 64-bit sum cannot wrap. "4294967296" fails at its last digit, when 429496729 * 10 + 6
    // passes the limit.
    unsigned long long value = 0;
    for (const char* c = text; *c; ++c)
    {
        if (*c < '0' || *c > '9')
            return false;
        value = value * 10 + static_cast<unsigned long long>(*c - '0');
        if (value > 0xFFFFFFFFull)
            return false;
    }
    out = static_cast<unsigned int>(value);
    return true;
}

class UIntParam : public ParamSection::Param
{
public:
    UIntParam(const char* key, unsigned int* target, unsigned int value, unsigned int min, unsigned int max)
        : Param(key), mpTarget(target), muMin(min), muMax(max)
    {
        *mpTarget = value;
    }
    bool parse(IniParser* parser) override
    {
        unsigned int value = 0;
        // Both bounds are inclusive, and a refused value leaves the target as it was. The default
        // set by the constructor does not pass through this test.
        if (!_parseDecimal(parser->getToken(), value) || value < muMin || value > muMax)
            return false;
        *mpTarget = value;
        return true;
    }
    void print() override { IniParser::printToBuffer("%s = %u\n", getKey(), *mpTarget); }

private:
    unsigned int* mpTarget;
    unsigned int muMin;
    unsigned int muMax;
};

// "true" or "false" in any letter case; -1 for anything else.
int _parseBool(const char* text)
{
    if (strcasecmp(text, "true") == 0)
        return 1;
    if (strcasecmp(text, "false") == 0)
        return 0;
    return -1;
}

// A true/false value kept as a bool or as 1/0 in an unsigned int.
template <class T>
class BoolParam : public ParamSection::Param
{
public:
    // The value is normalised to 1 or 0, so a default of 7 for an unsigned int target is stored as
    // 1.
    BoolParam(const char* key, T* target, T value) : Param(key), mpTarget(target) { *mpTarget = value ? 1 : 0; }
    bool parse(IniParser* parser) override
    {
        int value = _parseBool(parser->getToken());
        if (value < 0)
            return false;
        *mpTarget = static_cast<T>(value);
        return true;
    }
    void print() override { IniParser::printToBuffer("%s = %s\n", getKey(), *mpTarget ? "true" : "false"); }

private:
    T* mpTarget;
};

class StringParam : public ParamSection::Param
{
public:
    StringParam(const char* key, char** target, const char* value) : Param(key), mpTarget(target)
    {
        // A null default leaves the target untouched. The target must already hold a valid pointer
        // or null, because _store and print read it.
        if (value)
            _store(_copyText(value));
    }
    void destroy() override
    {
        // An owner who has since pointed the target at other text keeps that pointer.
        if (*mpTarget == mpCopy)
            *mpTarget = nullptr;
        Qorv::Memory::Free(mpCopy);
        mpCopy = nullptr;
    }
    bool parse(IniParser* parser) override
    {
        // The new copy is made before the old one is released, so a failed allocation keeps the
        // previous value.
        char* copy = _copyText(parser->getToken());
        if (!copy)
            return false;
        _store(copy);
        return true;
    }
    void print() override { IniParser::printToBuffer("%s = \"%s\"\n", getKey(), *mpTarget ? *mpTarget : ""); }

private:
    // Only a copy this parameter made is freed; the owner's own text never is.
    void _store(char* copy)
    {
        if (*mpTarget == mpCopy)
            *mpTarget = nullptr;
        Qorv::Memory::Free(mpCopy);
        mpCopy = copy;
        *mpTarget = copy;
    }

    char** mpTarget;
    char* mpCopy = nullptr;
};

} // namespace

ParamSection::ParamSection(int reserve)
{
    if (reserve > 0)
    {
        mpParams = static_cast<Param**>(Qorv::Memory::Malloc(sizeof(Param*) * reserve, &sParamToken, 8));
        // A failed reserve is not fatal: capacity 0 makes the first _add ask for 8 slots.
        muCapacity = mpParams ? static_cast<unsigned int>(reserve) : 0;
    }
}

ParamSection::~ParamSection()
{
    for (unsigned int i = 0; i < muCount; ++i)
    {
        mpParams[i]->destroy();
        delete mpParams[i];
    }
    Qorv::Memory::Free(mpParams);
}

bool ParamSection::_add(Param* param)
{
    if (!param)
        return false;
    if (muCount == muCapacity)
    {
        // Doubles when full: 8, 16, 32 from an empty start, or 5 to 10 after a reserve of 5.
        unsigned int capacity = muCapacity ? muCapacity * 2 : 8;
        void* grown = Qorv::Memory::Realloc(mpParams, sizeof(Param*) * capacity, &sParamToken);
        // mpParams still holds the old array here, so earlier parameters survive. The new one is
        // deleted because the caller has no pointer to it.
        if (!grown)
        {
            param->destroy();
            delete param;
            return false;
        }
        mpParams = static_cast<Param**>(grown);
        muCapacity = capacity;
    }
    mpParams[muCount++] = param;
    return true;
}

ParamSection::Param* ParamSection::_find(const char* key) const
{
    // Keys match in any letter case, and of two equal keys the one added first wins.
    for (unsigned int i = 0; i < muCount; ++i)
    {
        if (strcasecmp(mpParams[i]->getKey(), key) == 0)
            return mpParams[i];
    }
    return nullptr;
}

bool ParamSection::addUIntParam(const char* key, unsigned int* target, unsigned int defaultValue, unsigned int min,
                                unsigned int max)
{
    return _add(new UIntParam(key, target, defaultValue, min, max));
}

bool ParamSection::addBoolParam(const char* key, bool* target, bool defaultValue)
{
    return _add(new BoolParam<bool>(key, target, defaultValue));
}

bool ParamSection::addBoolParam(const char* key, unsigned int* target, unsigned int defaultValue)
{
    return _add(new BoolParam<unsigned int>(key, target, defaultValue));
}

bool ParamSection::addStringParam(const char* key, char** target, const char* defaultValue)
{
    return _add(new StringParam(key, target, defaultValue));
}

bool ParamSection::parse(IniParser* parser)
{
    while (parser->nextToken())
    {
        if (parser->isSpecialToken('['))
            return true;
        char key[IniParser::kMaxToken + 1];
        // The key is copied out because nextToken moves the parser on to '=' and then to the
        // value, while _find and the error messages still need it.
        std::memcpy(key, parser->getToken(), sizeof key);
        if (!parser->nextToken() || !parser->isSpecialToken('='))
        {
            parser->printErrorF("key \"%s\" is not followed by '='", key);
            return false;
        }
        if (!parser->nextToken() || parser->isSpecialToken('[') || parser->isSpecialToken(']') ||
            parser->isSpecialToken('='))
        {
            parser->printErrorF("key \"%s\" has no value", key);
            return false;
        }
        // An unknown key is skipped together with its value. On a refused value, targets set by
        // earlier lines keep their new values.
        Param* param = _find(key);
        if (param && !param->parse(parser))
        {
            parser->printErrorF("\"%s\" is not a value of key \"%s\"", parser->getToken(), key);
            return false;
        }
    }
    return true;
}

void ParamSection::print()
{
    IniParser::printToBuffer("[%s]\n", mpName);
    for (unsigned int i = 0; i < muCount; ++i)
        mpParams[i]->print();
}
