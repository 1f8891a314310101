// Turns a documentation page into a man page, so that the page and `man` say the same.
// It reads the Markdown the pages are written in: headings, paragraphs, "- " lists, fenced
// code, tables, and inline code and links; anything else is taken as paragraph text.
//
// Usage: markdown_to_man PAGE.md OUT.1 SECTION FOOTER
// The first line, "# NAME: summary", becomes the man page's title and NAME section.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

bool startsWith(std::string_view text, std::string_view start) {
    return text.substr(0, start.size()) == start;
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\r')) text.remove_suffix(1);
    return text;
}

// One UTF-8 sequence starting at `text[i]` as a groff character escape; `i` moves to its end.
std::string unicodeEscape(std::string_view text, std::size_t& i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const int length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    unsigned long code = lead & (0x7F >> length);
    for (int k = 1; k < length && i + 1 < text.size(); ++k) {
        code = (code << 6) | (static_cast<unsigned char>(text[++i]) & 0x3F);
    }
    char escape[16];
    std::snprintf(escape, sizeof escape, "\\[u%04lX]", code);
    return escape;
}

// Text as groff prints it literally: a backslash is \e, a hyphen the minus sign that options
// are typed with, every other character outside ASCII a named escape.
std::string literal(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\\') {
            out += "\\e";
        } else if (c == '-') {
            out += "\\-";
        } else if (static_cast<unsigned char>(c) >= 0x80) {
            out += unicodeEscape(text, i);
        } else {
            out += c;
        }
    }
    return out;
}

bool isPunctuation(char c) {
    return std::string_view("!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~").find(c) != std::string_view::npos;
}

// Inline Markdown: code in bold, links as their text, backslash escapes.
std::string inlineText(std::string_view text) {
    std::string out;
    std::string plain;  // kept whole until something else comes, for its UTF-8 sequences
    const auto flush = [&] {
        out += literal(plain);
        plain.clear();
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '`') {
            const std::size_t end = text.find('`', i + 1);
            if (end != std::string_view::npos) {
                flush();
                out += "\\fB" + literal(text.substr(i + 1, end - i - 1)) + "\\fR";
                i = end;
                continue;
            }
        }
        if (c == '[') {
            const std::size_t close = text.find("](", i);
            const std::size_t end = close == std::string_view::npos ? close : text.find(')', close);
            if (end != std::string_view::npos) {
                flush();
                out += inlineText(text.substr(i + 1, close - i - 1));
                i = end;
                continue;
            }
        }
        if (c == '\\' && i + 1 < text.size() && isPunctuation(text[i + 1])) ++i;
        plain += text[i];
    }
    flush();
    return out;
}

// Text whose lines groff would take for requests when they start with one of these.
std::string textLines(const std::string& roff) {
    std::string out;
    bool lineStart = true;
    for (char c : roff) {
        if (lineStart && (c == '.' || c == '\'')) out += "\\&";
        out += c;
        lineStart = c == '\n';
    }
    return out;
}

std::vector<std::string> tableCells(std::string_view row) {
    row = trimmed(row);
    if (startsWith(row, "|")) row.remove_prefix(1);
    if (!row.empty() && row.back() == '|') row.remove_suffix(1);
    std::vector<std::string> cells;
    std::string cell;
    for (std::size_t i = 0; i < row.size(); ++i) {
        if (row[i] == '\\' && i + 1 < row.size() && row[i + 1] == '|') {
            cell += '|';
            ++i;
        } else if (row[i] == '|') {
            cells.emplace_back(trimmed(cell));
            cell.clear();
        } else {
            cell += row[i];
        }
    }
    cells.emplace_back(trimmed(cell));
    return cells;
}

std::string upper(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return text;
}

// A heading's words, without the Markdown of its code and links.
std::string headingText(std::string_view text) {
    std::string plain;
    for (char c : text) {
        if (c != '`') plain += c;
    }
    return inlineText(plain);
}

class ManWriter {
  public:
    explicit ManWriter(std::ostream& out) : out_(out) {}

