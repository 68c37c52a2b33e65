/*
 * Starts programs by fork and exec, follows them by polling, and builds the X server and the
 * window tools on that. A TXProgram owns one child process: Spawn starts it with its output going
 * to files, and the first call to find it ended reaps it and keeps the exit code for later ones.
 * TXServer holds Xvfb as such a program and learns its display number through a pipe. The window
 * functions run xdotool or xwd to the end through RunTool, except PressCloseButton, which speaks
 * to the server through Xlib.
 */
#include "XDisplay.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string_view>
#include <thread>

#include <quorventa/Sysutils.hpp>

#include "XwdFile.hpp"

// Last: Xlib's macros must not meet the layer's headers.
#include <X11/Xlib.h>

extern char** environ;

namespace QvTest {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr milliseconds PollInterval{5};
constexpr milliseconds KillGrace{2000};
constexpr milliseconds ToolTimeout{10000};

std::string SystemError(const std::string& what) { return what + ": " + std::strerror(errno); }

// Owns a descriptor and closes it once; -1 means it holds none. Copying is deleted, as two owners
// would both close the same number.
class TDescriptor {
public:
    explicit TDescriptor(int fd) : fd_(fd) {}
    ~TDescriptor() { Close(); }
    TDescriptor(const TDescriptor&) = delete;
    TDescriptor& operator=(const TDescriptor&) = delete;

    int Fd() const { return fd_; }
    void Close()
    {
        if (fd_ >= 0) close(fd_);
        fd_ = -1;
    }

private:
    int fd_;
};

TDescriptor OpenFile(const std::string& path, int flags)
{
    const int fd = open(path.c_str(), flags | O_CLOEXEC, 0644);
    if (fd < 0) throw std::runtime_error(SystemError("cannot open " + path));
    // Built directly in the caller's variable, so a type that can be neither copied nor moved may
    // still be returned.
    return TDescriptor(fd);
}

// Searches as a shell would, because execve does not look at PATH. A name with a '/' comes back
// unchecked, leaving exec to report a bad one; an empty result means not found. An empty entry
// stands for the current folder: "/usr/bin::/bin" tries /usr/bin, then ".", then /bin.
std::string FindOnPath(const std::string& program)
{
    if (program.find('/') != std::string::npos) return program;
    const char* path = std::getenv("PATH");
    std::string_view folders = path ? path : "";
    while (true) {
        const std::size_t colon = folders.find(':');
        const std::string folder(folders.substr(0, colon));
        const std::filesystem::path candidate = std::filesystem::path(folder.empty() ? "." : folder) / program;
        // access grants X_OK on folders too, hence the second test.
        if (access(candidate.c_str(), X_OK) == 0 && std::filesystem::is_regular_file(candidate))
            return candidate.string();
        if (colon == std::string_view::npos) return "";
        folders.remove_prefix(colon + 1);
    }
}

std::vector<std::string> EnvironmentWithDisplay(const std::string& display)
{
    const std::string_view name = "DISPLAY=";
    std::vector<std::string> entries;
    // The inherited DISPLAY is dropped before the new one is appended, since with two entries it
    // would be up to the program which one counts.
    for (char** entry = environ; *entry; ++entry)
        if (display.empty() || std::string_view(*entry).substr(0, name.size()) != name) entries.emplace_back(*entry);
    if (!display.empty()) entries.push_back(std::string(name) + display);
    return entries;
}

// The pointers lead into the words' own buffers, so the words must stay alive and unchanged until
// exec.
std::vector<char*> NullEnded(std::vector<std::string>& words)
{
    std::vector<char*> pointers;
    for (std::string& word : words) pointers.push_back(word.data());
    pointers.push_back(nullptr);
    return pointers;
}

// All that the child needs, made ready before the fork so that it allocates nothing afterwards.
// Kept is negative when no extra descriptor is to stay open; Report is the pipe on which a
// failure's errno goes back.
struct TChildSetup {
    const char* Path;
    char* const* Arguments;
    char* const* Environment;
    int Input, Output, Errors, Kept, Report;
};

// Between fork and exec only async-signal-safe calls: the parent may have other threads.
[[noreturn]] void BecomeProgram(const TChildSetup& setup)
{
    sigset_t none;
    sigemptyset(&none);
    // The signal mask survives exec, so signals blocked in the test's thread would stay blocked in
    // the program. Copies made by dup2 lack the close-on-exec flag and survive as the standard
    // streams while the originals close; the kept descriptor has its flag cleared here, in the
    // child alone. The chain stops at the first failure, with errno still set.
    const bool ready = prctl(PR_SET_PDEATHSIG, SIGKILL) == 0 && sigprocmask(SIG_SETMASK, &none, nullptr) == 0 &&
                       dup2(setup.Input, STDIN_FILENO) >= 0 && dup2(setup.Output, STDOUT_FILENO) >= 0 &&
                       dup2(setup.Errors, STDERR_FILENO) >= 0 && (setup.Kept < 0 || fcntl(setup.Kept, F_SETFD, 0) == 0);
    if (ready) execve(setup.Path, setup.Arguments, setup.Environment);
    // Reached only when a step above failed or execve returned. errno is saved before write can
    // change it.
    const int failure = errno;
    [[maybe_unused]] const ssize_t reported = write(setup.Report, &failure, sizeof failure);
    // Not exit, which would run the test process's exit handlers and flush its buffered output a
    // second time from the copy.
    _exit(127);
}

// An exit with 3 gives 3; an end by SIGKILL, signal 9, gives 137.
int ExitCodeOf(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status); }

