// qvpkg run on the built modules, and on bad input: one line naming the problem, exit status 2.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

extern char** environ;

namespace {

namespace fs = std::filesystem;

const std::string kModule = QV_LIB_DIR "/quorventa.bpl";

struct TRun {
    int Status = -1;
    std::string Out;
    std::string Err;
};

std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Runs qvpkg with the arguments, its output and errors caught in files beside the test.
TRun Qvpkg(const std::vector<std::string>& arguments)
{
    char pattern[] = "/tmp/qv-qvpkg-XXXXXX";
    if (!mkdtemp(pattern)) return {};
    const fs::path folder = pattern;
    const std::string out = (folder / "out").string();
    const std::string err = (folder / "err").string();
    std::vector<std::string> words = {QV_QVPKG};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t child = 0;
    TRun run;
    if (posix_spawn(&child, QV_QVPKG, &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        waitpid(child, &status, 0);
        run.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    run.Out = ReadAll(out);
    run.Err = ReadAll(err);
    fs::remove_all(folder);
    return run;
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST(QvpkgTest, ResourcesListsTypeNameLanguageAndSize)
{
    const TRun run = Qvpkg({"resources", kModule});
    EXPECT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(Lines(run.Out), (std::vector<std::string>{"RCDATA PACKAGEINFO 0x0000 112", "RCDATA DESCRIPTION 0x0000 64",
                                                        "RCDATA PACKAGEOPTIONS 0x0000 4", "VERSION 1 0x0410 748",
                                                        "ICON 1 0x0410 744", "GROUP_ICON MAINICON 0x0410 20"}));
}

TEST(QvpkgTest, ResourceWritesTheRawBytes)
{
    const TRun options = Qvpkg({"resource", kModule, "RCDATA", "PACKAGEOPTIONS"});
    EXPECT_EQ(options.Status, 0) << options.Err;
    EXPECT_EQ(options.Out, std::string("\x30\x00\x00\x00", 4));
    const TRun byNumber = Qvpkg({"resource", kModule, "10", "packageinfo"});
    EXPECT_EQ(byNumber.Out.size(), 112u);
    EXPECT_EQ(byNumber.Out.substr(0, 8), std::string("\x01\x00\x00\x40\x02\x00\x00\x00", 8));
    const TRun icon = Qvpkg({"resource", kModule, "GROUP_ICON", "MAINICON", "--language", "1040"});
    EXPECT_EQ(icon.Out.size(), 20u);
}

TEST(QvpkgTest, ExportsAreDemangledSortedAndHoldNoScrollThread)
{
    const TRun run = Qvpkg({"exports", kModule});
    EXPECT_EQ(run.Status, 0) << run.Err;
    const std::vector<std::string> lines = Lines(run.Out);
    EXPECT_TRUE(std::is_sorted(lines.begin(), lines.end()));
    for (const char* name : {"Finalize", "Initialize", "Ledscroller::Register()",
                             "Ledscroller::TLedScroller::SetText(System::AnsiString)",
                             "Ledscroller::TLedScroller::WMSize(Messages::TMessage&)"})
        EXPECT_NE(std::find(lines.begin(), lines.end(), name), lines.end()) << name;
    EXPECT_EQ(run.Out.find("TScrollThread"), std::string::npos);
}

TEST(QvpkgTest, UnitsListsTheUnitTableInInitializationOrder)
{
    const TRun run = Qvpkg({"units", kModule});
    EXPECT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(Lines(run.Out), (std::vector<std::string>{"Sysinit", "Sysutils", "System", "Messages", "Typinfo",
                                                        "Classes", "Graphics", "Windows", "Commctrl", "Imm",
                                                        "Winspool", "Controls", "Forms", "Elffile", "Resources",
                                                        "Packages", "Vcl35", "Syncobjs", "Inet35", "Quorventa",
                                                        "Ledscroller"}));
}

TEST(QvpkgTest, InfoShowsDescriptionVersionRequiresAndContains)
{
    const TRun run = Qvpkg({"info", kModule});
    EXPECT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(Lines(run.Out),
              (std::vector<std::string>{
                  "Description: Quorventa Components Collection", "Version: 0.1.1.11", "Requires: VCL35, INET35",
                  "Contains: Sysinit, Windows (flags 0x0C), Messages (flags 0x0C), Commctrl (flags 0x0C), Imm (flags "
                  "0x0C), Winspool (flags 0x0C), Quorventa, Ledscroller"}));
}

struct TBadInput {
    std::vector<std::string> Arguments;
    std::string Problem;
};

TEST(QvpkgTest, BadInputGivesOneLineNamingTheProblemAndStatusTwo)
{
    const std::string missing = QV_LIB_DIR "/absent.bpl";
    const std::vector<TBadInput> cases = {
        {{"resources", missing}, "absent.bpl"},
        {{"resources", QV_QVPKG}, "has no resource section"},
        {{"info", QV_QVPKG}, "Not a package module"},
        {{"units", QV_QVPKG}, "Not a package module"},
        {{"exports", "/etc/hostname"}, "not an ELF file"},
        {{"resource", kModule, "RCDATA", "NOSUCH"}, "has no resource RCDATA NOSUCH"},
        {{"resource", kModule, "RCDATA", "70000"}, "70000"},
        {{"resource", kModule, "RCDATA", "DESCRIPTION", "--language", "70000"}, "70000"},
        {{"resources"}, "FILE"},
        {{"unpack", kModule}, "unpack"},
        {{}, "subcommand"},
    };
    for (const TBadInput& bad : cases) {
        const TRun run = Qvpkg(bad.Arguments);
        SCOPED_TRACE(bad.Problem);
        EXPECT_EQ(run.Status, 2);
        EXPECT_TRUE(run.Out.empty());
        ASSERT_EQ(Lines(run.Err).size(), 1u) << run.Err;
        EXPECT_NE(run.Err.find("qvpkg: "), std::string::npos) << run.Err;
        EXPECT_NE(run.Err.find(bad.Problem), std::string::npos) << run.Err;
    }
}

}  // namespace
