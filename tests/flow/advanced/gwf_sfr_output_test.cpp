// The stream package's network checks, budget object, stage output, observations, list label
// and teardown.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "discretization/disv.hpp"
#include "flow/advanced/gwf_sfr.hpp"
#include "flow/advanced/sfr_fixture.hpp"
#include "utilities/unit_table.hpp"

namespace qv {
namespace {

using test::bnd_period;
using test::sfr_block;

// A reach line with the given geometry (length, slope, streambed top, thickness).
std::string reach(int rno, const std::string& cell, int ncon, double ustrf = 1.0, int ndv = 0,
                  const std::string& name = "", double length = 100.0, double slope = 1.0e-4, double top = 5.0,
                  double thick = 1.0) {
  // Width 10, bed conductivity 1.0e-3 and roughness 0.03 are fixed for all reaches. std::to_string
  // writes six decimals, which still holds the default slope of 1.0e-4 exactly as 0.000100. The
  // name goes last, as the reader takes what follows the diversion count as auxiliary values or a
  // boundname.
  return std::to_string(rno) + " " + cell + " " + std::to_string(length) + " 10.0 " + std::to_string(slope) + " " +
         std::to_string(top) + " " + std::to_string(thick) + " 1.0e-3 0.03 " + std::to_string(ncon) + " " +
         std::to_string(ustrf) + " " + std::to_string(ndv) + (name.empty() ? "" : " " + name) + "\n";
}

// Shared base of the stream tests: make_chain writes a simple network and start brings it to the
// first time step.
class SfrOutput : public test::SfrFixture {
 protected:
  // Reaches 1..n in a chain without cells.
  void make_chain(int n, const std::string& options = "", const std::string& rest = "",
                  const std::vector<std::string>& names = {}) {
    std::string pd, cd;
    for (int i = 1; i <= n; ++i) {
      // The end reaches have one neighbour and the inner ones two; the count has to agree with the
      // entries written in cd.
      const int ncon = (i > 1 ? 1 : 0) + (i < n ? 1 : 0);
      pd += reach(i, "NONE", ncon, 1.0, 0, names.empty() ? std::string() : names[static_cast<std::size_t>(i - 1)]);
      // A negative number marks a downstream neighbour and a positive one an upstream neighbour.
      // For n = 3 the lines are "1 -2", "2 1 -3" and "3 2".
      cd += std::to_string(i) + (i > 1 ? " " + std::to_string(i - 1) : "") +
            (i < n ? " -" + std::to_string(i + 1) : "") + "\n";
    }
    make_sfr(options, n, pd, cd, rest);
  }
  // The period comes first because it reads the stresses that the step then uses.
  void start() {
    period(1);
    step(1.0);
  }
};

// ---- network checks -------------------------------------------------------------------------

struct CheckCase {
  // Also the suffix of the test's name, so it must be unique and made of letters, digits or
  // underscores.
  const char* name;
  std::string packagedata;
  std::string connections;
  std::string rest;
  std::vector<std::string> expected;  // the errors, in order, that must all be stored
  std::string absent;                 // an error that must not be stored
};

// Each case gives a network that is read in full but breaks one of the rules for reaches,
// connections or diversions.
class SfrCheck : public SfrOutput, public ::testing::WithParamInterface<CheckCase> {};

TEST_P(SfrCheck, StopsWithTheErrors) {
  const CheckCase& c = GetParam();
  grid(3);
  // reach() ends every row with one newline, so the number of newlines is the number of reaches.
  const int count = static_cast<int>(std::count(c.packagedata.begin(), c.packagedata.end(), '\n'));
  EXPECT_EQ(stops([&] { make_sfr("", count, c.packagedata, c.connections, c.rest); }), 2);
  const auto errs = errors();
  std::size_t at = 0;
  for (const std::string& e : c.expected) {
    // The search goes on after the last match, so the expected errors must appear in the given
    // order, while other errors may lie between them.
    std::size_t k = at;
    while (k < errs.size() && errs[k].find(e) == std::string::npos) ++k;
    ASSERT_LT(k, errs.size()) << "missing or out of order: " << e;
    at = k + 1;
  }
  if (!c.absent.empty()) {
    // Guards against a follow-up error: in the NotReciprocal case the missing back link must be
    // reported without a complaint about the downstream reach as well.
    EXPECT_FALSE(has_error(c.absent));
  }
  EXPECT_FALSE(unit_errors().empty());
}

// The cases isolate one rule each. In BedBottomAtCellBottom the bed bottom is 1 - 1 = 0, equal to
// the cell bottom, and equality is already an error. BothUpstream has no negative number, so
// neither reach sends water to the other, and BothDownstream has two, so each claims to feed the
// other. In DiversionAgainstTheFlow reach 1 lists reach 2 as its upstream neighbour and then tries
// to divert water to it.
INSTANTIATE_TEST_SUITE_P(
    Cases, SfrCheck,
    ::testing::Values(
        CheckCase{"LengthAndSlope",
                  reach(1, "NONE", 1) + reach(2, "NONE", 2) + reach(3, "NONE", 1, 1.0, 0, "", 0.0, -0.001),
                  "1 -2\n2 1 -3\n3 2\n",
                  "",
                  {"Reach     3 length must be greater than 0.0.", "Reach     3 slope must be greater than 0.0."},
                  ""},
        CheckCase{"BedBottomAtCellBottom",
                  reach(1, "1 1 1", 0, 1.0, 0, "", 100.0, 1.0e-4, 1.0, 1.0),
                  "1\n",
                  "",
                  {"Reach     1 bed bottom (rtp-rbth =    0.0000) must be greater than the bottom of cell ((1,1,1)=    "
                   "0.0000)."},
                  ""},
        CheckCase{"ThicknessOfZero",
                  reach(1, "1 1 1", 0, 1.0, 0, "", 100.0, 1.0e-4, 5.0, 0.0),
                  "1\n",
                  "",
                  {"Reach     1 streambed thickness must be greater than 0.0."},
                  ""},
        CheckCase{"NotReciprocal",
                  reach(1, "NONE", 1) + reach(2, "NONE", 0),
                  "1 -2\n2\n",
                  "",
                  {"Reach     1 is connected to reach     2 but reach     2 is not connected to reach     1."},
                  "downstream connected reach"},
        CheckCase{"BothUpstream",
                  reach(1, "NONE", 1) + reach(2, "NONE", 1),
                  "1 2\n2 1\n",
                  "",
                  {"Reach     1 is connected to reach     2 but streamflow from reach     1 to reach     2 is not "
                   "permitted.",
                   "Reach     2 is connected to reach     1 but streamflow from reach     2 to reach     1 is not "
                   "permitted."},
                  ""},
        CheckCase{"BothDownstream",
                  reach(1, "NONE", 1) + reach(2, "NONE", 1),
                  "1 -2\n2 -1\n",
                  "",
                  {"Reach     1 downstream connected reach is reach     2 but reach     1 is not the upstream "
                   "connected reach for reach     2.",
                   "Reach     2 downstream connected reach is reach     1"},
                  ""},
        CheckCase{"DiversionAgainstTheFlow",
                  reach(1, "NONE", 1, 1.0, 1) + reach(2, "NONE", 1, 1.0),
                  "1 2\n2 -1\n",
                  sfr_block("DIVERSIONS", "1 1 2 UPTO\n"),
                  {"Reach     1 is not a upstream reach for reach     2 as a result diversion     1 from reach     1 "
                   "to reach     2 is not possible. Check reach connectivity."},
                  ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SfrOutput, DiversionTargetOutOfRangeStopsWhileReading) {
  grid(3);
  std::string pd = reach(1, "NONE", 1, 1.0, 1), cd = "1 -2\n";
  for (int i = 2; i <= 10; ++i) {
    // Just reaches 1 and 2 are joined; the others stand alone and serve to make the upper limit in
    // the message 10.
    pd += reach(i, "NONE", i == 2 ? 1 : 0);
    cd += i == 2 ? "2 1\n" : std::to_string(i) + "\n";
  }
  // The target 0 lies just below the valid range of 1 to 10.
  EXPECT_EQ(stops([&] { make_sfr("", 10, pd, cd, sfr_block("DIVERSIONS", "1 1 0 UPTO\n")); }), 2);
  EXPECT_TRUE(has_error("Diversion target reach number should be between 1 and 10."));
  // The run stopped before the reach checks.
  EXPECT_EQ(pkg->nodelist.size(), 0);
}

TEST_F(SfrOutput, UndefinedDiversionTarget) {
  grid(3);
  // Reach 4 feeds reach 3 and, by a diversion, reach 5. The upstream fractions of the two are 1.0
  // and 0.0, so they add up to one.
  make_sfr("", 5,
           reach(1, "NONE", 0) + reach(2, "NONE", 0) + reach(3, "NONE", 1) + reach(4, "NONE", 2, 1.0, 1) +
               reach(5, "NONE", 1, 0.0),
           "1\n2\n3 4\n4 -3 -5\n5 4\n", sfr_block("DIVERSIONS", "4 1 5 UPTO\n"));
  ASSERT_TRUE(errors().empty());
  // The target is cleared after reading, because a 0 in the input would already stop the reader.
  // The check is then called again by itself.
  sfr().divreach(1) = 0;
  sfr().sfr_check_diversions();
  // Compares the whole list, which works because the assertion above made sure that no error was
  // stored before.
  EXPECT_EQ(errors(), std::vector<std::string>{"Diversion 1 of reach 4 is invalid or has not been defined."});
}

TEST_F(SfrOutput, PrintInputWritesTheStaticTables) {
  grid(3);
  make_sfr("  PRINT_INPUT\n", 5,
           reach(1, "1 1 1", 0) + reach(2, "NONE", 0) + reach(3, "NONE", 1) + reach(4, "NONE", 2, 1.0, 1) +
               reach(5, "NONE", 1, 0.0),
           "1\n2\n3 4\n4 -3 -5\n5 4\n",
           sfr_block("DIVERSIONS", "4 1 5 UPTO\n") + bnd_period(1, "4 INFLOW 2.0\n4 DIVERSION 1 1.0\n"));
  // The period must have started before the listing is searched, since one of the titles is that
  // of the data for period 1.
  start();
  EXPECT_TRUE(errors().empty());
  const auto lines = listing();
  for (const std::string title :
       {"SFR PACKAGE (SFR-1) STATIC REACH DATA", "SFR PACKAGE (SFR-1) STATIC REACH CONNECTION DATA",
        "SFR PACKAGE (SFR-1) STATIC UPSTREAM REACH CONNECTION DATA",
        "SFR PACKAGE (SFR-1) STATIC DOWNSTREAM REACH CONNECTION DATA", "SFR PACKAGE (SFR-1) REACH DIVERSION DATA",
        "SFR PACKAGE (SFR-1) DATA FOR PERIOD      1", "SFR PACKAGE (SFR-1) CONNECTED REACH UPSTREAM FRACTION DATA"}) {
    EXPECT_NE(std::find_if(lines.begin(), lines.end(),
                           [&](const std::string& l) { return l.find(title) != std::string::npos; }),
              lines.end())
        << title;
  }
}

// ---- flows and budget object ----------------------------------------------------------------

TEST_F(SfrOutput, BudgetObjectTerms) {
  grid(3);
  // Reach 1 lies in a cell and feeds reach 2, which has none, so the terms can be checked with and
  // without a link to the groundwater model.
  make_sfr("", 2, reach(1, "1 1 1", 1) + reach(2, "NONE", 1), "1 -2\n2 1\n",
           bnd_period(1, "1 INFLOW 3.3333333333333335\n"));
  ASSERT_EQ(sfr().budobj->terms.size(), 8u);
  std::vector<std::string> names;
  for (const auto& t : sfr().budobj->terms) names.push_back(trim(t.term_text));
  EXPECT_EQ(names, (std::vector<std::string>{"FLOW-JA-FACE", "GWF", "RAINFALL", "EVAPORATION", "RUNOFF", "EXT-INFLOW",
                                             "EXT-OUTFLOW", "STORAGE"}));
  // The bed bottom is at 5 - 1 = 4, so a cell head of 3 lies below it and the loss of the reach no
  // longer depends on that head.
  x_[0] = 3.0;
  start();
  fill();
  flows();
  const auto& fja = sfr().budobj->terms[0];
  // One link between two reaches gives two entries, one seen from each end.
  ASSERT_EQ(fja.entry_count, 2);
  EXPECT_EQ(fja.flows[0], -fja.flows[1]);
  // Entry 0 is the link as seen by reach 1, where the water leaves, and entry 1 as seen by reach
  // 2, where the same water arrives as a positive flow.
  EXPECT_NEAR(fja.flows[1], sfr().dsflow(1), 1e-12);
  const auto& gwf = sfr().budobj->terms[1];
  ASSERT_EQ(gwf.entry_count, 1);  // reach 2 has no cell
  EXPECT_EQ(gwf.target_ids[0], 1);
  // The budget object counts from the side of the reach, hence the opposite sign to gwflow.
  EXPECT_NEAR(gwf.flows[0], -sfr().gwflow(1), 1e-12);
  const auto& sto = sfr().budobj->terms[7];
  EXPECT_EQ(sto.flows[0], 0.0);
  // The storage flow is zero, but the term carries the water volume of the reach: depth times
  // width 10 times length 100.
  EXPECT_NEAR(sto.aux_values[0], sfr().depth(1) * 10.0 * 100.0, 1e-9);
  // A reach with downstream reaches passes its outflow on; the last one lets it leave.
  EXPECT_EQ(sfr().qextoutflow(1), 0.0);
  EXPECT_EQ(sfr().qoutflow(1), -sfr().dsflow(1));
  EXPECT_EQ(sfr().qoutflow(2), 0.0);
  EXPECT_EQ(sfr().qextoutflow(2), -sfr().dsflow(2));
  // The package balance closes.
  double sum = 0.0;
  // Starts at term 1, since the flows between reaches in term 0 cancel each other and are no gain
  // or loss of the network.
  for (std::size_t t = 1; t < sfr().budobj->terms.size(); ++t)
    for (int k = 0; k < sfr().budobj->terms[t].entry_count; ++k) sum += sfr().budobj->terms[t].flows[k];
  EXPECT_NEAR(sum, 0.0, 1e-8);
  // The model sees the reach's fixed loss.
  EXPECT_NEAR(pkg->simvals(1), sfr().gwflow(1), 1e-12);
}

TEST_F(SfrOutput, AuxiliaryAndMoverTerms) {
  grid(3);
  // The reach's PACKAGEDATA row ends with its auxiliary value (in the place of a name).
  make_chain(1, "  AUXILIARY conc\n  MOVER\n", bnd_period(1, "1 INFLOW 10.0\n1 AUXILIARY conc 2.5\n"), {"0.0"});
  // The eight basic terms, two for the mover and one for the auxiliary variable.
  ASSERT_EQ(sfr().budobj->terms.size(), 11u);
  EXPECT_EQ(trim(sfr().budobj->terms[8].term_text), "FROM-MVR");
  EXPECT_EQ(trim(sfr().budobj->terms[9].term_text), "TO-MVR");
  EXPECT_EQ(trim(sfr().budobj->terms[10].term_text), "AUXILIARY");
  start();
  fill();
  // Plays the part of the mover. It must be set before flows, which takes this water off the
  // outflow that leaves the network.
  sfr().mover_buffers->qtomvr(1) = 4.0;
  flows();
  // The water the mover took does not leave the network.
  EXPECT_DOUBLE_EQ(sfr().qextoutflow(1), -10.0 + 4.0);
  EXPECT_DOUBLE_EQ(sfr().budobj->terms[6].flows[0], -10.0 + 4.0);
  EXPECT_DOUBLE_EQ(sfr().budobj->terms[9].flows[0], -4.0);
  // The value 2.5 comes from the period block and replaces the 0.0 of the PACKAGEDATA row.
  EXPECT_DOUBLE_EQ(sfr().budobj->terms[10].aux_values[0], 2.5);
}

// ---- stage output ---------------------------------------------------------------------------

TEST_F(SfrOutput, StageRecordAndTable) {
  grid(3);
  make_sfr("  STAGE FILEOUT s.bin\n  PRINT_STAGE\n", 3,
           reach(1, "1 1 1", 1) + reach(2, "NONE", 2) + reach(3, "NONE", 1), "1 -2\n2 1 -3\n3 2\n",
           bnd_period(1, "1 INFLOW 5.0\n3 STATUS INACTIVE\n"));
  start();
  // Depths and stages are set by hand to get one reach of each kind: reach 1 holds water, reach 2
  // is dry and reach 3 is inactive.
  sfr().depth(1) = 0.5;
  sfr().stage(1) = 5.5;
  sfr().depth(2) = 0.0;
  sfr().stage(2) = 5.0;
  sfr().depth(3) = 1.0;
  sfr().stage(3) = 6.0;
  pkg->bnd_ot_dv(1, 1);
  // The record has to reach the disk before the file is read back.
  unit_flush(*sfr().istageout);
  const std::string bytes = dir.read("s.bin");
  // The header takes 24 bytes of times and step numbers, 16 of text and 12 for three integers, 52
  // in all; then comes one double per reach.
  ASSERT_EQ(bytes.size(), 52u + 3u * 8u);
  EXPECT_EQ(bytes.substr(24, 16), "           STAGE");
  int dims[3];
  // Copied rather than read through a cast pointer, since the bytes of a string need not be
  // aligned for an int or a double.
  std::memcpy(dims, bytes.data() + 40, sizeof dims);
  EXPECT_EQ(dims[0], 3);
  EXPECT_EQ(dims[1], 1);
  EXPECT_EQ(dims[2], 1);
  double v[3];
  std::memcpy(v, bytes.data() + 52, sizeof v);
  EXPECT_EQ(v[0], 5.5);
  // A depth of zero is written as -1e30 although the stage is set to 5.
  EXPECT_EQ(v[1], -1.0e30);
  // The inactive status decides here: the depth of 1 and the stage of 6 are not written.
  EXPECT_EQ(v[2], 1.0e30);
  const auto lines = listing();
  bool none_row = false;
  // A reach without a cell is printed with NONE for the cell and dashes for the values that need
  // one.
  for (const std::string& l : lines)
    if (l.find("NONE") != std::string::npos && l.find("--") != std::string::npos) none_row = true;
  EXPECT_TRUE(none_row);
  EXPECT_NE(std::find_if(lines.begin(), lines.end(),
                         [](const std::string& l) {
                           return l.find("SFR PACKAGE (SFR-1) STAGES FOR EACH CONTROL VOLUME") != std::string::npos;
                         }),
            lines.end());
}

// ---- observations ---------------------------------------------------------------------------

class SfrObs : public SfrOutput {
 protected:
  void make_obs(const std::string& obs_lines, const std::string& options = "  BOUNDNAMES\n") {
    grid(3);
    // The file must exist before the package is made, because the option OBS6 FILEIN names it.
    dir.write("sfr.obs", "BEGIN CONTINUOUS FILEOUT sfr.csv\n" + obs_lines + "END CONTINUOUS\n");
    make_chain(4, options + "  OBS6 FILEIN sfr.obs\n", bnd_period(1, "1 INFLOW 2.0\n1 RAINFALL 0.001\n"),
               {"grp", "GRP", "Grp", "upper"});
  }
  // i counts from 1 in the order of the observation lines.
  double value(int i) { return pkg->obs->obs_get_item(i)->step_value; }
};

TEST_F(SfrObs, BoundaryNamesSumAndSelect) {
  // Names are compared without regard to case: grp, GRP and Grp are one group of three reaches,
  // and UPPER finds the reach named upper.
  make_obs("  a inflow grp\n  b stage UPPER\n  c rainfall 1\n  d to-mvr grp\n  e ext-inflow 1\n");
  start();
  fill();
  flows();
  pkg->bnd_bd_obs();
  EXPECT_EQ(pkg->obs->obs_get_item(1)->index_count, 3);
  // A flow observed by name is the sum over its reaches.
  EXPECT_DOUBLE_EQ(value(1), sfr().usflow(1) + sfr().usflow(2) + sfr().usflow(3));
  EXPECT_GT(value(1), 0.0);
  EXPECT_DOUBLE_EQ(value(2), sfr().stage(4));
  EXPECT_DOUBLE_EQ(value(3), 0.001);  // the rate per unit area
  // There is no MOVER option, so the value stays at 3e30, the mark for no data.
  EXPECT_EQ(value(4), 3.0e30);
  EXPECT_EQ(value(5), 2.0);
}

// A stage cannot be summed over the three reaches of the group, so the name has to stand for one
// reach.
TEST_F(SfrObs, StageOfSeveralReachesIsAnError) {
  make_obs("  a stage grp\n");
  EXPECT_EQ(stops([&] { period(1); }), 2);
  EXPECT_TRUE(has_error("STAGE for observation A  must be assigned to a reach with a unique boundname."));
}

TEST_F(SfrObs, ReachNumberOutOfRangeOnce) {
  make_obs("  a inflow 5\n");
  EXPECT_EQ(stops([&] { period(1); }), 2);
  // Counts exact matches to make sure the message is stored once and not repeated.
  int n = 0;
  for (const std::string& e : errors())
    if (e == "INFLOW reach must be greater than 0 and less than or equal to 4 (specified value is 5)") ++n;
  EXPECT_EQ(n, 1);
}

TEST_F(SfrObs, NameWithoutBoundaryNamesIsInvalid) {
  // The PACKAGEDATA rows still end with names, but without BOUNDNAMES they are not kept, so GRP
  // matches nothing.
  make_obs("  a inflow grp\n", "");
  EXPECT_EQ(stops([&] { period(1); }), 2);
  EXPECT_TRUE(has_error("Boundary \"GRP\" for observation \"A\" is invalid in package \"SFR-1\""));
}

// ---- list label and teardown ----------------------------------------------------------------

TEST_F(SfrOutput, ListLabelOfAStructuredGrid) {
  grid(3);
  // BOUNDNAMES is set so that the label gets its last column.
  make_chain(1, "  BOUNDNAMES\n");
  EXPECT_EQ(*pkg->listlabel, "SFR NO.  LAYER    ROW    COL     STRESS RATE   BOUNDARY NAME");
}

TEST_F(SfrOutput, ListLabelOfAVertexGrid) {
  const int u = open_input("model.disv",
                           "BEGIN DIMENSIONS\n  NLAY 1\n  NCPL 1\n  NVERT 4\nEND DIMENSIONS\n"
                           "BEGIN GRIDDATA\n  TOP\n    CONSTANT 10.0\n  BOTM\n    CONSTANT 0.0\nEND GRIDDATA\n"
                           "BEGIN VERTICES\n  1 0.0 1.0\n  2 1.0 1.0\n  3 1.0 0.0\n  4 0.0 0.0\nEND VERTICES\n"
                           "BEGIN CELL2D\n  1 0.5 0.5 4 1 2 3 4\nEND CELL2D\n");
  disv_cr(dis, "GWF", u, LST);
  // The grid has to be loaded before the arrays below are sized, since nja is taken from it.
  dis->dis_df();
  ibound_.assign(1, 1);
  x_.assign(1, 5.0);
  xold_ = x_;
  flowja_.assign(static_cast<std::size_t>(*dis->nja), 0.0);
  Array1<int> ict;
  // ICELLTYPE is entered in the memory manager by hand, as this test builds its own grid instead
  // of calling grid().
  mem_allocate(ict, 1, "ICELLTYPE", "GWF/NPF");
  // On a vertex grid a cell is given by layer and cell number, two values instead of three.
  make_sfr("", 1, reach(1, "1 1", 0), "1\n");
  EXPECT_EQ(*pkg->listlabel, "SFR NO.  LAYER CELL2D     STRESS RATE");
  EXPECT_EQ(pkg->nodelist(1), 1);
}

TEST_F(SfrOutput, TeardownReleasesOnlyWhatExists) {
  grid(3);
  make_chain(2);
  // A chain has no diversions and no print options are set, so these parts were not created and
  // the teardown has to pass over them.
  EXPECT_TRUE(sfr().diversion_priority.empty());
  EXPECT_FALSE(sfr().stage_table);
  EXPECT_FALSE(sfr().convergence_table);
  pkg->bnd_da();
  EXPECT_FALSE(sfr().budobj);
  EXPECT_EQ(sfr().divreach.size(), 0);
  EXPECT_EQ(sfr().iprhed, nullptr);
  // Destroys the package after its teardown, which must not release anything a second time.
  pkg.reset();
}

TEST_F(SfrOutput, TeardownReleasesEveryReachArray) {
  grid(3);
  make_chain(2);
  // A copy, so that the lookups after the teardown do not depend on the package's own member.
  const std::string path = sfr().memoryPath;
  // A selection of integer and real arrays; the first loop proves that they exist, without which
  // the check after the teardown would show nothing.
  const char* names[] = {"IBOUNDPAK", "IGWFNODE", "NCONNREACH", "IA",     "IADIV",    "LENGTH",
                         "STAGE",     "USFLOW0",  "ROUGH",      "SSTAGE", "QOUTFLOW", "QEXTOUTFLOW"};
  for (const char* name : names) {
    MemoryType* mt = nullptr;
    bool found = false;
    mem_get_record(name, path, mt, found, false);
    ASSERT_TRUE(found) << name;
    EXPECT_NE(mt->storage(), nullptr) << name;
  }
  pkg->bnd_da();
  for (const char* name : names) {
    MemoryType* mt = nullptr;
    bool found = false;
    mem_get_record(name, path, mt, found, false);
    // A record may be gone or may remain without storage; both count as released.
    if (found) {
      EXPECT_EQ(mt->storage(), nullptr) << name;
    }
  }
  EXPECT_EQ(sfr().length.size(), 0);
  EXPECT_EQ(sfr().iboundpak.size(), 0);
  pkg.reset();
}

}  // namespace
}  // namespace qv
