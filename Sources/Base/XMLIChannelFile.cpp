/*
 * Opens an XML input channel on first demand; channel_ is both the cache for later calls and the
 * destructor's sign that there is something to dispose of.
 */
#include "Base/XMLIChannelFile.hpp"

#include <JXUtil/XMLChannels.hpp>

#include "Base/ChannelRetry.hpp"
#include "Base/LocalFiles.hpp"

namespace OVC::Inner {

XMLIChannelFile::~XMLIChannelFile() {
  if (channel_ != nullptr) JXUtil::DisposeXMLIChannel(channel_);
}

QN::XMLIChannel* XMLIChannelFile::Open() {
  if (channel_ != nullptr) return channel_;
  if (!Orvane::Server::ManagementTool::Core::FileExist(file_)) return nullptr;
  // A null result leaves channel_ unset, so a later call starts a new round of attempts.
  channel_ = CreateChannelWithRetries<QN::XMLIChannel>(
      [this] { return JXUtil::CreateXMLIChannel(file_, /*processNamespaces=*/false, /*validate=*/false); });
  return channel_;
}

}  // namespace OVC::Inner
