/*
 * Checks that exg_add creates an exchange of the requested class, appends it to the shared
 * exchange list and derives its name and memory path from kind and number.
 */
#include "simulation/base_exchange.hpp"

#include <gtest/gtest.h>

#include "simulation/lists.hpp"
#include "test_support.hpp"
#include "utilities/memory/memory_manager.hpp"

namespace qv {
namespace {

class BaseExchange : public test::CleanRun {};

// Empty overrides make the base class concrete, so it can be created by itself.
class PlainExchange : public BaseExchangeType {
 public:
  void exg_df() override {}
  void exg_ar() override {}
};

TEST_F(BaseExchange, AddNamesTheExchangeByKindAndNumber) {
  struct Case {
    const char* kind;
    int id;
    const char* name;  // 16 characters
    const char* path;
  };
  // Names are padded or cut to 16 characters: 14 letters plus _123 would be 18, so only _1 remains
  // of the number. The path takes the name without its padding.
  const Case cases[] = {
      {"GWF-GWF", 1, "GWF-GWF_1       ", "GWF-GWF_1"},
      {"GWF-GWT", 12, "GWF-GWT_12      ", "GWF-GWT_12"},
      {"ABCDEFGHIJKLMN", 123, "ABCDEFGHIJKLMN_1", "ABCDEFGHIJKLMN_1"},
  };
  // The list is not cleared between cases, so the expected position grows with each one.
  int n = 0;
  for (const Case& c : cases) {
    PlainExchange* e = exg_add<PlainExchange>(c.kind, c.id);
    ++n;
    ASSERT_EQ(exchange_list().list_count(), n) << c.kind;
    EXPECT_EQ(exchange_list().list_get_item(n), e) << c.kind;
    EXPECT_EQ(e->id, c.id) << c.kind;
    EXPECT_EQ(e->name, c.name) << c.kind;
    EXPECT_EQ(e->memoryPath, create_mem_path(c.path)) << c.kind;
  }
}

}  // namespace
}  // namespace qv
