#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <QN/UniString.hpp>

namespace QN {

// Writes one XML document element by element: StartDocument, nested StartElement/EndElement with typed
// value elements inside, EndDocument. The document is pretty-printed, one element per line, indented with
// the given text per level (the library's settings files use one tab):
//
//   <?xml version="1.0" encoding="UTF-8"?>
//   <OVDataOptions>
//   <tab><DataVersion>1</DataVersion>
//   <tab><LocalDataFolderPath>/home/anna/Data</LocalDataFolderPath>
//   </OVDataOptions>
//
// Value spellings: integers in decimal, booleans "true"/"false", texts escaped as XML requires (& < > and
// a carriage return as "&#xD;"), so every text XML 1.0 can hold, non-ASCII included, reads back exactly. A
// text with characters XML 1.0 cannot hold (most control characters, unpaired surrogates) is refused with
// QN::XMLError::UnwritableText.
//
// Nothing reaches the destination before EndDocument, which closes every open element and hands the whole
// document to the sink in one piece (for files: an atomic replacement). A channel disposed before
// EndDocument, or after any failed call, writes nothing, so the previous document stays whole.
// Every operation returns 0 on success; the first error sticks and every later call returns it.
//
// Thread rules: one object is used by one thread at a time.
class XMLOChannel {
 public:
  // Receives the finished document (UTF-8 bytes); returns 0 or an error code.
  using DocumentSink = std::function<int32_t(std::string_view document)>;

  struct Options {
    UniString indent = u"\t";
    bool standalone = false;         // declare the document standalone
    bool byteOrderMark = false;      // start the document with the UTF-8 byte order mark
    uint32_t maxBytes = UINT32_MAX;  // the largest document the channel writes
  };

  XMLOChannel(DocumentSink sink, Options options);
  ~XMLOChannel();
  XMLOChannel(const XMLOChannel&) = delete;
  XMLOChannel& operator=(const XMLOChannel&) = delete;

  int32_t GetStatus() const { return status_; }

  int32_t StartDocument();
  // Ends every open element and hands the document to the sink. REQUIRES: one root element was written.
  int32_t EndDocument();
  int32_t StartElement(const UniString& name);
  int32_t EndElement();

  int32_t WriteText(const UniString& name, const UniString& value);
  int32_t WriteBool(const UniString& name, bool value);
  int32_t WriteUInt16(const UniString& name, uint16_t value);
  int32_t WriteInt16(const UniString& name, int16_t value);
  int32_t WriteUInt32(const UniString& name, uint32_t value);
  int32_t WriteInt32(const UniString& name, int32_t value);

 private:
  enum class Stage { Fresh, Open, Finished };
  struct Formatter;
  struct OpenElement {
    UniString name;
    // Whether it has child elements (its end tag then goes on a line of its own).
    bool hasChildren = false;
  };

  int32_t WriteValue(const UniString& name, const UniString& text);
  int32_t Fail(int32_t status);
  void NewLine();
  void AppendMarkup(std::u16string_view markup);
  void AppendTag(const UniString& name, bool end);
  void AppendEscaped(const UniString& text);
  int32_t CheckSize();

  DocumentSink sink_;
  Options options_;
  Stage stage_ = Stage::Fresh;
  bool rootWritten_ = false;
  std::vector<OpenElement> open_;
  std::string document_;
  std::unique_ptr<Formatter> formatter_;
  int32_t status_ = 0;
};

}  // namespace QN
