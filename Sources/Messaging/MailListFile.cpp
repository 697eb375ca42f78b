#include "Messaging/MailListFile.hpp"

#include <cstddef>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include <IO/AtomicFileWriter.hpp>
#include <IO/Errors.hpp>
#include <IO/File.hpp>
#include <IO/MemoryIChannel.hpp>
#include <IO/Name.hpp>
#include <IOUtil/LoadFileContent.hpp>
#include <QN/Exceptions.hpp>
#include <QN/InputFrame.hpp>
#include <QN/OChannel.hpp>

#include "Messaging/RecordResults.hpp"

namespace OVC::MailListFile {

namespace {

// A memory channel that counts the bytes it handed out, which tells where a frame ended.
class CountingChannel : public IO::MemoryIChannel {
 public:
  using IO::MemoryIChannel::MemoryIChannel;

  size_t GetConsumed() const { return consumed_; }

 protected:
  int32_t ReadBytes(void* data, size_t size, size_t& count) override {
    int32_t status = IO::MemoryIChannel::ReadBytes(data, size, count);
    consumed_ += count;
    return status;
  }

 private:
  size_t consumed_ = 0;
};

// The bytes a file is written or compared in at a time.
constexpr size_t kBlockBytes = 64 * 1024;

// A record channel that hands its bytes to a file's replacement in blocks of one buffer of its own, so that
// a list of thousands of messages never lies whole in memory: a growing copy of it costs more than the
// encoding itself, and most of that in memory the system must first hand out. The replacement's failure is
// kept for Commit, so that the encoding runs to its end and a damaged record is reported first, as before.
class ReplacementChannel : public QN::OChannel {
 public:
  // The messages are the user's alone.
  explicit ReplacementChannel(const IO::Location& file) : replacement_(file, {.ownerOnly = true}) {
    buffer_.reserve(kBlockBytes);
  }
  // As above, and appends every byte handed over to `copy`.
  ReplacementChannel(const IO::Location& file, std::string& copy) : ReplacementChannel(file) { copy_ = &copy; }

  // Hands the last bytes over and replaces the file: 0, or the replacement's first error.
  int32_t Commit() {
    HandOver();
    if (replacement_.GetStatus() != 0) return replacement_.GetStatus();
    return replacement_.Commit();
  }

 protected:
  int32_t WriteBytes(const void* data, size_t size) override {
    const auto* bytes = static_cast<const std::byte*>(data);
    if (buffer_.size() + size > kBlockBytes) HandOver();
    if (size >= kBlockBytes) {
      Replace(bytes, size);
    } else {
      buffer_.insert(buffer_.end(), bytes, bytes + size);
    }
    return QN::ChannelStatus::OK;
  }

 private:
  void HandOver() {
    if (!buffer_.empty()) Replace(buffer_.data(), buffer_.size());
    buffer_.clear();
  }
  void Replace(const std::byte* bytes, size_t size) {
    (void)replacement_.Write(bytes, size);
    if (copy_ != nullptr) copy_->append(reinterpret_cast<const char*>(bytes), size);
  }

