/*
 * Checks and converts the texts that name shared projects, computers, hosts and e-mail addresses,
 * and prepares the login properties for a management repository. The checks work on their argument
 * alone and answer by syntax, without asking whether a host or mailbox exists. The public
 * SetManagedObjectConnectionProperties takes server and login from the connection manager and
 * hands them to its Inner namesake, which asks the server for its management ports before it
 * writes a property.
 */
#include "ProjectAccess/ProjectURLs.hpp"

#include <algorithm>
#include <string_view>

#include <IO/Errors.hpp>
#include <OVCB/ComputerName.hpp>
#include <OVCB/OrvaneClient.hpp>
#include <Orvane/Server/Management/V1/ManagedObjectConnectionProperties.hpp>
#include <QN/Exceptions.hpp>
#include <QN/HashTable.hpp>

#include "Base/LocalFiles.hpp"
#include "ManagementCore/ManagementAddress.hpp"
#include "ManagementCore/ServerConnectionManager.hpp"
#include "ManagementCore/ServerQueries.hpp"

namespace OVC {

namespace {

// The buffer the operating system writes the computer name into, in UTF-16 units.
constexpr size_t kComputerNameCapacity = 512;

// The characters no part of an e-mail address may hold.
constexpr std::u16string_view kEmailSpecials = u"()<>@,;:\\\"[]";

bool HoldsEmailSpecial(const QN::UniString& text) {
  for (size_t i = 0; i < text.GetLength(); ++i) {
    if (kEmailSpecials.find(text[i]) != std::u16string_view::npos) return true;
  }
  return false;
}

// Every character is one printable byte of the 8-bit code page, space excluded. The conversion writes '?'
// for a character the code page lacks, so the text must also come back unchanged.
bool IsPrintableInCodePage(const QN::UniString& text) {
  const QN::String bytes(text);
  if (bytes.ToUniString() != text) return false;
  // The range runs from '!' (33) to '~' (126), so space (32), control characters and bytes from
  // 127 up fail.
  return std::ranges::all_of(bytes.GetBytes(), [](char byte) {
    const auto value = static_cast<unsigned char>(byte);
    return value >= 33 && value <= 126;
  });
}

bool IsAsciiLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

bool IsValidEmailDomain(const QN::UniString& domain) {
  if (domain.IsEmpty() || HoldsEmailSpecial(domain)) return false;
  const size_t lastDot = domain.FindLast(u'.');
  // The empty domain was turned away above, so reading its first character is within bounds here.
  if (lastDot == QN::UniString::npos || domain[0] == u'.' || lastDot == domain.GetLength() - 1) return false;
  if (domain.Contains(QN::UniString(".."))) return false;
  // Counts the characters after the last dot: "a.de" has length 4 and its dot at 1, which leaves 2
  // and passes, while "a.d" leaves 1 and fails. It also keeps both characters read below behind
  // that dot.
  if (domain.GetLength() - lastDot - 1 < 2) return false;
  return IsAsciiLetter(domain[domain.GetLength() - 1]) && IsAsciiLetter(domain[domain.GetLength() - 2]);
}

}  // namespace

bool IsOrvaneURL(const IO::Location& location) {
  return location.IsLegal() && location.GetNetworkModel() == IO::Location::URLModel &&
         location.GetScheme() == GetOrvaneURLScheme() && location.GetNetworkLength() != 0 && location.GetPort() != 0 &&
         location.GetLocalLength() == 1;
}

QN::UniString ToUrl(const IO::Location& location) {
  QN::UniString text;
  if (location.ToURL(text) != IO::Error::NoError) return QN::UniString("Error in URL conversion");
  return text;
}

void GetClientComputerName(QN::UniString& name) {
  name.Clear();
  OVCB::GetComputerName(name, kComputerNameCapacity);
}

bool IsValidEmailAddress(const QN::UniString& address) {
  if (address.GetLength() < 5) return false;
  const size_t at = address.FindFirst(u'@');
  if (at == QN::UniString::npos || at == 0 || address.FindLast(u'@') != at) return false;
  // The two parts are searched separately because '@' is itself in the list, so a search of the
  // whole address would reject every one.
  if (HoldsEmailSpecial(address.GetSubstring(0, at))) return false;
  // The code page check comes before the domain's letters are looked at, so they are plain ASCII there.
  if (!IsPrintableInCodePage(address)) return false;
  return IsValidEmailDomain(address.GetSubstring(at + 1));
}

bool IsValidHostName(const QN::String& host) {
  // The ranges are spelled out so that the answer does not depend on the current locale, as it
  // would with isalnum.
  return std::ranges::all_of(host.GetBytes(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
  });
}

IO::Location GetRoamingProfileFolderLocation() {
  return Orvane::Server::ManagementTool::Core::GetRoamingProfileFolderLocation();
}

void SetManagedObjectConnectionProperties(Orvane::Common::Containers::Properties& properties,
                                          const QN::UniString& version) {
  const auto& manager = Orvane::Server::ManagementTool::Core::ServerConnectionManager::GetInstance();
  // The cast keeps the low 16 bits, so a port held as a negative signed value comes back as its
  // unsigned number: -15536 becomes 50000.
  Inner::SetManagedObjectConnectionProperties(properties, version,
                                              {manager.GetServerName(), static_cast<uint16_t>(manager.GetModelPort()),
                                               manager.GetUserName(), manager.GetPassword()});
}

}  // namespace OVC

namespace OVC::Inner {

void SetManagedObjectConnectionProperties(Orvane::Common::Containers::Properties& properties,
                                          const QN::UniString& version, const ManagementServer& server) {
  namespace Core = Orvane::Server::ManagementTool::Core;
  QN::HashTable<QN::UniString, unsigned short> managementPorts;
  Core::GetManagementPorts(server.host, Core::SignedPortValue(server.modelPort), managementPorts);
  // This check must stay ahead of the first SetProperty, since a throw after it would leave the
  // caller's properties half filled.
  if (!managementPorts.ContainsKey(version))
    throw QN::IllegalArgumentException(QN::UniString::Printf("Invalid versionString value \"%T\"", version));
  // A changeable copy for the host validation, not read afterwards: the URL below takes its port
  // from the table, not the model port.
  uint16_t port = server.modelPort;
  const QN::UniString validatedHost =
      OVCB::OrvaneClient::GetValidatedHost(server.host, port, /*flag1=*/false, /*flag2=*/false);
  using Keys = Orvane::Server::Management::V1::ManagedObjectConnectionProperties;
  properties.SetProperty(Keys::ConnectionUrl, Core::MakeManagementUrl(validatedHost, managementPorts.Get(version)));
  properties.SetProperty(Keys::ConnectionPrincipal, server.userName);
  properties.SetProperty(Keys::ConnectionCredentials, server.password);
}

}  // namespace OVC::Inner
