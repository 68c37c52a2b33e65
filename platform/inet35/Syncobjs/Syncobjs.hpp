#pragma once
// Synchronisation objects: a timed wait object (TEvent) and a critical section, each on the
// target's own primitives (SyncobjsFutex.cpp on a futex word, SyncobjsWin32.cpp).
#include <cstdint>
#include <memory>

#include <quorventa/Classes.hpp>

namespace Syncobjs {

using System::AnsiString;

// wrError: the system refused the wait (Win32 only; a wait on a futex word cannot fail).
enum TWaitResult { wrSignaled, wrTimeout, wrAbandoned, wrError };

// The base of the waitable objects; its own Acquire and Release do nothing.
class PACKAGE TSynchroObject : public System::TObject {
    QV_DECLARE_CLASS();

public:
    ~TSynchroObject() override;
    virtual void Acquire();
    virtual void Release();
};

// An event object. With automatic reset a signal releases exactly one wait and clears itself.
// The name is a label only: two events of one name never share state.
class PACKAGE TEvent : public TSynchroObject {
    QV_DECLARE_CLASS();

public:
    // The security attributes are accepted and ignored.
    TEvent(void* securityAttributes, bool manualReset, bool initialState, const AnsiString& name);
    // Abandons the waits under way and returns once they all have left.
    ~TEvent() override;

    // Waits until the event is set or timeoutMs have passed (at least that long before wrTimeout);
    // Windows::INFINITE waits without end. A wait under way when the event is destroyed is abandoned.
    TWaitResult WaitFor(std::uint32_t timeoutMs);
    void SetEvent();
    void ResetEvent();
    const AnsiString& GetName() const { return name_; }

private:
    struct TState;
    std::unique_ptr<TState> state_;
    AnsiString name_;
};

// Recursive: the thread that holds it may acquire it again, and releases it as often.
class PACKAGE TCriticalSection : public TSynchroObject {
    QV_DECLARE_CLASS();

public:
    TCriticalSection();
    ~TCriticalSection() override;
    void Acquire() override;
    void Release() override;
    void Enter() { Acquire(); }
    void Leave() { Release(); }

private:
    struct TState;
    std::unique_ptr<TState> state_;
};

void PACKAGE Initialize();
void PACKAGE Finalize();

}  // namespace Syncobjs
