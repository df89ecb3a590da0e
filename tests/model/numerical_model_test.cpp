/*
 * Exercises the base class NumericalModelType without a real flow or transport model: allocation
 * and release of its data, its row range, its loops over stress packages, its row texts and its
 * casts out of a list. Small derived types stand in where behaviour has to be added or observed.
 * Tests that allocate call make first and model_da last, and between the two the scalars can be
 * found in the memory manager under the model's name.
 */
#include "model/numerical_model.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "boundary/bnd.hpp"
#include "simulation/sim_control.hpp"
#include "test_support.hpp"
#include "utilities/list.hpp"
#include "utilities/memory/memory_manager.hpp"

namespace qv {
namespace {

// A model that is not a NumericalModelType, needed for the cast that has to fail.
class PlainModel : public BaseModelType {};

class NumericalModel : public test::CleanRun {
 protected:
  // One name serves as both memory path and model name, which is why the tests can look scalars up
  // under "M1" or "M2". The path is in place before the first scalar is allocated.
  void make(NumericalModelType& m, const std::string& name) {
    m.memoryPath = name;
    m.model_allocate_scalars(name);
  }
};

TEST_F(NumericalModel, AModelThatOverridesNothingTakesPartInEveryPhase) {
  NumericalModelType m;
  make(m, "M1");
  *m.neq = 10;
  *m.nja = 28;
  // The array sizes are taken from neq and nja, so both must be set before this call: xold gets 10
  // entries, flowja and idxglo 28 each.
  m.nummodel_allocate_arrays();
  EXPECT_EQ(m.xold.size(), 10);
  EXPECT_EQ(m.flowja.size(), 28);
  EXPECT_EQ(m.idxglo.size(), 28);
  for (double q : m.flowja) EXPECT_EQ(q, 0.0);
  // A start value other than 0 shows that the call itself writes the 0.
  int iptc = 3;
  m.nummodel_ptcchk(iptc);
  EXPECT_EQ(iptc, 0);
  EXPECT_EQ(m.nummodel_get_iasym(), 0);
  // Rows count from 1 and the offset is the number of rows before the model: 25 + 1 = 26 is the
  // first and 25 + 10 = 35 the last.
  m.nummodel_set_moffset(25);
  int first = 0, last = 0;
  m.nummodel_get_mrange(first, last);
  EXPECT_EQ(first, 26);
  EXPECT_EQ(last, 35);
  int* neq = nullptr;
  mem_setptr(neq, "NEQ", "M1");
  // Comparing addresses, not values, shows that the memory manager hands out the model's own
  // storage and not a copy.
  EXPECT_EQ(neq, m.neq);
  m.model_da();
  EXPECT_EQ(m.neq, nullptr);
  EXPECT_EQ(m.xold.size(), 0);
}

// A model type with two unit scalars of its own, the way the flow and transport models add theirs.
class UnitsModel : public NumericalModelType {
 public:
  int* inaaa = nullptr;
  int* inbbb = nullptr;
  void model_allocate_scalars(std::string_view modelname) override {
    NumericalModelType::model_allocate_scalars(modelname);
    // The addresses of the member pointers are passed, so the base can set them here and null them
    // again in model_da; this class needs no release code of its own.
    nummodel_add_scalars({{&inaaa, "INAAA"}, {&inbbb, "INBBB"}});
  }
};

TEST_F(NumericalModel, ScalarsOfTheModelTypeAreRegisteredAtZeroAndReleased) {
  UnitsModel m;
  make(m, "M2");
  ASSERT_NE(m.inaaa, nullptr);
  ASSERT_NE(m.inbbb, nullptr);
  EXPECT_EQ(*m.inaaa, 0);
  EXPECT_EQ(*m.inbbb, 0);
  int* seen = nullptr;
  mem_setptr(seen, "INBBB", "M2");
  EXPECT_EQ(seen, m.inbbb);
  m.model_da();
  EXPECT_EQ(m.inaaa, nullptr);
  EXPECT_EQ(m.inbbb, nullptr);
}

// A stress package that records, in a log shared by the model's packages, which of its phases the
// model base called and with what.
class RecordingPackage : public BndType {
 public:
  // The log is held by reference, so all packages write into one sequence and the order between
  // packages can be checked too.
  RecordingPackage(std::string tag, std::vector<std::string>& log) : tag_(std::move(tag)), log_(log) {}
  void bnd_ad() override { log_.push_back(tag_ + " ad"); }
  void bnd_ck() override { log_.push_back(tag_ + " ck"); }
  void bnd_bd_obs() override { log_.push_back(tag_ + " bd_obs"); }
  void bnd_ot_obs() override { log_.push_back(tag_ + " ot_obs"); }
  // The three numbers are joined without separators: flags 1 and 0 with unit 7 give "107". This
  // stays readable only while each is a single digit.
  void bnd_ot_model_flows(int icbcfl, int ibudfl, int icbcun) override {
    log_.push_back(tag_ + " model_flows " + std::to_string(icbcfl) + std::to_string(ibudfl) + std::to_string(icbcun));
  }
  void bnd_ot_package_flows(int icbcfl, int ibudfl) override {
    log_.push_back(tag_ + " package_flows " + std::to_string(icbcfl) + std::to_string(ibudfl));
  }

