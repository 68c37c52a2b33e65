#include "Programs.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>
#include <thread>
#include <utility>

extern char** environ;

namespace QvTest {

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool Sanitized = true;
#else
constexpr bool Sanitized = false;
#endif

// Everything the child needs, made before fork: after it only async-signal-safe calls run.
struct TLaunch {
    std::vector<std::string> Words;
    std::vector<char*> Argv;
    std::string WorkingFolder;
    std::string Input;
    std::string Output;
    std::string Errors;
    std::uint64_t AddressSpaceBytes = 0;
};

[[noreturn]] void RunChild(const TLaunch& launch)
{
    if (launch.AddressSpaceBytes != 0 && !Sanitized) {
        const rlimit limit{launch.AddressSpaceBytes, launch.AddressSpaceBytes};
        setrlimit(RLIMIT_AS, &limit);
    }
    if (!launch.WorkingFolder.empty() && chdir(launch.WorkingFolder.c_str()) != 0) _exit(126);
    const int in = open(launch.Input.c_str(), O_RDONLY);
    const int out = open(launch.Output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open(launch.Errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || err < 0) _exit(126);
    dup2(in, STDIN_FILENO);
    dup2(out, STDOUT_FILENO);
    dup2(err, STDERR_FILENO);
    // The test's own signal mask and handlers are not the program's.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    execve(launch.Argv[0], launch.Argv.data(), environ);
    _exit(127);
}

int Launch(TLaunch& launch, const std::string& program, const std::vector<std::string>& arguments)
{
    launch.Words.push_back(program);
    launch.Words.insert(launch.Words.end(), arguments.begin(), arguments.end());
    for (std::string& word : launch.Words) launch.Argv.push_back(word.data());
    launch.Argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("cannot run " + program + ": " + std::strerror(errno));
    if (pid == 0) RunChild(launch);
    return pid;
}

// Waits for the child, killing it once the seconds are up (0: no limit).
TProgramRun Reap(int pid, int seconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    int status = 0;
    rusage usage{};
    for (;;) {
        const pid_t done = wait4(pid, &status, seconds > 0 ? WNOHANG : 0, &usage);
        if (done == pid) break;
        if (done < 0 && errno != EINTR) throw std::runtime_error(std::string("wait4: ") + std::strerror(errno));
        if (seconds > 0 && std::chrono::steady_clock::now() > deadline) kill(pid, SIGKILL);
        if (done == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    TProgramRun run;
    run.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.PeakMemoryBytes = static_cast<std::uint64_t>(usage.ru_maxrss) * 1024;
    return run;
}

}  // namespace

TProgramRun RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                       const std::string& workingFolder, const std::string& input, const TProgramLimits& limits)
{
    const TScratchFolder capture;
    TLaunch launch;
    launch.WorkingFolder = workingFolder;
    launch.Input = input.empty() ? "/dev/null" : input;
    launch.Output = capture.File("stdout");
    launch.Errors = capture.File("stderr");
    launch.AddressSpaceBytes = limits.AddressSpaceBytes;
    TProgramRun run = Reap(Launch(launch, program, arguments), limits.Seconds);
    run.Output = capture.Read("stdout");
    run.Errors = capture.Read("stderr");
    return run;
}

TRunningProgram::TRunningProgram(const std::string& program, const std::vector<std::string>& arguments)
{
    TLaunch launch;
    launch.Input = "/dev/null";
    launch.Output = capture_.File("stdout");
    launch.Errors = capture_.File("stderr");
    process_ = Launch(launch, program, arguments);
}

TRunningProgram::~TRunningProgram()
{
    if (process_ < 0) return;
    Kill();
    waitpid(static_cast<pid_t>(process_), nullptr, 0);
}

void TRunningProgram::Signal(int signal) const { kill(static_cast<pid_t>(process_), signal); }

void TRunningProgram::Kill() const { Signal(SIGKILL); }

bool TRunningProgram::HoldsAFileIn(const TScratchFolder& folder) const
{
    std::error_code error;
    const std::filesystem::path descriptors = "/proc/" + std::to_string(process_) + "/fd";
    for (const auto& entry : std::filesystem::directory_iterator(descriptors, error)) {
        const std::filesystem::path file = std::filesystem::read_symlink(entry.path(), error);
        if (!error && file.parent_path() == folder.Path()) return true;
    }
    return false;
}

TProgramRun TRunningProgram::Wait()
{
    TProgramRun run = Reap(static_cast<pid_t>(std::exchange(process_, -1)), 0);
    run.Output = capture_.Read("stdout");
    run.Errors = capture_.Read("stderr");
    return run;
}

const char PathListSeparator = ':';

}  // namespace QvTest
