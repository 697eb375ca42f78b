#include <QN/Thread.hpp>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <set>
#include <system_error>

#include <QN/Clock.hpp>
#include <QN/Exceptions.hpp>
#include <QN/Log.hpp>
#include <QN/RunLogged.hpp>
#include <QN/ScopeExit.hpp>
#include <QN/ThreadWait.hpp>

namespace QN {

namespace detail {

// The start failure a test installed (Thread::SetStartFailureForTesting). Never destroyed: a thread may be
// started while the process exits.
struct StartFailure {
  std::mutex mutex;
  std::function<bool()> fails;  // guarded by mutex
};

StartFailure& GetStartFailure() {
  static auto* failure = new StartFailure;
  return *failure;
}

bool StartShouldFail() {
  StartFailure& failure = GetStartFailure();
  std::lock_guard<std::mutex> hold(failure.mutex);
  return failure.fails && failure.fails();
}

// Called in the handler of a failed start: the system's refusal to make a thread travels as the base library's
// failure, so that callers handle it as any other; anything else passes as it is.
[[noreturn]] void RethrowStartFailure() {
  try {
    throw;
  } catch (const std::system_error& e) {
    QN_THROW(ThreadStartException, UniString("The system could not make a thread: ") + UniString(e.what()));
  }
}

// What every handle of one thread shares, and what its waits register so that Cancel and clock jumps can
// wake them. Lock order: Registry::mutex, then ThreadState::mutex, then the mutex of the wait in progress.
struct ThreadState {
  const uint64_t id;
  std::atomic<bool> canceled{false};

  std::mutex mutex;
  std::mutex* waitMutex = nullptr;            // guarded by mutex
  std::condition_variable* waitCv = nullptr;  // guarded by mutex

  std::mutex lifeMutex;
  std::condition_variable lifeCv;
  bool started = false;  // guarded by lifeMutex
  bool ended = false;    // guarded by lifeMutex

  explicit ThreadState(uint64_t threadId) : id(threadId) {}

  // Wakes the wait in progress, if any.
  void Poke() {
    std::lock_guard<std::mutex> hold(mutex);
    if (waitCv != nullptr) {
      std::lock_guard<std::mutex> holdWait(*waitMutex);
      waitCv->notify_all();
    }
  }
};

namespace {

std::atomic<uint64_t> nextThreadId{1};

// Every live thread that has a state, so that a clock jump can wake all waits. Never destroyed: threads may
// end after static destruction began.
struct Registry {
  std::mutex mutex;
  std::set<ThreadState*> states;

  Registry() { TestClock::AddJumpListener(&WakeAllWaiters); }
};

Registry& GetRegistry() {
  static Registry* registry = new Registry;
  return *registry;
}

// The calling thread's state and its handle; the state leaves the registry when the thread ends.
struct Current {
  std::shared_ptr<ThreadState> state;
  std::unique_ptr<Thread> handle;

