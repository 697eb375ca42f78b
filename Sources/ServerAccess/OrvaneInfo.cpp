#include "ServerAccess/OrvaneInfo.hpp"

#include <exception>

#include <IO/File.hpp>
#include <IO/FileSystem.hpp>
#include <OVCB/PasswordCoding.hpp>
#include <QN/NamedSemaphore.hpp>
#include <QN/String.hpp>
#include <QN/XMLIChannel.hpp>
#include <QN/XMLOChannel.hpp>

#include "Configurator/ConfiguratorAgent.hpp"
#include "ManagementCore/FileException.hpp"
#include "ManagementCore/LocalFiles.hpp"
#include "ProjectConnectionInfo.hpp"
#include "ServerAccess/SettingsChannelResults.hpp"
#include "UserInterface/UIUtilities.hpp"
#include "UserInterface/XMLIChannelFile.hpp"
#include "UserInterface/XMLOChannelFile.hpp"

namespace Orvane::Server::ManagementTool::GUI {

namespace {

using Core::CheckRead;
using Core::CheckWritten;

constexpr int16_t kOpeningErrorAlert = 32006;
constexpr int16_t kWritingErrorAlert = 32008;
constexpr uint16_t kDataVersion = 1;
constexpr uint32_t kFirstVersionForProjects = 1400;

const IO::Name kFileName("OrvaneInfo_v2.xml");
const IO::Name kPreviousFileName("OrvaneInfo.xml");
const QN::UniString kRoot(u"OrvaneInfo");
const QN::UniString kDataVersionName(u"DataVersion");
const QN::UniString kMessageSetting(u"OVMessageSetting");
const QN::UniString kLastServerName(u"LastServerName");
const QN::UniString kLastUserName(u"LastUserName");
const QN::UniString kLastPort(u"LastPort");
const QN::UniString kAutoLogInUserName(u"AutoLogInUserName");
const QN::UniString kWebServers(u"WebServers");
const QN::UniString kSize(u"Size");
const QN::UniString kServerData(u"ServerData");
const QN::UniString kHost(u"Host");
const QN::UniString kPort(u"Port");

// Shows a file alert naming `file`; without a settings folder the file has no path and its name stands in.
void ShowFileAlert(int16_t alert, const IO::Location& file) {
  QN::UniString path = IO::LocationToPath(file);
  const QN::String text(path.IsEmpty() ? kFileName.GetText() : path);
  OVC::LibResAlertParam(alert, text.ToCStr(), nullptr, nullptr, nullptr);
}

// An empty settings file was created but never written: a save writes a whole document or nothing, so only
// the creation before a first save (or a first save that failed) leaves one. It stands for no file.
bool IsNeverWritten(const IO::Location& file) {
  IO::File settings(file, IO::File::CheckOnly);
  uint64_t length = 0;
  return settings.GetDataLength(length) == 0 && length == 0;
}

// Takes the settings folder's lock within the bound; false when the wait expired or the lock is unusable.
bool AcquireWithinBound(QN::NamedSemaphore& lock) {
  try {
    return lock.Acquire(Configurator::Core::ConfiguratorAgent::kLockWaitMs);
  } catch (const QN::IOException&) {
    return false;
  }
}

}  // namespace

OrvaneInfo::OrvaneInfo() : folder_(Core::GetRoamingProfileFolderLocation()) {
  if (HasFolder()) {
    IO::fileSystem.CreateFolderTree(folder_);
    file_ = folder_;
    file_.AppendLocalName(kFileName);
  }
  ReadFromDisc();
}

void OrvaneInfo::SaveOrvaneInfo() {
  if (!IsUserInDefaultList(lastUserName_)) lastUserName_.Clear();
  try {
    WriteToDisc();
  } catch (const QN::InterruptedException&) {
    // The wait for the lock was interrupted: nothing was written.
  } catch (const Core::FileOpenningError&) {
    ShowFileAlert(kOpeningErrorAlert, file_);
  } catch (const Core::ErrorWritingFile& e) {
    ShowFileAlert(kWritingErrorAlert, e.GetLocation().IsEmpty() ? file_ : e.GetLocation());
  }
}

void OrvaneInfo::SetLastUserNameAndPassword(const QN::UniString& user, const QN::UniString& password) {
  if (!store_.IsUserInDefaultList(user)) return;
  store_.SetUserDefaultPassword(user, password);
  lastUserName_ = user;
}

void OrvaneInfo::AddUser(const QN::UniString& user, const QN::UniString& password, const QN::UniString& server) {
  store_.AddUser(user, password, server);
}

QN::UniString OrvaneInfo::GetUserPassword(const QN::UniString& user, const QN::UniString& server) const {
  return store_.GetUserPassword(user, server);
}

void OrvaneInfo::SetUserPassword(const QN::UniString& user, const QN::UniString& password,
                                 const QN::UniString& server) {
  store_.SetUserPassword(user, password, server);
}

QN::UniString OrvaneInfo::GetUserDefaultPassword(const QN::UniString& user) const {
  return store_.GetUserDefaultPassword(user);
}

void OrvaneInfo::SetUserDefaultPassword(const QN::UniString& user, const QN::UniString& password) {
  store_.SetUserDefaultPassword(user, password);
}

bool OrvaneInfo::IsUserInList(const QN::UniString& user) const { return store_.IsUserInList(user); }

bool OrvaneInfo::IsUserInServerList(const QN::UniString& user, const QN::UniString& server) const {
  return store_.IsUserInServerList(user, server);
}

bool OrvaneInfo::IsUserInDefaultList(const QN::UniString& user) const { return store_.IsUserInDefaultList(user); }

const OrvaneInfo::UserPasswordStore::DefaultPasswordTable* OrvaneInfo::GetUserList() const {
  return store_.GetUserList();
}

uint32_t OrvaneInfo::GetUserNumber() const { return store_.GetUserNumber(); }

void OrvaneInfo::RemoveUser(const QN::UniString& user) {
  store_.RemoveUser(user);
  if (lastUserName_ == user) lastUserName_.Clear();
}

bool OrvaneInfo::UserToBeChecked(const IO::Location& projectLocation) const {
  try {
    if (GetUserNumber() == 0) return false;
    OVC::Inner::ProjectConnectionInfo info(projectLocation);
    return GetUserPassword(info.GetUserName(), info.GetServerName()) != info.GetPassword();
  } catch (const std::exception&) {
    return true;
  }
}

bool OrvaneInfo::IsAvailableVersionForProjects(const ServerData& server) {
  return server.version >= kFirstVersionForProjects;
}

void OrvaneInfo::ClearData() {
  store_.Clear();
  lastUserName_.Clear();
  lastServerName_.Clear();
}

void OrvaneInfo::ReadFromDisc() {
  ClearData();
  if (!HasFolder()) return;
  if (!Core::FileExist(file_) || IsNeverWritten(file_)) {
    ConvertFromPrevVersion();
    return;
  }
  ReadFile(file_, &OrvaneInfo::ReadCurrentLayout);
}

void OrvaneInfo::ConvertFromPrevVersion() {
  IO::Location previous = file_;
  if (previous.DeleteLastLocalName() != 0 || previous.AppendLocalName(kPreviousFileName) != 0) return;
  if (!Core::FileExist(previous)) return;
  ReadFile(previous, &OrvaneInfo::ReadPreviousLayout);
}

void OrvaneInfo::ReadFile(const IO::Location& file, ReadLayout readLayout) {
  try {
    OVC::Inner::XMLIChannelFile input(file);
    QN::XMLIChannel* channel = input.Open();
    if (channel == nullptr) throw Core::FileOpenningError(file);
    (this->*readLayout)(channel);
  } catch (const QN::InterruptedException&) {
    // Ends the reading silently with what was read so far.
  } catch (const Core::FileException&) {
    ClearData();
    ShowFileAlert(kOpeningErrorAlert, file);
  } catch (const QN::QNException&) {
    ClearData();
  }
}

void OrvaneInfo::ReadCurrentLayout(QN::XMLIChannel* channel) {
  uint16_t version = 0;
  CheckRead(channel->EnterElement(kRoot));
  CheckRead(channel->ReadUInt16(kDataVersionName, version));
  CheckRead(channel->ReadBool(kMessageSetting, showMailSendErrorDialog_));
  CheckRead(channel->ReadText(kLastServerName, lastServerName_));
  CheckRead(channel->ReadText(kLastUserName, lastUserName_));
  store_.ReadFromChannel_(channel);
  if (version > kDataVersion) return;  // what a newer writer put after the passwords is not ours to read
  CheckRead(channel->EndElement());
}

void OrvaneInfo::ReadPreviousLayout(QN::XMLIChannel* channel) {
  uint16_t version = 0;
  uint16_t droppedPort = 0;
  QN::UniString droppedText;
  uint32_t servers = 0;
  CheckRead(channel->EnterElement(kRoot));
  CheckRead(channel->ReadUInt16(kDataVersionName, version));
  if (version >= 2) CheckRead(channel->ReadBool(kMessageSetting, showMailSendErrorDialog_));
  CheckRead(channel->ReadText(kLastServerName, lastServerName_));
  CheckRead(channel->ReadUInt16(kLastPort, droppedPort));
  CheckRead(channel->ReadText(kAutoLogInUserName, droppedText));
  CheckRead(channel->ReadText(kLastUserName, lastUserName_));
  store_.ReadFromChannel_(channel);
  CheckRead(channel->EnterElement(kWebServers));
  CheckRead(channel->ReadUInt32(kSize, servers));
  for (uint32_t i = 0; i < servers; ++i) {
    CheckRead(channel->EnterElement(kServerData));
    CheckRead(channel->ReadText(kHost, droppedText));
    CheckRead(channel->ReadUInt16(kPort, droppedPort));
    CheckRead(channel->EndElement());
  }
  CheckRead(channel->EndElement());
  CheckRead(channel->EndElement());
}

void OrvaneInfo::WriteToDisc() const {
  if (!HasFolder()) throw Core::FileOpenningError(file_);
  QN::NamedSemaphore lock(QN::String(Configurator::Core::ConfiguratorAgent::GetSemaphoreName(folder_)), 1);
  if (!AcquireWithinBound(lock)) throw Core::ErrorWritingFile(file_);
  OVC::Inner::XMLOChannelFile output(file_, true);
  QN::XMLOChannel* channel = output.Create();
  if (channel == nullptr) throw Core::FileOpenningError(file_);
  try {
    WriteDocument(channel);
  } catch (const QN::IOException&) {
    // The passwords could not be coded: nothing is written, and the alert names the key file at fault.
    throw Core::ErrorWritingFile(OVCB::GetPasswordKeyFile());
  }
}

void OrvaneInfo::WriteDocument(QN::XMLOChannel* channel) const {
  CheckWritten(channel->StartDocument());
  CheckWritten(channel->StartElement(kRoot));
  CheckWritten(channel->WriteUInt16(kDataVersionName, kDataVersion));
  CheckWritten(channel->WriteBool(kMessageSetting, showMailSendErrorDialog_));
  CheckWritten(channel->WriteText(kLastServerName, lastServerName_));
  CheckWritten(channel->WriteText(kLastUserName, lastUserName_));
  store_.WriteToChannel_(channel);
  CheckWritten(channel->StartElement(kWebServers));
  CheckWritten(channel->WriteUInt32(kSize, 0));
  CheckWritten(channel->EndElement());
  CheckWritten(channel->EndDocument());
}

}  // namespace Orvane::Server::ManagementTool::GUI
