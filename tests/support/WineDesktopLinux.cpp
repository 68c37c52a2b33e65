/*
 * Runs programs under wine through /usr/bin/env, which sets wine's variables for that one command.
 * The constructor checks the build and wine, takes a file lock, makes the prefix under it and
 * starts the X server; the first step to fail leaves its reason and stops the rest. The destructor
 * undoes this in reverse, and has nothing to do when the lock file was not opened.
 */
#include "WineDesktop.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>

#include "Win32Build.hpp"

namespace QvTest {

namespace {

const std::string Prefix = QV_WINE_DESKTOP_PREFIX;

// What every wine command of the tests runs with: the prefix, wine's own chatter silenced, and no
// offer to install the .NET and HTML runtimes into a new prefix.
std::vector<std::string> WineCommand(const std::vector<std::string>& command, bool withDisplay,
                                     const std::string& workingFolder = "")
{
    std::vector<std::string> words;
    // env wants its options first, then the assignments, then the command, so the order of these
    // insertions matters.
    if (!workingFolder.empty()) words.push_back("--chdir=" + workingFolder);
    // Otherwise the program would inherit the display the tests themselves run on.
    if (!withDisplay) words.insert(words.end(), {"-u", "DISPLAY"});
    words.insert(words.end(), {"WINEPREFIX=" + Prefix, "WINEDEBUG=-all", "WINEDLLOVERRIDES=mscoree,mshtml="});
    words.insert(words.end(), command.begin(), command.end());
    return words;
}

TProgramRun RunWine(const std::vector<std::string>& command)
{
    return RunProgram("/usr/bin/env", WineCommand(command, false));
}

// Empty when the prefix is ready, else why not.
std::string MakePrefix()
{
    if (std::filesystem::exists(Prefix + "/system.reg")) return "";
    const TProgramRun made = RunWine({"wineboot", "--init"});
    // The registry reaches its files once the session ends.
    RunWine({"wineserver", "--wait"});
    // The registry file decides, not wineboot's status, which only goes into the message.
    if (std::filesystem::exists(Prefix + "/system.reg")) return "";
    return "wineboot could not make the prefix " + Prefix + " (status " + std::to_string(made.ExitCode) +
           "): " + made.Errors;
}

}  // namespace

TWineDesktop::TWineDesktop(bool withXServer)
{
    // The checks that need no prefix come before the lock, so a test that will skip does not wait
    // for its turn.
    reason_ = Win32BuildLacks();
    if (!reason_.empty()) return;
    if (const TProgramRun wine = RunProgram("/usr/bin/env", {"wine", "--version"}); wine.ExitCode != 0) {
        reason_ = "wine does not run (status " + std::to_string(wine.ExitCode) + "): " + wine.Errors;
        return;
    }
    std::filesystem::create_directories(std::filesystem::path(Prefix).parent_path());
    // The lock belongs to the open file, so a wine process that inherited the descriptor would
    // hold it after this object closed it; O_CLOEXEC prevents that.
    turn_ = ::open((Prefix + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    // Blocks until the desktop that holds the lock is gone.
    if (turn_ < 0 || ::flock(turn_, LOCK_EX) != 0) {
        reason_ = "cannot take the wine prefix's lock " + Prefix + ".lock";
        return;
    }
    reason_ = MakePrefix();
    if (!reason_.empty() || !withXServer) return;
    server_.emplace();
    if (!server_->Started()) reason_ = "no X server: " + server_->Reason();
}

TWineDesktop::~TWineDesktop()
{
    if (turn_ < 0) return;
    RunWine({"wineserver", "--kill"});
    server_.reset();
    ::close(turn_);
}

std::unique_ptr<TXProgram> TWineDesktop::Start(const std::string& program, const std::vector<std::string>& arguments,
                                               const std::string& workingFolder) const
{
    std::vector<std::string> command{"wine", Win32BuildFile(program)};
    command.insert(command.end(), arguments.begin(), arguments.end());
    // With a server, TXProgram sets DISPLAY and env leaves it alone; without one, Display() is
    // empty and env removes any inherited value.
    return std::make_unique<TXProgram>(Display(), "/usr/bin/env",
                                       WineCommand(command, server_.has_value(), workingFolder));
}

TProgramRun TWineDesktop::Run(const std::string& program, const std::vector<std::string>& arguments,
                              std::chrono::milliseconds timeout, const std::string& workingFolder) const
{
    const std::unique_ptr<TXProgram> started = Start(program, arguments, workingFolder);
    return Finish(*started, program, timeout);
}

}  // namespace QvTest
