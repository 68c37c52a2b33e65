// Files written aside on Linux: anonymous until complete, modes, symbolic links, file kinds and the
// signal handler's cleanup of named temporaries.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>

#include <quorventa/Sysutils.hpp>

#include "FileAsideFixture.hpp"
#include "FileAsideInternal.hpp"

namespace {

// Saves files through SaveFileAside and TFileAside and checks modes, links, special files and what
// the folder holds meanwhile. The fixture's folder starts with target.txt alone, so Entries() of 1
// means that no temporary is to be seen. The last two tests hold a TNamedTemporariesOnly, which
// makes the new file a named one. Tests that set the umask put it back, since it belongs to the
// whole process.
class FileAsideOnLinux : public QvTest::TFileAsideFixture {};

mode_t ModeOf(const std::string& path)
{
    struct stat status {};
    EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
    // Drops the file type bits and keeps the permissions together with the set-id and sticky bits.
    return status.st_mode & 07777;
}

TEST_F(FileAsideOnLinux, TheTargetKeepsItsModeAndANewFileGetsTheUsualOne)
{
    for (const mode_t mode : {0600, 0640, 0755}) {
        ::chmod(target.c_str(), mode);
        Sysutils::SaveFileAside(target, "new");
        EXPECT_EQ(ModeOf(target), mode);
    }
    // The umask is fixed so that the expected mode is known: 0666 without 022 is 0644.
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
    // A relative link is resolved from the folder it lies in, so the save has to follow two links
    // and end in elsewhere.
    std::filesystem::create_symlink("link.txt", folder.File("link-to-link.txt"));
    Sysutils::SaveFileAside(folder.File("link-to-link.txt"), "new");
    EXPECT_TRUE(std::filesystem::is_symlink(folder.File("link.txt")));
    EXPECT_TRUE(std::filesystem::is_symlink(folder.File("link-to-link.txt")));
    EXPECT_EQ(folder.Read("elsewhere/real.txt"), "new");
    EXPECT_EQ(std::filesystem::directory_iterator(folder.File("elsewhere"))->path().filename(), "real.txt");

    std::filesystem::create_symlink("elsewhere/later.txt", folder.File("dangling.txt"));
    // The link leads to a file that does not exist yet; the save makes that file at the far end.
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
        } catch (const Sysutils::EWriteError& error) {
            EXPECT_NE(error.Message().find(folder.File(name)), std::string::npos) << error.Message();
            EXPECT_NE(error.Message().find(reason), std::string::npos) << error.Message();
        }
    }
    // target.txt, the folder and the FIFO: the refused saves added nothing.
    EXPECT_EQ(Entries(), 3u);
}

TEST_F(FileAsideOnLinux, WhileItIsWrittenTheNewFileHasNoNameInTheFolder)
{
    {
        Sysutils::TFileAside file(target);
        file.Write("half");
        // Only target.txt is counted, although half of the new file is already written.
        EXPECT_EQ(Entries(), 1u);
    }
    // The scope ended without Commit, so the written half is gone and the old content stands.
    EXPECT_EQ(Read(), "old");
    EXPECT_EQ(Entries(), 1u);
}

TEST_F(FileAsideOnLinux, SetIdBitsGoWhenTheOwnerChanges)
{
    ::chmod(target.c_str(), 06755);
    Sysutils::SaveFileAside(target, "mine");
    EXPECT_EQ(ModeOf(target), 06755u) << "the same owner keeps them";
    // Without root the test ends here as skipped, after the check for an unchanged owner.
    if (::geteuid() != 0) GTEST_SKIP() << "giving a file to another owner needs root";
    ASSERT_EQ(::chown(target.c_str(), 65534, 65534), 0);
    ::chmod(target.c_str(), 06755);
    Sysutils::SaveFileAside(target, "root's now");
    // Of 06755 only 0755 is left: the set-id bits must not pass to a file that now has another
    // owner.
    EXPECT_EQ(ModeOf(target), 0755u);
}

// Files another thread creates while new files are saved get the process's umask, always.
TEST_F(FileAsideOnLinux, TheUmaskStaysForEveryOtherThread)
{
    const mode_t mask = ::umask(022);
    std::atomic<bool> saving{true};
    std::atomic<int> widerThanAsked{0};
    std::thread creator([&] {
        const std::string name = folder.File("other.txt");
        while (saving.load()) {
            // O_EXCL makes the call fail if the file exists, so the mode seen below comes from
            // this very creation under the umask.
            const int fd = ::open(name.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
            if (fd < 0) continue;
            if (ModeOf(name) != 0644u) ++widerThanAsked;
            ::close(fd);
            ::unlink(name.c_str());
        }
    });
    const std::string fresh = folder.File("fresh.txt");
    // Stops early at the first wrong mode. The new file is removed after each save, so that every
    // round saves a file that did not exist.
    for (int save = 0; save < 20000 && widerThanAsked.load() == 0; ++save) {
        Sysutils::SaveFileAside(fresh, "new");
        ::unlink(fresh.c_str());
    }
    // The creator loops until this is cleared, so it must come before join; the umask is put back
    // only after the thread has ended.
    saving = false;
    creator.join();
    ::umask(mask);
    EXPECT_EQ(widerThanAsked.load(), 0);
}

// Where the file system cannot hold an anonymous file, the new one is named beside the target.
TEST_F(FileAsideOnLinux, PendingTemporariesAreRemovedAtOnceForASignalHandler)
{
    const Sysutils::Detail::TNamedTemporariesOnly named;
    Sysutils::TFileAside first(target);
    Sysutils::TFileAside second(folder.File("other.txt"));
    first.Write("half");
    // target.txt and one named temporary for each of the two open files.
    EXPECT_EQ(Entries(), 3u);
    // Both objects are still alive here, so the temporaries go by this call and not by the
    // destructors.
    Sysutils::TFileAside::RemovePendingTemporaries();
    EXPECT_EQ(Entries(), 1u);
    EXPECT_EQ(Read(), "old");
}

TEST_F(FileAsideOnLinux, ANamedTemporaryReplacesTheTargetKeepingItsMode)
{
    const Sysutils::Detail::TNamedTemporariesOnly named;
    ::chmod(target.c_str(), 0640);
    Sysutils::SaveFileAside(target, "new");
    EXPECT_EQ(Read(), "new");
    EXPECT_EQ(ModeOf(target), 0640u);
    EXPECT_EQ(Entries(), 1u);
}

}  // namespace
