#include "project/project_json.h"

#include <set>
#include <vector>

#include "base/quoted_text.h"

namespace vorlim {

namespace {

using Json = nlohmann::ordered_json;

// Thrown from the parser's callback, which has no other way to stop it.
struct Refused {
    std::string reason;
};

}  // namespace

std::variant<Json, std::string> parseProjectJson(std::string_view text) {
    std::vector<std::set<std::string>> keys;  // of each object being read, innermost last
    const Json::parser_callback_t check = [&](int depth, Json::parse_event_t event, Json& parsed) {
        switch (event) {
            case Json::parse_event_t::object_start:
            case Json::parse_event_t::array_start:
                if (depth >= kDeepestProjectNesting) {
                    throw Refused{"it nests lists and objects more than " +
                                  std::to_string(kDeepestProjectNesting) + " deep"};
                }
                if (event == Json::parse_event_t::object_start) keys.emplace_back();
                break;
            case Json::parse_event_t::object_end:
                keys.pop_back();
                break;
            case Json::parse_event_t::key:
                if (!keys.back().insert(parsed.get<std::string>()).second) {
                    throw Refused{"the key " + vorlim::quoted(parsed.get<std::string>()) +
                                  " is given twice in one object"};
                }
                break;
            default:
                break;
        }
        return true;
    };
    try {
        return Json::parse(text, check);
    } catch (const Refused& refused) {
        return "it is not a project file: " + refused.reason;
    } catch (const nlohmann::json::parse_error& error) {
        return "it is not a project file: the JSON breaks off or is damaged at byte " +
               std::to_string(error.byte);
    } catch (const nlohmann::json::exception&) {
        // Numbers too large for any value, the one other way the parser refuses text.
        return std::string("it is not a project file: it holds a number beyond any value's range");
    }
}

std::string shownJson(const Json& value) {
    return shortenedText(value.dump(-1, ' ', false, Json::error_handler_t::replace));
}

}  // namespace vorlim
