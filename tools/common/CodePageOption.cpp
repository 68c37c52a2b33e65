/*
 * Adds the --code-page option, whose name is looked up twice: once by the check, to refuse it, and
 * once by the callback, to set it.
 */
#include "CodePageOption.hpp"

#include <CLI/CLI.hpp>

#include <quorventa/System.hpp>

namespace QuorventaTool {

void AddCodePageOption(CLI::App& app, int fallback, const std::string& why)
{
    // Set directly, because default_str only fills the help text and does not run the callback.
    System::SetAnsiCodePage(fallback);
    app.add_option_function<std::string>(
           "--code-page", [](const std::string& name) { System::SetAnsiCodePage(System::CodePageOfName(name)); },
           "The code page of the text: utf-8, 1250, 1251, 1252 or 1253" + why)
        ->check(CLI::Validator(
            [](std::string& name) {
                // CLI11 takes a returned text as the error and an empty one as success, so the
                // exception is turned into its message.
                try {
                    System::CodePageOfName(name);
                    return std::string();
                } catch (const Sysutils::EConvertError& error) {
                    return std::string(error.what());
                }
            },
            "", ""))
        ->type_name("NAME")
        ->default_str(fallback == System::CodePageUtf8 ? "utf-8" : std::to_string(fallback));
}

}  // namespace QuorventaTool
