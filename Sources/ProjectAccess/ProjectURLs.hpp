#pragma once

#include <cstdint>

#include <IO/Location.hpp>
#include <Orvane/Common/Containers/Properties.hpp>
#include <QN/String.hpp>
#include <QN/UniString.hpp>

#include "Base/OrvaneURLScheme.hpp"

// Shared-project locations (their scheme, GetOrvaneURLScheme, comes from Base/OrvaneURLScheme.hpp, so that the
// layers below may write it too) and the small client utilities beside them: the URL text of a location, this
// computer's name, syntax checks of e-mail addresses and host names, the per-user roaming folder, and the
// connection properties of a management repository.
//
// Thread rules: any thread. Each function works on its arguments (and the file library, the client base or
// the management core, which are thread-safe).

namespace OVC {

// Whether `location` is a shared-project location: a legal URL (network model 5) with the scheme "orvane",
// a host, a port other than 0 and exactly one local name, the project name.
bool IsOrvaneURL(const IO::Location& location);

// The location's URL text as IO::Location::ToURL writes it, user name and coded password included; the text
// "Error in URL conversion" when the conversion reports an error.
QN::UniString ToUrl(const IO::Location& location);

// Clears `name` and fills it with this computer's name as the operating system reports it; `name` stays
// empty when the system cannot tell it.
void GetClientComputerName(QN::UniString& name);

// Whether `address` is an e-mail address by syntax: at least 5 characters; exactly one '@', not the first;
// none of ( ) < > @ , ; : \ " [ ] in the local part or the domain; a domain that holds a '.', neither begins
// nor ends with one and holds no "..", whose last '.' is followed by at least two characters and whose last
// two characters are letters; and every character printable in the library's 8-bit code page (QN::String),
// space excluded.
bool IsValidEmailAddress(const QN::UniString& address);

// Whether `host` holds only letters a-z and A-Z, digits, '-' and '.'. The empty text is valid; nothing else
// is checked.
bool IsValidHostName(const QN::String& host);

// The folder of the per-user client settings files: the user's roaming profile folder with the maker's
// folder appended (Core::GetRoamingProfileFolderLocation); empty when there is none.
IO::Location GetRoamingProfileFolderLocation();

// Inner::SetManagedObjectConnectionProperties for the connection manager's current server and login.
void SetManagedObjectConnectionProperties(Orvane::Common::Containers::Properties& properties,
                                          const QN::UniString& version);

}  // namespace OVC

namespace OVC::Inner {

// A management server: the host as given, its model port, and the login.
struct ManagementServer {
  QN::UniString host;
  uint16_t modelPort = 0;
  QN::UniString userName;
  QN::UniString password;
};

// Fills the connection URL, principal and credentials (ManagedObjectConnectionProperties) of the management
// repository of server module `version` ("14") of `server`: "http://" + the validated host + ":" + that
// module's management port + "/root/orvanev2", the user name and the password. Throws
// QN::IllegalArgumentException "Invalid versionString value "<version>"" when the server reports no such
// module (or cannot be asked); `properties` is unchanged then. Blocks until the server answers.
void SetManagedObjectConnectionProperties(Orvane::Common::Containers::Properties& properties,
                                          const QN::UniString& version, const ManagementServer& server);

}  // namespace OVC::Inner
