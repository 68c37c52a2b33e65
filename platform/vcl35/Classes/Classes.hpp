#pragma once
// Geometry, persistence, components, class registry, palette registration and threads.
//
// Sections: TPoint and TRect; TPersistent (Assign); TComponent (ownership, names, loading); the
// class registry and RegisterComponents; TThread.
//
// Threads: a component and the components it owns are used by one thread at a time, the UI thread
// for controls and forms. The class registry, RegisterComponents and every TThread member are
// thread-safe, except WaitFor from the thread itself.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

#include <quorventa/System.hpp>

namespace Classes {

using System::AnsiString;

struct PACKAGE TPoint {
    int X = 0;
    int Y = 0;
    friend bool operator==(const TPoint&, const TPoint&) = default;
};

// Right and bottom are exclusive.
struct PACKAGE TRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;

    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
    bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
    // The common part of both rectangles; empty (all zero) when they do not meet.
    TRect Intersect(const TRect& other) const;
    friend bool operator==(const TRect&, const TRect&) = default;
};

inline TRect Rect(int left, int top, int right, int bottom) { return TRect{left, top, right, bottom}; }
inline TPoint Point(int x, int y) { return TPoint{x, y}; }

class PACKAGE TPersistent : public System::TObject {
    QV_DECLARE_CLASS();

public:
    // Copies source into this object. A null or unsupported source raises EConvertError naming
    // both classes and leaves this object unchanged.
    virtual void Assign(const TPersistent* source);

protected:
    // Called by Assign when this class does not know the source: gives the source the chance to
    // copy itself into dest. The base raises the conversion error.
    virtual void AssignTo(TPersistent* dest) const;

private:
    [[noreturn]] void ThrowAssignError(const TPersistent* source) const;
};

enum TComponentStateFlag : unsigned {
    csLoading = 1u << 0,
    csReading = 1u << 1,
    csWriting = 1u << 2,
    csDestroying = 1u << 3,
    csDesigning = 1u << 4,
};

// Ownership: a component made with an owner is on the owner's list and is deleted by it, the last
// inserted first; deleting a component first takes it off its owner's list, so either may go
// first. Only the owner frees: a control's parent does not (Controls). Name starts empty, Tag 0.
class PACKAGE TComponent : public TPersistent {
    QV_DECLARE_CLASS();

public:
    // A null owner leaves freeing to the caller.
    explicit TComponent(TComponent* owner);
    // Deletes the owned components, the last inserted first, then leaves the owner.
    ~TComponent() override;

    TComponent* GetOwner() const { return owner_; }
    int ComponentCount() const { return static_cast<int>(components_.size()); }
    TComponent* GetComponent(int index) const;
    TComponent* FindComponent(const AnsiString& name) const;

    const AnsiString& GetName() const { return name_; }
    // An identifier (Sysutils::IsValidIdent), unique among the owner's components regardless of
    // ASCII case; anything else raises EComponentError naming it. An empty name is allowed.
    virtual void SetName(const AnsiString& name);

    int GetTag() const { return tag_; }
    void SetTag(int tag) { tag_ = tag; }

    unsigned GetComponentState() const { return state_; }
    bool HasState(TComponentStateFlag flag) const { return (state_ & flag) != 0; }
    void SetDesigning(bool designing, bool includeOwned = true);
    // Streaming marks a component while its properties are read, then calls Loaded once;
    // EndLoading without BeginLoading raises EInvalidOperation.
    void BeginLoading();
    void EndLoading();

    // Name (kept out of the property lines: streaming writes it in the object's header) and Tag.
    static const Typinfo::TPropList* OwnProperties();

protected:
    // Called once after all stored properties have been read; clears the loading state.
    virtual void Loaded();

private:
    void InsertComponent(TComponent* component);
    // The component leaves this owner (its Owner becomes null); it is not destroyed.
    void RemoveComponent(TComponent* component);
    void DestroyComponents();
    void SetStateFlag(TComponentStateFlag flag, bool on);
    // The name, or the class name while there is none, for messages.
    std::string DisplayName() const;

