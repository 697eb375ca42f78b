#pragma once

#include <memory>

#include <IO/Location.hpp>
#include <QN/Exceptions.hpp>

namespace Orvane::Server::ManagementTool::Core {

// A failure of a settings file, carrying the file's location so that the alert can name the file. The
// readers and writers of the XML settings files throw and catch these within one operation.
//
// Thread rules: one thread at a time (a value type, like every exception).
class FileException : public QN::QNException {
 public:
  FileException() = default;
  explicit FileException(const IO::Location& location) : location_(location) {}

  // The file concerned; empty when the thrower named none.
  const IO::Location& GetLocation() const { return location_; }

  const char* GetName() const override { return "Orvane::Server::ManagementTool::Core::FileException"; }
  std::unique_ptr<QN::QNException> Clone() const override { return std::make_unique<FileException>(*this); }
  [[noreturn]] void Rethrow() const override { throw *this; }

 private:
  IO::Location location_;
};

// The file could not be opened (or created) for reading or writing.
QN_DECLARE_EXCEPTION(FileOpenningError, FileException, "Orvane::Server::ManagementTool::Core::FileOpenningError");
// The file's content could not be read.
QN_DECLARE_EXCEPTION(ErrorReadingFile, FileException, "Orvane::Server::ManagementTool::Core::ErrorReadingFile");
// The new content could not be written; the previous file is kept.
QN_DECLARE_EXCEPTION(ErrorWritingFile, FileException, "Orvane::Server::ManagementTool::Core::ErrorWritingFile");

}  // namespace Orvane::Server::ManagementTool::Core
