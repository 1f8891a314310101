#pragma once

#include <string>
#include <string_view>
#include <variant>

#include <nlohmann/json.hpp>

namespace vorlim {

// A Mustache template of an atlas data format, as free-tex-packer renders its `.mst` files:
// mustache.js's lookups, escaping and JavaScript's text of numbers and booleans, and the
// formatters its templates call (`{{frame.y | mirror : frame.h : config.imageHeight}}`: add,
// subtract, multiply, divide, offsetLeft, offsetRight, mirror, escapeName). Partials render
// nothing, as free-tex-packer gives none.
class DataTemplate {
  public:
    // The template as it will be rendered, checked: it parses, every section it opens is a name
    // of `schema` (data with every name a render may see), every formatter exists. Otherwise why
    // not, as "line 3: unclosed section \"rects\"".
    static std::variant<DataTemplate, std::string> parse(std::string_view text,
                                                         const nlohmann::json& schema);

    // `data` rendered; its values are those of templateData.
    std::string render(const nlohmann::json& data) const;

  private:
    explicit DataTemplate(std::string prepared) : prepared_(std::move(prepared)) {}
    // The text with every variable's name marked, so that a lookup knows a variable from a
    // section: a flag renders as "true" or "false" but opens a section only when true.
    std::string prepared_;
};

}  // namespace vorlim
