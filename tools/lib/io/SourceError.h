#pragma once
// A fault in a readable source (JSON) of a data builder: thrown as
// SSourceError and caught at the builder's entry, which reports its message.
#include <nlohmann/json.hpp>

#include <string>

namespace Qorv {
namespace Tools {

struct SSourceError
{
    std::string message;
};

[[noreturn]] inline void FailSource(const std::string& message)
{
    throw SSourceError{message};
}

// The member key of a JSON object; fails naming the key and the object's start.
inline const nlohmann::json& NeedMember(const nlohmann::json& object, const char* key)
{
    if (!object.is_object() || !object.contains(key))
        FailSource(std::string("missing \"") + key + "\" in " + object.dump().substr(0, 80));
    return object.at(key);
}

} // namespace Tools
} // namespace Qorv
