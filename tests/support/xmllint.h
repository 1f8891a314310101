#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "support/test_files.h"

namespace vorlim::test {

// libxml2's command-line parser, to read files back as a real XML reader does.
class Xmllint {
  public:
    static bool available() { return exitStatus("command -v xmllint > /dev/null 2>&1") == 0; }

    // The XPath expression's value in the file; `ok` is false when xmllint refused the file.
    std::string xpath(const std::string& xmlPath, const std::string& expression, bool& ok) {
        const std::string result = dir_.file("xpath.txt");
        ok = exitStatus("xmllint --xpath " + quoted(expression) + " " + quoted(xmlPath) + " > " +
                        quoted(result) + " 2>&1") == 0;
        std::string value = readFileText(result);
        if (value.ends_with('\n')) value.pop_back();  // xmllint ends its output with one
        return value;
    }

  private:
    static int exitStatus(const std::string& command) {
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    static std::string quoted(const std::string& text) {
        std::string out = "'";
        for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
        return out + "'";
    }
    TempDir dir_;
};

}  // namespace vorlim::test
