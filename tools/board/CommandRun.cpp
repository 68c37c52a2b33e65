/*
 * Parses the arguments, runs the command and turns the exceptions of either step into a message
 * and an exit status. The two steps have separate handlers, and run is called only after a parse
 * that succeeded.
 */
#include "CommandRun.hpp"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <exception>
#include <string>

#include <quorventa/Sysutils.hpp>

namespace QuorventaTool {

namespace {

constexpr int BadInput = 2;
constexpr int Failure = 1;

int Complain(const CLI::App& app, const std::string& message, int status)
{
    std::fprintf(stderr, "%s: %s\n", app.get_name().c_str(), Sysutils::PrintableText(message).c_str());
    return status;
}

}  // namespace

int RunCommand(CLI::App& app, int argc, char** argv, const std::function<int()>& run)
{
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& help) {
        // The help request is an exception derived from ParseError, so it must be caught before
        // it.
        return app.exit(help);
    } catch (const CLI::ParseError& error) {
        return Complain(app, error.what(), BadInput);
    }
    try {
        return run();
    } catch (const Sysutils::EDisplayError& error) {
        // Caught ahead of the general Sysutils::Exception, whose handler would report status 2.
        return Complain(app, error.Message(), Failure);
    } catch (const Sysutils::Exception& error) {
        return Complain(app, error.Message(), BadInput);
    } catch (const std::exception& error) {
        return Complain(app, error.what(), Failure);
    }
}

}  // namespace QuorventaTool
