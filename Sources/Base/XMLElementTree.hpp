#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include <QN/UniString.hpp>
#include <QN/XMLIChannel.hpp>
#include <QN/XMLOChannel.hpp>

namespace OVC::Inner {

// Elements of a settings file as they were read, with their names, texts and nesting, so that a writer can
// put back unchanged what its reader does not interpret: the settings a newer release added to a file.
//
// The XML channels carry elements and texts only (QN::XMLOChannel writes nothing else), so a document written
// through them and written again from its tree with the same indentation comes out the same, byte for byte.
// What the channels never write (attributes, comments, text beside child elements) is not kept.
//
// Thread rules: one thread at a time (a value type).
class XMLElementTree {
 public:
  struct Element {
    QN::UniString name;
    QN::UniString text;             // the text of an element that holds no elements
    std::vector<Element> children;  // the elements it holds, in their order
  };

  // The deepest nesting read; no settings file comes near it, and deeper input is reported as damaged rather
  // than followed down.
  static constexpr size_t kDeepestNesting = 64;

  // Reads every element from the channel's position to the end of its innermost entered element, with all they
  // hold, and leaves the position after them. Returns 0, or the channel's error (QN::XMLError::DocumentDamaged
  // also for elements nested deeper than kDeepestNesting below the position); the tree is then empty.
  // REQUIRES: channel != nullptr.
  int32_t Read(QN::XMLIChannel* channel);

  // Reads, as Read does, the elements inside the root element of the document that `write` writes whole
  // (StartDocument to EndDocument) through the channel it is given: what a writer writes, to be put in the
  // places of a newer release's elements. Returns 0, or the error of the writing or of the reading; what
  // `write` throws passes on, the tree then unchanged.
  int32_t ReadWritten(const std::function<void(QN::XMLOChannel* channel)>& write);

  // The elements read, in their order.
  const std::vector<Element>& GetElements() const { return elements_; }

  // Writes one element as it was read at the channel's position: 0, or the channel's error.
  // REQUIRES: channel != nullptr.
  static int32_t Write(QN::XMLOChannel* channel, const Element& element);

  // Writes the elements read, at the channel's position, with a writer's own elements in place of theirs, as a
  // writer that keeps a newer release's file does. `ownNames` are all the names that writer writes, `own` what
  // it writes now. A run of same-named elements read whose name is one of `ownNames` is replaced by the
  // writer's run of that name (a list of another length replaces a list), with the writer's runs before it
  // that were not read written just before it; dropped when the writer writes no such run after the previous
  // one. Every other element read is written as it was, where it was; the writer's runs left over follow at
  // the end. Returns 0, or the channel's first error.
  // REQUIRES: channel != nullptr.
  int32_t WriteWithOwn(QN::XMLOChannel* channel, const XMLElementTree& own,
                       std::span<const QN::UniString* const> ownNames) const;
  // The elements `kept` with a writer's elements `own` in their places, as WriteWithOwn writes them: for a
  // writer that keeps a newer release's elements inside elements of its own.
  static std::vector<Element> WithOwn(const std::vector<Element>& kept, const std::vector<Element>& own,
                                      std::span<const QN::UniString* const> ownNames);

 private:
  static int32_t ReadElements(QN::XMLIChannel* channel, size_t depth, std::vector<Element>& elements);
  static int32_t ReadElement(QN::XMLIChannel* channel, size_t depth, Element& element);
  // The end of the run of elements named as the one at `start`.
  static std::vector<Element>::const_iterator RunEnd(std::vector<Element>::const_iterator start,
                                                     std::vector<Element>::const_iterator end);
  static int32_t WriteAll(QN::XMLOChannel* channel, const std::vector<Element>& elements);

  std::vector<Element> elements_;
};

}  // namespace OVC::Inner
