#include <mutex>
#include <optional>
#include <vector>

#include <quorventa/Messages.hpp>
#include <quorventa/Windows.hpp>

#include "Feeds.hpp"

namespace BoardFeeds {

namespace {

constexpr std::uint32_t WM_FEED = Messages::WM_USER + 1;

}  // namespace

// The window is 0 once the inbox is gone; at most one message is queued at a time.
struct TInboxCore {
    std::mutex Mutex;
    Windows::HWND Window = 0;
    bool Posted = false;
    std::optional<std::string> Text;
    std::vector<std::string> Problems;

    template <typename Change>
    void Post(Change change)
    {
        const std::lock_guard lock(Mutex);
        if (!Window) return;
        change();
        if (!Posted) Posted = Windows::PostMessage(Window, WM_FEED);
    }
};

void TFeedOutbox::Text(std::string utf8) const
{
    core_->Post([&] { core_->Text = std::move(utf8); });
}

void TFeedOutbox::Problem(std::string line) const
{
    core_->Post([&] { core_->Problems.push_back(std::move(line)); });
}

TFeedInbox::TFeedInbox(TTextHandler onText, TProblemHandler onProblem)
    : core_(std::make_shared<TInboxCore>()), onText_(std::move(onText)), onProblem_(std::move(onProblem))
{
    core_->Window = Windows::AllocateHWnd(this);
}

TFeedInbox::~TFeedInbox()
{
    Windows::HWND window = 0;
    {
        const std::lock_guard lock(core_->Mutex);
        std::swap(window, core_->Window);
    }
    Windows::DeallocateHWnd(window);
}

void TFeedInbox::Dispatch(void* message)
{
    if (static_cast<Messages::TMessage*>(message)->Msg != WM_FEED) {
        System::TObject::Dispatch(message);
        return;
    }
    std::optional<std::string> text;
    std::vector<std::string> problems;
    {
        const std::lock_guard lock(core_->Mutex);
        core_->Posted = false;
        std::swap(text, core_->Text);
        std::swap(problems, core_->Problems);
    }
    for (const std::string& problem : problems) onProblem_(problem);
    if (text) onText_(*text);
}

TFeed::~TFeed() = default;

}  // namespace BoardFeeds
