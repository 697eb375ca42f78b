/*
 * Builds XML channels around whole documents: input is loaded before its channel exists, while
 * output goes to a callback that replaces the file. Both creators first draw on process-wide
 * counts of forced failures, which Testing::FailCreations sets. The caller owns a returned channel
 * and hands it back to the matching dispose function.
 */
#include <JXUtil/XMLChannels.hpp>

#include <strings.h>

#include <atomic>
#include <string>

#include <IO/AtomicFileWriter.hpp>
#include <IO/Errors.hpp>
#include <IO/FileSystem.hpp>
#include <IOUtil/LoadFileContent.hpp>
#include <QNXML/ParsedDocument.hpp>

namespace JXUtil {
namespace {

std::atomic<uint32_t> inputFailuresLeft{0};
std::atomic<uint32_t> outputFailuresLeft{0};

// Uses up one forced failure; true when this creation is to fail.
bool TakeFailure(std::atomic<uint32_t>& left) {
  // A failed exchange reloads `current`, so the loop ends either at 0 or with the count this call
  // lowered. With 1 left and two threads, one swaps 1 for 0 and returns true, and the other then
  // sees 0 and returns false.
  uint32_t current = left.load();
  while (current > 0 && !left.compare_exchange_weak(current, current - 1)) {
  }
  return current > 0;
}

bool IsFileInExistingFolder(const IO::Location& location) {
  if (!location.IsLocalPath() || location.GetLocalLength() == 0) return false;
  IO::Location folder = location;
  // Only the parent folder is looked up, so the file itself need not exist yet.
  folder.DeleteLastLocalName();
  IO::FileSystem::EntryType type = IO::FileSystem::FileEntry;
  return IO::fileSystem.GetType(folder, &type) == IO::Error::NoError && type == IO::FileSystem::FolderEntry;
}

}  // namespace

QN::XMLIChannel* CreateXMLIChannel(const IO::Location& location, bool processNamespaces, bool validate) {
  // The forced failure is taken first, so a call refused for its other arguments uses one up as
  // well.
  if (TakeFailure(inputFailuresLeft) || processNamespaces || validate) return nullptr;
  std::string content;
  int32_t status = IOUtil::LoadFileContent(location, content, QNXML::ParsedDocument::MaxBytes);
  // A file too large to be one of our documents is read as damaged (empty content), not as missing.
  if (status != IO::Error::NoError && status != IO::Error::Unsupported) return nullptr;
  return new QN::XMLIChannel(content);
}

QN::XMLOChannel* CreateXMLOChannel(int32_t channelType, const IO::Location& location, const QN::UniString& indent,
                                   bool standalone, bool byteOrderMark, uint32_t maxDocumentBytes, const char* encoding,
                                   bool ownerOnly) {
  if (TakeFailure(outputFailuresLeft) || channelType != 0) return nullptr;
  if (encoding != nullptr && strcasecmp(encoding, "UTF-8") != 0) return nullptr;
  if (!IsFileInExistingFolder(location)) return nullptr;
  QN::XMLOChannel::Options options;
  options.indent = indent;
  options.standalone = standalone;
  options.byteOrderMark = byteOrderMark;
  options.maxBytes = maxDocumentBytes;
  IO::AtomicFileWriter::Options fileOptions;
  fileOptions.ownerOnly = ownerOnly;
  // Captures copies, because the channel keeps this callback after the parameters here are gone.
  auto replaceFile = [location, fileOptions](std::string_view document) {
    return IO::AtomicFileWriter::ReplaceContent(location, document, fileOptions);
  };
  return new QN::XMLOChannel(replaceFile, options);
}

void DisposeXMLIChannel(QN::XMLIChannel* channel) { delete channel; }

void DisposeXMLOChannel(QN::XMLOChannel* channel) { delete channel; }

namespace Testing {

void FailCreations(uint32_t inputFailures, uint32_t outputFailures) {
  // The new counts replace what was left, so passing zeros ends the forcing.
  inputFailuresLeft = inputFailures;
  outputFailuresLeft = outputFailures;
}

}  // namespace Testing

}  // namespace JXUtil
