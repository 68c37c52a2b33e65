/*
 * Takes a tool from its arguments to its exit status. RunCommand parses first and calls the tool's
 * work only when parsing succeeded, so usage errors and errors of the work take separate paths.
 * The latter are sorted by rethrowing the exception in flight, which is why the functions for the
 * current error need a catch block around the call: outside one, the bare throw ends in
 * std::terminate.
 */
#include "CommandRun.hpp"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <iostream>
#include <vector>

#include <quorventa/Sysutils.hpp>

#include "CommandArguments.hpp"
#include "CommandLineStyle.hpp"

namespace QuorventaTool {

namespace {

std::string MessageOfCurrentError()
{
    try {
        throw;
    } catch (const std::exception& error) {
        return error.what();
    } catch (...) {
        return "unknown error";
    }
}

}  // namespace

int StatusOfCurrentError()
{
    // Handlers are tried from the top, so the machine's errors stand before Sysutils::Exception;
    // below it, those derived from it would give 2 instead of 1.
    try {
        throw;
    } catch (const CLI::ParseError&) {
        return ExitBadInput;
    } catch (const Sysutils::EDisplayError&) {
        return ExitFailure;
    } catch (const Sysutils::EWriteError&) {
        return ExitFailure;
    } catch (const Sysutils::EFontError&) {
        return ExitFailure;
    } catch (const Sysutils::EOutOfResources&) {
        return ExitFailure;
    } catch (const Sysutils::EThread&) {
        return ExitFailure;
    } catch (const Sysutils::Exception&) {
        return ExitBadInput;
    } catch (...) {
        return ExitFailure;
    }
}

int ReportCurrentError(const std::string& tool, const std::string& where)
{
    const std::string message = MessageOfCurrentError();
    // What the tool printed so far goes out before the error, so the two keep their order on a
    // shared terminal.
    std::cout.flush();
    const std::string line = where.empty() ? message : where + ": " + message;
    std::fprintf(stderr, "%s: %s\n", tool.c_str(), Sysutils::PrintableText(line).c_str());
    return StatusOfCurrentError();
}

void FlushOutput()
{
    std::cout.flush();
    if (!std::cout) throw Sysutils::EWriteError("Cannot write to standard output");
}

namespace {

// The name RunCommand runs under, for notes said on the way.
std::string& RunningToolName()
{
    // Empty until RunCommand sets it, so a note reported earlier would begin with ": note:".
    static std::string name;
    return name;
}

}  // namespace

void ReportNote(const std::string& text)
{
    std::fprintf(stderr, "%s: note: %s\n", RunningToolName().c_str(), Sysutils::PrintableText(text).c_str());
}

int RunCommand(CLI::App& app, int argc, char** argv, const std::function<int()>& run)
{
    RunningToolName() = app.get_name();
    ApplyCommandLineStyle(app);
    try {
        // CLI11 takes a list of arguments last first.
        std::vector<std::string> arguments = Utf8Arguments(argc, argv);
        std::reverse(arguments.begin(), arguments.end());
        app.parse(arguments);
    } catch (const CLI::ParseError& error) {
        // CLI11 throws for help and version requests too, with the exit code Success; app.exit
        // prints their text.
        if (error.get_exit_code() == static_cast<int>(CLI::ExitCodes::Success)) return app.exit(error);
        std::fprintf(stderr, "%s: %s\n", app.get_name().c_str(), UsageErrorMessage(app, error).c_str());
        return ExitBadInput;
    }
    try {
        // FlushOutput is called within this try so that its EWriteError is reported and gives
        // status 1.
        const int status = run();
        // A failure was reported already; the output it left adds nothing.
        if (status == ExitSuccess) FlushOutput();
        return status;
    } catch (...) {
        return ReportCurrentError(app.get_name());
    }
}

}  // namespace QuorventaTool
