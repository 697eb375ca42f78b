#include <OVCB/LogException.hpp>

#include <exception>

#include <QN/Exceptions.hpp>
#include <QN/Log.hpp>

namespace OVCB {

namespace {

const QN::LogLine kCaught{"OVCB", QN::LogLevel::Error, "Caught % (%) at %:%."};
const QN::LogLine kCaughtStandard{"OVCB", QN::LogLevel::Error, "Caught a standard exception (%)."};
const QN::LogLine kCaughtUnidentified{"OVCB", QN::LogLevel::Error, "Caught an unidentified exception."};

}  // namespace

void LogException(const QN::QNException& exception) {
  QN::logger.Write(kCaught, exception.GetName(), exception.GetMessage(), exception.GetFile(),
                   static_cast<int64_t>(exception.GetLine()));
}

void CheckUnidentifiedException() {
  try {
    throw;
  } catch (const QN::QNException& e) {
    LogException(e);
  } catch (const std::exception& e) {
    QN::logger.Write(kCaughtStandard, e.what());
  } catch (...) {
    QN::logger.Write(kCaughtUnidentified);
  }
}

}  // namespace OVCB
