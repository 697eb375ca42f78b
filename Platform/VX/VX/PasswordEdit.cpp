/*
 * Wraps an item as a password edit; TextEdit's constructor runs first, then the kind check.
 */
#include <VX/PasswordEdit.hpp>

#include <QN/Exceptions.hpp>

namespace VX {

PasswordEdit::PasswordEdit(const Panel& panel, short index) : TextEdit(panel, index) {
  if (GetKind() != ItemKind::PasswordEdit) QN_THROW(QN::IllegalTypeException, "The item is not a VX::PasswordEdit.");
}

}  // namespace VX
