#pragma once

#include <IO/Name.hpp>
#include <QN/UniString.hpp>

// The names under which the monitoring cache keeps a server's folder and a project's file. Server names and
// project ids come from outside, so each is encoded into a legal name that stays inside the cache folder:
// "%" followed by two hex digits for "%", "/", "\" and NUL, "%u" and four hex digits for an unpaired
// surrogate, "%2E" for the first "." of the names "." and "..", and "%" alone for the empty name. A project
// id's leading "." is encoded too, since the file library never lists names that begin with its temporary
// files' prefix ".ovc-tmp-", and the id "performance" becomes "%70erformance", which keeps its file apart from
// the performance file "performance.che". The encoding is one-to-one, and a name that needs none of it stays as it is,
// so existing folders and files keep their names. A name longer than the 255 bytes (UTF-8) the disk allows keeps
// the first 200 bytes or fewer of its encoding (whole characters and escapes), then "%h" and the 32 hex digits of
// the MD5 digest of its whole encoding: no encoded name holds "%h", and the digest keeps long names apart.
//
// Thread rules: any thread.
namespace OVC::CacheNames {

// The name of the server's cache folder.
IO::Name ServerFolder(const QN::UniString& serverName);
// The name of the project's row file: the encoded id (shortened to leave room) followed by ".che".
IO::Name ProjectFile(const QN::UniString& projectId);
// Whether `name` is the name ProjectFile gives some project id: a file of any other name in the cache folder
// (the lock file, the performance file, a file another program put there) is none of the project files.
bool IsProjectFile(const IO::Name& name);

}  // namespace OVC::CacheNames
