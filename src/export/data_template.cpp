#include "export/data_template.h"

#include <charconv>
#include <deque>
#include <map>
#include <optional>
#include <vector>

#include <kainjow/mustache.hpp>

#include "export/template_values.h"

namespace vorlim {

namespace {

namespace mst = kainjow::mustache;
using nlohmann::json;
using Component = mst::component<std::string>;

// Marks a variable's name in the prepared text; no name the parser trims or reads as a tag's
// kind begins with it.
constexpr char kVariableMark = '\x01';

// The renderer's view of the data: it asks for names and walks into what it is given, which
// stands for a value of the data.
class JsonContext : public mst::basic_context<std::string> {
  public:
    explicit JsonContext(const json& root) : contexts_{&root} {}

    // An inverted section pushes the false it was given, which has no names to find.
    void push(const mst::data* data) override {
        const auto found = standsFor_.find(data);
        contexts_.push_back(found == standsFor_.end() ? &nothing_ : found->second);
    }
    void pop() override { contexts_.pop_back(); }

    const mst::data* get(const std::string& name) const override {
        if (!name.empty() && name.front() == kVariableMark) return variable(name.substr(1));
        return section(name);
    }

    const mst::data* get_partial(const std::string&) const override { return nullptr; }

  private:
    const mst::data* variable(std::string_view expression) const {
        std::optional<json> value = template_values::evaluate(contexts_, expression);
        if (!value) return nullptr;
        return &made_.emplace_back(template_values::textOf(*value));
    }

    const mst::data* section(std::string_view expression) const {
        std::optional<json> value = template_values::evaluate(contexts_, expression);
        if (!value) return nullptr;
        if (!template_values::shows(*value)) return &made_.emplace_back(false);
        const json& kept = values_.emplace_back(std::move(*value));
        if (!kept.is_array()) return stands(made_.emplace_back(mst::object{}), kept);
        mst::data& list = made_.emplace_back(mst::data::type::list);
        for (std::size_t i = 0; i < kept.size(); ++i) list.push_back(mst::object{});
        for (std::size_t i = 0; i < kept.size(); ++i) {
            standsFor_[&list.list_value()[i]] = &kept[i];
        }
        return &list;
    }

    const mst::data* stands(const mst::data& data, const json& value) const {
        standsFor_[&data] = &value;
        return &data;
    }

