#include "Messaging/MailListFile.hpp"

#include <span>
#include <string>

#include <IO/AtomicFileWriter.hpp>
#include <IO/Errors.hpp>
#include <IO/MemoryIChannel.hpp>
#include <IO/MemoryOChannel.hpp>
#include <IO/Name.hpp>
#include <IOUtil/LoadFileContent.hpp>
#include <QN/Exceptions.hpp>
#include <QN/InputFrame.hpp>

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

// Reads one record on a channel of its own, so that its failure leaves the rest of the file readable.
bool ReadRecord(std::span<const char> frame, ClientMail& mail) {
  IO::MemoryIChannel channel(frame.data(), frame.size());
  try {
    return mail.Read(channel) == 0;
  } catch (const QN::QNException&) {
    return false;  // a record whose action throws is as damaged as one that reports it
  }
}

}  // namespace

int32_t Read(const IO::Location& file, const std::function<void(const ClientMail&)>& keep) {
  std::string content;
  int32_t status = IOUtil::LoadFileContent(file, content);
  if (status == IO::Error::NotFound) return 0;
  if (status != 0) return status;
  uint32_t count = 0;
  IO::MemoryIChannel counter(content.data(), content.size());
  if (counter.Read(count) != QN::ChannelStatus::OK) return 0;
  std::span<const char> rest(content.data() + sizeof(count), content.size() - sizeof(count));
  for (uint32_t i = 0; i < count; ++i) {
    const size_t length = MeasureFrame(rest);
    if (length == 0) break;
    ClientMail mail;
    if (ReadRecord(rest.first(length), mail)) keep(mail);
    rest = rest.subspan(length);
  }
  return 0;
}

int32_t Write(const IO::Location& file, const std::vector<const ClientMail*>& mails) {
  if (!file.IsLegal()) return kDamagedRecord;
  IO::MemoryOChannel channel;
  try {
    int32_t status = channel.Write(static_cast<uint32_t>(mails.size()));
    for (size_t i = 0; status == 0 && i < mails.size(); ++i) status = mails[i]->Write(channel);
    if (status == 0) status = channel.Flush();
    if (status != 0) return status;
  } catch (const QN::QNException&) {
    return kDamagedRecord;
  }
  const auto* bytes = reinterpret_cast<const char*>(channel.GetDestination());
  return IO::AtomicFileWriter::ReplaceContent(file, std::string_view(bytes, channel.GetDataSize()));
}

IO::Location LocationIn(const IO::Location& folder, const char* name) {
  IO::Location file = folder;
  file.AppendLocalName(IO::Name(name));
  return file;
}

}  // namespace OVC::MailListFile
