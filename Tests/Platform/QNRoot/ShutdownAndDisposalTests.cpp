/*
 * Checks the order in which shutdown listeners are called and the moment at which disposed objects
 * are deleted. Listeners attach in their constructor, detach in their destructor and write each
 * call to a shared log. After Dispose the handler has been told and dropped, while an object with
 * the default collector lives on until the message loop is pumped.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QN/DisposableObject.hpp>
#include <QN/DisposeHandler.hpp>
#include <QN/GarbageCollector.hpp>
#include <QN/MessageLoop.hpp>
#include <QN/ShutdownListener.hpp>
#include <QN/ShutdownManager.hpp>

namespace QN {
namespace {

class Listener : public ShutdownListener {
 public:
  Listener(std::string name, std::vector<std::string>& log) : name_(std::move(name)), log_(log) {
    ShutdownManager::GetInstance().AttachShutdownListener(this);
  }
  // The manager holds a bare pointer, so a listener must detach before it is gone; the test relies
  // on this when it deletes c in the middle of a shutdown.
  ~Listener() override { ShutdownManager::GetInstance().DetachShutdownListener(this); }
  void BeforeShutdown() override {
    log_.push_back("before " + name_);
    if (onBefore) onBefore();
  }
  void AfterShutdown() override { log_.push_back("after " + name_); }
  std::function<void()> onBefore;

 private:
  std::string name_;
  // Held by reference, so the log must be declared before its listeners and outlive them.
  std::vector<std::string>& log_;
};

TEST(ShutdownTest, EveryListenerHearsBeforeThenAfterInAttachOrder) {
  std::vector<std::string> log;
  Listener a("a", log);
  Listener b("b", log);
  auto c = std::make_unique<Listener>("c", log);
  b.onBefore = [&] { c.reset(); };  // detached before its turn: not called
  ShutdownManager::GetInstance().Shutdown();
  EXPECT_EQ(log, (std::vector<std::string>{"before a", "before b", "after a", "after b"}));
  EXPECT_THROW(ShutdownManager::GetInstance().AttachShutdownListener(nullptr), NullReferenceException);
}

class Palette : public DisposableObject {
 public:
  explicit Palette(bool& deleted) : deleted_(deleted) {}
  ~Palette() override { deleted_ = true; }

 private:
  bool& deleted_;
};

class PaletteManager : public DisposeHandler {
 public:
  void DisposeRequested(DisposableObject& object) override { forgotten = &object; }
  // Only the address is kept. It dangles once the object is deleted, so the test compares it
  // before pumping.
  DisposableObject* forgotten = nullptr;
};

TEST(DisposalTest, TheDefaultCollectorDeletesOnTheNextPumpAfterTheHandlerForgot) {
  bool deleted = false;
  PaletteManager manager;
  auto* palette = new Palette(deleted);
  palette->SetDisposer(&defaultGarbageCollector);
  palette->SetDisposeHandler(&manager);
  palette->Dispose();
  EXPECT_EQ(manager.forgotten, palette);
  EXPECT_EQ(palette->GetDisposeHandler(), nullptr);
  EXPECT_FALSE(deleted);
  palette->Dispose();  // a second request changes nothing
  // The object is still alive for the second Dispose above; from here on palette must not be used.
  MessageLoop::GetInstance().Pump();
  EXPECT_TRUE(deleted);
}

TEST(DisposalTest, WithoutADisposerTheObjectIsDeletedAtOnce) {
  bool deleted = false;
  (new Palette(deleted))->Dispose();
  EXPECT_TRUE(deleted);
}

}  // namespace
}  // namespace QN
