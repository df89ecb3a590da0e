// Whole runs through the run driver with two flow models joined by a GWF6-GWF6 exchange in one
// IMS6 solution: a confined domain split in two reproduces the heads of one model, the
// exchange's budget-file records and observations, ghost-node corrections with the linear
// method they allow, and the run-level errors of an exchange.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "output/budget_file_reader.hpp"
#include "output/head_file_reader.hpp"
#include "run/run_driver.hpp"
#include "test_support.hpp"
#include "utilities/file_units.hpp"
#include "utilities/strings.hpp"
#include "utilities/unit_table.hpp"

namespace qv {
namespace {

// Two rows of ncol cells of 10 x 10, 10 thick, confined, with the hydraulic conductivity k
// (row by row), constant heads in the given cells, heads and budgets saved.
struct ModelInput {
  std::string stem;
  int ncol = 4;
  int nrow = 2;
  std::vector<double> k;
  std::string chd_rows;  // "layer row column head" lines
  int nchd = 0;
  std::string extra_packages;
};

class GwfExchangeRun : public test::CleanRun {
 protected:
  test::TempDir dir;
  std::string screen;

  void write_model(const ModelInput& m) {
    const std::string s = m.stem;
    dir.write(s + ".dis", "BEGIN DIMENSIONS\n  NLAY 1\n  NROW " + itoa(m.nrow) + "\n  NCOL " + itoa(m.ncol) +
                              "\nEND DIMENSIONS\nBEGIN GRIDDATA\n  DELR\n    CONSTANT 10.0\n  DELC\n    CONSTANT 10.0\n"
                              "  TOP\n    CONSTANT 10.0\n  BOTM\n    CONSTANT 0.0\nEND GRIDDATA\n");
    std::string kv;
    for (double v : m.k) kv += " " + std::to_string(v);
    dir.write(s + ".npf",
              "BEGIN GRIDDATA\n  ICELLTYPE\n    CONSTANT 0\n  K\n    INTERNAL\n   " + kv + "\nEND GRIDDATA\n");
    dir.write(s + ".ic", "BEGIN GRIDDATA\n  STRT\n    CONSTANT 8.0\nEND GRIDDATA\n");
    dir.write(s + ".chd", "BEGIN DIMENSIONS\n  MAXBOUND " + itoa(m.nchd) + "\nEND DIMENSIONS\nBEGIN PERIOD 1\n" +
                              m.chd_rows + "END PERIOD\n");
    dir.write(s + ".oc", "BEGIN OPTIONS\n  HEAD FILEOUT " + s + ".hds\n  BUDGET FILEOUT " + s +
                             ".cbc\nEND OPTIONS\nBEGIN PERIOD 1\n  SAVE HEAD ALL\n  SAVE BUDGET ALL\nEND PERIOD\n");
    dir.write(s + ".nam", "BEGIN OPTIONS\n  SAVE_FLOWS\nEND OPTIONS\nBEGIN PACKAGES\n  DIS6 " + s + ".dis\n  IC6 " + s +
                              ".ic\n  NPF6 " + s + ".npf\n  CHD6 " + s + ".chd\n  OC6 " + s + ".oc\n" +
                              m.extra_packages + "END PACKAGES\n");
  }