// Blocks until the child ends. Gives -1 when there is no such child to wait for.
int Reap(pid_t pid)
{
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return -1;
    return ExitCodeOf(status);
}

// Fork and exec rather than posix_spawn, for the parent-death signal that ends the program even
// when the test process is killed.
pid_t Spawn(const std::string& program, std::vector<std::string> words, std::vector<std::string> environment,
            const TScratchFolder& capture, int keptDescriptor)
{
    const std::string path = FindOnPath(program);
    if (path.empty()) throw std::runtime_error("cannot run " + program + ": not found on PATH");
    const TDescriptor input = OpenFile("/dev/null", O_RDONLY);
    const TDescriptor output = OpenFile(capture.File("stdout"), O_WRONLY | O_CREAT | O_TRUNC);
    const TDescriptor errors = OpenFile(capture.File("stderr"), O_WRONLY | O_CREAT | O_TRUNC);
    int reportEnds[2];
    // Close-on-exec makes this pipe tell success from failure: a successful exec closes the
    // child's writing end and the parent reads end of file, while a failed one sends its errno
    // first.
    if (pipe2(reportEnds, O_CLOEXEC) != 0) throw std::runtime_error(SystemError("cannot run " + program));
    TDescriptor reading(reportEnds[0]);
    TDescriptor writing(reportEnds[1]);
    const std::vector<char*> arguments = NullEnded(words);
    const std::vector<char*> variables = NullEnded(environment);
    const TChildSetup setup{path.c_str(), arguments.data(), variables.data(), input.Fd(),
                            output.Fd(),  errors.Fd(),      keptDescriptor,   writing.Fd()};

    const pid_t pid = fork();
    if (pid == 0) BecomeProgram(setup);
    if (pid < 0) throw std::runtime_error(SystemError("cannot run " + program));
    // While the parent still held its own writing end, the read below would never see the end of
    // the pipe.
    writing.Close();
    int failure = 0;
    ssize_t got;
    while ((got = read(reading.Fd(), &failure, sizeof failure)) < 0 && errno == EINTR) {
    }
    if (got > 0) {
        // The failed child has to be collected before the throw, as no TXProgram will exist to do
        // it.
        Reap(pid);
        throw std::runtime_error("cannot run " + path + ": " + std::strerror(failure));
    }
    return pid;
}

// The line Xvfb writes once it takes clients; empty when the pipe ends or the time runs out first.
std::string ReadLine(int fd, milliseconds timeout)
{
    // Fixed once, so that neither an interrupted call nor a partial read starts the time afresh.
    const Clock::time_point deadline = Clock::now() + timeout;
    std::string line;
    // The line may come in pieces, so reading goes on until the newline, which is then cut off:
    // "7\n" gives "7".
    while (line.empty() || line.back() != '\n') {
        const auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return "";
        pollfd readable{fd, POLLIN, 0};
        const int ready = poll(&readable, 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return "";
        char chunk[16];
        const ssize_t got = read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return "";
        line.append(chunk, static_cast<std::size_t>(got));
    }
    line.pop_back();
    return line;
}

TProgramRun RunTool(const std::string& display, const std::string& tool, const std::vector<std::string>& arguments)
{
    // Should the tool outlast ToolTimeout, Finish kills it and says so in the errors, which
    // Succeeded then shows.
    TXProgram program(display, tool, arguments);
    return Finish(program, tool, ToolTimeout);
}

testing::AssertionResult Succeeded(const std::string& what, const TProgramRun& run)
{
    if (run.ExitCode == 0) return testing::AssertionSuccess();
    return testing::AssertionFailure() << what << " ended with " << run.ExitCode << ": " << run.Errors;
}

// xdotool matches names as extended regular expressions.
std::string EscapedForRegex(const std::string& text)
{
    std::string escaped;
    for (const char c : text) {
        // Makes "a.b (1)" into "a\.b \(1\)", which matches only that text.
        if (std::strchr("\\^$.|?*+()[]{}", c)) escaped += '\\';
        escaped += c;
    }
    return escaped;
}

}  // namespace

