#include "ServerAccess/OrvaneInfo.hpp"

#include <array>
#include <exception>
#include <iterator>
#include <string>
#include <vector>

#include <IO/AtomicFileWriter.hpp>
#include <IO/Errors.hpp>
#include <IO/File.hpp>
#include <IO/FileSystem.hpp>
#include <OVCB/Locations.hpp>
#include <OVCB/PasswordCoding.hpp>
#include <QN/Log.hpp>
#include <QN/String.hpp>
#include <QN/ThreadChecker.hpp>
#include <QN/XMLIChannel.hpp>
#include <QN/XMLOChannel.hpp>
#include <QNXML/XmlText.hpp>

#include "Base/FileException.hpp"
#include "Base/LocalFiles.hpp"
#include "Base/UIUtilities.hpp"
#include "Base/XMLOChannelFile.hpp"
#include "ServerAccess/OrvaneInfoWriteLock.hpp"
#include "ServerAccess/SettingsChannelResults.hpp"

namespace Orvane::Server::ManagementTool::GUI {

namespace {

using Core::CheckRead;
using Core::CheckWritten;

constexpr int16_t kOpeningErrorAlert = 32006;
constexpr int16_t kWritingErrorAlert = 32008;
constexpr uint16_t kDataVersion = 1;
constexpr uint32_t kFirstVersionForProjects = 1400;
// How many kept copies of damaged settings files may lie beside the file, told apart by their numbers.
constexpr int kMostDamagedCopies = 100;

const IO::Name kFileName("OrvaneInfo_v2.xml");
const IO::Name kPreviousFileName("OrvaneInfo.xml");
const QN::UniString kRoot(u"OrvaneInfo");
const QN::UniString kDataVersionName(u"DataVersion");
const QN::UniString kMessageSetting(u"OVMessageSetting");
const QN::UniString kLastServerName(u"LastServerName");
const QN::UniString kLastUserName(u"LastUserName");
const QN::UniString kPasswords(u"UserPasswordArray");  // the password store's block
const QN::UniString kLastPort(u"LastPort");
const QN::UniString kAutoLogInUserName(u"AutoLogInUserName");
const QN::UniString kWebServers(u"WebServers");
const QN::UniString kSize(u"Size");
const QN::UniString kServerData(u"ServerData");
const QN::UniString kHost(u"Host");
const QN::UniString kPort(u"Port");
// The elements of the root that this release reads and writes, in their order (the password block last).
const QN::UniString* const kLayout[] = {&kDataVersionName, &kMessageSetting, &kLastServerName, &kLastUserName,
                                        &kPasswords};
const QN::LogLine kDamagedFileKept{"OVClient", QN::LogLevel::Information,
                                   "The damaged settings file was kept as % before it was replaced."};

// This release's elements of the layout among the elements of a root, found as the reader finds them: each is
// the first of its name after the previous one (null when missing).
std::array<const OVC::Inner::XMLElementTree::Element*, std::size(kLayout)> LayoutElementsIn(
    const std::vector<OVC::Inner::XMLElementTree::Element>& elements) {
  std::array<const OVC::Inner::XMLElementTree::Element*, std::size(kLayout)> found{};
  size_t next = 0;
  for (const OVC::Inner::XMLElementTree::Element& element : elements) {
    if (next < std::size(kLayout) && element.name == *kLayout[next]) found[next++] = &element;
  }
  return found;
}

// Shows a file alert naming `file`; without a settings folder the file has no path and its name stands in.
void ShowFileAlert(int16_t alert, const IO::Location& file) {
  QN_CHECK_USER_INTERFACE_THREAD();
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

// A user or server name as the settings keep it: XML 1.0 cannot hold some characters, and one of them in a
// name would make every save fail.
QN::UniString Storable(const QN::UniString& name) { return QNXML::WithXmlCharactersOnly(name); }

// The file a file exception names, or the settings file when it names none.
const IO::Location& NamedFile(const Core::FileException& exception, const IO::Location& settingsFile) {
  return exception.GetLocation().IsEmpty() ? settingsFile : exception.GetLocation();
}

// Reads the next piece of an open file into `piece`, empty at the end of the file: 0, or the file library's
// error. A damaged file may be of any size, so it is only ever held a piece at a time.
int32_t ReadPiece(IO::File& file, std::string& piece) {
  constexpr size_t kPieceBytes = 64 * 1024;
  piece.resize(kPieceBytes);
  uint64_t done = 0;
  const int32_t status = file.Read(piece.data(), piece.size(), &done);
  piece.resize(status == IO::Error::NoError ? done : 0);
  return status;
}

// Whether two files hold the same bytes; false also when either cannot be read.
bool HaveSameContent(const IO::Location& one, const IO::Location& other) {
  if (IO::GetFileSize(one) != IO::GetFileSize(other)) return false;
  IO::File first(one);
  IO::File second(other);
  if (first.Open(IO::File::ReadOnly) != IO::Error::NoError || second.Open(IO::File::ReadOnly) != IO::Error::NoError) {
    return false;
  }
  std::string firstPiece;
  std::string secondPiece;
  do {
    if (ReadPiece(first, firstPiece) != IO::Error::NoError || ReadPiece(second, secondPiece) != IO::Error::NoError ||
        firstPiece != secondPiece) {
      return false;
    }
  } while (!firstPiece.empty());
  return true;
}

// Copies the rest of the open file `from` to a new file `to` that only its owner may read, piece by piece; on
// failure nothing is left at `to`. Throws FileOpenningError naming `from` when it cannot be read, and
// ErrorWritingFile naming `to` when the copy cannot be written.
void CopyForOwnerOnly(IO::File& from, const IO::Location& to) {
  IO::AtomicFileWriter::Options ownerOnly;
  ownerOnly.ownerOnly = true;
  IO::AtomicFileWriter copy(to, ownerOnly);
  std::string piece;
  for (;;) {
    if (ReadPiece(from, piece) != IO::Error::NoError) throw Core::FileOpenningError(from.GetLocation());
    if (piece.empty()) break;
    if (copy.Write(piece.data(), piece.size()) != IO::Error::NoError) throw Core::ErrorWritingFile(to);
  }
  if (copy.Commit() != IO::Error::NoError) throw Core::ErrorWritingFile(to);
}

}  // namespace

OrvaneInfo::OrvaneInfo() : folder_(Core::GetRoamingProfileFolderLocation()) {
  if (HasFolder()) {
    IO::fileSystem.CreateFolderTree(folder_, IO::EntryAccess::OwnerOnly);
    file_ = folder_;
    file_.AppendLocalName(kFileName);
  }
  ReadFromDisc();
}

void OrvaneInfo::SaveOrvaneInfo() {
  if (!IsUserInDefaultList(current_.lastUserName)) current_.lastUserName.Clear();
  try {
    WriteToDisc();
  } catch (const QN::InterruptedException&) {
    // The wait for the lock was interrupted: nothing was written.
  } catch (const Core::FileOpenningError& e) {
    ShowFileAlert(kOpeningErrorAlert, NamedFile(e, file_));
  } catch (const Core::ErrorWritingFile& e) {
    ShowFileAlert(kWritingErrorAlert, NamedFile(e, file_));
  }
}

void OrvaneInfo::SetLastUserName(const QN::UniString& user) { current_.lastUserName = Storable(user); }

void OrvaneInfo::SetLastServerName(const QN::UniString& server) { current_.lastServerName = Storable(server); }

void OrvaneInfo::SetLastUserNameAndPassword(const QN::UniString& user, const QN::UniString& password) {
  if (!IsUserInDefaultList(user)) return;
  current_.store.SetUserDefaultPassword(Storable(user), password);
  current_.lastUserName = Storable(user);
}

void OrvaneInfo::AddUser(const QN::UniString& user, const QN::UniString& password, const QN::UniString& server) {
  current_.store.AddUser(Storable(user), password, Storable(server));
}

QN::UniString OrvaneInfo::GetUserPassword(const QN::UniString& user, const QN::UniString& server) const {
  return current_.store.GetUserPassword(Storable(user), Storable(server));
}

QN::UniString OrvaneInfo::GetUserPasswordFor(const QN::UniString& user,
                                             const UserPasswordStore::ServerTest& isServer) const {
  return current_.store.GetUserPasswordFor(Storable(user), isServer);
}

void OrvaneInfo::SetUserPassword(const QN::UniString& user, const QN::UniString& password,
                                 const QN::UniString& server) {
  current_.store.SetUserPassword(Storable(user), password, Storable(server));
}

QN::UniString OrvaneInfo::GetUserDefaultPassword(const QN::UniString& user) const {
  return current_.store.GetUserDefaultPassword(Storable(user));
}

void OrvaneInfo::SetUserDefaultPassword(const QN::UniString& user, const QN::UniString& password) {
  current_.store.SetUserDefaultPassword(Storable(user), password);
}

bool OrvaneInfo::IsUserInList(const QN::UniString& user) const { return current_.store.IsUserInList(Storable(user)); }

bool OrvaneInfo::IsUserInServerList(const QN::UniString& user, const QN::UniString& server) const {
  return current_.store.IsUserInServerList(Storable(user), Storable(server));
}

bool OrvaneInfo::IsUserInDefaultList(const QN::UniString& user) const {
  return current_.store.IsUserInDefaultList(Storable(user));
}

const OrvaneInfo::UserPasswordStore::DefaultPasswordTable* OrvaneInfo::GetUserList() const {
  return current_.store.GetUserList();
}

uint32_t OrvaneInfo::GetUserNumber() const { return current_.store.GetUserNumber(); }

void OrvaneInfo::RemoveUser(const QN::UniString& user) {
  current_.store.RemoveUser(Storable(user));
  if (current_.lastUserName == Storable(user)) current_.lastUserName.Clear();
}

bool OrvaneInfo::UserToBeChecked(const IO::Location& projectLocation) const {
  try {
    if (GetUserNumber() == 0) return false;
    // Read through the platform's location helpers, as the project connection info of a location reads it.
    const QN::UniString password = OVCB::DecodePassword(projectLocation.GetPassword());
    return GetUserPassword(projectLocation.GetUserName(), OVCB::GetServerName(projectLocation)) != password;
  } catch (const std::exception&) {
    return true;
  }
}

bool OrvaneInfo::IsAvailableVersionForProjects(const ServerData& server) {
  return server.version >= kFirstVersionForProjects;
}

void OrvaneInfo::Settings::ApplyChanges(const Settings& from, const Settings& to) {
  store.ApplyChanges(from.store, to.store);
  if (to.lastServerName != from.lastServerName) lastServerName = to.lastServerName;
  if (to.lastUserName != from.lastUserName) lastUserName = to.lastUserName;
  if (to.showMailSendErrorDialog != from.showMailSendErrorDialog) showMailSendErrorDialog = to.showMailSendErrorDialog;
}

void OrvaneInfo::ClearData() {
  current_.store.Clear();
  current_.lastUserName.Clear();
  current_.lastServerName.Clear();
}

void OrvaneInfo::ReadFromDisc() {
  ClearData();
  try {
    ReadSettings(current_);
  } catch (const QN::InterruptedException&) {
    // Ends the reading silently with what was read so far.
  } catch (const Core::FileException& e) {
    ClearData();
    ShowFileAlert(kOpeningErrorAlert, NamedFile(e, file_));
  } catch (const std::exception&) {
    ClearData();  // any other failure gives empty settings without a message
  }
  read_ = current_;
}

void OrvaneInfo::ReadSettings(Settings& settings) const {
  if (!HasFolder()) return;
  if (!Core::FileExist(file_) || IsNeverWritten(file_)) {
    ConvertFromPrevVersion(settings);
    return;
  }
  ReadFile(file_, &OrvaneInfo::ReadCurrentLayout, settings);
}

void OrvaneInfo::ConvertFromPrevVersion(Settings& settings) const {
  IO::Location previous = file_;
  if (previous.DeleteLastLocalName() != 0 || previous.AppendLocalName(kPreviousFileName) != 0) return;
  if (!Core::FileExist(previous)) return;
  ReadFile(previous, &OrvaneInfo::ReadPreviousLayout, settings);
}

void OrvaneInfo::ReadFile(const IO::Location& file, ReadLayout readLayout, Settings& settings) {
  Core::ReadSettingsFile(file, [&](QN::XMLIChannel* channel) { readLayout(channel, settings); });
}

void OrvaneInfo::ReadCurrentLayout(QN::XMLIChannel* channel, Settings& settings) {
  uint16_t version = 0;
  CheckRead(channel->EnterElement(kRoot));
  CheckRead(channel->ReadUInt16(kDataVersionName, version));
  CheckRead(channel->ReadBool(kMessageSetting, settings.showMailSendErrorDialog));
  CheckRead(channel->ReadText(kLastServerName, settings.lastServerName));
  CheckRead(channel->ReadText(kLastUserName, settings.lastUserName));
  settings.newerPasswordBlock = settings.store.ReadFromChannel_(channel) > UserPasswordStore::kBlockVersion;
  if (version > kDataVersion) {
    settings.newerVersion = version;
    return;  // what a newer writer put after the passwords is not ours to read
  }
  CheckRead(channel->EndElement());
}

void OrvaneInfo::ReadNewerElements(QN::XMLIChannel* channel, Settings& settings) {
  CheckRead(channel->EnterElement(kRoot));
  // The file was read whole up to the passwords, so it is not damaged: elements that cannot be kept (nested
  // too deeply) make the save fail rather than be dropped.
  if (settings.newerElements.Read(channel) != 0) throw Core::ErrorWritingFile();
}

void OrvaneInfo::ReadPreviousLayout(QN::XMLIChannel* channel, Settings& settings) {
  uint16_t version = 0;
  uint16_t droppedPort = 0;
  QN::UniString droppedText;
  uint32_t servers = 0;
  CheckRead(channel->EnterElement(kRoot));
  CheckRead(channel->ReadUInt16(kDataVersionName, version));
  if (version >= 2) CheckRead(channel->ReadBool(kMessageSetting, settings.showMailSendErrorDialog));
  CheckRead(channel->ReadText(kLastServerName, settings.lastServerName));
  CheckRead(channel->ReadUInt16(kLastPort, droppedPort));
  CheckRead(channel->ReadText(kAutoLogInUserName, droppedText));
  CheckRead(channel->ReadText(kLastUserName, settings.lastUserName));
  settings.store.ReadFromChannel_(channel);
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

void OrvaneInfo::WriteToDisc() {
  if (!HasFolder()) throw Core::FileOpenningError(file_);
  // Made before the output, so that the output's removal of an empty file it made itself runs before the lock
  // is given back, never after another process replaced the file.
  OrvaneInfoWriteLock lock(folder_);
  OVC::Inner::XMLOChannelFile output(file_, OVC::Inner::FileAccess::OwnerOnly);
  // Before the lock is taken: its alert must not keep other processes' saves waiting.
  if (!output.EnsureFileExists()) throw Core::FileOpenningError(file_);
  if (!output.TakeLock([&lock] { return lock.Acquire(); })) throw Core::ErrorWritingFile(file_);
  Settings saved = FileWithChanges();
  QN::XMLOChannel* channel = output.Create();
  if (channel == nullptr) throw Core::FileOpenningError(file_);
  try {
    WriteDocument(channel, saved);
  } catch (const QN::IOException&) {
    // The passwords could not be coded: nothing is written, and the alert names the key file at fault.
    throw Core::ErrorWritingFile(OVCB::GetPasswordKeyFile());
  }
  current_ = saved;
  read_ = saved;
}

OrvaneInfo::Settings OrvaneInfo::FileWithChanges() const {
  Settings file;
  try {
    ReadSettings(file);
    // Read again under the same lock, so the same file: the newer release's elements go back into it.
    if (file.KeepsNewerElements()) ReadFile(file_, &OrvaneInfo::ReadNewerElements, file);
  } catch (const Core::ErrorReadingFile& e) {
    if (e.GetLocation() == file_) KeepDamagedFile();
    file = Settings();  // what could not be read counts as empty, as when reading
  }
  file.ApplyChanges(read_, current_);
  if (!file.store.IsUserInDefaultList(file.lastUserName)) file.lastUserName.Clear();
  return file;
}

void OrvaneInfo::KeepDamagedFile() const {
  IO::File damaged(file_);
  if (damaged.Open(IO::File::ReadOnly) != IO::Error::NoError) throw Core::FileOpenningError(file_);
  for (int copy = 1; copy <= kMostDamagedCopies; ++copy) {
    IO::Location kept = folder_;
    const QN::UniString suffix = copy == 1 ? QN::UniString(u".damaged") : QN::UniString::Printf(".damaged-%d", copy);
    if (kept.AppendLocalName(IO::Name(kFileName.GetText() + suffix)) != 0) break;
    if (Core::FileExist(kept)) {
      if (HaveSameContent(file_, kept)) return;  // kept before
      continue;
    }
    CopyForOwnerOnly(damaged, kept);
    QN::logger.Write(kDamagedFileKept, IO::LocationToPath(kept));
    return;
  }
  throw Core::ErrorWritingFile(file_);  // no free name left for a copy: the damaged file is not replaced
}

void OrvaneInfo::WriteDocument(QN::XMLOChannel* channel, const Settings& settings) {
  CheckWritten(channel->StartDocument());
  CheckWritten(channel->StartElement(kRoot));
  if (settings.newerVersion != 0) {
    WriteIntoNewerElements(channel, settings);
  } else {
    for (const QN::UniString* name : kLayout) WriteSetting(channel, settings, *name);
    CheckWritten(channel->StartElement(kWebServers));
    CheckWritten(channel->WriteUInt32(kSize, 0));
    CheckWritten(channel->EndElement());
  }
  CheckWritten(channel->EndDocument());
}

void OrvaneInfo::WriteIntoNewerElements(QN::XMLOChannel* channel, const Settings& settings) {
  // Every element the reader passed over stays where it was.
  const auto ownElements = LayoutElementsIn(settings.newerElements.GetElements());
  size_t next = 0;
  for (const OVC::Inner::XMLElementTree::Element& element : settings.newerElements.GetElements()) {
    if (next < std::size(kLayout) && &element == ownElements[next]) {
      WriteSetting(channel, settings, *kLayout[next++]);
    } else {
      CheckWritten(OVC::Inner::XMLElementTree::Write(channel, element));
    }
  }
}

void OrvaneInfo::WriteSetting(QN::XMLOChannel* channel, const Settings& settings, const QN::UniString& name) {
  if (name == kDataVersionName) {
    CheckWritten(channel->WriteUInt16(name, settings.newerVersion != 0 ? settings.newerVersion : kDataVersion));
  } else if (name == kMessageSetting) {
    CheckWritten(channel->WriteBool(name, settings.showMailSendErrorDialog));
  } else if (name == kLastServerName) {
    CheckWritten(channel->WriteText(name, settings.lastServerName));
  } else if (name == kLastUserName) {
    CheckWritten(channel->WriteText(name, settings.lastUserName));
  } else {
    WritePasswords(channel, settings);
  }
}

void OrvaneInfo::WritePasswords(QN::XMLOChannel* channel, const Settings& settings) {
  if (!settings.newerPasswordBlock) {
    settings.store.WriteToChannel_(channel);
    return;
  }
  // Read with the file under the same lock, so found: never replaced by a block of this release's.
  const OVC::Inner::XMLElementTree::Element* block = LayoutElementsIn(settings.newerElements.GetElements()).back();
  if (block == nullptr) throw Core::ErrorWritingFile();
  settings.store.WriteIntoNewerBlock_(channel, *block);
}

}  // namespace Orvane::Server::ManagementTool::GUI