  // The simulation of the given models (and exchanges), all in one solution unless
  // solutions lists the model names of each.
  void write_simulation(const std::vector<std::string>& names, const std::string& exchanges,
                        const std::string& ims_linear = "", std::vector<std::string> solutions = {}) {
    dir.write("sim.tdis",
              "BEGIN DIMENSIONS\n  NPER 1\nEND DIMENSIONS\nBEGIN PERIODDATA\n  1.0 1 1.0\nEND PERIODDATA\n");
    const std::string ims =
        "BEGIN NONLINEAR\n  OUTER_DVCLOSE 1e-11\n  OUTER_MAXIMUM 100\nEND NONLINEAR\n"
        "BEGIN LINEAR\n  INNER_DVCLOSE 1e-12\n  INNER_RCLOSE 1e-10\n  INNER_MAXIMUM 200\n" +
        ims_linear + "END LINEAR\n";
    std::string models;
    for (const auto& n : names) models += "  GWF6 " + lower(n) + ".nam " + n + "\n";
    if (solutions.empty()) {
      std::string all;
      for (const auto& n : names) all += " " + n;
      solutions.push_back(all);
    }
    std::string group;
    for (std::size_t i = 0; i < solutions.size(); ++i) {
      const std::string file = "sim" + itoa(static_cast<long long>(i) + 1) + ".ims";
      dir.write(file, ims);
      group += "  IMS6 " + file + solutions[i] + "\n";
    }
    dir.write("qvsim.nam", "BEGIN TIMING\n  TDIS6 sim.tdis\nEND TIMING\nBEGIN MODELS\n" + models +
                               "END MODELS\nBEGIN EXCHANGES\n" + exchanges + "END EXCHANGES\nBEGIN SOLUTIONGROUP 1\n" +
                               group + "END SOLUTIONGROUP\n");
  }

  static std::string flat(const std::string& text) {
    std::string out;
    for (char c : text) {
      const bool blank = c == ' ' || c == '\n';
      if (blank && !out.empty() && out.back() == ' ') continue;
      out += blank ? ' ' : c;
    }
    return out;
  }

  int run() {
    test::ScreenCapture cap;
    const char* argv[] = {"qvsim"};
    const int status = run_main(1, argv);
    screen = cap.str();
    return status;
  }

  std::vector<double> heads(const std::string& file) {
    int u = 0;
    openfile(u, 0, file, "DATA(BINARY)", "UNFORMATTED", "STREAM", "OLD");
    HeadFileReaderType r;
    r.hfr_initialize(u, 0);
    std::vector<double> h;
    if (r.hfr_read_record()) h = r.values;
    r.hfr_finalize();
    return h;
  }

  // The list record of the given source package in a budget file: (own node, other node, flow).
  struct ListRecord {
    std::string text, source_model, source_package, target_model, target_package;
    std::vector<int> own, other;
    std::vector<double> flows;
  };
  ListRecord budget_record(const std::string& file, const std::string& package) {
    int u = 0;
    openfile(u, 0, file, "DATA(BINARY)", "UNFORMATTED", "STREAM", "OLD");
    BudgetFileReaderType r;
    r.bfr_initialize(u, 0);
    ListRecord out;
    while (r.bfr_read_record()) {
      if (trim(r.source_package) != package) continue;
      out = {r.text,
             trim(r.source_model),
             trim(r.source_package),
             trim(r.target_model),
             trim(r.target_package),
             r.source_nodes,
             r.target_nodes,
             r.flows};
    }
    r.bfr_finalize();
    return out;
  }

  static constexpr const char* kSplitRows = "  1 1 2  1 1 1  1  5.0 5.0 10.0\n  1 2 2  1 2 1  1  5.0 5.0 10.0\n";

  // Model A (columns 1-2) and model B (columns 3-4) of the single model S of four columns.
  void write_split(const std::string& exchange_options, const std::string& rows = kSplitRows, int nexg = 2) {
    write_model({"a", 2, 2, {1, 2, 5, 6}, "  1 1 1 10.0\n  1 2 1 12.0\n", 2, ""});
    write_model({"b", 2, 2, {3, 4, 7, 8}, "  1 1 2 5.0\n  1 2 2 4.0\n", 2, ""});
    std::string s;
    if (!exchange_options.empty()) s += "BEGIN OPTIONS\n" + exchange_options + "END OPTIONS\n";
    dir.write("ab.exg", s + "BEGIN DIMENSIONS\n  NEXG " + itoa(nexg) + "\nEND DIMENSIONS\nBEGIN EXCHANGEDATA\n" + rows +
                            "END EXCHANGEDATA\n");
  }

