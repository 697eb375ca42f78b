#include <OVCB/LogException.hpp>

#include <QN/Exceptions.hpp>
#include <QN/Log.hpp>

namespace OVCB {

namespace {

const QN::LogLine kCaught{"OVCB", QN::LogLevel::Error, "Caught % (%) at %:%."};

}  // namespace

void LogException(const QN::QNException& exception) {
  QN::logger.Write(kCaught, exception.GetName(), exception.GetMessage(), exception.GetFile(),
                   static_cast<int64_t>(exception.GetLine()));
}

}  // namespace OVCB
