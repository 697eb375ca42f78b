#pragma once

#include <QN/UniString.hpp>

namespace IO::Socket {

// Host names compared as the name system compares them: ASCII letters without regard to case, every other
// character exactly, so that a name that only looks like another under Unicode case folding is another name
// ("ſrv1" with U+017F is not "srv1", "Kdc" with the Kelvin sign U+212A is not "kdc"). A name and its canonical
// equals are one name: the name with one trailing dot (the absolute form, "srv1.corp.example."; "srv1." is
// "srv1", and "10.0.0.5." is the address 10.0.0.5), and a numeric address written another way, compared as the
// address ("010.0.0.5" is "10.0.0.5", "FD00:0:0::5" and "[fd00::5]" are "fd00::5"). Nothing is looked up here.
//
// A lookup reads a name as its key does (IO::Socket::InternetAddress::GetByName resolves the key), so that what
// is kept for a host and the connection made to it agree: "10.0.0.5." connects to 10.0.0.5, and "srv1." is
// looked up as "srv1" is, through the host table and then the system's resolver with its search domains.
//
// Thread rules: any thread.

// The one text of `host` that every name equal to it has: the trailing dot dropped, a numeric address in its
// canonical form, ASCII letters in lower case. For keys of tables of hosts.
QN::UniString GetHostNameKey(const QN::UniString& host);

// Whether `first` and `second` name one host by the rules above.
bool IsSameHostName(const QN::UniString& first, const QN::UniString& second);

}  // namespace IO::Socket
