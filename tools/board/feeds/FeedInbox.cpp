/*
 * Carries texts, problems and calls from feed threads to the UI thread through one shared core. An
 * outbox changes the core under its mutex and posts a message to the inbox's hidden window;
 * Dispatch then empties the core and runs the handlers. The core is held by shared pointers, so an
 * outbox that outlives its inbox still finds it, with the window set to 0.
 */
#include <deque>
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
    std::deque<std::shared_ptr<TFeedCall>> Calls;

    template <typename Change>
    void Post(Change change)
    {
        const std::lock_guard lock(Mutex);
        if (!Window) return;
        change();
        // If PostMessage reports failure, Posted stays false and the next change tries again.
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

// A call that comes once the inbox is gone is abandoned here, as none will take it.
void TFeedOutbox::Call(std::shared_ptr<TFeedCall> call) const
{
    bool taken = false;
    core_->Post([&] {
        core_->Calls.push_back(call);
        taken = true;
    });
    // Done after Post has released the core's mutex; without it the feed thread would stay in Wait
    // for good.
    if (!taken) call->Abandon();
}

bool TFeedCall::Wait()
{
    std::unique_lock lock(mutex_);
    finished_.wait(lock, [this] { return ran_.has_value(); });
    if (error_) std::rethrow_exception(error_);
    return *ran_;
}

// Only the UI thread runs and abandons calls, so a call abandoned first is never run.
void TFeedCall::Run()
{
    if (!work_) return;
    try {
        work_();
    } catch (...) {
        // Kept for Wait, which rethrows it on the feed's thread instead of letting it escape into
        // the UI thread's dispatch.
        error_ = std::current_exception();
    }
    Finish(true);
}

void TFeedCall::Abandon() { Finish(false); }

void TFeedCall::Finish(bool ran)
{
    const std::lock_guard lock(mutex_);
    // The first outcome stands: an Abandon after Run leaves true in place.
    if (!ran_) ran_ = ran;
    work_ = nullptr;
    finished_.notify_all();
}

TFeedInbox::TFeedInbox(TTextHandler onText, TProblemHandler onProblem)
    : core_(std::make_shared<TInboxCore>()), onText_(std::move(onText)), onProblem_(std::move(onProblem))
{
    core_->Window = Windows::AllocateHWnd(this);
}

TFeedInbox::~TFeedInbox()
{
    Windows::HWND window = 0;
    std::deque<std::shared_ptr<TFeedCall>> calls;
    {
        const std::lock_guard lock(core_->Mutex);
        // With the window taken under the mutex, later posts do nothing. Texts and problems still
        // queued are dropped, while calls have to be abandoned to wake their waiting threads.
        std::swap(window, core_->Window);
        std::swap(calls, core_->Calls);
    }
    for (const std::shared_ptr<TFeedCall>& call : calls) call->Abandon();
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
    std::deque<std::shared_ptr<TFeedCall>> calls;
    {
        const std::lock_guard lock(core_->Mutex);
        // Cleared under the same lock that empties the core, so a change that comes while the
        // handlers run posts a message of its own. The handlers run without the lock and may use
        // an outbox themselves.
        core_->Posted = false;
        std::swap(text, core_->Text);
        std::swap(problems, core_->Problems);
        std::swap(calls, core_->Calls);
    }
    for (const std::string& problem : problems) onProblem_(problem);
    if (text) onText_(*text);
    for (const std::shared_ptr<TFeedCall>& call : calls) call->Run();
}

TFeed::~TFeed() = default;

}  // namespace BoardFeeds
