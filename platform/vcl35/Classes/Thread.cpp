/*
 * Runs Execute and then DoTerminate on a std::thread and keeps the first exception either throws
 * for GetFatalException. Pausing and stopping are cooperative: Suspend, Resume and Terminate set
 * flags, and the worker blocks on them only inside WaitWhileSuspended. mutex_ guards the start,
 * pause and exception state, while joinMutex_ serialises joining.
 */
#include <system_error>

#include <quorventa/Classes.hpp>

namespace Classes {

using Sysutils::EThread;

QV_DEFINE_CLASS(TThread, System::TObject, "Classes", nullptr, nullptr)

TThread::TThread(bool createSuspended) : pauseRequested_(createSuspended) {}

TThread::~TThread()
{
    Terminate();
    Join();
}

void TThread::Start()
{
    std::lock_guard lock(mutex_);
    if (started_) throw EThread("Thread " + ClassName().str() + " has already started");
    StartLocked();
}

void TThread::StartLocked()
{
    try {
        thread_ = std::thread(&TThread::Run, this);
    } catch (const std::system_error& error) {
        throw EThread("Cannot start thread " + ClassName().str() + ": " + error.what());
    }
    // The id is kept because thread_ loses its own once joined. The new thread may already be
    // running, but IsOwnThread waits on mutex_, which both callers hold until the id is stored.
    workerId_ = thread_.get_id();
    started_ = true;
}

void TThread::Resume()
{
    std::lock_guard lock(mutex_);
    pauseRequested_ = false;
    if (!started_) StartLocked();
    pauseChanged_.notify_all();
}

void TThread::Suspend()
{
    std::lock_guard lock(mutex_);
    pauseRequested_ = true;
}

void TThread::Terminate()
{
    // Set under the lock, so that a pause that is about to block sees it.
    {
        std::lock_guard lock(mutex_);
        terminated_.store(true, std::memory_order_release);
    }
    pauseChanged_.notify_all();
}

void TThread::WaitWhileSuspended()
{
    std::unique_lock lock(mutex_);
    pauseChanged_.wait(lock, [this] { return !pauseRequested_ || GetTerminated(); });
}

int TThread::WaitFor()
{
    if (IsOwnThread())
        throw EThread("Thread " + ClassName().str() + " cannot wait for itself: WaitFor was called from its Execute");
    Join();
    return GetReturnValue();
}

bool TThread::GetSuspended() const
{
    std::lock_guard lock(mutex_);
    return pauseRequested_;
}

bool TThread::GetStarted() const
{
    std::lock_guard lock(mutex_);
    return started_;
}

std::exception_ptr TThread::GetFatalException() const
{
    std::lock_guard lock(mutex_);
    return fatalException_;
}

void TThread::DoTerminate() {}

bool TThread::IsOwnThread() const
{
    std::lock_guard lock(mutex_);
    return started_ && workerId_ == std::this_thread::get_id();
}

void TThread::Join()
{
    if (!GetStarted()) return;
    // A second caller waits here for the first and then finds nothing joinable. Holding mutex_
    // instead would deadlock, as the worker takes it to store an exception.
    std::lock_guard lock(joinMutex_);
    if (thread_.joinable()) thread_.join();
}

void TThread::Run()
{
    RunCatching(&TThread::Execute);
    // Runs even when Execute threw; finished_ turns true only after it.
    RunCatching(&TThread::DoTerminate);
    finished_.store(true, std::memory_order_release);
}

// An exception leaving the thread's function would end the process; it is kept instead.
void TThread::RunCatching(void (TThread::*step)())
{
    try {
        (this->*step)();
    } catch (...) {
        std::lock_guard lock(mutex_);
        if (!fatalException_) fatalException_ = std::current_exception();
    }
}

}  // namespace Classes
