#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "support/engine_readers.h"
#include "support/run_command.h"
#include "support/test_files.h"

namespace vorlim::test {
namespace {

using Options = std::set<std::string>;

const char* const kCommands[] = {"export", "pack", "build", "inspect", "import", "split"};

// Every option named in `text`: `--long` or `-x` standing as a word of its own (or as code).
Options optionsNamedIn(const std::string& text) {
    static const std::regex option(
        R"((?:^|[\s\[(|,`])(--[a-z][a-z0-9-]*|-[a-zA-Z])(?=$|[\s\]),=|.;:`]))");
    Options found;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), option);
         it != std::sregex_iterator(); ++it) {
        found.insert((*it)[1]);
    }
    return found;
}

// What `vorlim-pack ARGS` prints, as its options.
Options helpOptions(const std::string& args) {
    const CommandRun run = runCommand(shellQuoted(VORLIM_PACK_EXECUTABLE) + " " + args);
    EXPECT_EQ(run.status, 0) << "vorlim-pack " << args;
    return optionsNamedIn(run.output);
}

// The options of cli.md's tables, by the commands their section heading names ("" for a
// heading that names none: the options given without a command). An option is a table row
// whose first cell starts with it in code, as "| `-o`, `--output OUTPUT` | ... |".
std::map<std::string, Options> documentedOptions(const std::string& page) {
    std::map<std::string, Options> documented;
    std::vector<std::string> scope{""};
    bool inCode = false;
    std::istringstream lines(page);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("```", 0) == 0) inCode = !inCode;
        if (inCode) continue;
        if (line.rfind("#", 0) == 0) {
            scope.clear();
            for (const char* command : kCommands) {
                if (line.find("`" + std::string(command) + "`") != std::string::npos) {
                    scope.push_back(command);
                }
            }
            if (scope.empty()) scope.push_back("");
        } else if (line.rfind("| `-", 0) == 0) {
            const std::string firstCell = line.substr(1, line.find(" |", 1) - 1);
            for (const std::string& command : scope) {
                documented[command].merge(optionsNamedIn(firstCell));
            }
        }
    }
    return documented;
}

std::string listed(const Options& options) {
    std::string text;
    for (const std::string& option : options) text += " " + option;
    return text;
}

// What is in `a` and not in `b`.
Options without(const Options& a, const Options& b) {
    Options rest;
    for (const std::string& option : a) {
        if (!b.count(option)) rest.insert(option);
    }
    return rest;
}

void expectSame(const Options& help, const Options& docs, const std::string& helpCommand,
                const std::string& section) {
    EXPECT_FALSE(help.empty()) << helpCommand << " printed no options";
    EXPECT_EQ(without(help, docs), Options{})
        << "named by `" << helpCommand << "` but missing from docs/cli.md's option tables under a "
        << section << ":" << listed(without(help, docs));
    EXPECT_EQ(without(docs, help), Options{})
        << "in docs/cli.md's option tables under a " << section << " but not named by `"
        << helpCommand << "`:" << listed(without(docs, help));
}

TEST(CliDocs, EachCommandsHelpNamesTheOptionsItsSectionsDocument) {
    const auto documented = documentedOptions(readFileText(VORLIM_CLI_DOCS));
    for (const std::string command : kCommands) {
        const auto docs = documented.find(command);
        expectSame(helpOptions(command + " --help"),
                   docs == documented.end() ? Options{} : docs->second,
                   "vorlim-pack " + command + " --help", "heading naming `" + command + "`");
    }
}

// The whole help lists the options given without a command and those of export, pack and build;
// every option it names is documented.
TEST(CliDocs, TheWholeHelpNamesTheOptionsOfExportPackBuildAndNoCommand) {
    auto documented = documentedOptions(readFileText(VORLIM_CLI_DOCS));
    Options listedByAll, anyCommand;
    for (const char* section : {"", "export", "pack", "build"})
        listedByAll.merge(Options(documented[section]));
    for (const auto& [section, options] : documented)
        anyCommand.insert(options.begin(), options.end());
    const Options help = helpOptions("--help");
    EXPECT_EQ(without(help, anyCommand), Options{})
        << "named by `vorlim-pack --help` but in none of docs/cli.md's option tables:"
        << listed(without(help, anyCommand));
    EXPECT_EQ(without(listedByAll, help), Options{})
        << "in docs/cli.md's option tables for `export`, `pack`, `build` or no command but not "
           "named by `vorlim-pack --help`:"
        << listed(without(listedByAll, help));
}

TEST(CliDocs, OptionsAreFoundAsWordsOfTheirOwn) {
    EXPECT_EQ(optionsNamedIn("  -o, --output OUTPUT  the PNG (see --size=auto) [-j N]|--force"),
              (Options{"-o", "--output", "--size", "-j", "--force"}));
    EXPECT_EQ(optionsNamedIn("OUTPUT-1.png, -2 ... BASE-NN x--y -- -"), Options{});
    EXPECT_EQ(documentedOptions("## Options of `export` and `pack`\n"
                                "| option | meaning |\n"
                                "| `-q`, `--quiet` | no `--output` here |\n"
                                "```\n# `build`\n```\n"
                                "| `--png-level N` | a level |\n"
                                "## Without a command\n"
                                "| `--version` | the version |\n"),
              (std::map<std::string, Options>{{"", {"--version"}},
                                              {"export", {"-q", "--quiet", "--png-level"}},
                                              {"pack", {"-q", "--quiet", "--png-level"}}}));
}

}  // namespace
}  // namespace vorlim::test