    void line(std::string_view markdown) {
        const std::string_view text = trimmed(markdown);
        if (inCode_) {
            if (startsWith(text, "```")) {
                out_ << ".fi\n.RE\n";
                inCode_ = false;
            } else {
                out_ << textLines(literal(markdown)) << "\n";
            }
            return;
        }
        if (!startsWith(text, "|")) {
            header_.clear();
            separatorSeen_ = false;
        }
        if (startsWith(text, "```")) {
            endBlock();
            out_ << ".PP\n.RS 4\n.nf\n";
            inCode_ = true;
        } else if (text.empty()) {
            endBlock();
        } else if (startsWith(text, "### ")) {
            endBlock();
            out_ << ".SS " << headingText(text.substr(4)) << "\n";
        } else if (startsWith(text, "## ")) {
            endBlock();
            out_ << ".SH " << upper(headingText(text.substr(3))) << "\n";
        } else if (startsWith(text, "|")) {
            endBlock();
            tableRow(text);
        } else if (startsWith(text, "- ")) {
            endBlock();
            block_ = ".IP \\(bu 2\n";
            text_ = text.substr(2);
        } else if (block_.empty()) {
            block_ = ".PP\n";
            text_ = text;
        } else {
            text_ += "\n";
            text_ += text;
        }
    }

    void finish() { endBlock(); }

  private:
    // Each row a tagged paragraph: the first cell the tag, the others its text, each under its
    // column's heading when there are more than one.
    void tableRow(std::string_view text) {
        std::vector<std::string> cells = tableCells(text);
        if (header_.empty()) {
            header_ = std::move(cells);
            return;
        }
        if (!separatorSeen_) {
            separatorSeen_ = true;
            return;
        }
        out_ << ".TP\n" << textLines(inlineText(cells[0])) << "\n";
        for (std::size_t column = 1; column < cells.size(); ++column) {
            if (column > 1) out_ << ".br\n";
            std::string cell = inlineText(cells[column]);
            if (header_.size() > 2 && column < header_.size()) {
                cell = inlineText(header_[column]) + ": " + cell;
            }
            out_ << textLines(cell) << "\n";
        }
    }

    // A paragraph or a list item is written whole, so that code and links may span its lines.
    void endBlock() {
        if (!block_.empty()) out_ << block_ << textLines(inlineText(text_)) << "\n";
        block_.clear();
        text_.clear();
    }

    std::ostream& out_;
    bool inCode_ = false;
    std::string block_;  // the request that starts the paragraph or list item being read
    std::string text_;
    std::vector<std::string> header_;  // of the table being read
    bool separatorSeen_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::cerr << "usage: markdown_to_man PAGE.md OUT.1 SECTION FOOTER\n";
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        std::cerr << "markdown_to_man: could not read " << argv[1] << "\n";
        return 1;
    }
    std::string title;
    if (!std::getline(in, title) || !startsWith(title, "# ") ||
        title.find(": ") == std::string::npos) {
        std::cerr << argv[1] << ":1: the page must start with \"# NAME: summary\"\n";
        return 1;
    }
    const std::string name = title.substr(2, title.find(": ") - 2);
    const std::string summary = title.substr(title.find(": ") + 2);

    std::ostringstream page;
    page << ".\\\" Made from " << std::filesystem::path(argv[1]).filename().string()
         << "; edit that page, not this file.\n"
         << ".TH " << upper(literal(name)) << " " << argv[3] << " \"\" \"" << literal(argv[4])
         << "\" \"User Commands\"\n"
         << ".nh\n.ad l\n"
         << ".SH NAME\n"
         << literal(name) << " \\- " << inlineText(summary) << "\n"
         << ".SH DESCRIPTION\n";
    ManWriter writer(page);
    for (std::string markdown; std::getline(in, markdown);) writer.line(markdown);
    writer.finish();

    std::ofstream out(argv[2], std::ios::binary);
    out << page.str();
    out.close();
    if (!in.eof() || !out) {
        std::cerr << "markdown_to_man: could not write " << argv[2] << "\n";
        return 1;
    }
    return 0;
}