TXProgram::TXProgram(const std::string& display, const std::string& program, const std::vector<std::string>& arguments,
                     int keptDescriptor)
{
    std::vector<std::string> words{program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    // If Spawn throws, the destructor does not run. That matters, as pid_ is still -1 then, and
    // kill with -1 signals every process the user may signal.
    pid_ = Spawn(program, std::move(words), EnvironmentWithDisplay(display), capture_, keptDescriptor);
}

TXProgram::~TXProgram() { Kill(); }

// Looks without blocking, and reaps the program if it has ended. After that the exit code is kept
// and the pid not waited for again, since the system may give the number to another process.
bool TXProgram::Running()
{
    if (exitCode_) return false;
    int status = 0;
    const pid_t ended = waitpid(pid_, &status, WNOHANG);
    if (ended == 0) return true;
    // -1 when something else of the test process reaped it first.
    exitCode_ = ended == pid_ ? ExitCodeOf(status) : -1;
    return false;
}

std::optional<int> TXProgram::Wait(milliseconds timeout)
{
    const Clock::time_point deadline = Clock::now() + timeout;
    // Looks before it checks the time, so even a zero timeout reports a program that has already
    // ended.
    while (Running()) {
        if (Clock::now() >= deadline) return std::nullopt;
        std::this_thread::sleep_for(PollInterval);
    }
    return exitCode_;
}

void TXProgram::Signal(int signal) const { kill(pid_, signal); }

int TXProgram::Kill()
{
    // An ended program gets no signal, as its number may no longer be its own; its stored code is
    // returned, so Kill may be called repeatedly.
    if (!Running()) return *exitCode_;
    kill(pid_, SIGTERM);
    if (const std::optional<int> exitCode = Wait(KillGrace)) return *exitCode;
    kill(pid_, SIGKILL);
    // SIGKILL cannot be caught or ignored, so a blocking wait will do.
    exitCode_ = Reap(pid_);
    return *exitCode_;
}

TProgramRun Finish(TXProgram& program, const std::string& name, milliseconds timeout)
{
    const std::optional<int> exitCode = program.Wait(timeout);
    TProgramRun run;
    // The program has ended, by itself or by Kill, before its files are read, so what it wrote is
    // all there.
    run.ExitCode = exitCode ? *exitCode : program.Kill();
    run.Output = program.Output();
    run.Errors = program.Errors();
    if (!exitCode) run.Errors += name + " was still running after " + std::to_string(timeout.count()) + " ms\n";
    return run;
}

TXServer::TXServer(milliseconds startTimeout)
{
    int displayEnds[2];
    if (pipe2(displayEnds, O_CLOEXEC) != 0) {
        reason_ = SystemError("cannot make a pipe for Xvfb");
        return;
    }
    const TDescriptor reading(displayEnds[0]);
    TDescriptor writing(displayEnds[1]);
    try {
        // The writing end is named twice: in the argument that tells Xvfb where to write, and as
        // the descriptor TXProgram keeps open under that same number.
        xvfb_.emplace("", "Xvfb",
                      std::vector<std::string>{"-displayfd", std::to_string(writing.Fd()), "-screen", "0",
                                               "1024x768x24", "-nolisten", "tcp", "-noreset"},
                      writing.Fd());
    } catch (const std::runtime_error& error) {
        // A throw from emplace leaves xvfb_ empty, which is what Started() reports.
        reason_ = error.what();
        return;
    }
    // Only Xvfb holds the writing end now, so its end shows as the end of the pipe.
    writing.Close();
    const std::string number = ReadLine(reading.Fd(), startTimeout);
    // Only a line of digits is taken: "7" becomes ":7". Anything else, or an empty line from a
    // timeout or closed pipe, counts as a failed start.
    if (!number.empty() && number.find_first_not_of("0123456789") == std::string::npos) {
        display_ = ":" + number;
        return;
    }
    // Kill here merely returns the stored code, as Running has just found the program ended.
    reason_ = xvfb_->Running() ? "Xvfb named no display within " + std::to_string(startTimeout.count()) + " ms"
                               : "Xvfb ended with " + std::to_string(xvfb_->Kill()) + " before naming a display";
    // Read before the reset, which destroys the program object, ends an Xvfb still running and
    // makes Started() false.
    reason_ += ": " + xvfb_->Errors();
    xvfb_.reset();
}

std::string FindWindow(const std::string& display, const std::string& nameText, milliseconds timeout)
{
    const Clock::time_point deadline = Clock::now() + timeout;
    // Searches at least once, even with a zero timeout. Of several matching windows the first one
    // listed is taken.
    do {
        const TProgramRun run =
            RunTool(display, "xdotool", {"search", "--onlyvisible", "--name", EscapedForRegex(nameText)});
        if (run.ExitCode == 0 && !run.Output.empty()) return run.Output.substr(0, run.Output.find('\n'));
        std::this_thread::sleep_for(PollInterval);
    } while (Clock::now() < deadline);
    return "";
}

bool Screenshot(const std::string& display, const std::string& windowId, Graphics::TBitmap& picture, std::string& error)
{
    const TProgramRun run = RunTool(display, "xwd", {"-id", windowId, "-silent", "-nobdrs"});
    if (const testing::AssertionResult taken = Succeeded("xwd of window " + windowId, run); !taken) {
        error = taken.message();
        return false;
    }
    // Only a refused picture becomes an error text; other exceptions pass to the caller.
    try {
        ReadXwd(run.Output, picture);
    } catch (const Sysutils::EInvalidGraphic& refused) {
        error = "xwd of window " + windowId + ": " + refused.what();
        return false;
    }
    return true;
}

testing::AssertionResult SendKeys(const std::string& display, const std::string& windowId,
                                  const std::vector<std::string>& keys)
{
    std::vector<std::string> arguments{"key", "--window", windowId};
    arguments.insert(arguments.end(), keys.begin(), keys.end());
    return Succeeded("xdotool key to window " + windowId, RunTool(display, "xdotool", arguments));
}

testing::AssertionResult PressKeys(const std::string& display, const std::string& windowId,
                                   const std::vector<std::string>& keys)
{
    // The keys below name no window and go to whichever has the focus, so --sync waits until this
    // one has it.
    const TProgramRun focused = RunTool(display, "xdotool", {"windowfocus", "--sync", windowId});
    if (focused.ExitCode != 0) return Succeeded("xdotool windowfocus of window " + windowId, focused);
    std::vector<std::string> arguments{"key"};
    arguments.insert(arguments.end(), keys.begin(), keys.end());
    return Succeeded("xdotool key for window " + windowId, RunTool(display, "xdotool", arguments));
}

testing::AssertionResult ResizeWindow(const std::string& display, const std::string& windowId, int width, int height)
{
    const TProgramRun run =
        RunTool(display, "xdotool", {"windowsize", "--sync", windowId, std::to_string(width), std::to_string(height)});
    return Succeeded("xdotool windowsize of window " + windowId, run);
}

testing::AssertionResult PressCloseButton(const std::string& display, const std::string& windowId)
{
    Display* const connection = XOpenDisplay(display.c_str());
    if (!connection) return testing::AssertionFailure() << "X display " << display << " cannot be opened";
    // Zeroed, so the fields not set below are 0, among them the message's time in l[1], where 0 is
    // CurrentTime.
    XEvent event{};
    event.xclient.type = ClientMessage;
    // Reads the id as decimal, the form in which xdotool prints it; a text that does not start
    // with a number makes stoul throw.
    event.xclient.window = std::stoul(windowId);
    event.xclient.message_type = XInternAtom(connection, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(connection, "WM_DELETE_WINDOW", False));
    // With an empty event mask the server delivers the event to the client that created the
    // window.
    const bool sent = XSendEvent(connection, event.xclient.window, False, NoEventMask, &event) != 0;
    // XSendEvent has only queued the event; closing the connection also flushes it to the server.
    XCloseDisplay(connection);
    if (!sent) return testing::AssertionFailure() << "WM_DELETE_WINDOW could not be sent to window " << windowId;
    return testing::AssertionSuccess();
}

}  // namespace QvTest
