/*
 * Writes heads and budget lists through a real structured grid and reads them back with the file
 * readers. The point is the change of numbering: the model works with 11 reduced cells, the files
 * hold all 12 user cells or their user numbers, and reading a budget term back must lead to the
 * reduced numbers again. Each file is closed before it is reopened for reading, and the shared
 * tdis() state supplies the step and period of the records.
 */
#include "output/gwf_oc.hpp"

#include "discretization/dis.hpp"
#include "file_reader_fixture.hpp"
#include "output/budget_file_reader.hpp"
#include "output/budget_term.hpp"
#include "output/head_file_reader.hpp"
#include "simulation/tdis.hpp"
#include "utilities/constants.hpp"

namespace qv {
namespace {

// A structured grid of 2 layers, 2 rows and 3 columns with user cell 5 removed.
class GwfOcGridTest : public test::FileReaderFixture {
 protected:
  void SetUp() override {
    FileReaderFixture::SetUp();
    tdis_allocate_scalars();
    *tdis().NPER = 1;
    tdis_allocate_arrays();
    // The step counts can be filled in only once the arrays exist, and NPER is set ahead of that:
    // one period with two steps.
    tdis().NSTP(1) = 2;
    const std::vector<double> delr(3, 10.0), delc(2, 10.0), top(6, 10.0), bot = {5, 5, 5, 5, 5, 5, 0, 0, 0, 0, 0, 0};
    std::vector<int> idomain(12, 1);
    // Index 4 is user cell 5, in layer 1. User cells 1 to 4 keep their numbers, and cells 6 to 12
    // become 5 to 11.
    idomain[4] = 0;
    gwfdis_cr_mem(dis, "GWF", LST, 2, 2, 3, delr, delc, top, bot, std::span<const int>(idomain));
    dis->dis_df();
    ASSERT_EQ(*dis->nodes, 11);
    heads_.assign(11, 0.0);
    heads.reset(heads_.data(), 11);
  }
  std::unique_ptr<DisBaseType> dis;
  std::vector<double> heads_;
  Array1<double> heads;
};

TEST_F(GwfOcGridTest, SavedHeadsReadBackLayerByLayer) {
  const int u = open_input(
      "model.oc", "BEGIN OPTIONS\n HEAD FILEOUT model.hds\nEND OPTIONS\nBEGIN PERIOD 1\n SAVE HEAD ALL\nEND PERIOD\n");
  auto oc = gwf_oc_cr("GWF", u, LST);
  oc->gwf_oc_ar(&heads, dis.get(), DHNOFLO);
  *tdis().KPER = 1;
  // The period block is read with KPER already at 1, so that its SAVE setting applies to both
  // steps below.
  oc->oc_rp();
  for (int kstp = 1; kstp <= 2; ++kstp) {
    *tdis().KSTP = kstp;
    *tdis().PERTIM = *tdis().TOTIM = 0.5 * kstp;
    for (int n = 1; n <= 11; ++n) heads(n) = 100.0 * kstp + n;
    int ipflg = 0;
    oc->oc_ot(ipflg);
  }
  unit_close(oc->oc_save_unit("HEAD"));
  HeadFileReaderType r;
  r.hfr_initialize(open_in("model.hds"), 0);
  EXPECT_EQ(r.records_per_step, 2);
  for (int kstp = 1; kstp <= 2; ++kstp) {
    for (int k = 1; k <= 2; ++k) {
      ASSERT_TRUE(r.hfr_read_record());
      EXPECT_EQ(r.kstp, kstp);
      EXPECT_EQ(r.text, "            HEAD");
      EXPECT_DOUBLE_EQ(r.totim, 0.5 * kstp);
      ASSERT_EQ(r.values.size(), 6u);
      for (int i = 1; i <= 6; ++i) {
        // Each record is one layer of 6 cells, so cell i of layer k is user cell (k - 1) * 6 + i.
        // In step 1, user cell 6 is reduced 5 and must read 105, while cell 5 must hold DHNOFLO.
        // In step 2 the last cell, user 12, must read 211.
        const int user = (k - 1) * 6 + i;
        const int reduced = dis->get_nodenumber_idx1(user, 0);
        const double want = reduced > 0 ? 100.0 * kstp + reduced : DHNOFLO;
        EXPECT_EQ(r.values[static_cast<std::size_t>(i - 1)], want) << "step " << kstp << " user " << user;
      }
    }
  }
  // Two steps of two layers are four records, and nothing may follow them.
  EXPECT_FALSE(r.hfr_read_record());
}

TEST_F(GwfOcGridTest, ListRecordsThroughTheGridReadBackWithUserNodes) {
  BudgetTermType t;
  const std::vector<std::string> aux = {"AREA"};
  t.budterm_initialize("GWF", "GWF", "LAK-1", "GWF", "GWF", 2, false, true, 1, aux);
  // Announces two entries, which are then filled in order.
  t.budterm_reset(2);
  t.budterm_update_term(1, 5, -1.25, std::vector<double>{3.0});  // reduced 5 is user 6
  t.budterm_update_term(1, 4, 2.5, std::vector<double>{4.0});
  const int u = open_out("lak.cbc");
  *tdis().KSTP = *tdis().KPER = 1;
  t.budterm_save_flows(dis.get(), u, 1, 1, 1.0, 1.0, 1.0, 0);
  unit_close(u);
  BudgetFileReaderType r;
  r.unit = open_in("lak.cbc");
  ASSERT_TRUE(r.bfr_read_record());
  EXPECT_EQ(r.method, 6);
  EXPECT_EQ(r.source_nodes, (std::vector<int>{1, 1}));
  EXPECT_EQ(r.target_nodes, (std::vector<int>{6, 4}));
  EXPECT_EQ(r.flows, (std::vector<double>{-1.25, 2.5}));
  // The first index is the auxiliary column and the second the entry, so this is the area given
  // with the second flow.
  EXPECT_EQ(r.aux(1, 2), 4.0);
  BudgetTermType back;
  // Asks for the target numbers to be turned back into reduced ones: 6 becomes 5 again, and 4
  // stays 4 because it lies before the removed cell.
  back.convert_id2 = true;
  back.budterm_fill_from_bfr(r, dis.get());
  EXPECT_EQ(back.target_ids, (std::vector<int>{5, 4}));
}

}  // namespace
}  // namespace qv
