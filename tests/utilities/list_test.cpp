/*
 * Checks a linked list that is addressed by positions counted from 1 and remembers a cursor,
 * meaning a current node and its index. The fixture fills one list with five items it owns itself,
 * and the tests then walk, insert into and remove from that list or build one of their own.
 * Lookups move the cursor, so the order of calls inside a test matters: a cursor check has to come
 * before the next lookup. Whether the list destroys its items is chosen per call, so a destructor
 * counter shows which calls did.
 */
#include "utilities/list.hpp"

#include <vector>

#include "test_support.hpp"
#include "utilities/stop_run.hpp"

namespace qv {
namespace {

// An item that can report its own destruction: with a counter given, the destructor adds one to
// it, so the counter must outlive the item. Without one, destruction goes unrecorded.
struct Counted {
  explicit Counted(int v, int* gone = nullptr) : value(v), destroyed(gone) {}
  ~Counted() {
    if (destroyed) ++*destroyed;
  }
  int value;
  int* destroyed;
};

class ListTest : public test::CleanRun {
 protected:
  void SetUp() override {
    CleanRun::SetUp();
    // Position k holds the value 10 * k, which the expected numbers in the tests rely on.
    for (int i = 1; i <= 5; ++i) items.push_back(std::make_unique<Counted>(i * 10));
    for (auto& it : items) list.list_add(it.get());
  }
  // Reads through the list's own lookup, so on a non-empty list it leaves the cursor on the last
  // node. Check the cursor before calling it.
  std::vector<int> values() {
    std::vector<int> v;
    for (int i = 1; i <= list.list_count(); ++i) v.push_back(list.list_get_item<Counted>(i)->value);
    return v;
  }
  // Declared before the list, so it is destroyed after it and the list never outlives the items it
  // points to.
  std::vector<std::unique_ptr<Counted>> items;
  ListType list;
};

TEST_F(ListTest, EmptyListHasNoItems) {
  ListType empty;
  EXPECT_FALSE(empty.list_get_item(1));
  EXPECT_EQ(empty.current, nullptr);
  EXPECT_EQ(empty.current_index, 0);
  EXPECT_FALSE(empty.list_get_next_item());
  EXPECT_FALSE(empty.list_get_previous_item());
  empty.list_clear();
  EXPECT_EQ(empty.list_count(), 0);
}

TEST_F(ListTest, WalkByIndexMovesTheCursorOneStepAtATime) {
  for (int k = 1; k <= 5; ++k) {
    EXPECT_EQ(list.list_get_item<Counted>(k)->value, 10 * k);
    EXPECT_EQ(list.current_index, k);
  }
  // Past the end: no item, the cursor stays on the last node.
  EXPECT_FALSE(list.list_get_item(6));
  EXPECT_EQ(list.current_index, 5);
  EXPECT_EQ(list.current, list.last);
  EXPECT_EQ(list.list_get_item<Counted>(5)->value, 50);
  // Below the cursor: starts over from the first node.
  EXPECT_EQ(list.list_get_item<Counted>(2)->value, 20);
  EXPECT_EQ(list.current_index, 2);
  // Position 0 matches no node, yet the cursor moves from 2 to the last node, just as it ends
  // there for position 6.
  EXPECT_FALSE(list.list_get_item(0));
  EXPECT_EQ(list.current_index, 5);
  EXPECT_FALSE(list.list_get_item(-3));
}

TEST_F(ListTest, NextAndPreviousWrapThroughTheResetCursor) {
  list.list_reset();
  std::vector<int> seen;
  while (Counted* c = list.list_get_next_item<Counted>()) seen.push_back(c->value);
  EXPECT_EQ(seen, (std::vector<int>{10, 20, 30, 40, 50}));
  EXPECT_EQ(list.current, nullptr);
  EXPECT_EQ(list.current_index, 0);
  EXPECT_EQ(list.list_get_next_item<Counted>()->value, 10);
  // Stepping back from the first node gives no item and leaves the cursor reset at index 0, not on
  // node 1.
  EXPECT_FALSE(list.list_get_previous_item());  // at the first node
  EXPECT_EQ(list.current_index, 0);
  list.list_get_item(4);
  EXPECT_EQ(list.list_get_previous_item<Counted>()->value, 30);
  EXPECT_EQ(list.list_get_current_item<Counted>()->value, 30);
  EXPECT_EQ(list.current_index, 3);
}

TEST_F(ListTest, InsertAfterPlacesOrAppends) {
  Counted a(1), b(2), c(3);
  list.insert_after(&a, 2);
  EXPECT_EQ(values(), (std::vector<int>{10, 20, 1, 30, 40, 50}));
  // The list holds 6 items here, so b goes in as the seventh; 99 is past the end and appends c as
  // the eighth.
  list.insert_after(&b, list.list_count());
  list.insert_after(&c, 99);
  EXPECT_EQ(values(), (std::vector<int>{10, 20, 1, 30, 40, 50, 2, 3}));
  EXPECT_EQ(list.list_count(), 8);
  EXPECT_EQ(list.last->item.as<Counted>(), &c);
}

TEST_F(ListTest, InsertBeforeKeepsTheCursorOnItsNode) {
  Counted a(1), b(2);
  list.list_get_item(3);
  list.InsertBefore(&a, list.first);
  EXPECT_EQ(list.first->item.as<Counted>(), &a);
  EXPECT_EQ(list.first->prev, nullptr);
  EXPECT_EQ(list.list_get_current_item<Counted>()->value, 30);
  // The new head shifts the node holding 30 from position 3 to 4, and the index follows it. The
  // later insertion lands at position 6, behind the cursor, so the index stays 4.
  EXPECT_EQ(list.current_index, 4);
  list.InsertBefore(&b, list.last);
  EXPECT_EQ(list.current_index, 4);
  EXPECT_EQ(values(), (std::vector<int>{1, 10, 20, 30, 40, 2, 50}));
}

TEST_F(ListTest, ProgrammingErrorsStop) {
  test::ScreenCapture cap;
  Counted a(1);
  try {
    list.InsertBefore(&a, nullptr);
    FAIL();
  } catch (const StopRun& s) {
    EXPECT_EQ(s.status(), 1);
  }
  EXPECT_EQ(cap.lines().back(), "Programming error, likely in call to ListType%InsertBefore");
  try {
    // Position 0 stops the run, whereas a position past the end appends.
    list.insert_after(&a, 0);
    FAIL();
  } catch (const StopRun& s) {
    EXPECT_EQ(s.status(), 1);
  }
  EXPECT_EQ(cap.lines().back(), "Programming error in ListType%insert_after");
  EXPECT_EQ(list.list_count(), 5);
}

TEST_F(ListTest, RemovingNodesKeepsLinksAndResetsTheCursor) {
  list.list_get_item(3);
  list.list_remove_by_index(3, false);
  EXPECT_EQ(values(), (std::vector<int>{10, 20, 40, 50}));
  list.list_remove_by_index(1, false);
  list.list_remove_by_index(4, false);  // no such node: nothing happens
  ListNodeType* n = list.last;
  // The cursor stands on 40 while the node holding 50 is removed; it is reset all the same.
  list.list_get_item(2);
  list.list_remove_node(n, false);
  EXPECT_EQ(n, nullptr);
  EXPECT_EQ(list.current, nullptr);
  EXPECT_EQ(values(), (std::vector<int>{20, 40}));
  EXPECT_EQ(list.last->next, nullptr);
  EXPECT_EQ(list.first->prev, nullptr);
  list.list_remove_by_index(1, false);
  // Position 1 again, because the second node became the first after the previous removal.
  list.list_remove_by_index(1, false);
  EXPECT_EQ(list.list_count(), 0);
  EXPECT_EQ(list.first, nullptr);
  EXPECT_EQ(list.last, nullptr);
  EXPECT_EQ(list.current, nullptr);
  EXPECT_EQ(items[4]->value, 50);  // items are not the list's
}

TEST_F(ListTest, ClearDestroysOnlyWhenAsked) {
  list.list_get_item(2);
  list.list_clear();
  EXPECT_EQ(list.list_count(), 0);
  EXPECT_EQ(list.current_index, 0);
  EXPECT_EQ(items[0]->value, 10);
  int gone = 0;
  for (int i = 0; i < 3; ++i) list.list_add(new Counted(i, &gone));
  list.list_clear(true);
  EXPECT_EQ(gone, 3);
  EXPECT_EQ(list.first, nullptr);
}

TEST_F(ListTest, RemoveUpToNodeDestroysTheHead) {
  ListType owned;
  int gone = 0;
  for (int i = 1; i <= 5; ++i) owned.list_add(new Counted(i, &gone));
  owned.list_get_item(5);
  ListNodeType* n = owned.list_get_node_by_index(3);
  // Sets the cursor again after the node lookup, so the checks below hold whether or not that
  // lookup moves it.
  owned.list_get_item(5);
  owned.list_remove_up_to_node(n);
  EXPECT_EQ(n, nullptr);
  // The given node goes too: items 1, 2 and 3 are destroyed, and the cursor's position drops from
  // 5 to 5 - 3 = 2.
  EXPECT_EQ(gone, 3);
  EXPECT_EQ(owned.list_count(), 2);
  EXPECT_EQ(owned.first->prev, nullptr);
  EXPECT_EQ(owned.first->item.as<Counted>()->value, 4);
  // The cursor kept its node and its position follows it.
  EXPECT_EQ(owned.list_get_current_item<Counted>()->value, 5);
  EXPECT_EQ(owned.current_index, 2);
  // The cursor on a removed node is reset; removing the last node empties the list.
  owned.list_get_item(1);
  n = owned.last;
  owned.list_remove_up_to_node(n);
  EXPECT_EQ(gone, 5);
  EXPECT_EQ(owned.list_count(), 0);
  EXPECT_EQ(owned.first, nullptr);
  EXPECT_EQ(owned.current, nullptr);
  ListNodeType* none = nullptr;
  // A null node is accepted and does nothing.
  owned.list_remove_up_to_node(none);
}

TEST_F(ListTest, ItemsAreReadAsTheTypeTheyWereAddedAs) {
  // Asking for another type yields null rather than a reinterpreted pointer.
  EXPECT_EQ(list.list_get_item<int>(1), nullptr);
  EXPECT_NE(list.list_get_item<Counted>(1), nullptr);
  EXPECT_EQ(list.list_get_item(1).get(), items[0].get());
}

}  // namespace
}  // namespace qv
