#include "boundary/package_mover.hpp"

#include <gtest/gtest.h>

#include "test_support.hpp"
#include "utilities/memory/memory_manager.hpp"

namespace qv {
namespace {

class PackageMoverTest : public test::CleanRun {
 protected:
  PackageMoverType pm;
  static bool registered(const char* name) {
    MemoryType* mt = nullptr;
    bool found = false;
    mem_get_record(name, "GWF/RIV-1", mt, found, false);
    return found;
  }
};

TEST_F(PackageMoverTest, AllocatesProvidersOnlyWithIdentityMap) {
  pm.pakmvr_ar(3, 0, "GWF/RIV-1");
  EXPECT_EQ(*pm.nproviders, 3);
  EXPECT_EQ(*pm.nreceivers, 0);
  ASSERT_EQ(pm.iprmap.size(), 3);
  EXPECT_EQ(pm.qfrommvr.size(), 0);
  for (int i = 1; i <= 3; ++i) {
    EXPECT_EQ(pm.iprmap(i), i);
    EXPECT_EQ(pm.qformvr(i), 0.0);
    EXPECT_EQ(pm.qtformvr(i), 0.0);
    EXPECT_EQ(pm.qtomvr(i), 0.0);
  }
  for (const char* n : {"NPROVIDERS", "NRECEIVERS", "IPRMAP", "QTFORMVR", "QFORMVR", "QTOMVR", "QFROMMVR"})
    EXPECT_TRUE(registered(n)) << n;
  pm.pakmvr_cf();  // nothing to clear among receivers
  pm.pakmvr_da();
  EXPECT_EQ(pm.nproviders, nullptr);
  EXPECT_EQ(pm.iprmap.size(), 0);
  EXPECT_EQ(pm.qtomvr.size(), 0);
}

TEST_F(PackageMoverTest, EmptyBuffersMakeEveryPhaseDoNothing) {
  pm.pakmvr_ar(0, 0, "GWF/RIV-1");
  pm.pakmvr_ad();
  pm.pakmvr_cf();
  pm.pakmvr_fc();
  EXPECT_EQ(pm.qformvr.size(), 0);
  pm.pakmvr_da();
}

// One outer iteration seen from both sides: the owner offers, the next iteration's cf makes the
// offer available, two mover entries draw on one provider through a pointing record.
TEST_F(PackageMoverTest, OfferBecomesAvailableAndTwoTakesShareIt) {
  pm.pakmvr_ar(2, 1, "GWF/RIV-1");
  PackageMoverType view;
  pakmvr_nullify_pointer(view);
  EXPECT_TRUE(view.memory_path.empty());
  pakmvr_set_pointer(view, "GWF/RIV-1");

  pm.pakmvr_cf();
  pm.pakmvr_fc();
  pm.pakmvr_accumulate_qformvr(1, 7.0);
  pm.pakmvr_accumulate_qformvr(1, 3.0);
  EXPECT_EQ(view.qformvr(1), 10.0);

  pm.qfrommvr(1) = 5.0;
  pm.pakmvr_cf();
  EXPECT_EQ(pm.qtformvr(1), 10.0);
  EXPECT_EQ(pm.qtomvr(1), 0.0);
  EXPECT_EQ(pm.qfrommvr(1), 0.0);

  // The mover's fill: the first entry takes 6, the second sees the remaining 4.
  for (double want : {6.0, 100.0}) {
    const double take = std::min(want, view.qformvr(1));
    view.qtomvr(1) += take;
    view.qformvr(1) -= take;
  }
  EXPECT_EQ(pm.pakmvr_get_qtomvr(1), 10.0);
  EXPECT_EQ(pm.qformvr(1), 0.0);
  EXPECT_EQ(pm.qtformvr(1), 10.0);

  pm.pakmvr_ad();
  EXPECT_EQ(pm.qtomvr(1), 0.0);
  EXPECT_EQ(pm.qformvr(1), 0.0);
  pm.pakmvr_da();
}

}  // namespace
}  // namespace qv
