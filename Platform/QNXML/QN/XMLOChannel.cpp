/*
 * Builds the whole document as UTF-8 in one string and gives it to the sink at the end. Writes
 * check the sticky status, the order of calls and the name or text before they append, so a call
 * refused for these adds nothing. The stack of open elements supplies the indentation depth and
 * the end tag names. Markup and values pass through a Xerces formatter whose target is that same
 * string, so direct appends and formatted ones stay in order.
 */
#include <QN/XMLOChannel.hpp>

#include <xercesc/framework/XMLFormatter.hpp>
#include <xercesc/util/XMLChar.hpp>

#include <QN/UTF8Serialization.hpp>
#include <QN/XMLError.hpp>
#include <QNXML/XercesPlatform.hpp>
#include <QNXML/XmlText.hpp>

namespace QN {
namespace {

// Appends what the formatter produces to a string.
class StringTarget : public xercesc::XMLFormatTarget {
 public:
  explicit StringTarget(std::string& out) : out_(out) {}
  void writeChars(const XMLByte* const bytes, const XMLSize_t count, xercesc::XMLFormatter* const) override {
    out_.append(reinterpret_cast<const char*>(bytes), count);
  }

 private:
  std::string& out_;
};

bool IsXmlName(const UniString& name) {
  return !name.IsEmpty() && xercesc::XMLChar1_0::isValidName(name.ToUStr(), name.GetLength());
}

const XMLCh kUtf8[] = {u'U', u'T', u'F', u'-', u'8', 0};

}  // namespace

// Xerces' formatter, which turns UTF-16 into UTF-8 and escapes what XML requires.
struct XMLOChannel::Formatter {
  explicit Formatter(std::string& out)
      : target(out),
        formatter(kUtf8, &target, xercesc::XMLFormatter::NoEscapes, xercesc::XMLFormatter::UnRep_CharRef) {}
  void Append(std::u16string_view text, xercesc::XMLFormatter::EscapeFlags escapes) {
    formatter.formatBuf(text.data(), text.size(), escapes);
  }

