#include "app/repeated_names.h"

#include <algorithm>

#include "base/quoted_text.h"

namespace vorlim {

std::unordered_map<std::string, int> nameCounts(const Document& doc) {
    std::unordered_map<std::string, int> counts;
    for (const SpriteElement& element : doc.elements) ++counts[element.name];
    return counts;
}

std::string spriteRowText(const std::string& name, int count) {
    std::string text = " " + name;
    if (count == 2) text += "  (name used twice)";
    if (count > 2) text += "  (name used " + std::to_string(count) + " times)";
    return text;
}

std::string repeatedNamesWarning(const Document& doc) {
    const auto counts = nameCounts(doc);
    std::vector<std::string> repeated;
    for (const SpriteElement& element : doc.elements) {
        if (counts.at(element.name) > 1 &&
            std::find(repeated.begin(), repeated.end(), element.name) == repeated.end()) {
            repeated.push_back(element.name);
        }
    }
    if (repeated.empty()) return {};
    std::string text =
        "Sprite names used more than once (their frames collide; rename all but "
        "one):";
    for (std::size_t i = 0; i < repeated.size(); ++i) {
        text += (i == 0 ? " " : ", ") + quoted(repeated[i]);
    }
    return text + ".";
}

}  // namespace vorlim
