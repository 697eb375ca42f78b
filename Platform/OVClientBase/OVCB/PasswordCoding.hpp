#pragma once

#include <IO/Location.hpp>
#include <QN/UniString.hpp>

namespace OVCB {

// The stored form of a password, for the client settings file, cache descriptors and project locations.
//
// The coded text is authenticated encryption (XSalsa20-Poly1305) under a random key of this user, kept in
// the key file "ClientBase.key" (mode 0600) in the per-user settings folder (the roaming folder +
// "Brassvane", made the user's alone: 0700), created when a password is first coded; decoding never creates
// it. A key file is used only when it is this user's own regular file, not a symbolic link, and no other user may
// read or write it, nor write in its folder: a folder that others may write is made the user's alone first, and
// a key in one that cannot be made so is refused. It is opened without waiting on what stands at its name (a FIFO
// there is refused at once). Any key refused is refused as a damaged one is, and never replaced. It is URL-safe base64
// without padding, so it can stand in the password part of a location. The nonce is a keyed hash of the
// password, so equal passwords code to equal texts on one account (stored locations compare as texts)
// while revealing nothing of the password.
// An empty password codes to an empty text.
//
// Thread rules: any thread.

// Throws QN::IOException, naming the key file, when the key file can be neither read nor created, or is
// damaged or refused (it is never replaced); that is logged, naming the key file, and nothing is coded.
QN::UniString CodePassword(const QN::UniString& password);

// The password coded in `coded`; an empty text for an empty, damaged or foreign coded text (which is
// logged without the text itself), and for every text while the key file is missing, damaged or refused
// (logged once, naming the key file).
QN::UniString DecodePassword(const QN::UniString& coded);

// The key file: "ClientBase.key" in the per-user settings folder; empty when that folder is unknown.
IO::Location GetPasswordKeyFile();

}  // namespace OVCB
