#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include <QN/Condition.hpp>
#include <QN/Lock.hpp>
#include <QN/Ref.hpp>
#include <QN/ThreadAnnotations.hpp>
#include <QN/UniString.hpp>

#include <Bubblix/Bubble.hpp>

// Shows notification bubbles and queues the user's reactions to them. There is no screen: the service keeps
// the bubbles it shows, and the user's reactions are pushed by whoever plays the user (tests, the sample
// host) with PushResponse.
//
// Thread rules: any thread. Show, Remove and GetShown belong to the thread that owns the service (the
// user-interface thread); responses may be pushed and taken on any thread.
class BubbleService {
 public:
  using BubbleRef = QN::CountedPtr<Bubble>;

  // A reaction of the user to a bubble. Types: 0 the bubble is no longer shown, 2 the user clicked it; other
  // values are passed on as they are.
  struct Response {
    int32_t type = 0;
    BubbleRef bubble;
  };

  explicit BubbleService(const QN::UniString& name);
  ~BubbleService();
  BubbleService(const BubbleService&) = delete;
  BubbleService& operator=(const BubbleService&) = delete;

  const QN::UniString& GetName() const { return name_; }

  // Shows `bubble` (again: nothing changes); Remove takes it away without a response.
  void Show(BubbleRef bubble);
  void Remove(BubbleRef bubble);
  // The bubbles showing now, oldest first.
  std::vector<BubbleRef> GetShown() const;

  // Queues a reaction; a response of type 0 also takes its bubble away.
  void PushResponse(const Response& response);
  // Takes the oldest queued reaction into `response`, waiting at most `waitMs` of clock time for one to
  // arrive; false when none came. REQUIRES: waitMs >= 0.
  bool TakeResponse(Response& response, int64_t waitMs);

  // The live service made with `name` (the most recent one), or null; for tests of code that owns one.
  static BubbleService* Find(const QN::UniString& name);

 private:
  const QN::UniString name_;
  mutable QN::Lock lock_;
  QN::Condition arrived_{lock_};
  std::vector<BubbleRef> shown_ QN_GUARDED_BY(lock_);
  std::deque<Response> responses_ QN_GUARDED_BY(lock_);
};
