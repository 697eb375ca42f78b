#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include <xercesc/dom/DOMNode.hpp>

#include <QN/UniString.hpp>

namespace QNXML {
class ParsedDocument;
}

namespace QN {

// Reads an XML document element by element, the counterpart of QN::XMLOChannel.
//
// The channel keeps a reading position inside the innermost entered element (at the start: before the
// document's root). Every named operation looks for the next child element of that name at or after the
// position, passing over children of other names, and on success moves the position past it:
//  - EnterElement(name) makes that child the innermost entered element;
//  - ReadText/ReadBool/ReadUInt16/... read the child's text as a value of that type;
//  - EndElement leaves the innermost element, passing over whatever of it was not read.
// GetNextElementName tells the name of the next child element without moving.
// When no such child follows, the result is QN::XMLError::ElementNotFound; a text that is not a value of the
// asked type gives QN::XMLError::ValueInvalid; in both cases the position stays. Numbers and booleans may be
// surrounded by white space; texts are returned exactly.
//
// A document that is not well-formed XML is reported by GetStatus() (QN::XMLError::DocumentDamaged) and by
// every operation; no operation throws for bad input.
//
// Thread rules: one thread at a time.
class XMLIChannel {
 public:
  explicit XMLIChannel(std::string_view document);
  ~XMLIChannel();
  XMLIChannel(const XMLIChannel&) = delete;
  XMLIChannel& operator=(const XMLIChannel&) = delete;

  int32_t GetStatus() const;

  int32_t EnterElement(const UniString& name);
  int32_t EndElement();
  int32_t GetNextElementName(UniString& name) const;

  int32_t ReadText(const UniString& name, UniString& value);
  int32_t ReadBool(const UniString& name, bool& value);
  int32_t ReadUInt16(const UniString& name, uint16_t& value);
  int32_t ReadInt16(const UniString& name, int16_t& value);
  int32_t ReadUInt32(const UniString& name, uint32_t& value);
  int32_t ReadInt32(const UniString& name, int32_t& value);

 private:
  struct Level {
    xercesc::DOMNode* next;  // the first child not yet passed over
  };

  xercesc::DOMNode* FindNext(const UniString& name) const;
  int32_t ReadValueText(const UniString& name, UniString& text, xercesc::DOMNode** element) const;
  // Reads the next element of that name as a T made from its text by `parse` (nothing: not a T).
  template <typename T, typename Parse>
  int32_t ReadAs(const UniString& name, T& value, Parse parse);
  template <typename Integer>
  int32_t ReadInteger(const UniString& name, Integer& value);

  std::unique_ptr<QNXML::ParsedDocument> document_;
  std::vector<Level> levels_;
};

}  // namespace QN