    TComponent* owner_ = nullptr;
    std::vector<TComponent*> components_;
    AnsiString name_;
    int tag_ = 0;
    unsigned state_ = 0;
};

using TComponentClass = const System::TMetaClass*;

// Class registry used by streaming; class names compare regardless of ASCII case. FindClass raises
// EClassNotFound naming an unknown class.
PACKAGE void RegisterClass(TComponentClass componentClass);
PACKAGE void UnregisterClass(TComponentClass componentClass);
PACKAGE TComponentClass FindClass(const AnsiString& className);
PACKAGE TComponentClass GetClass(const AnsiString& className);  // null when unknown

// Puts classes[0..lastIndex] on the palette page; lastIndex is the index of the last element, and a
// negative one registers nothing. Each class must be a component class with a constructor; the
// classes are registered (RegisterClass) all or none.
PACKAGE void RegisterComponents(const AnsiString& page, const TComponentClass* classes, int lastIndex);
// Whoever keeps a palette (the designer) listens; the listener is called once per registered class,
// on the thread that registers and outside the registry's lock.
using TRegisterComponentsListener = std::function<void(const AnsiString& page, TComponentClass componentClass)>;
PACKAGE void SetRegisterComponentsListener(TRegisterComponentsListener listener);

// A worker thread. Suspend asks for a pause that takes effect only where Execute calls
// WaitWhileSuspended; a pause is a state, so one Resume ends any number of Suspend calls.
// The object never frees itself: its owner deletes it.
//
// The base constructor cannot start the thread, since Execute belongs to a derived object that
// does not exist yet. Created suspended, the thread starts at its first Resume. Created not
// suspended, the most-derived constructor starts it by calling Start() as its last statement.
class PACKAGE TThread : public System::TObject {
    QV_DECLARE_CLASS();

public:
    explicit TThread(bool createSuspended);
    // Terminates and joins a thread that still runs. By then the derived object is gone, so a
    // derived class whose Execute may still run must terminate, wake and join (WaitFor) in its
    // own destructor, before its members go.
    ~TThread() override;

    // Starts the thread the first time; later ends a pause. On a running thread it does nothing.
    void Resume();
    void Suspend();
    // Sets Terminated and ends a pause, so that the loop can see the flag.
    void Terminate();
    // Joins the thread and gives its ReturnValue; returns at once if it never started.
    // Raises EThread when called from the thread itself.
    int WaitFor();

    // True while a pause is asked for (created suspended and not resumed, or after Suspend).
    bool GetSuspended() const;
    bool GetTerminated() const { return terminated_.load(std::memory_order_acquire); }
    bool GetStarted() const;
    bool GetFinished() const { return finished_.load(std::memory_order_acquire); }
    // The first exception that escaped Execute or DoTerminate; null while there is none.
    std::exception_ptr GetFatalException() const;
    int GetReturnValue() const { return returnValue_.load(std::memory_order_acquire); }

protected:
    virtual void Execute() = 0;
    // Runs on the thread after Execute has returned or raised.
    virtual void DoTerminate();
    bool Terminated() const { return GetTerminated(); }
    // Blocks while a pause is asked for, until Resume or Terminate.
    void WaitWhileSuspended();
    void SetReturnValue(int value) { returnValue_.store(value, std::memory_order_release); }
    // Starts a thread created not suspended; raises EThread when it has already started.
    void Start();

private:
    void StartLocked();
    void Run();
    void RunCatching(void (TThread::*step)());
    bool IsOwnThread() const;
    void Join();

    std::thread thread_;
    std::thread::id workerId_;
    mutable std::mutex mutex_;
    // Serializes joins, which run without mutex_ so that the worker can still take it.
    std::mutex joinMutex_;
    std::condition_variable pauseChanged_;
    bool started_ = false;
    bool pauseRequested_ = false;
    std::atomic<bool> terminated_{false};
    std::atomic<bool> finished_{false};
    std::exception_ptr fatalException_;
    std::atomic<int> returnValue_{0};
};

void PACKAGE Initialize();
void PACKAGE Finalize();

}  // namespace Classes
