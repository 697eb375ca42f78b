#pragma once

#include <cstdint>

#include <IO/Location.hpp>
#include <QN/XMLIChannel.hpp>
#include <QN/XMLOChannel.hpp>

// Makes and disposes the XML channels through which the library's settings files are read and written.
//
// Thread rules: thread-safe; each channel is then used by one thread at a time.
namespace JXUtil {

// An input channel on the file at `location`: the file is read whole when the channel is made (while it is
// read, nobody can delete it). Null when the file cannot be read (missing, not a file, no access), when
// namespace processing or validation is asked for (neither is supported), or when a test made creation
// fail. A file whose content is not well-formed XML gives a channel whose GetStatus() and every read report
// QN::XMLError::DocumentDamaged.
QN::XMLIChannel* CreateXMLIChannel(const IO::Location& location, bool processNamespaces, bool validate);

// An output channel that replaces the file at `location` as a whole when the document ends (see
// QN::XMLOChannel and IO::AtomicFileWriter); disposing it earlier leaves the file as it was.
//  - channelType: 0, a file (no other type exists; anything else gives null);
//  - indent: the text written once per nesting level;
//  - standalone, byteOrderMark, maxDocumentBytes: see QN::XMLOChannel::Options (all bits set: no limit);
//  - encoding: null or "UTF-8" (the only encoding written; any other gives null);
//  - ownerOnly: the file is written with mode 0600, for files that hold coded passwords.
// Null also when the location is not a file path in an existing folder, or when a test made creation fail.
QN::XMLOChannel* CreateXMLOChannel(int32_t channelType, const IO::Location& location, const QN::UniString& indent,
                                   bool standalone, bool byteOrderMark, uint32_t maxDocumentBytes, const char* encoding,
                                   bool ownerOnly);

// Deletes a channel made above; null is ignored.
void DisposeXMLIChannel(QN::XMLIChannel* channel);
void DisposeXMLOChannel(QN::XMLOChannel* channel);

namespace Testing {
// Makes the next `inputFailures` calls of CreateXMLIChannel and the next `outputFailures` calls of
// CreateXMLOChannel return null, whatever the file.
void FailCreations(uint32_t inputFailures, uint32_t outputFailures);
}  // namespace Testing

}  // namespace JXUtil