  ~Current() {
    if (!state) return;
    {
      Registry& registry = GetRegistry();
      std::lock_guard<std::mutex> hold(registry.mutex);
      registry.states.erase(state.get());
    }
    std::lock_guard<std::mutex> hold(state->lifeMutex);
    state->ended = true;
    state->lifeCv.notify_all();
  }
};

// The thread that loaded the library: it ends only with the process.
const std::thread::id loaderThread = std::this_thread::get_id();

// The calling thread's record lives on the heap behind a plain pointer, so that it stays usable while the
// process exits: the loader thread's thread-local objects are destroyed before the static ones, and static
// destructors (an executor stopped at exit, say) still wait and ask for the current thread. Every other
// thread's record is deleted when that thread ends.
thread_local Current* currentRecord = nullptr;

struct CurrentReaper {
  ~CurrentReaper() {
    if (std::this_thread::get_id() == loaderThread) return;
    delete currentRecord;
    currentRecord = nullptr;
  }
};

thread_local CurrentReaper currentReaper;

Current& CurrentRecord() {
  if (currentRecord == nullptr) {
    currentRecord = new Current;
    (void)&currentReaper;  // registers the reaper of this thread
  }
  return *currentRecord;
}

std::atomic<uint64_t> mainThreadId{0};

// Threads started by Thread::Start whose task has not yet been run and dropped.
std::atomic<uint32_t> runningThreads{0};

const LogLine kTaskFailed{"QNRoot", LogLevel::Error, "A thread's task ended with an exception: %"};

}  // namespace

ThreadState& CurrentState();

void WakeAllWaiters() {
  Registry& registry = GetRegistry();
  std::lock_guard<std::mutex> hold(registry.mutex);
  for (ThreadState* state : registry.states) state->Poke();
}

namespace {

// Registers a wait of the calling thread for the length of a scope, so that Cancel and clock jumps find it.
// Locks `mutex` while the registration is in place (after it, as the lock order asks).
class WaitRegistration {
 public:
  WaitRegistration(ThreadState& self, std::mutex& mutex, std::condition_variable& cv) : self_(self) {
    std::lock_guard<std::mutex> hold(self_.mutex);
    self_.waitMutex = &mutex;
    self_.waitCv = &cv;
    lock_ = std::unique_lock<std::mutex>(mutex);
  }
  ~WaitRegistration() {
    if (lock_.owns_lock()) lock_.unlock();
    std::lock_guard<std::mutex> hold(self_.mutex);
    self_.waitMutex = nullptr;
    self_.waitCv = nullptr;
  }
  WaitRegistration(const WaitRegistration&) = delete;
  WaitRegistration& operator=(const WaitRegistration&) = delete;

  std::unique_lock<std::mutex>& Lock() { return lock_; }

 private:
  ThreadState& self_;
  std::unique_lock<std::mutex> lock_;
};

enum class WaitEnd { Done, TimedOut, Interrupted };

WaitEnd WaitLoop(ThreadState& self, std::unique_lock<std::mutex>& lock, std::condition_variable& cv, Deadline deadline,
                 bool interruptible, const std::function<bool()>& done) {
  for (;;) {
    if (done()) return WaitEnd::Done;
    if (interruptible && self.canceled.load()) return WaitEnd::Interrupted;
    if (deadline.IsNever()) {
      cv.wait(lock);
      continue;
    }
    const int64_t remaining = deadline.RemainingMs();
    if (remaining <= 0) return WaitEnd::TimedOut;
    cv.wait_for(lock, Clock::ToRealDuration(remaining));
  }
}

}  // namespace

bool BlockingWait(std::mutex& mutex, std::condition_variable& cv, Deadline deadline, bool interruptible,
                  const std::function<bool()>& done, const std::function<void()>& whileLocked,
                  const std::function<void()>& onExit) {
  ThreadState& self = CurrentState();
  if (interruptible && self.canceled.load()) QN_THROW(InterruptedException, "The thread was interrupted.");
  WaitEnd end;
  {
    // Destroyed last: runs after the registration is gone and `mutex` is free.
    ScopeExit exit([&onExit] {
      if (onExit) onExit();
    });
    WaitRegistration registration(self, mutex, cv);
    if (whileLocked) whileLocked();
    end = WaitLoop(self, registration.Lock(), cv, deadline, interruptible, done);
  }
  if (end == WaitEnd::Interrupted) QN_THROW(InterruptedException, "The thread was interrupted.");
  return end == WaitEnd::Done;
}

void Adopt(std::shared_ptr<ThreadState> state) {
  {
    Registry& registry = GetRegistry();
    std::lock_guard<std::mutex> hold(registry.mutex);
    registry.states.insert(state.get());
  }
  CurrentRecord().state = std::move(state);
}

ThreadState& CurrentState() {
  if (!CurrentRecord().state) {
    auto state = std::make_shared<ThreadState>(nextThreadId.fetch_add(1));
    state->started = true;  // not yet shared with another thread
    Adopt(std::move(state));
  }
  return *CurrentRecord().state;
}

}  // namespace detail

namespace {

// The library is loaded by the process's main thread: that is the user-interface thread until the host
// names another one.
[[maybe_unused]] const bool kMainThreadNamed = [] {
  detail::mainThreadId.store(detail::CurrentState().id);
  return true;
}();

}  // namespace

Thread::Thread(const RunnableTask& task, const UniString& name)
    : state_(std::make_shared<detail::ThreadState>(detail::nextThreadId.fetch_add(1))), task_(task), name_(name) {}

Thread::Thread(AdoptTag, std::shared_ptr<detail::ThreadState> state) : state_(std::move(state)) {}

Thread::~Thread() {
  if (!thread_.joinable()) return;
  bool ended = false;
  {
    std::lock_guard<std::mutex> hold(state_->lifeMutex);
    ended = state_->ended;
  }
  if (ended && thread_.get_id() != std::this_thread::get_id()) {
    thread_.join();
  } else {
    thread_.detach();
  }
}

void Thread::SetStartFailureForTesting(std::function<bool()> fails) {
  detail::StartFailure& failure = detail::GetStartFailure();
  std::lock_guard<std::mutex> hold(failure.mutex);
  failure.fails = std::move(fails);
}

void Thread::Start() {
  {
    std::lock_guard<std::mutex> hold(state_->lifeMutex);
    if (state_->started) QN_THROW(LogicErrorException, "The thread was started before.");
    state_->started = true;
  }
  detail::runningThreads.fetch_add(1);
  try {
    if (detail::StartShouldFail()) {
      throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again), "no thread (test)");
    }
    thread_ = std::thread(&Thread::Main, state_, task_);
  } catch (...) {
    detail::runningThreads.fetch_sub(1);
    // No thread was made: not started, so Join returns at once and Start may be called again.
    {
      std::lock_guard<std::mutex> hold(state_->lifeMutex);
      state_->started = false;
    }
    detail::RethrowStartFailure();
  }
  task_ = RunnableTask();
}

