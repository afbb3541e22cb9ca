#pragma once
// One section of an ini file: its name and the keys it accepts. Adding a
// parameter stores its default in the target at once; a parse changes only
// the targets whose keys appear. String targets receive copies that the
// section owns: destroying the section frees them and clears the targets that
// still point at them, so an owner copies any string it wants to keep first.

class IniParser;

class ParamSection
{
public:
    class Param;

    explicit ParamSection(int reserve);
    virtual ~ParamSection();
    ParamSection(const ParamSection&) = delete;
    ParamSection& operator=(const ParamSection&) = delete;

    // Reads the lines under the header up to the next '[' or the end.
    virtual bool parse(IniParser* parser);
    // Writes the section back in ini syntax at the shared buffer's read position.
    virtual void print();

    // The key text is referenced, not copied. False when out of memory.
    bool addUIntParam(const char* key, unsigned int* target, unsigned int defaultValue, unsigned int min,
                      unsigned int max);
    bool addBoolParam(const char* key, bool* target, bool defaultValue);
    bool addBoolParam(const char* key, unsigned int* target, unsigned int defaultValue);
    bool addStringParam(const char* key, char** target, const char* defaultValue);

    const char* getName() const { return mpName; }
    void setName(const char* name) { mpName = name; }

private:
    bool _add(Param* param);
    Param* _find(const char* key) const;

    const char* mpName = "PARAMETERS";
    Param** mpParams = nullptr;
    unsigned int muCount = 0;
    unsigned int muCapacity = 0;
};
