// The README's example compiles, scrolls a board, and is the one the README shows.
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "../../docs/example/ShowBoard.hpp"

namespace {

// Runs the documented example and compares its source with the README. One test shows the board in
// a form and handles messages until the position leaves 0, which must give 1. The other uses
// FileText() to look for the example's text in README.md.
std::string FileText(const std::string& path)
{
    std::ifstream file(path);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

TEST(ReadmeExample, ShowsAScrollingBoard)
{
    Forms::TForm form(nullptr);
    form.SetBounds(0, 0, 340, 60);
    Ledscroller::TLedScroller* board = ShowBoard(form);
    ASSERT_TRUE(board->HandleAllocated());
    while (board->GetPosition() == 0) ASSERT_TRUE(Forms::Application->HandleMessage(10000));
    EXPECT_EQ(board->GetPosition(), 1);
}

TEST(ReadmeExample, TheReadmeShowsThisExample)
{
    const std::string example = FileText(QV_SOURCE_DIR "/docs/example/ShowBoard.hpp");
    // Leaves out everything before the first "inline"; the rest must match character for
    // character, line breaks included.
    const std::string body = example.substr(example.find("inline"));
    EXPECT_NE(FileText(QV_SOURCE_DIR "/README.md").find(body), std::string::npos)
        << "README.md must show docs/example/ShowBoard.hpp from its function on";
}

}  // namespace
