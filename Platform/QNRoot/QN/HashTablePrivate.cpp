/*
 * Holds the single definition of the class information that identifies stored tables.
 */
#include <QN/HashTablePrivate.hpp>

namespace QN {

const ClassInfo HashTablePrivate::classInfo("QN::HashTable", ClassVersion(1, 0));

}  // namespace QN
