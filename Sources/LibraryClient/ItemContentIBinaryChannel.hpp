#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include <IO/File.hpp>
#include <IO/Location.hpp>
#include <QN/IBinaryChannel.hpp>

namespace OVC {

// Reads an item's content file for an upload that announces the content's size before its bytes
// (OrvaneLibraryDelta::GetReadChannel). The file is opened once and its size is taken from that open file,
// never looked up by its path, so the size and the bytes are those of one file, whatever the path names
// meanwhile (a part saved by replacing its file). The channel gives exactly that many bytes: a file written
// over in place after it was opened, so that it ends before them or goes on after them, throws QN::IOException
// and logs why, so that the upload fails (the server keeps its copy) instead of sending a cut or wrong part.
//
// The file is the library folder's own: it is reached from the library folder's path at the open, one name at a
// time without following a symbolic link, and opened in the folder so reached, the way the comparison reached it
// (ReachLocalItemFile), so a link put in the place of one of its folders after the comparison leads the upload
// nowhere.
// A file now behind a link, or gone, is not read: IO::Error::IllegalLocation or IO::Error::NotFound, each logged
// naming the file. It is opened without waiting and only as a regular file (IO::File::ReadOnlyNoWait): a FIFO or
// a device is never opened, and a file under another program's exclusive lock gives IO::Error::InUse at once,
// logged, so that the upload fails rather than wait for it.
//
//   OVC::ItemContentIBinaryChannel channel(location, libraryFolder);
//   if (channel.GetStatus() == 0) { ... announce channel.GetSize(), then send that many bytes of it ... }
//
// Thread rules: one thread at a time.
class ItemContentIBinaryChannel : public QN::IBinaryChannel {
 public:
  // Opens the file `content`, reached from `folder` (the library folder it lies in), and takes its size from it.
  ItemContentIBinaryChannel(const IO::Location& content, const IO::Location& folder);
  ItemContentIBinaryChannel(const ItemContentIBinaryChannel&) = delete;
  ItemContentIBinaryChannel& operator=(const ItemContentIBinaryChannel&) = delete;

  // 0, or why the file could not be opened or its size taken (the channel then gives nothing): IO::Error::InUse
  // for a file another program holds locked, IO::Error::WrongEntryType for anything but a regular file,
  // IO::Error::IllegalLocation for a symbolic link on the way from `folder` (the file's own name included) or a
  // file not below `folder`, IO::Error::NotFound for a file gone.
  int32_t GetStatus() const { return status_; }
  // The open file's size when it was opened: the size to announce.
  uint64_t GetSize() const { return size_; }

  // At most `size` of the announced bytes; 0 once all of them were given. The read that gives the last of them
  // checks that the file ends there. Throws QN::IOException (its id the file library's code) when the file
  // cannot be read, when it ends before the announced size or goes on after it (it changed since it was
  // opened), and after Close.
  size_t Read(void* data, size_t size) override;
  void Close() override;

 private:
  // Reaches the file from `folder` and opens it (the constructor).
  int32_t Open(const IO::Location& folder);
  void CheckEnd();

  IO::Location content_;
  std::unique_ptr<IO::File> file_;  // open when status_ is 0
  int32_t status_ = 0;
  uint64_t size_ = 0;
  uint64_t left_ = 0;
  bool endChecked_ = false;
};

}  // namespace OVC
