#pragma once
// Support of the end-to-end cases: a case folder copied into a temporary folder, a whole run
// through the run driver in-process, the binary head and budget files read back through the
// program's own readers, and the few input arrays the checks need.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "test_support.hpp"

namespace qv::test {

// What one run left: its exit status, the simulation listing and what went to the screen.
struct RunResult {
  int status = -1;
  std::string listing;
  std::string screen;
  // The run ended on a floating-point trap (run_as_program only).
  bool trapped = false;
  // Heads in memory at the end of the last time step, by model name (user node order), filled
  // only by run_keeping_heads.
  std::map<std::string, std::vector<double>> heads;
};

// One record of a head file: a layer of NCOL x NROW values (column fastest).
struct HeadRecord {
  int kstp = 0, kper = 0, layer = 0;
  double pertim = 0.0, totim = 0.0;
  std::vector<double> values;
};

// One budget term of one time step: the flows of its entries (positive into the model) and the
// nodes they belong to.
struct BudgetTerm {
  std::string text;
  int method = 0;
  std::vector<int> nodes;
  std::vector<int> nodes2;
  std::vector<double> flows;
  int aux_count = 0;
  std::vector<double> aux;  // aux_count values per entry, entry after entry
  double in() const;
  double out() const;  // magnitude
};

struct BudgetStep {
  int kstp = 0, kper = 0;
  double totim = 0.0, delt = 0.0;
  std::vector<BudgetTerm> terms;
  std::vector<double> flowja;  // the model's own FLOW-JA-FACE record, when saved
  // The term with this text (first of them); nullptr when the step has none.
  const BudgetTerm* find(const std::string& text) const;
  // Inflow and outflow over every term that crosses the model's boundary (everything but the
  // model's own face flows and a package's auxiliary values, which are not flows), and the
  // percent discrepancy 100 (in - out) / ((in + out) / 2).
  double total_in() const;
  double total_out() const;
  double percent_discrepancy() const;
  // |in - out| / ((in + out) / 2), 0 for a step without flow.
  double relative_discrepancy() const;
};

// A figure for the test report (the XML properties), in full precision.
std::string figure(double v);

// Expects every step of a budget (a model's, a transport model's or an advanced package's own)
// to close to `relative`: |in - out| against (in + out) / 2, or against a millionth of the
// largest such figure of the file when that is more. Records the worst step's figure under `what`.
void expect_budget_closes(const std::vector<BudgetStep>& steps, const std::string& what, double relative = 1e-8);

class ModelCase : public CleanRun {
 protected:
  TempDir dir;

  // The runs use the program's own creation tables, whatever a test before put in them.
  void SetUp() override;

  // Copies tests/models/<name> into the temporary folder.
  void copy_case(const std::string& name);
  // Replaces the first occurrence of `from` in a copied file; fails the test when it is absent.
  void edit(const std::string& file, const std::string& from, const std::string& to);
  // A whole run of qvsim.nam through run_main.
  RunResult run();
  // The same run with the program's floating-point traps on, as the qvsim command runs it.
  RunResult run_as_program();
  // The same run through the run driver's stretches, keeping each model's heads from memory
  // just before the final phase.
  RunResult run_keeping_heads();

  std::vector<HeadRecord> read_heads(const std::string& file);
  std::vector<BudgetStep> read_budget(const std::string& file);
  // Reads a budget file and expects every step of it to close (expect_budget_closes).
  void expect_budget_file_closes(const std::string& file, double relative = 1e-8);
  std::string read_text(const std::string& file) const { return dir.read(file); }
};

// A case folder that a table row's set-up edits: a case copied, texts changed, files written,
// and a first run whose files a later run reads.
class CaseFolder : public ModelCase {
 public:
  void base(const char* name) { copy_case(name); }
  void change(const char* file, const std::string& from, const std::string& to) { edit(file, from, to); }
  void put(const char* file, const std::string& text) { dir.write(file, text); }
  std::string text(const char* file) const { return read_text(file); }
  const std::filesystem::path& path() const { return dir.path(); }
  // A run that has to end normally, for a later run on the files it wrote.
  void first_run() {
    const RunResult r = run();
    ASSERT_EQ(r.status, 0) << r.listing;
  }
};

// A row of a table of whole runs checked by their whole error report: the set-up of the case
// folder, the report expected, in order ({} for a valid run), and the file its unit error names.
struct ErrorReportCase {
  const char* label;
  std::function<void(CaseFolder&)> setup;
  std::vector<std::string> errors;
  const char* file;
};

// The fixture of such a table: check_row runs the row's set-up, then the run, and checks the
// report (expect_whole_error_report).
class ErrorReportTable : public CaseFolder, public ::testing::WithParamInterface<ErrorReportCase> {
 protected:
  void check_row();
};

// The listing wraps long messages: texts are compared with every run of blanks and line ends
// taken as one blank.
std::string listing_words(const std::string& text);

// A part of the program a case needs that is not built yet, as the run reported it ("" when
// the run got past creation of every model, exchange and solution).
std::string unbuilt_part(const RunResult& r);

// The listing from its ERROR REPORT on, each wrapped message on one line (the report's
// continuation lines joined with one blank); "" when the listing has no error report.
std::string error_report(const std::string& listing);

// The run's whole error report, on the screen and in the listing, is exactly the messages
// `errors` in order and then the unit error naming `file`, with status 2; with no `errors`
// the run ends normally without a report.
void expect_whole_error_report(const RunResult& r, const std::vector<std::string>& errors, const std::string& file);

// Values of one array of an input file: the line after its keyword line is a CONSTANT or an
// INTERNAL control record; `n` values are returned.
std::vector<double> read_input_array(const std::filesystem::path& file, const std::string& keyword, int n);

// The integer after a keyword of an input file (a grid dimension such as NCOL); 0 when absent.
int read_input_dimension(const std::filesystem::path& file, const std::string& keyword);

// The simulation name file of the transport model "tran" (tran.nam, tran.ims) run alone, as on the
// files an earlier flow run saved.
inline constexpr const char* kTransportAloneSim =
    "BEGIN TIMING\n  TDIS6  sim.tdis\nEND TIMING\n\nBEGIN MODELS\n  GWT6  tran.nam  tran\nEND MODELS\n\n"
    "BEGIN EXCHANGES\nEND EXCHANGES\n\nBEGIN SOLUTIONGROUP 1\n  IMS6  tran.ims  tran\nEND SOLUTIONGROUP\n";

// Cell-centre coordinates (from 0 at the first edge) of a row of widths.
std::vector<double> cell_centres(const std::vector<double>& widths);

}  // namespace qv::test

// Skips the test while the run stops for a part of the program that has not landed yet.
#define QV_SKIP_IF_UNBUILT(result)                                              \
  do {                                                                          \
    const std::string qv_missing_ = ::qv::test::unbuilt_part(result);           \
    if (!qv_missing_.empty()) GTEST_SKIP() << "not built yet: " << qv_missing_; \
  } while (0)
