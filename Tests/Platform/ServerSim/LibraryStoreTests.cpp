/*
 * Checks that a library finds its items by id although callers edit the item list directly,
 * without telling the library. One test runs a table of edits against a library that has already
 * answered lookups; the other settles which of two items with one id is found. Both fill their
 * libraries through one helper that takes a list of ids.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <ServerSim/LibraryStore.hpp>

namespace {

using ServerSim::Library;

Library WithItems(const std::vector<const char*>& ids) {
  Library library;
  for (const char* id : ids) {
    ServerSim::LibraryItem item;
    item.id = id;
    item.bytes = std::make_shared<const std::string>(std::string("bytes of ") + id);
    library.items.push_back(item);
  }
  return library;
}

// Callers change the items directly, after lookups made the index: every lookup still finds the item that is
// there now, and nothing that is gone.
TEST(LibraryStoreTest, FindsItemsWhateverChangedTheListSinceTheLastLookup) {
  struct Row {
    const char* change;
    std::function<void(Library&)> apply;
    std::vector<const char*> present;
    std::vector<const char*> absent;
  };
  // Every row starts from a, b, c. The rename and the swap keep the list's length, so comparing
  // lengths alone would not reveal that an index is out of date.
  const Row rows[] = {
      {"nothing", [](Library&) {}, {"a", "b", "c"}, {"x"}},
      {"the first erased", [](Library& l) { l.items.erase(l.items.begin()); }, {"b", "c"}, {"a"}},
      {"one appended", [](Library& l) { l.items.push_back(WithItems({"x"}).items[0]); }, {"a", "b", "c", "x"}, {}},
      {"one renamed in place", [](Library& l) { l.items[1].id = "x"; }, {"a", "x", "c"}, {"b"}},
      {"two swapped", [](Library& l) { std::swap(l.items[0], l.items[2]); }, {"a", "b", "c"}, {}},
      {"all replaced",
       [](Library& l) {
         l.items = WithItems({"c", "x", "a"}).items;
       },
       {"c", "x", "a"},
       {"b"}},
      {"put and deleted",
       [](Library& l) {
         l.DeleteItem("a");
         l.PutItem(WithItems({"x"}).items[0]);
       },
       {"b", "c", "x"},
       {"a"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.change);
    Library library = WithItems({"a", "b", "c"});
    // Without these lookups no index would exist yet for the change to make stale.
    for (const char* id : {"a", "b", "c"}) ASSERT_NE(library.FindItem(id), nullptr);
    row.apply(library);
    const Library& constant = library;
    for (const char* id : row.present) {
      SCOPED_TRACE(id);
      const ServerSim::LibraryItem* item = library.FindItem(id);
      ASSERT_NE(item, nullptr);
      EXPECT_EQ(item->id, QN::UniString(id));
      EXPECT_EQ(constant.FindItem(id), item);
    }
    for (const char* id : row.absent) EXPECT_EQ(library.FindItem(id), nullptr) << id;
  }
}

TEST(LibraryStoreTest, OfTwoItemsWithOneIdTheFirstIsFound) {
  Library library = WithItems({"a", "b", "a"});
  library.items[2].bytes = std::make_shared<const std::string>("the second");
  // Makes the index while the order is a, b, a. The swap turns it into b, a, a, so the first "a"
  // is now at place 1 and its old place 0 holds "b".
  library.FindItem("b");
  std::swap(library.items[0], library.items[1]);
  EXPECT_EQ(library.FindItem("a"), &library.items[1]);
  EXPECT_EQ(library.FindItem("a"), &library.items[1]) << "and again, from the index made afresh";
}

}  // namespace