  // Declared before `formatter`, which is constructed with its address.
  StringTarget target;
  xercesc::XMLFormatter formatter;
};

// The comma expression initialises Xerces before the formatter is built. The formatter keeps a
// reference to document_, which is declared earlier in the class and so outlives it.
XMLOChannel::XMLOChannel(DocumentSink sink, Options options)
    : sink_(std::move(sink)),
      options_(std::move(options)),
      formatter_((QNXML::InitializeXerces(), std::make_unique<Formatter>(document_))) {}

XMLOChannel::~XMLOChannel() = default;

// Keeps the first error: a later failure returns the old status. Given 0 on a good channel it
// returns 0, which lets EndDocument pass on the sink's result.
int32_t XMLOChannel::Fail(int32_t status) {
  if (status_ == XMLError::NoError) status_ = status;
  return status_;
}

// Runs after an append, so the string may already be past the limit when the channel fails. A size
// equal to maxBytes is allowed.
int32_t XMLOChannel::CheckSize() {
  if (document_.size() > options_.maxBytes) return Fail(XMLError::DocumentTooLarge);
  return status_;
}

void XMLOChannel::NewLine() {
  document_ += '\n';
  for (size_t level = 0; level < open_.size(); ++level) AppendMarkup(options_.indent.GetContent());
}

void XMLOChannel::AppendMarkup(std::u16string_view markup) {
  formatter_->Append(markup, xercesc::XMLFormatter::NoEscapes);
}

void XMLOChannel::AppendTag(const UniString& name, bool end) {
  AppendMarkup(end ? u"</" : u"<");
  AppendMarkup(name.GetContent());
  AppendMarkup(u">");
}

// For a, carriage return, b, the loop formats a, appends the character reference and leaves b for
// the last call. The reference is appended directly because the formatter would escape its
// ampersand.
void XMLOChannel::AppendEscaped(const UniString& text) {
  std::u16string_view rest = text.GetContent();
  for (size_t at = rest.find(u'\r'); at != std::u16string_view::npos; at = rest.find(u'\r')) {
    formatter_->Append(rest.substr(0, at), xercesc::XMLFormatter::CharEscapes);
    document_ += "&#xD;";  // a literal carriage return would read back as a line feed
    rest.remove_prefix(at + 1);
  }
  formatter_->Append(rest, xercesc::XMLFormatter::CharEscapes);
}

int32_t XMLOChannel::StartDocument() {
  if (status_ != XMLError::NoError) return status_;
  if (stage_ != Stage::Fresh) return Fail(XMLError::WrongOrder);
  stage_ = Stage::Open;
  if (options_.byteOrderMark) document_ += QN::kUtf8ByteOrderMark;
  document_ += options_.standalone ? R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
                                   : R"(<?xml version="1.0" encoding="UTF-8"?>)";
  return CheckSize();
}

int32_t XMLOChannel::EndDocument() {
  if (status_ != XMLError::NoError) return status_;
  if (stage_ != Stage::Open || !rootWritten_) return Fail(XMLError::WrongOrder);
  while (!open_.empty()) EndElement();
  document_ += '\n';
  if (CheckSize() != XMLError::NoError) return status_;
  // Set before the sink runs, so no later call can reach the sink again, whatever it returns.
  stage_ = Stage::Finished;
  return Fail(sink_(document_));
}

int32_t XMLOChannel::StartElement(const UniString& name) {
  if (status_ != XMLError::NoError) return status_;
  // With nothing open, only the first root may start; XML allows just one.
  if (stage_ != Stage::Open || (open_.empty() && rootWritten_)) return Fail(XMLError::WrongOrder);
  if (!IsXmlName(name)) return Fail(XMLError::UnwritableText);
  if (!open_.empty()) open_.back().hasChildren = true;
  NewLine();
  AppendTag(name, /*end=*/false);
  // Pushed after the tag is written, so the tag is indented by its ancestors alone: not at all for
  // the root.
  open_.push_back({name, false});
  rootWritten_ = true;
  return CheckSize();
}

int32_t XMLOChannel::EndElement() {
  if (status_ != XMLError::NoError) return status_;
  if (open_.empty()) return Fail(XMLError::WrongOrder);
  OpenElement element = std::move(open_.back());
  // Popped before NewLine, so the end tag lines up with its start tag. Without child elements it
  // follows on the same line.
  open_.pop_back();
  if (element.hasChildren) NewLine();
  AppendTag(element.name, /*end=*/true);
  return CheckSize();
}

// Writes a complete element on one line, with no white space added around the text, which would
// otherwise be read back as part of it. It needs an open parent, so a value cannot be the root.
int32_t XMLOChannel::WriteValue(const UniString& name, const UniString& text) {
  if (status_ != XMLError::NoError) return status_;
  if (open_.empty()) return Fail(XMLError::WrongOrder);
  if (!IsXmlName(name) || !QNXML::IsXmlText(text.GetContent())) return Fail(XMLError::UnwritableText);
  open_.back().hasChildren = true;
  NewLine();
  AppendTag(name, /*end=*/false);
  AppendEscaped(text);
  AppendTag(name, /*end=*/true);
  return CheckSize();
}

int32_t XMLOChannel::WriteText(const UniString& name, const UniString& value) { return WriteValue(name, value); }

int32_t XMLOChannel::WriteBool(const UniString& name, bool value) {
  return WriteValue(name, value ? UniString(u"true") : UniString(u"false"));
}

int32_t XMLOChannel::WriteUInt16(const UniString& name, uint16_t value) {
  return WriteValue(name, UniString::Printf("%u", static_cast<unsigned>(value)));
}

int32_t XMLOChannel::WriteInt16(const UniString& name, int16_t value) {
  return WriteValue(name, UniString::Printf("%d", static_cast<int>(value)));
}

int32_t XMLOChannel::WriteUInt32(const UniString& name, uint32_t value) {
  return WriteValue(name, UniString::Printf("%u", static_cast<unsigned>(value)));
}

int32_t XMLOChannel::WriteInt32(const UniString& name, int32_t value) {
  return WriteValue(name, UniString::Printf("%d", static_cast<int>(value)));
}

}  // namespace QN
