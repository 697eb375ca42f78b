/*
 * Throws a library exception, a standard exception and a plain int, and checks the text that a
 * catch-all handler logs for each.
 */
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <OVCB/LogException.hpp>
#include <OVCTest/ScopedLogCapture.hpp>
#include <QN/Exceptions.hpp>

namespace {

struct UnidentifiedCase {
  const char* name;
  void (*raise)();
  const char* logged;
};

TEST(CheckUnidentifiedException, LogsTheHandledExceptionWhateverItsKind) {
  const std::vector<UnidentifiedCase> cases = {
      {"library exception", [] { QN_THROW(QN::IllegalArgumentException, "bad argument"); }, "bad argument"},
      {"standard exception", [] { throw std::runtime_error("disk full"); }, "Caught a standard exception (disk full)."},
      {"anything else", [] { throw 42; }, "Caught an unidentified exception."},
  };
  for (const UnidentifiedCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new capture per case keeps an earlier case's lines from satisfying this one.
    OVCTest::ScopedLogCapture log;
    try {
      c.raise();
    } catch (...) {
      // Takes no argument, so it has to be called while the exception is still being handled.
      OVCB::CheckUnidentifiedException();
    }
    EXPECT_TRUE(log.Contains(c.logged));
  }
}

}  // namespace
