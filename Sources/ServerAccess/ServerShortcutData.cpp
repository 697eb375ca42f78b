/*
 * Forwards XML reading and writing to the link-file functions and returns their results unchanged.
 */
#include "ServerAccess/ServerShortcutData.hpp"

namespace OVC {

int32_t ServerShortcutData::ReadXML(const IO::Location& location) { return ReadLinkFile(location); }

int32_t ServerShortcutData::WriteXML(const IO::Location& location) const { return WriteLinkFile(location); }

}  // namespace OVC
