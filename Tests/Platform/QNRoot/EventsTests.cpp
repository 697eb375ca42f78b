/*
 * Checks how buttons notify their observers, above all when either side is destroyed or the list
 * changes in the middle of a pass. Click passes through NotifyObservers to each Recorder's
 * Clicked, which adds its name to a log owned by the test. The log outlives the observers, so the
 * order of calls can be read after they are gone.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QN/EventObserver.hpp>
#include <QN/EventSource.hpp>

namespace QN {
namespace {

class Button;

class ButtonObserver : public EventObserver {
 public:
  virtual void Clicked(Button& button) = 0;
};

class Button : public EventSource {
 public:
  void Click() {
    NotifyObservers<ButtonObserver>([this](ButtonObserver& o) { o.Clicked(*this); });
  }
};

// Records what it is told; may run an action on its next click.
class Recorder : public ButtonObserver {
 public:
  Recorder(std::string name, std::vector<std::string>& log) : name_(std::move(name)), log_(log) {}
  void Clicked(Button&) override {
    log_.push_back(name_);
    if (onClick) {
      // The action is moved to a local because it may destroy this recorder, and onClick with it,
      // while it runs. Nothing after the call may touch a member.
      auto action = std::move(onClick);
      action();
    }
  }
  void SourceDestroyed(EventSource&) override { log_.push_back(name_ + " saw the source go"); }
  std::function<void()> onClick;

 private:
  std::string name_;
  std::vector<std::string>& log_;
};

TEST(EventsTest, ObserversAreCalledInAttachOrderOnce) {
  std::vector<std::string> log;
  Button button;
  Recorder a("a", log);
  Recorder b("b", log);
  button.Attach(a);
  button.Attach(b);
  button.Attach(a);
  button.Click();
  EXPECT_EQ(log, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(button.GetObserverCount(), 2u);
}

TEST(EventsTest, ChangesDuringANotificationTakeEffectSafely) {
  std::vector<std::string> log;
  Button button;
  auto a = std::make_unique<Recorder>("a", log);
  auto b = std::make_unique<Recorder>("b", log);
  Recorder c("c", log);
  button.Attach(*a);
  button.Attach(*b);
  a->onClick = [&] {
    b.reset();         // destroyed before its turn: not called
    button.Attach(c);  // attached during the pass: called from the next one on
  };
  button.Click();
  EXPECT_EQ(log, (std::vector<std::string>{"a"}));
  // The second click logs a, which then destroys itself, and the pass must still go on to c; the
  // third reaches c alone. With the first click's entry the log is a, a, c, c.
  a->onClick = [&] { a.reset(); };  // an observer destroying itself from inside its call
  button.Click();
  button.Click();
  EXPECT_EQ(log, (std::vector<std::string>{"a", "a", "c", "c"}));
}

TEST(EventsTest, DestroyingEitherSideDetachesItSafely) {
  std::vector<std::string> log;
  Recorder survivor("survivor", log);
  {
    Button button;
    button.Attach(survivor);
    {
      Recorder shortLived("short", log);
      button.Attach(shortLived);
    }
    // Two were attached; the one whose scope ended has removed itself, so the button holds no
    // dangling pointer to it.
    EXPECT_EQ(button.GetObserverCount(), 1u);
  }
  EXPECT_EQ(log, (std::vector<std::string>{"survivor saw the source go"}));

  auto second = std::make_unique<Button>();
  second->Attach(survivor);
  second->Detach(survivor);
  second.reset();
  EXPECT_EQ(log.size(), 1u);  // a detached observer hears nothing
}

TEST(EventsTest, CopiesStartWithoutObservers) {
  std::vector<std::string> log;
  Button original;
  Recorder observer("o", log);
  original.Attach(observer);
  // Observers attach to one particular source, so the copy starts with none and the original keeps
  // its own.
  Button copy(original);
  copy.Click();
  EXPECT_TRUE(log.empty());
  EXPECT_TRUE(original.IsAttached(observer));
  EXPECT_FALSE(copy.IsAttached(observer));
}

}  // namespace
}  // namespace QN
