#include "simulation/lists.hpp"

namespace qv {

namespace {
struct Lists {
  ModelList models;
  ExchangeList exchanges;
  SolutionList solutions;
  SolutionGroupList groups;
};
Lists& lists() {
  static Lists l;
  return l;
}
}  // namespace

ModelList& model_list() {
  return lists().models;
}
ExchangeList& exchange_list() {
  return lists().exchanges;
}
SolutionList& solution_list() {
  return lists().solutions;
}
SolutionGroupList& solution_group_list() {
  return lists().groups;
}

void lists_clear() {
  lists().models.list_clear();
  lists().solutions.list_clear();
  lists().groups.list_clear();
  lists().exchanges.list_clear();
}

void lists_reset() {
  // A run stopped by an error leaves its objects in the lists; they go in creation order of
  // the kinds, models first, as at a normal end.
  lists().models.destroy_items();
  lists().exchanges.destroy_items();
  lists().solutions.destroy_items();
  lists().groups.destroy_items();
  lists_clear();
}

}  // namespace qv
