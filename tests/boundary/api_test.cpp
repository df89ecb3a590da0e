#include "boundary/api.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "boundary/api_entries.hpp"
#include "boundary/bnd_fixture.hpp"
#include "utilities/memory/memory_manager.hpp"

namespace qv {
namespace {

using test::bnd_dims;
using test::bnd_opts;
using test::bnd_period;

using OutsideEntry = test::ApiEntry;

class ApiTest : public test::BndFixture {
 protected:
  static void write_entries(const std::vector<OutsideEntry>& entries) { test::api_write_entries("GWF/API-1", entries); }
};

// A PERIOD block in the file is never read; without outside writes there are no entries.
TEST_F(ApiTest, OptionsAndDimensionsOnlyGiveNoEntries) {
  grid(6);
  make(api_cr, bnd_opts("  MOVER\n  PRINT_FLOWS\n") + bnd_dims(3) + bnd_period(1, "1 1 2 1.0 1.0\n"));
  EXPECT_EQ(pkg->filtyp, "API  ");
  EXPECT_EQ(pkg->text, "             API");
  EXPECT_EQ(*pkg->ncolbnd, 2);
  EXPECT_EQ(*pkg->iscloc, 2);
  period(1);
  step(1.0);
  EXPECT_EQ(*pkg->nbound, 0);
  fill();
  for (int n = 1; n <= 6; ++n) {
    EXPECT_EQ(diag(n), 0.0);
    EXPECT_EQ(rhs(n), 0.0);
  }
  flows();
  ASSERT_EQ(budget.next_entry - 1, 2);  // API and API-TO-MVR
  EXPECT_EQ(trim(budget.entry_names[0]), "API");
  EXPECT_EQ(trim(budget.entry_names[1]), "API-TO-MVR");
  for (int i = 1; i <= 2; ++i) {
    EXPECT_EQ(budget.rate_in(i), 0.0);
    EXPECT_EQ(budget.rate_out(i), 0.0);
  }
}

// HCOF -1 and RHS -5 at a head of 3 give 2 into the cell; HCOF 0 and RHS 4 pump 4, which is
// offered to the mover; an entry on an inactive cell offers nothing and has no rate.
TEST_F(ApiTest, EntriesWrittenFromOutsideFillTheMatrixAndGiveRates) {
  grid(6);
  make(api_cr, bnd_opts("  MOVER\n") + bnd_dims(3));
  period(1);
  step(1.0);
  x_[2] = 3.0;
  ibound_[5] = 0;
  write_entries({{3, -1.0, -5.0}, {4, 0.0, 4.0}, {6, 0.0, 7.0}});
  fill();
  EXPECT_EQ(diag(3), -1.0);
  EXPECT_EQ(rhs(3), -5.0);
  EXPECT_EQ(rhs(4), 4.0);
  PackageMoverType& pm = *pkg->mover_buffers;
  EXPECT_EQ(pm.qformvr(1), 0.0);  // water into the cell is not offered
  EXPECT_EQ(pm.qformvr(2), 4.0);
  EXPECT_EQ(pm.qformvr(3), 0.0);

  // The next iteration: the offer becomes the total, the mover takes 3 of it.
  fill();
  EXPECT_EQ(pm.qtformvr(2), 4.0);
  pm.qtomvr(2) += 3.0;
  flows();
  EXPECT_EQ(rates(), (std::vector<double>{2.0, -1.0, 0.0}));
  EXPECT_EQ(pkg->simtomvr(2), -3.0);
  EXPECT_EQ(budget.rate_in(1), 2.0);
  EXPECT_EQ(budget.rate_out(1), 1.0);
  EXPECT_EQ(budget.rate_out(2), 3.0);

  // Each outer iteration starts the mover's count again.
  fill();
  EXPECT_EQ(pm.qtomvr(2), 0.0);
}

struct BadEntries {
  const char* label;
  std::vector<OutsideEntry> entries;
  int nbound;  // written after the entries
  std::string error;
};

class ApiBadEntries : public ApiTest, public ::testing::WithParamInterface<BadEntries> {};

TEST_P(ApiBadEntries, EndTheRun) {
  const BadEntries& c = GetParam();
  grid(6);
  make(api_cr, bnd_dims(2));
  period(1);
  step(1.0);
  write_entries(c.entries);
  int* nbound = nullptr;
  mem_setptr(nbound, "NBOUND", "GWF/API-1");
  *nbound = c.nbound;
  EXPECT_EQ(stop_status([&] { fill(); }), 2);
  ASSERT_FALSE(errors().empty());
  EXPECT_EQ(errors().back(), c.error);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ApiBadEntries,
    ::testing::Values(BadEntries{"too_many",
                                 {},
                                 3,
                                 "API package API-1 of model GWF: NBOUND (3) must lie between 0 and "
                                 "MAXBOUND (2)."},
                      BadEntries{"negative",
                                 {},
                                 -1,
                                 "API package API-1 of model GWF: NBOUND (-1) must lie between 0 and "
                                 "MAXBOUND (2)."},
                      BadEntries{"cell_outside",
                                 {{2, 0.0, 1.0}, {7, 0.0, 1.0}},
                                 2,
                                 "API package API-1 of model GWF: entry 2 names cell 7 of a model of 6 cells."}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace qv