  std::vector<double> single_model_heads() {
    write_model({"s", 4, 2, {1, 2, 3, 4, 5, 6, 7, 8}, "  1 1 1 10.0\n  1 2 1 12.0\n  1 1 4 5.0\n  1 2 4 4.0\n", 4, ""});
    write_simulation({"S"}, "");
    EXPECT_EQ(run(), 0) << screen;
    return heads("s.hds");
  }
};

TEST_F(GwfExchangeRun, SplitConfinedDomainReproducesTheSingleModelHeads) {
  const std::vector<double> single = single_model_heads();
  ASSERT_EQ(single.size(), 8u);
  run_state_reset();
  write_split("  SAVE_FLOWS\n  PRINT_FLOWS\n");
  write_simulation({"A", "B"}, "  GWF6-GWF6 ab.exg A B\n");
  ASSERT_EQ(run(), 0) << screen;
  const std::vector<double> a = heads("a.hds"), b = heads("b.hds");
  ASSERT_EQ(a.size(), 4u);
  ASSERT_EQ(b.size(), 4u);
  const std::vector<double> split = {a[0], a[1], b[0], b[1], a[2], a[3], b[2], b[3]};
  EXPECT_TRUE(test::near(single, split, 1e-10, 0.0));
  EXPECT_GT(single[1], 5.0);
  EXPECT_LT(single[1], 10.0);

  // Each budget file holds the exchange's record under its name, the own cell first, with
  // flows of opposite signs.
  const ListRecord ra = budget_record("a.cbc", "GWF-GWF_1");
  const ListRecord rb = budget_record("b.cbc", "GWF-GWF_1");
  EXPECT_EQ(ra.text, "    FLOW-JA-FACE");
  EXPECT_EQ(rb.text, "    FLOW-JA-FACE");
  EXPECT_EQ(ra.source_model, "A");
  EXPECT_EQ(ra.target_model, "B");
  EXPECT_EQ(ra.target_package, "GWF-GWF_1");
  EXPECT_EQ(rb.source_model, "B");
  EXPECT_EQ(rb.target_model, "A");
  EXPECT_EQ(ra.own, (std::vector<int>{2, 4}));
  EXPECT_EQ(ra.other, (std::vector<int>{1, 3}));
  EXPECT_EQ(rb.own, (std::vector<int>{1, 3}));
  EXPECT_EQ(rb.other, (std::vector<int>{2, 4}));
  ASSERT_EQ(ra.flows.size(), 2u);
  ASSERT_EQ(rb.flows.size(), 2u);
  for (int i = 0; i < 2; ++i) {
    EXPECT_LT(ra.flows[i], 0.0);  // water leaves A, whose heads are higher
    EXPECT_EQ(rb.flows[i], -ra.flows[i]);
  }
  // The flow across the face equals that of the single model's connection (1,1,2)-(1,1,3):
  // transmissivities 20 and 30, harmonic conductance 24.
  EXPECT_NEAR(ra.flows[0], 24.0 * (single[2] - single[1]), 1e-8);

  // The model listings show the exchange's rows in their budget and flow table.
  const auto la = test::split_lines(dir.read("a.lst"));
  EXPECT_TRUE(std::any_of(la.begin(), la.end(), [](const std::string& l) {
    return l.find("FLOW-JA-FACE") != std::string::npos && l.find("GWF-GWF_1") != std::string::npos;
  }));
  const auto sim = test::split_lines(dir.read("qvsim.lst"));
  EXPECT_NE(std::find(sim.begin(), sim.end(), " SUMMARY OF EXCHANGE RATES FOR EXCHANGE GWF-GWF_1 WITH ID 1"),
            sim.end());
}

TEST_F(GwfExchangeRun, ObservationsByNumberAndByBoundaryNameEqualTheExchangeFlows) {
  write_split("  SAVE_FLOWS\n  BOUNDNAMES\n  OBS6 FILEIN ab.obs\n",
              "  1 1 2  1 1 1  1  5.0 5.0 10.0 face\n  1 2 2  1 2 1  1  5.0 5.0 10.0 face\n");
  dir.write("ab.obs",
            "BEGIN OPTIONS\n  DIGITS 15\nEND OPTIONS\nBEGIN CONTINUOUS FILEOUT ab.obs.csv\n"
            "  first flow-ja-face 1\n  second flow-ja-face 2\n  both flow-ja-face face\nEND CONTINUOUS\n");
  write_simulation({"A", "B"}, "  GWF6-GWF6 ab.exg A B\n");
  ASSERT_EQ(run(), 0) << screen;
  const ListRecord ra = budget_record("a.cbc", "GWF-GWF_1");
  ASSERT_EQ(ra.flows.size(), 2u);
  const auto lines = test::split_lines(dir.read("ab.obs.csv"));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "time,FIRST,SECOND,BOTH");
  std::vector<double> v;
  std::string s = lines[1];
  for (std::size_t p; (p = s.find(',')) != std::string::npos;) {
    s = s.substr(p + 1);
    v.push_back(std::stod(s));
  }
  ASSERT_EQ(v.size(), 3u);
  EXPECT_NEAR(v[0], ra.flows[0], 1e-10 * std::fabs(ra.flows[0]));
  EXPECT_NEAR(v[1], ra.flows[1], 1e-10 * std::fabs(ra.flows[1]));
  EXPECT_NEAR(v[2], ra.flows[0] + ra.flows[1], 1e-10 * std::fabs(v[2]));
}

TEST_F(GwfExchangeRun, ModelsInDifferentSolutionsEndTheRunWithStatusTwo) {
  write_split("");
  write_simulation({"A", "B"}, "  GWF6-GWF6 ab.exg A B\n", "", {" A", " B"});
  EXPECT_EQ(run(), 2);
  // The report wraps long messages: compare with every run of blanks and line ends as one.
  EXPECT_NE(flat(screen).find(flat("ERROR.  TWO MODELS ARE CONNECTED IN A GWF EXCHANGE BUT THEY ARE IN DIFFERENT "
                                   "SOLUTIONS. GWF MODELS MUST BE IN SAME SOLUTION: A B")),
            std::string::npos)
      << screen;
  EXPECT_NE(screen.find("ERROR OCCURRED WHILE READING FILE 'ab.exg'"), std::string::npos);
}

// One row of three cells of conductance 10 between neighbours, heads 10 and 0 at the ends; the
// connection 2-3 is corrected from cell 1 with the weight 1/2. The balance of cell 2,
// 10 (h1 - h2) + 10 (h3 - h2) + 10 * 0.5 (h2 - h1) = 0, gives h2 = 10/3 and the corrected flow
// into cell 2 from cell 3 of -200/3.
constexpr double kGncHead = 10.0 / 3.0;
constexpr double kGncFlow = -200.0 / 3.0;

class GhostNodeRun : public GwfExchangeRun, public ::testing::WithParamInterface<std::pair<const char*, const char*>> {
 protected:
  // One model of three cells with the correction inside it.
  void single(const std::string& gnc_options) {
    write_model({"s", 3, 1, {1, 1, 1}, "  1 1 1 10.0\n  1 1 3 0.0\n", 2, "  GNC6 s.gnc\n"});
    dir.write("s.gnc", "BEGIN OPTIONS\n" + gnc_options +
                           "END OPTIONS\nBEGIN DIMENSIONS\n  NUMGNC 1\n  NUMALPHAJ 1\n"
                           "END DIMENSIONS\nBEGIN GNCDATA\n  1 1 2  1 1 3  1 1 1  0.5\nEND GNCDATA\n");
  }
  // The same cells as model A (cells 1, 2) and model B (cell 3) with the correction on the
  // exchange.
  void split(const std::string& gnc_options) {
    write_model({"a", 2, 1, {1, 1}, "  1 1 1 10.0\n", 1, ""});
    write_model({"b", 1, 1, {1}, "  1 1 1 0.0\n", 1, ""});
    dir.write("ab.exg",
              "BEGIN OPTIONS\n  SAVE_FLOWS\n  GNC6 FILEIN ab.gnc\nEND OPTIONS\nBEGIN DIMENSIONS\n  NEXG 1\n"
              "END DIMENSIONS\nBEGIN EXCHANGEDATA\n  1 1 2  1 1 1  1  5.0 5.0 10.0\nEND EXCHANGEDATA\n");
    dir.write("ab.gnc", "BEGIN OPTIONS\n" + gnc_options +
                            "END OPTIONS\nBEGIN DIMENSIONS\n  NUMGNC 1\n  NUMALPHAJ 1\n"
                            "END DIMENSIONS\nBEGIN GNCDATA\n  1 1 2  1 1 1  1 1 1  0.5\nEND GNCDATA\n");
    write_simulation({"A", "B"}, "  GWF6-GWF6 ab.exg A B\n", GetParam().second);
  }
};

TEST_P(GhostNodeRun, CorrectionInsideOneModelGivesTheKnownHead) {
  single(GetParam().first);
  write_simulation({"S"}, "", GetParam().second);
  ASSERT_EQ(run(), 0) << screen;
  const std::vector<double> h = heads("s.hds");
  ASSERT_EQ(h.size(), 3u);
  EXPECT_NEAR(h[1], kGncHead, 1e-9);
}

TEST_P(GhostNodeRun, CorrectionOnTheExchangeGivesTheKnownFlow) {
  split(GetParam().first);
  ASSERT_EQ(run(), 0) << screen;
  const std::vector<double> a = heads("a.hds");
  ASSERT_EQ(a.size(), 2u);
  EXPECT_NEAR(a[1], kGncHead, 1e-9);
  const ListRecord ra = budget_record("a.cbc", "GWF-GWF_1");
  const ListRecord rb = budget_record("b.cbc", "GWF-GWF_1");
  ASSERT_EQ(ra.flows.size(), 1u);
  ASSERT_EQ(rb.flows.size(), 1u);
  EXPECT_NEAR(ra.flows[0], kGncFlow, 1e-8);
  EXPECT_NEAR(rb.flows[0], -kGncFlow, 1e-8);
}

// An implicit correction with BICGSTAB; an explicit one with the default conjugate gradient.
INSTANTIATE_TEST_SUITE_P(Forms, GhostNodeRun,
                         ::testing::Values(std::pair{"", "  LINEAR_ACCELERATION BICGSTAB\n"},
                                           std::pair{"  EXPLICIT\n", ""}));

TEST_F(GwfExchangeRun, ImplicitCorrectionsAreRefusedWithConjugateGradient) {
  // The asymmetric model and the asymmetric exchange are each named.
  write_model({"a", 2, 1, {1, 1}, "  1 1 1 10.0\n", 1, "  GNC6 a.gnc\n"});
  dir.write("a.gnc", "BEGIN DIMENSIONS\n  NUMGNC 0\n  NUMALPHAJ 1\nEND DIMENSIONS\nBEGIN GNCDATA\nEND GNCDATA\n");
  write_model({"b", 1, 1, {1}, "  1 1 1 0.0\n", 1, ""});
  dir.write("ab.exg",
            "BEGIN OPTIONS\n  GNC6 FILEIN ab.gnc\nEND OPTIONS\nBEGIN DIMENSIONS\n  NEXG 1\nEND DIMENSIONS\n"
            "BEGIN EXCHANGEDATA\n  1 1 2  1 1 1  1  5.0 5.0 10.0\nEND EXCHANGEDATA\n");
  dir.write("ab.gnc",
            "BEGIN DIMENSIONS\n  NUMGNC 1\n  NUMALPHAJ 1\nEND DIMENSIONS\nBEGIN GNCDATA\n"
            "  1 1 2  1 1 1  1 1 1  0.5\nEND GNCDATA\n");
  write_simulation({"A", "B"}, "  GWF6-GWF6 ab.exg A B\n");
  EXPECT_EQ(run(), 2);
  const std::string f = flat(screen);
  EXPECT_NE(f.find(flat("MODEL **A** PRODUCES AN ASYMMETRIC COEFFICIENT MATRIX, BUT THE       CONJUGATE GRADIENT "
                        "METHOD WAS SELECTED. USE BICGSTAB INSTEAD.")),
            std::string::npos)
      << screen;
  EXPECT_NE(f.find(flat("EXCHANGE **GWF-GWF_1** PRODUCES AN ASYMMETRIC COEFFICIENT MATRIX")), std::string::npos);
}

}  // namespace
}  // namespace qv
