/*
 * Exercises the storage and the neutral defaults of the exchange classes without a simulation
 * around them. The fixture allocates the scalars and an empty AUXNAME, a test sets the counts, and
 * dcx_allocate_arrays then takes its sizes from them, so the counts have to be in place first. The
 * remaining tests call phases that nothing overrides and store exchanges in a list through their
 * base class.
 */
#include "model/dis_conn_exchange.hpp"

#include <gtest/gtest.h>

#include "model/numerical_model.hpp"
#include "test_support.hpp"
#include "utilities/list.hpp"
#include "utilities/memory/memory_manager.hpp"

namespace qv {
namespace {

class OtherExchange : public BaseExchangeType {
 public:
  void exg_df() override {}
  void exg_ar() override {}
};

class DisConnExchange : public test::CleanRun {
 protected:
  void SetUp() override {
    CleanRun::SetUp();
    exg.name = "GWF-GWF_1";
    // Set before anything is allocated, since the arrays are registered under this path; the
    // lookup of IHC by name and path depends on it.
    exg.memoryPath = "GWF-GWF_1";
    exg.dcx_allocate_scalars();
    mem_allocate(exg.auxname, 16, 0, "AUXNAME", exg.memoryPath);
  }
  DisConnExchangeType exg;
};

TEST_F(DisConnExchange, ArraysFollowTheCounts) {
  *exg.nexg = 4;
  *exg.naux = 2;
  exg.dcx_allocate_arrays();
  EXPECT_EQ(exg.nodem1.size(), 4);
  EXPECT_EQ(exg.hwva.size(), 4);
  EXPECT_EQ(exg.auxvar.size1(), 2);
  EXPECT_EQ(exg.auxvar.size2(), 4);
  Array1<int> ihc;
  mem_setptr(ihc, "IHC", "GWF-GWF_1");
  // Equal addresses show that the registered array and the member share one storage, not two equal
  // copies.
  EXPECT_EQ(ihc.data(), exg.ihc.data());
  exg.dcx_da();
  EXPECT_EQ(exg.nexg, nullptr);
  EXPECT_EQ(exg.nodem1.size(), 0);
}

TEST_F(DisConnExchange, NoAuxiliaryVariablesOrNoConnectionsGiveEmptyArrays) {
  *exg.nexg = 3;
  exg.dcx_allocate_arrays();
  EXPECT_EQ(exg.auxvar.size1(), 0);
  EXPECT_EQ(exg.auxvar.size(), 0);
  exg.dcx_da();
  DisConnExchangeType none;
  none.memoryPath = "GWF-GWF_2";
  none.dcx_allocate_scalars();
  mem_allocate(none.auxname, 16, 0, "AUXNAME", none.memoryPath);
  none.dcx_allocate_arrays();
  // Sizes cannot be negative, so a zero sum means that all three arrays are empty.
  EXPECT_EQ(none.nodem1.size() + none.cl1.size() + none.auxvar.size(), 0);
  none.dcx_da();
}

TEST_F(DisConnExchange, AnExchangeThatOverridesNothingIsNeutral) {
  NumericalExchangeType e;
  // Starts at 1 so that a phase that cleared the flag would show.
  int icnvg = 1;
  e.numexg_cc(icnvg);
  e.numexg_cq(icnvg, 0, 1);
  e.numexg_cq_late(icnvg, 0, 1);
  e.numexg_bd(icnvg, 0, 1);
  EXPECT_EQ(icnvg, 1);
  EXPECT_EQ(e.numexg_get_iasym(), 0);
}

TEST_F(DisConnExchange, ListsCastTheirItems) {
  OtherExchange other;
  NumericalExchangeType num;
  ListType list;
  list.list_add<BaseExchangeType>(&exg);
  list.list_add<BaseExchangeType>(&num);
  list.list_add(static_cast<BaseExchangeType*>(&other));
  EXPECT_EQ(dynamic_cast<NumericalExchangeType*>(list.list_get_item<BaseExchangeType>(1)), &exg);
  EXPECT_EQ(dynamic_cast<DisConnExchangeType*>(list.list_get_item<BaseExchangeType>(1)), &exg);
  EXPECT_EQ(dynamic_cast<NumericalExchangeType*>(list.list_get_item<BaseExchangeType>(2)), &num);
  EXPECT_EQ(dynamic_cast<DisConnExchangeType*>(list.list_get_item<BaseExchangeType>(2)), nullptr);
  EXPECT_EQ(dynamic_cast<NumericalExchangeType*>(list.list_get_item<BaseExchangeType>(3)), nullptr);
}

}  // namespace
}  // namespace qv