    std::vector<const json*> contexts_;
    const json nothing_ = nullptr;
    // What the renderer was given lives as long as the render; a deque keeps its addresses.
    mutable std::deque<mst::data> made_;
    mutable std::deque<json> values_;
    mutable std::map<const mst::data*, const json*> standsFor_;
};

std::size_t lineAt(std::string_view text, std::size_t position) {
    const std::size_t end = std::min(position, text.size());
    std::size_t line = 1;
    for (std::size_t i = 0; i < end; ++i) line += text[i] == '\n';
    return line;
}

// The parser's "Unclosed section \"a\" at 12" as "line 2: unclosed section \"a\"".
std::string parseError(std::string_view text, const std::string& message) {
    const std::size_t at = message.rfind(" at ");
    std::size_t position = 0;
    std::string reason = message;
    if (at != std::string::npos) {
        const char* digits = message.data() + at + 4;
        const auto [end, error] =
            std::from_chars(digits, message.data() + message.size(), position);
        if (error == std::errc() && end == message.data() + message.size()) {
            reason = message.substr(0, at);
        }
    }
    if (!reason.empty()) {
        reason[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(reason[0])));
    }
    return "line " + std::to_string(lineAt(text, position)) + ": " + reason;
}

// A change to the text, so that the engine renders it as mustache.js does.
struct Edit {
    std::size_t position = 0;
    std::size_t erased = 0;
    std::string inserted;
};

struct Check {
    std::string_view text;
    std::vector<const json*> scopes;
    std::string error;
    std::vector<Edit> edits;  // in the order of their positions
    mst::delimiter_set<std::string> delimiters;
};

// Where `name` begins in the tag at `position`: the first place after the tag's opening.
std::optional<std::size_t> nameStart(std::string_view text, std::size_t position,
                                     const std::string& name) {
    const std::size_t found = text.find(name, position);
    if (found == std::string_view::npos) return std::nullopt;
    return found;
}

// Where the tag at `position` ends, under the delimiters before it.
std::size_t tagEnd(const Check& check, std::size_t position) {
    const std::size_t end =
        check.text.find(check.delimiters.end, position + check.delimiters.begin.size());
    return end == std::string_view::npos ? check.text.size() : end + check.delimiters.end.size();
}

// An empty section: the engine leaves out a line that holds only sections and blanks, as
// mustache.js leaves out one that holds only a comment, a partial or new delimiters.
std::string emptySection(const mst::delimiter_set<std::string>& delimiters) {
    return delimiters.begin + "#." + delimiters.end + delimiters.begin + "/." + delimiters.end;
}

void checkChildren(Check& check, std::vector<Component>& children);

void checkComponent(Check& check, Component& component) {
    const mst::mstch_tag<std::string>& tag = component.tag;
    const std::string& name = tag.name;
    const std::string where = "line " + std::to_string(lineAt(check.text, component.position));
    switch (tag.type) {
        case mst::tag_type::variable:
        case mst::tag_type::unescaped_variable: {
            if (name.empty()) return;
            if (const std::string unknown = template_values::unknownFormatter(name);
                !unknown.empty()) {
                check.error = where + ": there is no formatter \"" + unknown + "\"";
                return;
            }
            if (const auto start = nameStart(check.text, component.position, name)) {
                check.edits.push_back({*start, 0, std::string(1, kVariableMark)});
            }
            return;
        }
        case mst::tag_type::comment:
        case mst::tag_type::partial: {
            const std::size_t end = tagEnd(check, component.position);
            check.edits.push_back(
                {component.position, end - component.position, emptySection(check.delimiters)});
            return;
        }
        case mst::tag_type::set_delimiter: {
            const std::size_t end = tagEnd(check, component.position);
            check.delimiters = *tag.delim_set;
            check.edits.push_back({end, 0, emptySection(check.delimiters)});
            return;
        }
        case mst::tag_type::section_begin:
        case mst::tag_type::section_begin_inverted: {
            if (const std::string unknown = template_values::unknownFormatter(name);
                !unknown.empty()) {
                check.error = where + ": there is no formatter \"" + unknown + "\"";
                return;
            }
            const json* found =
                template_values::lookUp(check.scopes, template_values::valueName(name));
            if (!found) {
                check.error = where + ": there is no section \"" + name + "\"";
                return;
            }
            const json* inner = found->is_array() && !found->empty() ? &(*found)[0] : found;
            check.scopes.push_back(inner);
            checkChildren(check, component.children);
            check.scopes.pop_back();
            return;
        }
        default:
            return;
    }
}

void checkChildren(Check& check, std::vector<Component>& children) {
    for (Component& child : children) {
        if (!check.error.empty()) return;
        if (child.is_text()) continue;
        checkComponent(check, child);
    }
}

// Sections nested deeper are refused: the engine walks its tree by recursion, and a template
// of a hundred thousand nested sections would end the program. Real ones nest a few deep.
constexpr int kDeepestSections = 100;

// The first section opened deeper than kDeepestSections, found as the parser finds tags (under
// the delimiters set so far); none when there is none.
std::optional<std::size_t> tooDeepSection(std::string_view text) {
    std::string begin = "{{", end = "}}";
    int depth = 0;
    for (std::size_t at = text.find(begin); at != std::string_view::npos;
         at = text.find(begin, at)) {
        std::size_t contents = at + begin.size();
        // A triple mustache closes with a third brace.
        const bool triple = begin == "{{" && contents < text.size() && text[contents] == '{';
        const std::size_t close = text.find(triple ? "}}}" : end, contents);
        if (close == std::string_view::npos) return std::nullopt;
        std::string_view tag = text.substr(contents, close - contents);
        while (!tag.empty() && tag.front() == ' ') tag.remove_prefix(1);
        if (!triple && tag.size() >= 2 && tag.front() == '=' && tag.back() == '=') {
            const std::string_view inner = tag.substr(1, tag.size() - 2);
            const std::size_t space = inner.find(' ');
            if (space != std::string_view::npos) {
                begin = std::string(inner.substr(0, space));
                const std::size_t last = inner.find_first_not_of(' ', space);
                end = std::string(inner.substr(last == std::string_view::npos ? space : last));
                if (begin.empty() || end.empty()) return std::nullopt;
            }
        } else if (!triple && !tag.empty() && (tag.front() == '#' || tag.front() == '^')) {
            if (++depth > kDeepestSections) return at;
        } else if (!triple && !tag.empty() && tag.front() == '/') {
            --depth;
        }
        at = close + (triple ? 3 : end.size());
    }
    return std::nullopt;
}

}  // namespace

std::variant<DataTemplate, std::string> DataTemplate::parse(std::string_view text,
                                                            const json& schema) {
    if (const auto deep = tooDeepSection(text)) {
        return "line " + std::to_string(lineAt(text, *deep)) + ": sections nested more than " +
               std::to_string(kDeepestSections) + " deep";
    }
    const std::string input(text);
    mst::context<std::string> unused;
    mst::context_internal<std::string> context{unused};
    Component root;
    std::string message;
    mst::parser<std::string> parser{input, context, root, message};
    if (!message.empty()) return parseError(text, message);

    Check check;
    check.text = text;
    check.scopes.push_back(&schema);
    checkChildren(check, root.children);
    if (!check.error.empty()) return check.error;

    std::string prepared = input;
    // From the last, so that the earlier positions still hold.
    for (auto edit = check.edits.rbegin(); edit != check.edits.rend(); ++edit) {
        prepared.replace(edit->position, edit->erased, edit->inserted);
    }
    return DataTemplate(std::move(prepared));
}

std::string DataTemplate::render(const json& data) const {
    mst::mustache engine(prepared_);
    engine.set_custom_escape(
        [](const std::string& text) { return template_values::escaped(text); });
    JsonContext context(data);
    return engine.render(context);
}

}  // namespace vorlim
