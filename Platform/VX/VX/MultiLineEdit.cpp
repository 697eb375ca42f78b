/*
 * Wraps an item as a multi-line edit, checking its kind after TextEdit has accepted it.
 */
#include <VX/MultiLineEdit.hpp>

#include <QN/Exceptions.hpp>

namespace VX {

MultiLineEdit::MultiLineEdit(const Panel& panel, short index) : TextEdit(panel, index) {
  if (GetKind() != ItemKind::MultiLineEdit) QN_THROW(QN::IllegalTypeException, "The item is not a VX::MultiLineEdit.");
}

}  // namespace VX
