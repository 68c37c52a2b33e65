// Files written aside on Linux: modes, symbolic links, file kinds and the signal handler's cleanup.
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include <quorventa/Sysutils.hpp>

#include "FileAsideFixture.hpp"

namespace {

class FileAsideOnLinux : public QvTest::TFileAsideFixture {};

mode_t ModeOf(const std::string& path)
{
    struct stat status {};
    EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
    return status.st_mode & 07777;
}

TEST_F(FileAsideOnLinux, TheTargetKeepsItsModeAndANewFileGetsTheUsualOne)
{
    for (const mode_t mode : {0600, 0640, 0755}) {
        ::chmod(target.c_str(), mode);
        Sysutils::SaveFileAside(target, "new");
        EXPECT_EQ(ModeOf(target), mode);
    }
    const mode_t mask = ::umask(022);
    Sysutils::SaveFileAside(folder.File("fresh.txt"), "new");
    ::umask(mask);
    EXPECT_EQ(ModeOf(folder.File("fresh.txt")), 0644u);
}

TEST_F(FileAsideOnLinux, ALinkStaysAndTheFileItLeadsToIsReplaced)
{
    std::filesystem::create_directory(folder.File("elsewhere"));
    const std::string real = folder.File("elsewhere/real.txt");
    std::ofstream(real) << "old";
    std::filesystem::create_symlink("elsewhere/real.txt", folder.File("link.txt"));
    std::filesystem::create_symlink("link.txt", folder.File("link-to-link.txt"));
    Sysutils::SaveFileAside(folder.File("link-to-link.txt"), "new");
    EXPECT_TRUE(std::filesystem::is_symlink(folder.File("link.txt")));
    EXPECT_TRUE(std::filesystem::is_symlink(folder.File("link-to-link.txt")));
    EXPECT_EQ(folder.Read("elsewhere/real.txt"), "new");
    EXPECT_EQ(std::filesystem::directory_iterator(folder.File("elsewhere"))->path().filename(), "real.txt");

    std::filesystem::create_symlink("elsewhere/later.txt", folder.File("dangling.txt"));
    Sysutils::SaveFileAside(folder.File("dangling.txt"), "made");
    EXPECT_EQ(folder.Read("elsewhere/later.txt"), "made");
}

TEST_F(FileAsideOnLinux, ATargetThatIsNoRegularFileIsRefusedAndLeftAlone)
{
    std::filesystem::create_directory(folder.File("folder.png"));
    ::mkfifo(folder.File("fifo.png").c_str(), 0600);
    const std::pair<const char*, const char*> cases[] = {{"folder.png", "it is a folder, not a regular file"},
                                                         {"fifo.png", "it is a FIFO (named pipe)"}};
    for (const auto& [name, reason] : cases) {
        try {
            Sysutils::SaveFileAside(folder.File(name), "x");
            ADD_FAILURE() << name << ": no error";
        } catch (const Sysutils::EFOpenError& error) {
            EXPECT_NE(error.Message().find(folder.File(name)), std::string::npos) << error.Message();
            EXPECT_NE(error.Message().find(reason), std::string::npos) << error.Message();
        }
    }
    EXPECT_EQ(Entries(), 3u);
}

TEST_F(FileAsideOnLinux, PendingTemporariesAreRemovedAtOnceForASignalHandler)
{
    Sysutils::TFileAside first(target);
    Sysutils::TFileAside second(folder.File("other.txt"));
    first.Write("half");
    EXPECT_EQ(Entries(), 3u);
    Sysutils::TFileAside::RemovePendingTemporaries();
    EXPECT_EQ(Entries(), 1u);
    EXPECT_EQ(Read(), "old");
}

}  // namespace