void Thread::Main(std::shared_ptr<detail::ThreadState> state, RunnableTask task) {
  detail::Adopt(state);
  detail::RunLogged(
      detail::kTaskFailed, [&task] { task.Run(); }, detail::Interruption::Quiet);
  // The task is dropped here, on this thread, before the thread counts itself out; the state reports the end
  // when the thread's storage goes.
  task = RunnableTask();
  detail::runningThreads.fetch_sub(1);
}

void Thread::Join(bool interruptible) {
  if (state_->id == GetCurrentThreadId()) QN_THROW(LogicErrorException, "A thread cannot join itself.");
  detail::BlockingWait(state_->lifeMutex, state_->lifeCv, Deadline::Never(), interruptible,
                       [this] { return !state_->started || state_->ended; });
}

bool Thread::Join(int32_t timeoutMs, bool interruptible) {
  if (state_->id == GetCurrentThreadId()) QN_THROW(LogicErrorException, "A thread cannot join itself.");
  return detail::BlockingWait(state_->lifeMutex, state_->lifeCv, Deadline::At(Clock::SteadyMillis() + timeoutMs),
                              interruptible, [this] { return !state_->started || state_->ended; });
}

void Thread::Cancel() {
  state_->canceled.store(true);
  state_->Poke();
}

bool Thread::IsCanceled() const { return state_->canceled.load(); }

bool Thread::IsRunning() const {
  std::lock_guard<std::mutex> hold(state_->lifeMutex);
  return state_->started && !state_->ended;
}

uint64_t Thread::GetId() const { return state_->id; }

Thread& Thread::GetCurrent() {
  detail::CurrentState();
  detail::Current& current = detail::CurrentRecord();
  if (!current.handle) current.handle.reset(new Thread(AdoptTag{}, current.state));
  return *current.handle;
}

uint64_t Thread::GetCurrentThreadId() { return detail::CurrentState().id; }

bool Thread::IsMain() { return GetCurrentThreadId() == detail::mainThreadId.load(); }

uint32_t Thread::CountRunning() { return detail::runningThreads.load(); }

void Thread::MakeCurrentMain() { detail::mainThreadId.store(GetCurrentThreadId()); }

void Thread::Sleep(int32_t ms, bool interruptible) {
  std::mutex mutex;
  std::condition_variable cv;
  detail::BlockingWait(mutex, cv, Deadline::At(Clock::SteadyMillis() + ms), interruptible, [] { return false; });
}

}  // namespace QN
