// quorventa play in a real terminal: tmux runs it in a detached pane, the pane's contents show the
// board, and after q or a stop signal the pane is back on its normal screen with the cursor shown.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "Waiting.hpp"

namespace QvTest {

namespace {

std::string Capture(const std::string& command)
{
    std::string text;
    const std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
    if (!pipe) return text;
    char buffer[4096];
    for (std::size_t count; (count = std::fread(buffer, 1, sizeof buffer, pipe.get())) > 0;) text.append(buffer, count);
    return text;
}

bool HasTmux() { return std::system("tmux -V >/dev/null 2>&1") == 0; }

// A tmux server of this test's own, whose one pane runs the player from a shell that prints the
// player's exit status and then waits, so that the terminal's state after the player stays visible.
class TTmuxPane {
public:
    explicit TTmuxPane(const std::string& playerArgs)
        : tmux_("tmux -f /dev/null -L qv-player-test-" + std::to_string(::getpid()) + " ")
    {
        Run("new-session -d -s board -x 60 -y 20 '" + std::string(QV_QUORVENTA_COMMAND) + " play " + playerArgs +
            "; echo " + ExitMark + "$?; sleep 60'");
    }
    ~TTmuxPane() { Run("kill-server"); }
    TTmuxPane(const TTmuxPane&) = delete;
    TTmuxPane& operator=(const TTmuxPane&) = delete;

    // The pane's text with its colours as escape sequences.
    std::string Contents() const { return Capture(tmux_ + "capture-pane -p -e -t board"); }
    std::string Format(const std::string& format) const
    {
        std::string value = Capture(tmux_ + "display-message -p -t board '" + format + "'");
        if (!value.empty() && value.back() == '\n') value.pop_back();
        return value;
    }
    void SendKeys(const std::string& keys) const { Run("send-keys -t board " + keys); }
    // The player: the one child of the pane's shell.
    pid_t PlayerPid() const
    {
        const std::string shell = Format("#{pane_pid}");
        for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
            std::ifstream stat(entry.path() / "stat");
            std::string pid, name, state, parent;
            if (stat >> pid >> name >> state >> parent && parent == shell) return std::stoi(pid);
        }
        return -1;
    }

    static constexpr const char* ExitMark = "quorventa-exit=";

private:
    void Run(const std::string& command) const { std::system((tmux_ + command + " >/dev/null 2>&1").c_str()); }

    std::string tmux_;
};

// A pixel of the built-in lit LED's body (0x2828FF, lighter towards its highlight) as a 24-bit
// colour in either half of a cell: full red, which nothing else on the board has.
constexpr const char* LitLed = "2;255;";
constexpr const char* UpperHalfBlock = "\xE2\x96\x80";

void ExpectPlaying(const TTmuxPane& pane)
{
    ASSERT_TRUE(Eventually([&] { return pane.Contents().find(LitLed) != std::string::npos; })) << pane.Contents();
    EXPECT_NE(pane.Contents().find(UpperHalfBlock), std::string::npos);
    EXPECT_EQ(pane.Format("#{alternate_on} #{cursor_flag}"), "1 0");
}

void ExpectRestoredAfterExit(const TTmuxPane& pane, const std::string& status)
{
    const std::string mark = TTmuxPane::ExitMark + status;
    ASSERT_TRUE(Eventually([&] { return pane.Contents().find(mark) != std::string::npos; })) << pane.Contents();
    EXPECT_EQ(pane.Format("#{alternate_on} #{cursor_flag}"), "0 1");
    EXPECT_EQ(pane.Contents().find(UpperHalfBlock), std::string::npos);
}

}  // namespace

TEST(QuorventaPlayer, ShowsTheMarqueeAndRestoresTheTerminalAfterQ)
{
    if (!HasTmux()) GTEST_SKIP() << "tmux is not installed";
    TTmuxPane pane("--dot-font --led-size 3 --interval 10 12");
    ExpectPlaying(pane);
    pane.SendKeys("q");
    ExpectRestoredAfterExit(pane, "0");
}

TEST(QuorventaPlayer, CtrlCQuitsAsQDoes)
{
    if (!HasTmux()) GTEST_SKIP() << "tmux is not installed";
    TTmuxPane pane("--dot-font --led-size 3 --interval 10 12");
    ExpectPlaying(pane);
    pane.SendKeys("C-c");
    ExpectRestoredAfterExit(pane, "0");
}

TEST(QuorventaPlayer, ATerminationSignalRestoresTheTerminalToo)
{
    if (!HasTmux()) GTEST_SKIP() << "tmux is not installed";
    TTmuxPane pane("--dot-font --led-size 3 --interval 10 12");
    ExpectPlaying(pane);
    const pid_t player = pane.PlayerPid();
    ASSERT_GT(player, 0);
    ASSERT_EQ(::kill(player, SIGTERM), 0);
    ExpectRestoredAfterExit(pane, std::to_string(128 + SIGTERM));
}

}  // namespace QvTest
