/*
 * Turns a description of shell screens into the engine's big-endian record. FromJson parses the
 * source into an SChunk, which can also be filled in code, and Write serialises it: texture
 * dictionary, canvas, bank name, images, frame arrays, pages. Objects, commands and banks are
 * first rebuilt as the engine's own Shell types, whose Write methods decide the layout. The buffer
 * is allocated once from the size estimates below, so a field added to a record must also be added
 * to its estimate.
 */
#include "tools/lib/shell/ShellDataWriter.h"

#include "engine/core/io/MemSerialData.h"
#include "platform/gx/PngFile.h"
#include "tools/lib/gfx/TextureDictionaryWriter.h"

#include <nlohmann/json.hpp>

#include <memory>

namespace Qorv {
namespace Tools {
namespace ShellData {

using json = nlohmann::json;

namespace {

// A growing byte image behind a SerialData: written in big-endian element order.
class ByteSink
{
public:
    explicit ByteSink(size_t capacity) : mBytes(capacity)
    {
        // The stream writes straight into the vector's storage, so mBytes must not be resized
        // before Take.
        mData.Open(mBytes.data(), static_cast<unsigned>(mBytes.size()), nullptr);
        mData.SetDataByteOrder(SerialData::kBigEndian);
    }
    SerialData& Data() { return mData; }
    std::vector<uint8_t> Take()
    {
        // Cuts the buffer to what was written, then moves it out; the sink is spent after this
        // call.
        mBytes.resize(mData.GetPosition());
        return std::move(mBytes);
    }

private:
    std::vector<uint8_t> mBytes;
    MemSerialData mData;
};

// Estimates a variable list: 4 bytes, then 8 and both texts for each entry. One entry "a" = "bc"
// gives 4 + 8 + 1 + 2 = 15.
size_t textBytes(const SVariables& variables)
{
    size_t n = 4;
    for (const auto& entry : variables)
        n += 8 + entry.first.size() + entry.second.size();
    return n;
}

// Estimates a command with room for a terminator on each text: "GO" with the argument "1" gives 8
// + 2 + 1 + 4 + 1 + 1 = 17.
size_t commandBytes(const SCommand& command)
{
    size_t n = 8 + command.name.size() + 1;
    for (const std::string& arg : command.args)
        n += 4 + arg.size() + 1;
    return n;
}

// Estimates a bank. An empty one still takes 4 bytes; one event "IN" without commands gives 4 + 8
// + 2 = 14.
size_t eventBytes(const std::vector<SEvent>& events)
{
    size_t n = 4;
    for (const SEvent& event : events)
    {
        n += 8 + event.name.size();
        for (const SCommand& command : event.commands)
            n += commandBytes(command);
    }
    return n;
}

size_t frameBytes(const SFrame& frame)
{
    // The 9 is what writeFrame puts around the lists: the variables flag (1), the object count (4)
    // and the command count (4).
    size_t n = 9 + (frame.hasVariables ? textBytes(frame.variables) : 0);
    // Each object is charged for the texts of all the types at once. Those its type does not use
    // only make the estimate larger, so no switch on the type is needed here.
    for (const SObject& object : frame.objects)
        n += Shell::ObjectData::kFileSize + 16 + object.tag.size() + textBytes(object.instanceVariables) +
             object.name.size() + eventBytes(object.events);
    for (const SCommand& command : frame.commands)
        n += commandBytes(command);
    return n;
}

bool fillCommand(const SCommand& source, Shell::Command& command)
{
    // These pointers lead into source's strings, so source must stay unchanged until Set returns.
    std::vector<const char*> args;
    for (const std::string& arg : source.args)
        args.push_back(arg.c_str());
    return command.Set(source.name.c_str(), static_cast<int>(args.size()), args.data());
}

// Entries go to the head of an engine bank: add them last first, so the
// written bank has the source's order.
bool fillBank(const std::vector<SEvent>& events, Shell::CommandBank& bank)
{
    // Counts down without an unsigned wrap: three events are visited as 2, 1, 0, and an empty list
    // not at all.
    for (size_t i = events.size(); i-- > 0;)
    {
        auto* entry = new Shell::CommandEntry;
        if (!entry)
            return false;
        // Handed to the bank before the first step that can fail, so an early return does not
        // leave the entry held by this local pointer alone.
        bank.AddEntry(entry);
        if (!entry->SetEventName(events[i].name.c_str()))
            return false;
        // Unlike the entries, commands are added first to last.
        for (const SCommand& source : events[i].commands)
        {
            auto* command = new Shell::Command;
            if (!command)
                return false;
            entry->AddCommand(command);
            if (!fillCommand(source, *command))
                return false;
        }
    }
    return true;
}

bool fillDictionary(const SVariables& variables, Shell::VariableDictionary& dictionary)
{
    // Walks from the last variable to the first, as fillBank does with its events.
    for (size_t i = variables.size(); i-- > 0;)
        if (!dictionary.Set(variables[i].first.c_str(), variables[i].second.c_str()))
            return false;
    return true;
}

bool writeCommand(SerialData& data, const SCommand& source)
{
    Shell::Command command;
    // A command that cannot be filled writes nothing, as Write is then not reached.
    return fillCommand(source, command) && command.Write(data);
}

// Copies the source object into an engine record, hangs the data of its type on it and lets the
// record write itself. The type alone decides which of the source's fields count; a tag set on an
// image, for instance, is ignored.
bool writeObject(SerialData& data, const SObject& object)
{
    Shell::ObjectData record;
    record.muType = object.type;
    record.muFrameArrayId = object.frameArrayId;
    record.muObjectId = object.objectId;
    record.mDrawInfo = object.drawInfo;
    switch (object.type)
    {
        case Shell::ObjectData::kTypeImage:
        {
            auto* image = new Shell::ImageData;
            if (!image)
                return false;
            image->muImageId = object.imageId;
            image->muFlags = object.imageFlags;
            record.mpTypeData = image;
            break;
        }
        case Shell::ObjectData::kTypeText:
        {
            auto* text = new Shell::TextData;
            if (!text)
                return false;
            // Attached before the tag is copied, so that a failed copy returns with the text data
            // already in the record.
            record.mpTypeData = text;
            // An empty tag is stored as null, which is why the next check takes null for a failure
            // only when there was text to copy.
            text->mpTag = object.tag.empty() ? nullptr : Shell::CopyText(object.tag.c_str());
            if (!object.tag.empty() && !text->mpTag)
                return false;
            text->muAlignment = object.alignment;
            text->muLineHeight = object.lineHeight;
            text->muWrapWidth = object.wrapWidth;
            break;
        }
        case Shell::ObjectData::kTypeSequence:
        {
            auto* sequence = new Shell::SequenceData;
            if (!sequence)
                return false;
            // Attached early for the same reason as the text data: several steps below can fail.
            record.mpTypeData = sequence;
            if (!fillDictionary(object.instanceVariables, sequence->mInstanceVariables))
                return false;
            sequence->mpName = object.name.empty() ? nullptr : Shell::CopyText(object.name.c_str());
            if (!object.name.empty() && !sequence->mpName)
                return false;
            // An empty bank and no bank are different records: hasCommands asks for a bank even
            // when there are no events to put in it.
            if (object.hasCommands || !object.events.empty())
            {
                sequence->mpCommandBank = new Shell::CommandBank;
                if (!sequence->mpCommandBank || !fillBank(object.events, *sequence->mpCommandBank))
                    return false;
            }
            break;
        }
        default:
            // Kept for malformed test data: the common record and nothing after it.
            return Shell::WriteU8(data, object.type) && Shell::WriteU16(data, object.frameArrayId) &&
                   Shell::WriteU32(data, object.objectId) && object.drawInfo.Write(data);
    }
    return record.Write(data);
}

// Writes the flag byte, the variables if flagged, then the counted objects and the counted
// commands. It stops at the first failure, leaving what was already written in the stream.
bool writeFrame(SerialData& data, const SFrame& frame)
{
    if (!Shell::WriteU8(data, frame.hasVariables ? 1 : 0))
        return false;
    // The flag decides, not the list: a flagged frame without variables still writes its empty
    // dictionary.
    if (frame.hasVariables)
    {
        Shell::VariableDictionary dictionary;
        if (!fillDictionary(frame.variables, dictionary) || !dictionary.Write(data))
            return false;
    }
    if (!Shell::WriteU32(data, static_cast<uint32_t>(frame.objects.size())))
        return false;
    for (const SObject& object : frame.objects)
        if (!writeObject(data, object))
            return false;
    if (!Shell::WriteU32(data, static_cast<uint32_t>(frame.commands.size())))
        return false;
    for (const SCommand& command : frame.commands)
        if (!writeCommand(data, command))
            return false;
    return true;
}

// Builds a temporary engine bank in the source's order and writes it only if it was filled
// completely.
bool writeBank(SerialData& data, const std::vector<SEvent>& events)
{
    Shell::CommandBank bank;
    return fillBank(events, bank) && bank.Write(data);
}

} // namespace

// The three makers set the type and the fields passed in; everything else keeps SObject's defaults
// and can be changed before writing.
SObject SObject::Image(uint16_t id, float x, float y, uint32_t objectId)
{
    SObject object;
    object.type = Shell::ObjectData::kTypeImage;
    object.imageId = id;
    object.drawInfo.mfX = x;
    object.drawInfo.mfY = y;
    object.objectId = objectId;
    return object;
}

SObject SObject::Text(const std::string& tag, float x, float y, uint8_t alignment)
{
    SObject object;
    object.type = Shell::ObjectData::kTypeText;
    object.tag = tag;
    object.alignment = alignment;
    object.drawInfo.mfX = x;
    object.drawInfo.mfY = y;
    return object;
}

// Events are not passed here; a caller adds them to the returned object, which is enough to give
// it a command bank.
SObject SObject::Sequence(uint16_t frameArrayId, const std::string& name, float x, float y, uint32_t objectId)
{
    SObject object;
    object.type = Shell::ObjectData::kTypeSequence;
    object.frameArrayId = frameArrayId;
    object.name = name;
    object.drawInfo.mfX = x;
    object.drawInfo.mfY = y;
    object.objectId = objectId;
    return object;
}

std::vector<uint8_t> WriteFrame(const SFrame& frame)
{
    // The 64 bytes on top of the estimate are slack, and Take cuts off whatever was not used.
    ByteSink sink(frameBytes(frame) + 64);
    writeFrame(sink.Data(), frame);
    return sink.Take();
}

std::vector<uint8_t> WriteCommandBank(const std::vector<SEvent>& events)
{
    ByteSink sink(eventBytes(events) + 64);
    writeBank(sink.Data(), events);
    return sink.Take();
}

// Serialises the chunk into a buffer of its own. On failure it sets error and leaves out
// untouched.
bool Write(const SChunk& chunk, std::vector<uint8_t>& out, std::string& error)
{
    std::vector<uint8_t> dictionary = chunk.dictionary;
    // The record has to begin with a dictionary, so a chunk without one gets a dictionary holding
    // no rasters.
    if (dictionary.empty())
        dictionary = TextureDictionaryWriter().Bytes();
    // The 64 covers the fixed fields, which need 8 for the canvas, 1 for the name length, 2 + 2
    // for the image and array counts and 4 for the page count, 17 in all. An image takes 2 + 4 + 4
    // = 10.
    size_t size = dictionary.size() + 64 + chunk.bankName.size() + 10 * chunk.images.size();
    for (const SFrameArray& array : chunk.frameArrays)
        for (const SFrame& frame : array.frames)
            size += 6 + frameBytes(frame);
    // A page's fixed fields need 2 for the frame, 4 for the name length and 16 for the two ranges,
    // 22 of the 32 allowed.
    for (const SPage& page : chunk.pages)
        size += 32 + page.name.size() + eventBytes(page.events);
    ByteSink sink(size);
    SerialData& data = sink.Data();
    // From here on ok gates each write: after the first failure the loops still run, but && skips
    // their writes, so nothing lands after a broken record.
    bool ok = Shell::WriteBytes(data, dictionary.data(), static_cast<uint32_t>(dictionary.size())) &&
              Shell::WriteU32(data, chunk.canvasWidth) && Shell::WriteU32(data, chunk.canvasHeight) &&
              Shell::WriteU8(data, static_cast<uint8_t>(chunk.bankName.size())) &&
              Shell::WriteBytes(data, chunk.bankName.data(), static_cast<uint32_t>(chunk.bankName.size())) &&
              Shell::WriteU16(data, static_cast<uint16_t>(chunk.images.size()));
    for (const SImage& image : chunk.images)
        ok = ok && Shell::WriteU16(data, image.id) && Shell::WriteU32(data, image.width) &&
             Shell::WriteU32(data, image.height);
    ok = ok && Shell::WriteU16(data, static_cast<uint16_t>(chunk.frameArrays.size()));
    for (const SFrameArray& array : chunk.frameArrays)
    {
        ok = ok && Shell::WriteU16(data, array.id) && Shell::WriteU32(data, static_cast<uint32_t>(array.frames.size()));
        for (const SFrame& frame : array.frames)
            ok = ok && writeFrame(data, frame);
    }
    ok = ok && Shell::WriteU32(data, static_cast<uint32_t>(chunk.pages.size()));
    for (const SPage& page : chunk.pages)
    {
        // The range ends are signed; the casts keep their bits, so -1 is written as FF FF FF FF.
        ok = ok && Shell::WriteU16(data, page.frame) &&
             Shell::WriteU32(data, static_cast<uint32_t>(page.name.size())) &&
             Shell::WriteBytes(data, page.name.data(), static_cast<uint32_t>(page.name.size())) &&
             writeBank(data, page.events) && Shell::WriteU32(data, static_cast<uint32_t>(page.enter[0])) &&
             Shell::WriteU32(data, static_cast<uint32_t>(page.enter[1])) &&
             Shell::WriteU32(data, static_cast<uint32_t>(page.exit[0])) &&
             Shell::WriteU32(data, static_cast<uint32_t>(page.exit[1]));
    }
    if (!ok)
    {
        error = "a shell record could not be written";
        return false;
    }
    out = sink.Take();
    return true;
}

// ---- the JSON source

namespace {

// Thrown by the parsing helpers and caught in FromJson. It does not derive from std::exception, so
// it needs a handler of its own.
struct SJsonError
{
    std::string message;
};

// Looks up a required member and names the key when it is absent. The result refers into object,
// which must outlive its use.
const json& need(const json& object, const char* key)
{
    if (!object.is_object() || !object.contains(key))
        throw SJsonError{std::string("missing \"") + key + "\""};
    return object.at(key);
}

SCommand commandFrom(const json& source)
{
    // ["name", "arg", ...]
    if (!source.is_array() || source.empty())
        throw SJsonError{"a command is an array of its name and arguments"};
    SCommand command;
    command.name = source.at(0).get<std::string>();
    // Arguments that are not strings are kept as their JSON text: ["GO", 5, "x"] becomes the
    // command GO with "5" and "x".
    for (size_t i = 1; i < source.size(); ++i)
        command.args.push_back(source.at(i).is_string() ? source.at(i).get<std::string>() : source.at(i).dump());
    return command;
}

std::vector<SCommand> commandsFrom(const json& source)
{
    std::vector<SCommand> commands;
    for (const json& command : source)
        commands.push_back(commandFrom(command));
    return commands;
}

// {"EVENT": [commands], ...} or [["EVENT", [commands]], ...] (kept in order).
std::vector<SEvent> eventsFrom(const json& source)
{
    std::vector<SEvent> events;
    // A JSON object is iterated by sorted key, so {"OUT": ..., "IN": ...} gives IN before OUT. The
    // array form keeps the source's order and can also repeat a name.
    if (source.is_object())
        for (auto it = source.begin(); it != source.end(); ++it)
            events.push_back({it.key(), commandsFrom(it.value())});
    else
        for (const json& entry : source)
            events.push_back({entry.at(0).get<std::string>(), commandsFrom(entry.at(1))});
    return events;
}

SVariables variablesFrom(const json& source)
{
    SVariables variables;
    // Variables come in sorted key order as well, and values that are not strings are stored as
    // their JSON text, 3 as "3".
    for (auto it = source.begin(); it != source.end(); ++it)
        variables.emplace_back(it.key(), it.value().is_string() ? it.value().get<std::string>() : it.value().dump());
    return variables;
}

// Position, scale and colour are left alone when the source lacks them, while rotation, priority
// and sub-layer are set in either case, to 0, 1 and 0 by default.
void drawInfoFrom(const json& source, Shell::DrawInfo& di)
{
    if (source.contains("pos"))
    {
        di.mfX = source.at("pos").at(0).get<float>();
        di.mfY = source.at("pos").at(1).get<float>();
    }
    if (source.contains("scale"))
    {
        const json& scale = source.at("scale");
        // One number scales both axes, so 2 means 2 by 2; an array gives x and y separately.
        di.mfScaleX = scale.is_array() ? scale.at(0).get<float>() : scale.get<float>();
        di.mfScaleY = scale.is_array() ? scale.at(1).get<float>() : scale.get<float>();
    }
    di.mfRotation = source.value("rotation", 0.0f);
    if (source.contains("color"))
    {
        const json& colour = source.at("color");
        di.muRed = colour.at(0).get<uint8_t>();
        di.muGreen = colour.at(1).get<uint8_t>();
        di.muBlue = colour.at(2).get<uint8_t>();
        // A colour of three components is opaque.
        di.muAlpha = colour.size() > 3 ? colour.at(3).get<uint8_t>() : 255;
    }
    // value() returns the type of its default, so the casts make these reads 16-bit.
    di.muPriority = source.value("priority", static_cast<uint16_t>(1));
    di.muSubLayer = source.value("subLayer", static_cast<uint16_t>(0));
}

SObject objectFrom(const json& source)
{
    SObject object;
    // The first key found decides the type, in the order image, text, sequence: an object with
    // both "image" and "text" becomes an image.
    if (source.contains("image"))
    {
        object.type = Shell::ObjectData::kTypeImage;
        object.imageId = source.at("image").get<uint16_t>();
        object.imageFlags = source.value("flags", static_cast<uint16_t>(0));
    }
    else if (source.contains("text"))
    {
        object.type = Shell::ObjectData::kTypeText;
        object.tag = source.at("text").get<std::string>();
        object.alignment = source.value("align", static_cast<uint8_t>(0));
        object.lineHeight = source.value("lineHeight", static_cast<uint16_t>(12));
        object.wrapWidth = source.value("wrap", static_cast<uint16_t>(0));
    }
    else if (source.contains("sequence"))
    {
        object.type = Shell::ObjectData::kTypeSequence;
        object.frameArrayId = source.at("sequence").get<uint16_t>();
        object.name = source.value("name", std::string());
        if (source.contains("variables"))
            object.instanceVariables = variablesFrom(source.at("variables"));
        if (source.contains("events"))
            object.events = eventsFrom(source.at("events"));
        // Records that the key was present, so "events": {} still produces an empty command bank.
        object.hasCommands = source.contains("events");
    }
    else
        throw SJsonError{"an object is an \"image\", a \"text\" or a \"sequence\""};
    // Common to the three types; an object without an "id" gets 0.
    object.objectId = source.value("id", 0u);
    drawInfoFrom(source, object.drawInfo);
    return object;
}

SFrame frameFrom(const json& source)
{
    SFrame frame;
    if (source.contains("variables"))
    {
        // Set by the key's presence, so an empty "variables" object still writes a dictionary.
        frame.hasVariables = true;
        frame.variables = variablesFrom(source.at("variables"));
    }
    // Without "objects" the default is an empty array and the frame simply has none.
    for (const json& object : source.value("objects", json::array()))
        frame.objects.push_back(objectFrom(object));
    if (source.contains("commands"))
        frame.commands = commandsFrom(source.at("commands"));
    return frame;
}

void rangeFrom(const json& source, const char* key, int32_t range[2])
{
    // A page without this key keeps the range it was created with. With the key, both ends are
    // required, as at() throws on a shorter array.
    if (!source.contains(key))
        return;
    range[0] = source.at(key).at(0).get<int32_t>();
    range[1] = source.at(key).at(1).get<int32_t>();
}

} // namespace

// Parses into a local chunk and moves it to out at the very end, so a source that fails part way
// leaves out as it was. Problems found by the helpers and by the JSON library both end as a
// message in error and a false result.
bool FromJson(const std::string& jsonText, const std::string& baseDir, SChunk& out, std::string& error)
{
    try
    {
        const json source = json::parse(jsonText);
        SChunk chunk;
        chunk.bankName = need(source, "bank").get<std::string>();
        // Write stores this length in a single byte, which the limit keeps within range.
        if (chunk.bankName.size() > Shell::kMaxBankName)
            throw SJsonError{"the bank name is longer than 63 characters"};
        const json& canvas = need(source, "canvas");
        chunk.canvasWidth = canvas.at(0).get<uint32_t>();
        chunk.canvasHeight = canvas.at(1).get<uint32_t>();
        TextureDictionaryWriter dictionary;
        for (const json& image : source.value("images", json::array()))
        {
            SImage entry;
            entry.id = need(image, "id").get<uint16_t>();
            const std::string png = baseDir + "/" + need(image, "png").get<std::string>();
            std::vector<uint8_t> rgba;
            unsigned width = 0, height = 0;
            // Decoded here for the image's size, and to report an unreadable file by its path;
            // AddPng is given the path, not these pixels.
            if (!Platform::ReadPng(png.c_str(), rgba, width, height))
                throw SJsonError{"cannot read " + png};
            // The source may state another size than the PNG's; that changes the image entry, not
            // the raster.
            entry.width = image.value("width", width);
            entry.height = image.value("height", height);
            // Bank MAIN and image 7 give the raster name SHELL_MAIN_7.
            const std::string name = "SHELL_" + chunk.bankName + "_" + std::to_string(entry.id);
            if (!dictionary.AddPng(name, png, image.value("format", 0u), 1))
                throw SJsonError{"cannot encode " + png};
            chunk.images.push_back(entry);
        }
        // Taken after the loop, once the rasters of all the images have been added.
        chunk.dictionary = dictionary.Bytes();
        for (const json& array : need(source, "frameArrays"))
        {
            SFrameArray entry;
            entry.id = need(array, "id").get<uint16_t>();
            for (const json& frame : need(array, "frames"))
                entry.frames.push_back(frameFrom(frame));
            chunk.frameArrays.push_back(std::move(entry));
        }
        for (const json& page : need(source, "pages"))
        {
            SPage entry;
            entry.name = need(page, "name").get<std::string>();
            if (entry.name.size() > Shell::kMaxPageName)
                throw SJsonError{"page name \"" + entry.name + "\" is longer than 31 characters"};
            entry.frame = need(page, "frame").get<uint16_t>();
            if (page.contains("events"))
                entry.events = eventsFrom(page.at("events"));
            // Both ranges are optional, unlike the name and frame above.
            rangeFrom(page, "enter", entry.enter);
            rangeFrom(page, "exit", entry.exit);
            chunk.pages.push_back(std::move(entry));
        }
        out = std::move(chunk);
        return true;
    }
    catch (const SJsonError& failure)
    {
        error = "shell source: " + failure.message;
    }
    catch (const std::exception& failure)
    {
        // Covers the JSON library's own errors: malformed text, a value of the wrong type or an
        // array that is too short.
        error = std::string("shell source: ") + failure.what();
    }
    return false;
}

} // namespace ShellData
} // namespace Tools
} // namespace Qorv
