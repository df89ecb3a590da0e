#include "flow/advanced/gwf_adv_shared.hpp"

#include <memory>
#include <string>
#include <vector>

#include "output/fake_grid.hpp"
#include "simulation/tdis.hpp"
#include "utilities/constants.hpp"
#include "utilities/input_fixture.hpp"

namespace qv {
namespace {

constexpr AdvObsType kTypes[] = {{"stage", false}, {"flow", true}};

class AdvSharedTest : public test::InputFixture {
 protected:
  void SetUp() override {
    InputFixture::SetUp();
    tdis_allocate_scalars();
    grid = std::make_unique<test::FakeGrid>(5, std::vector<int>{3});
  }
  // An OBS6 file of one STAGE and one FLOW observation, the types registered from kTypes with
  // a reader that records which observations it was given.
  void start() {
    inunit = open_input("pkg.obs", "BEGIN CONTINUOUS FILEOUT pkg.csv\n  s STAGE 1\n  f flow 1\nEND CONTINUOUS\n");
    obs = obs_cr(&inunit);
    obs->obs_df(LST, "PKG", "OBS6", grid.get());
    adv_store_obs_types(*obs, kTypes, [this](ObserveType& o, DisBaseType*, int, int) { read.push_back(o.name); });
    obs->obs_ar();
  }
  std::unique_ptr<test::FakeGrid> grid;
  int inunit = 0;
  std::unique_ptr<ObsType> obs;
  std::vector<std::string> read;
};

TEST_F(AdvSharedTest, TypesAreRegisteredInOrderWithTheirReader) {
  start();
  EXPECT_EQ(obs->obs_data(1).obs_type_id, "STAGE");
  EXPECT_FALSE(obs->obs_data(1).cumulative);
  EXPECT_EQ(obs->obs_data(2).obs_type_id, "FLOW");
  EXPECT_TRUE(obs->obs_data(2).cumulative);
  EXPECT_EQ(read, (std::vector<std::string>{"S", "F"}));
  EXPECT_EQ(obs->obs_get_item(2)->type_entry, &obs->obs_data(2));
}

TEST_F(AdvSharedTest, ValuesAreStoredIndexByIndex) {
  struct Case {
    int item;  // 1: STAGE (the last value stands), 2: FLOW (the values add up)
    std::vector<int> indices;
    bool nodata_without_index;
    double expect;
    std::vector<std::string> calls;  // type and index of each value asked for
  };
  const Case cases[] = {
      {1, {2, 4}, false, 40.0, {"STAGE 2", "STAGE 4"}},
      {2, {2, 4}, false, 60.0, {"FLOW 2", "FLOW 4"}},
      {2, {3}, true, 30.0, {"FLOW 3"}},
      {1, {}, true, DNODATA, {}},
      {2, {}, true, DNODATA, {}},
      {2, {}, false, 0.0, {}},
  };
  start();
  for (const Case& c : cases) {
    for (int i = 1; i <= 2; ++i) obs->obs_get_item(i)->observe_reset_index();
    ObserveType* o = obs->obs_get_item(c.item);
    for (int j : c.indices) o->observe_add_index(j);
    obs->obs_ad();
    std::vector<std::string> calls;
    adv_store_obs_values(
        *obs,
        [&](const ObserveType& seen, const std::string& type, int j) {
          EXPECT_EQ(&seen, o);
          calls.push_back(type + " " + std::to_string(j));
          return 10.0 * j;
        },
        c.nodata_without_index);
    EXPECT_EQ(o->step_value, c.expect) << c.item << " " << c.indices.size();
    EXPECT_EQ(calls, c.calls) << c.item << " " << c.indices.size();
    // The other observation has no index: no-data when asked for, else left as reset.
    EXPECT_EQ(obs->obs_get_item(3 - c.item)->step_value, c.nodata_without_index ? DNODATA : 0.0);
  }
}

TEST_F(AdvSharedTest, AuxiliaryTermTakesEachEntrysColumn) {
  struct Case {
    int n;
    int naux;
    std::vector<double> aux_values;  // naux values of each of the first n entries in turn
  };
  // Three entries of two auxiliary values each, column by column.
  std::vector<double> data = {1.0, -1.0, 2.0, -2.0, 3.0, -3.0};
  const Array2<double> auxvar(data.data(), 2, 3);
  for (const Case& c : {Case{3, 2, {1.0, -1.0, 2.0, -2.0, 3.0, -3.0}}, Case{2, 2, {1.0, -1.0, 2.0, -2.0}},
                        Case{3, 1, {1.0, 2.0, 3.0}}}) {
    BudgetTermType t;
    t.budterm_initialize("       AUXILIARY", "M", "P", "M", "P", 3, false, false, c.naux);
    t.budterm_reset(c.n);
    adv_fill_aux_term(t, auxvar, c.n, c.naux);
    ASSERT_EQ(t.budterm_get_nlist(), c.n);
    for (int i = 1; i <= c.n; ++i) {
      EXPECT_EQ(t.budterm_get_id1(i), i);
      EXPECT_EQ(t.budterm_get_id2(i), i);
      EXPECT_EQ(t.budterm_get_flow(i), 0.0);
    }
    EXPECT_EQ(std::vector<double>(t.aux_values.begin(), t.aux_values.begin() + c.n * c.naux), c.aux_values) << c.n;
  }
}

}  // namespace
}  // namespace qv