  IO::AtomicFileWriter replacement_;
  std::vector<std::byte> buffer_;
  std::string* copy_ = nullptr;
};

// Writes the file's count and records to `channel` and replaces the file: Write's status.
int32_t WriteList(ReplacementChannel& channel, const std::vector<const ClientMail*>& mails,
                  const std::vector<std::string>& passedOver) {
  try {
    int32_t status = channel.Write(static_cast<uint32_t>(mails.size() + passedOver.size()));
    for (size_t i = 0; status == 0 && i < mails.size(); ++i) status = mails[i]->Write(channel);
    for (size_t i = 0; status == 0 && i < passedOver.size(); ++i) {
      status = channel.Write(passedOver[i].data(), passedOver[i].size());
    }
    if (status == 0) status = channel.Flush();
    if (status != 0) return status;
  } catch (const QN::QNException&) {
    return kDamagedRecord;
  }
  return channel.Commit();
}

// The length of the frame at the start of `bytes` (its header and its whole body, whatever class it holds);
// 0 when its header cannot be read or its body runs past the end.
size_t MeasureFrame(std::span<const char> bytes) {
  CountingChannel channel(bytes.data(), bytes.size());
  QN::InputFrame frame(channel, ClientMail::classInfo);
  const int32_t header = frame.GetStatus();
  if (header != QN::ChannelStatus::OK && header != QN::ChannelStatus::WrongClass) return 0;
  if (frame.Close() != QN::ChannelStatus::OK) return 0;
  return channel.GetConsumed();
}

}  // namespace

int32_t Read(const IO::Location& file, const std::function<void(const ClientMail&)>& keep,
             const std::function<void(std::span<const char>)>& passOver) {
  Found found = Found::PartOfList;
  return Read(file, keep, found, passOver);
}

int32_t Read(const IO::Location& file, const std::function<void(const ClientMail&)>& keep, Found& found,
             const std::function<void(std::span<const char>)>& passOver) {
  const auto record = [&keep](std::span<const char> frame) {
    ClientMail mail;
    if (!ReadRecord(frame, mail)) return false;
    keep(mail);
    return true;
  };
  return ReadFrames(file, record, found, passOver);
}

bool ReadRecord(std::span<const char> frame, ClientMail& mail) {
  // On a channel of its own, so that its failure leaves the rest of the file readable.
  IO::MemoryIChannel channel(frame.data(), frame.size());
  try {
    return mail.Read(channel) == 0;
  } catch (const QN::QNException&) {
    return false;  // a record whose action throws is as damaged as one that reports it
  }
}

int32_t ReadFrames(const IO::Location& file, const std::function<bool(std::span<const char>)>& record, Found& found,
                   const std::function<void(std::span<const char>)>& passOver) {
  found = Found::PartOfList;
  std::string content;
  const int32_t status = Load(file, content);
  if (status == 0) ReadFrames(content, record, found, passOver);
  return status;
}

int32_t Load(const IO::Location& file, std::string& content) {
  const int32_t status = IOUtil::LoadFileContent(file, content);
  return status == IO::Error::NotFound ? 0 : status;
}

int32_t Holds(const IO::Location& file, std::span<const char> content, bool& holds) {
  holds = false;
  IO::File reader(file);
  int32_t status = reader.Open(IO::File::ReadOnly);
  if (status == IO::Error::NotFound) return 0;
  if (status != 0) return status;
  std::vector<char> block(kBlockBytes);
  size_t compared = 0;
  for (;;) {
    uint64_t done = 0;
    status = reader.Read(block.data(), block.size(), &done);
    if (status != 0) return status;
    if (done == 0) break;
    if (done > content.size() - compared || std::memcmp(block.data(), content.data() + compared, done) != 0) return 0;
    compared += done;
  }
  holds = compared == content.size();
  return 0;
}

void ReadFrames(std::span<const char> content, const std::function<bool(std::span<const char>)>& record, Found& found,
                const std::function<void(std::span<const char>)>& passOver) {
  found = Found::PartOfList;
  uint32_t count = 0;
  IO::MemoryIChannel counter(content.data(), content.size());
  if (counter.Read(count) != QN::ChannelStatus::OK) return;
  std::span<const char> rest(content.data() + sizeof(count), content.size() - sizeof(count));
  uint32_t kept = 0;
  for (uint32_t i = 0; i < count; ++i) {
    const size_t length = MeasureFrame(rest);
    if (length == 0) {
      // No frame can be found here any more; what is left may still hold records someone can recover.
      if (passOver && !rest.empty()) passOver(rest);
      break;
    }
    if (record(rest.first(length))) {
      ++kept;
    } else if (passOver) {
      passOver(rest.first(length));
    }
    rest = rest.subspan(length);
  }
  if (kept == count) found = Found::WholeList;
}

int32_t Write(const IO::Location& file, const std::vector<const ClientMail*>& mails,
              const std::vector<std::string>& passedOver) {
  if (!file.IsLegal()) return kDamagedRecord;
  // A failure before Commit leaves the file as it was: the replacement is dropped with the channel.
  ReplacementChannel channel(file);
  return WriteList(channel, mails, passedOver);
}

int32_t Write(const IO::Location& file, const std::vector<const ClientMail*>& mails, std::string& written) {
  written.clear();
  if (!file.IsLegal()) return kDamagedRecord;
  ReplacementChannel channel(file, written);
  const int32_t status = WriteList(channel, mails, {});
  if (status != 0) written.clear();
  return status;
}

IO::Location LocationIn(const IO::Location& folder, const char* name) {
  IO::Location file = folder;
  file.AppendLocalName(IO::Name(name));
  return file;
}

}  // namespace OVC::MailListFile
