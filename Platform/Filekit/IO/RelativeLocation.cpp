/*
 * Turns slash-separated text into a list of names and back. Set and Append both check
 * Name::IsLegal before storing a name, which keeps ".." out of the list.
 */
#include <IO/RelativeLocation.hpp>

#include <IO/Errors.hpp>
#include <QN/Exceptions.hpp>

namespace IO {

int32_t RelativeLocation::Set(const QN::UniString& text) {
  names_.clear();
  if (text.BeginsWith(u"/")) return Error::IllegalName;
  std::vector<Name> names;
  size_t from = 0;
  // With <= a text ending in '/' yields one last empty part, dropped like the others. For "a//b",
  // from goes 0, 2, 3, 5 and the names are "a" and "b".
  while (from <= text.GetLength()) {
    size_t slash = text.FindFirst(u'/', from);
    if (slash == QN::UniString::npos) slash = text.GetLength();
    Name part(text.GetSubstring(from, slash - from));
    if (!part.IsEmpty()) {
      if (!part.IsLegal()) return Error::IllegalName;
      names.push_back(part);
    }
    from = slash + 1;
  }
  // Stored only once every part has passed.
  names_ = std::move(names);
  return Error::NoError;
}

QN::UniString RelativeLocation::ToText() const {
  QN::UniString text;
  for (const Name& name : names_) {
    if (!text.IsEmpty()) text += u'/';
    text += name.GetText();
  }
  return text;
}

const Name& RelativeLocation::GetName(uint32_t index) const {
  if (index >= names_.size()) QN_THROW(QN::IllegalArgumentException, "Index out of range.");
  return names_[index];
}

int32_t RelativeLocation::Append(const Name& name) {
  if (!name.IsLegal()) return Error::IllegalName;
  names_.push_back(name);
  return Error::NoError;
}

}  // namespace IO
