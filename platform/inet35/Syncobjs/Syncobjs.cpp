#include <quorventa/Syncobjs.hpp>

#include <chrono>

#include <quorventa/UnitCounter.hpp>
#include <quorventa/Windows.hpp>

namespace Syncobjs {

QV_DEFINE_CLASS(TSynchroObject, System::TObject, "Syncobjs", nullptr, nullptr)
QV_DEFINE_CLASS(TEvent, TSynchroObject, "Syncobjs", nullptr, nullptr)
QV_DEFINE_CLASS(TCriticalSection, TSynchroObject, "Syncobjs", nullptr, nullptr)

TSynchroObject::~TSynchroObject() = default;
void TSynchroObject::Acquire() {}
void TSynchroObject::Release() {}

TEvent::TEvent(void*, bool manualReset, bool initialState, const AnsiString& name)
    : manualReset_(manualReset), state_(initialState), name_(name)
{
}

TEvent::~TEvent()
{
    std::unique_lock lock(mutex_);
    destroying_ = true;
    signalled_.notify_all();
    drained_.wait(lock, [this] { return waiters_ == 0; });
}

TWaitResult TEvent::WaitFor(std::uint32_t timeoutMs)
{
    std::unique_lock lock(mutex_);
    const auto released = [this] { return state_ || destroying_; };
    ++waiters_;
    bool woken = true;
    if (timeoutMs == Windows::INFINITE) {
        signalled_.wait(lock, released);
    } else {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        woken = signalled_.wait_until(lock, deadline, released);
    }
    --waiters_;
    // Notified under the lock: once the destructor sees no waiter, nothing here touches the event.
    if (destroying_) {
        drained_.notify_all();
        return wrAbandoned;
    }
    if (!woken) return wrTimeout;
    if (!manualReset_) state_ = false;
    return wrSignaled;
}

void TEvent::SetEvent()
{
    std::lock_guard lock(mutex_);
    state_ = true;
    if (manualReset_) {
        signalled_.notify_all();
    } else {
        signalled_.notify_one();
    }
}

void TEvent::ResetEvent()
{
    std::lock_guard lock(mutex_);
    state_ = false;
}

TCriticalSection::TCriticalSection() = default;
TCriticalSection::~TCriticalSection() = default;
void TCriticalSection::Acquire() { mutex_.lock(); }
void TCriticalSection::Release() { mutex_.unlock(); }

QV_COUNTING_UNIT_ENTRIES()

}  // namespace Syncobjs
