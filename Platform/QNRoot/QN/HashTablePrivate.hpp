#pragma once

#include <QN/ClassInfo.hpp>

namespace QN {

// The class information of stored hash tables ("QN::HashTable" 1.0): records that store a table write its
// entries inside a frame of it.
class HashTablePrivate {
 public:
  static const ClassInfo classInfo;
};

}  // namespace QN