 private:
  std::string tag_;
  std::vector<std::string>& log_;
};

// The model base's stress-package loops, opened to the test.
class LoopModel : public NumericalModelType {
 public:
  using NumericalModelType::nummodel_ot_bdsummary;
  using NumericalModelType::nummodel_packages_ad;
  using NumericalModelType::nummodel_packages_bd_obs;
  using NumericalModelType::nummodel_print_package_flows;
  using NumericalModelType::nummodel_save_package_flows;
};

TEST_F(NumericalModel, StressPackageLoopsCallEveryPackageInOrder) {
  LoopModel m;
  make(m, "M5");
  std::vector<std::string> log;
  m.packages.push_back(std::make_unique<RecordingPackage>("A", log));
  m.packages.push_back(std::make_unique<RecordingPackage>("B", log));
  struct Case {
    const char* name;
    std::function<void()> call;
    std::vector<std::string> want;
  };
  // The advance and observation loops finish one package before they start the next. The flow
  // loops instead make a full pass over the packages for model flows and then a second one for
  // package flows, hence A, B, A, B.
  const Case cases[] = {
      {"AdvanceWithChecks", [&] { m.nummodel_packages_ad(); }, {"A ad", "A ck", "B ad", "B ck"}},
      {"AdvanceWithoutChecks",
       [&] {
         // The switch is shared state that outlives this model, so the same lambda sets it back to
         // 1 after the call.
         simctl().sim_check = 0;
         m.nummodel_packages_ad();
         simctl().sim_check = 1;
       },
       {"A ad", "B ad"}},
      {"Observations", [&] { m.nummodel_packages_bd_obs(); }, {"A bd_obs", "A ot_obs", "B bd_obs", "B ot_obs"}},
      // Saving passes no print flag, printing no unit; each package's flows to the model first.
      {"SaveFlows",
       [&] { m.nummodel_save_package_flows(1, 7); },
       {"A model_flows 107", "B model_flows 107", "A package_flows 10", "B package_flows 10"}},
      {"PrintFlows",
       [&] { m.nummodel_print_package_flows(1, 1); },
       {"A model_flows 110", "B model_flows 110", "A package_flows 01", "B package_flows 01"}},
      {"NoBudgetTableWithoutPrint",
       [&] {
         // With both flags 0 the callback must not run either: "mover" in the log would differ
         // from the empty list expected.
         int ipflag = 0;
         m.nummodel_ot_bdsummary(0, ipflag, [&] { log.push_back("mover"); });
         EXPECT_EQ(ipflag, 0);
       },
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one log, so it is emptied before each call.
    log.clear();
    c.call();
    EXPECT_EQ(log, c.want);
  }
  // The recording packages were only constructed, never allocated, so they are dropped first and
  // model_da meets an empty list.
  m.packages.clear();
  m.model_da();
}

TEST_F(NumericalModel, RowTextWithoutGridCellsIsTheModelPrefixOrAnError) {
  NumericalModelType m;
  make(m, "M3");
  *m.id = 3;
  m.macronym = "GWT";
  std::string s;
  // The prefix is built from id and macronym, here "3_GWT-". Row 0 gives the prefix alone; row 1
  // would need a cell, and as the test sets up no grid, the error text takes its place.
  m.nummodel_get_node_string(0, s);
  EXPECT_EQ(s, "3_GWT-");
  m.nummodel_get_node_string(1, s);
  EXPECT_EQ(s, "3_GWT-***ERROR***");
  int nodeu = 0;
  // Without a cell to look up, the number comes back negated: 4 becomes -4.
  m.nummodel_get_nodenumber(4, nodeu);
  EXPECT_EQ(nodeu, -4);
  m.model_da();
}

TEST_F(NumericalModel, ListsCastTheirItems) {
  NumericalModelType num;
  PlainModel plain;
  ListType list;
  // The template argument is spelled out because deduction from &num would give
  // NumericalModelType; both items have to be stored as BaseModelType to be read back as such.
  list.list_add<BaseModelType>(&num);
  list.list_add(static_cast<BaseModelType*>(&plain));
  EXPECT_EQ(dynamic_cast<NumericalModelType*>(list.list_get_item<BaseModelType>(1)), &num);
  EXPECT_EQ(dynamic_cast<NumericalModelType*>(list.list_get_item<BaseModelType>(2)), nullptr);
  // Items count from 1, so 3 is past the end and yields null, which dynamic_cast passes on as
  // null. A caller thus sees the same result for a missing item and for a model of another kind.
  EXPECT_EQ(dynamic_cast<NumericalModelType*>(list.list_get_item<BaseModelType>(3)), nullptr);
  EXPECT_EQ(dynamic_cast<NumericalModelType*>(static_cast<BaseModelType*>(nullptr)), nullptr);
}

}  // namespace
}  // namespace qv
