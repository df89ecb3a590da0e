/*
 * Runs cases of the program inside the test process and turns what they leave behind into plain
 * structures that tests can compare. A case folder is copied into the fixture's temporary folder,
 * edited there, and run; the listing and captured screen text go into a RunResult, while binary
 * heads and budgets are read back afterwards from the files the run wrote. The runs and the binary
 * readers share the program's global state, so they reset it when they finish. The remaining
 * functions check budget closure and error reports, and pull arrays and dimensions out of the
 * input files.
 */
#include "models/model_run.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <sstream>

#if defined(__SSE__) || defined(__x86_64__)
#include <xmmintrin.h>
#endif

#include "discretization/dis_base.hpp"
#include "model/gwf.hpp"
#include "model/numerical_model.hpp"
#include "output/budget_file_reader.hpp"
#include "output/head_file_reader.hpp"
#include "run/command_line.hpp"
#include "run/run_driver.hpp"
#include "run/sim_create.hpp"
#include "simulation/lists.hpp"
#include "simulation/tdis.hpp"
#include "utilities/file_units.hpp"
#include "utilities/sim_messages.hpp"
#include "utilities/stop_run.hpp"
#include "utilities/strings.hpp"
#include "utilities/version.hpp"

namespace qv::test {

namespace fs = std::filesystem;

double BudgetTerm::in() const {
  double s = 0.0;
  for (double q : flows)
    if (q > 0.0) s += q;
  return s;
}

// Subtracting the negative flows gives a magnitude: flows of 3, -1 and 2 have an in() of 5 and an
// out() of 1.
double BudgetTerm::out() const {
  double s = 0.0;
  for (double q : flows)
    if (q < 0.0) s -= q;
  return s;
}

// The pointer leads into `terms`, so it holds only while the step lives and its terms are not
// changed.
const BudgetTerm* BudgetStep::find(const std::string& text) const {
  for (const auto& t : terms)
    if (t.text == text) return &t;
  return nullptr;
}

namespace {

// Keeps auxiliary values out of the totals. The model's own face flows and the DATA- records need
// no test here, because read_budget never puts them among the terms.
bool is_flow(const BudgetTerm& t) {
  return t.text != "AUXILIARY";
}

}  // namespace

double BudgetStep::total_in() const {
  double s = 0.0;
  for (const auto& t : terms)
    if (is_flow(t)) s += t.in();
  return s;
}

double BudgetStep::total_out() const {
  double s = 0.0;
  for (const auto& t : terms)
    if (is_flow(t)) s += t.out();
  return s;
}

double BudgetStep::percent_discrepancy() const {
  const double in = total_in(), out = total_out();
  // The sign tells the side: 10 in and 9 out give 100 * 1 / 9.5, about 10.5, and the reverse gives
  // about -10.5. The guard avoids 0 / 0 in a step without flow.
  return in + out > 0.0 ? 100.0 * (in - out) / ((in + out) / 2.0) : 0.0;
}

double BudgetStep::relative_discrepancy() const {
  const double in = total_in(), out = total_out();
  return in + out > 0.0 ? std::fabs(in - out) / ((in + out) / 2.0) : 0.0;
}

std::string figure(double v) {
  std::ostringstream s;
  s << v;
  return s.str();
}

void expect_budget_closes(const std::vector<BudgetStep>& steps, const std::string& what, double relative) {
  // Without this an empty budget would pass, since the loops below would check nothing. The
  // assertion leaves only this function; the calling test goes on.
  ASSERT_FALSE(steps.empty()) << what << ": no budget saved";
  // A step whose flows are a millionth of the file's largest or less (a solute all but used up,
  // a front not arrived) is held to that millionth: below it the figures are round-off.
  double largest = 0.0;
  for (const auto& s : steps) largest = std::max(largest, (s.total_in() + s.total_out()) / 2.0);
  double worst = 0.0;
  for (const auto& s : steps) {
    const double in = s.total_in(), out = s.total_out();
    // With a largest figure of 1000 the floor is 0.001, so a step with 0.0001 in and nothing out
    // is scored 0.0001 / 0.001 = 0.1 instead of 2.
    const double scale = std::max((in + out) / 2.0, 1e-6 * largest);
    const double d = scale > 0.0 ? std::fabs(in - out) / scale : 0.0;
    worst = std::max(worst, d);
    EXPECT_LE(d, relative) << what << " period " << s.kper << " step " << s.kstp << ": in " << in << ", out " << out;
  }
  std::string key = what + "_worst_relative_discrepancy";
  // The key becomes letters, digits and underscores, so that flow.cbc gives
  // flow_cbc_worst_relative_discrepancy. The cast is needed because isalnum is undefined for
  // negative char values.
  for (char& c : key)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  ::testing::Test::RecordProperty(key, figure(worst));
}

void ModelCase::SetUp() {
  CleanRun::SetUp();
  sim_factories_fill(sim_factories());
  gwf_package_factory_fill(gwf_package_factory());
}

void ModelCase::copy_case(const std::string& name) {
  const fs::path src = fs::path(QVSIM_TEST_MODELS_DIR) / name;
  ASSERT_TRUE(fs::is_directory(src)) << src;
  // Overwriting lets one test copy the same case several times, each copy undoing earlier edits to
  // the case's files. Files that are not part of the case stay in the folder.
  fs::copy(src, dir.path(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

// The changed text is written back at once, so a later edit of the same file searches the result
// of the earlier ones, and their order can matter.
void ModelCase::edit(const std::string& file, const std::string& from, const std::string& to) {
  std::string text = dir.read(file);
  const auto pos = text.find(from);
  ASSERT_NE(pos, std::string::npos) << "'" << from << "' not in " << file;
  text.replace(pos, from.size(), to);
  dir.write(file, text);
}

namespace {

// Heads of every numerical model, by user node (cells removed from the grid stay 0).
std::map<std::string, std::vector<double>> heads_in_memory() {
  std::map<std::string, std::vector<double>> out;
  const int n = model_list().list_count();
  for (int i = 1; i <= n; ++i) {
    auto* m = dynamic_cast<NumericalModelType*>(model_list().list_get_item(i));
    if (!m || !m->dis) continue;
    auto& h = out[trim(m->name)];
    // Sized by user nodes, not by the grid's reduced count, so that removed cells keep a place.
    h.assign(static_cast<std::size_t>(*m->dis->nodesuser), 0.0);
    // Model nodes are numbered from 1 without the removed cells. If user node 2 is removed, node 2
    // is user node 3 and its head goes to h[2], while h[1] stays 0.
    for (int node = 1; node <= *m->dis->nodes; ++node)
      h[static_cast<std::size_t>(m->dis->get_nodeuser(node) - 1)] = m->x(node);
  }
  return out;
}

// The files of the working folder, for messages.
std::string folder_files() {
  std::string s;
  for (const auto& e : fs::directory_iterator(fs::current_path())) s += e.path().filename().string() + " ";
  return s;
}

}  // namespace

const char* const kArgv[] = {"qvsim"};

RunResult ModelCase::run() {
  RunResult r;
  {
    // The inner block ends the capture before the listing is read, so the text has to be taken
    // from it inside the block.
    ScreenCapture screen;
    r.status = run_main(1, kArgv);
    r.screen = screen.str();
  }
  r.listing = dir.read("qvsim.lst");
  run_state_reset();
  return r;
}

RunResult ModelCase::run_as_program() {
  RunResult r;
  // The traps also flush subnormal numbers to zero; the tests after this one keep the
  // floating-point modes they started with.
#if defined(__SSE__) || defined(__x86_64__)
  const unsigned int csr = _mm_getcsr();
#endif
  {
    ScreenCapture screen;
    r.status = run_main_trapped(1, kArgv, r.trapped);
    r.screen = screen.str();
  }
#if defined(__SSE__) || defined(__x86_64__)
  _mm_setcsr(csr);
#endif
  r.listing = dir.read("qvsim.lst");
  run_state_reset();
  return r;
}

// Drives the time loop itself because the heads must be copied after the last step and before
// run_finalize. If the run stops before that copy, `heads` stays empty and the status comes from
// the stop.
RunResult ModelCase::run_keeping_heads() {
  RunResult r;
  {
    ScreenCapture screen;
    run_state_reset();
    set_command_line_text("qvsim");
    try {
      cli_read_arguments(1, kArgv);
      run_initialize();
      const auto& t = tdis();
      while (*t.TOTALSIMTIME > *t.TOTIM) {
        // A false return ends the loop but not the run: the heads are still taken and the final
        // phase still follows.
        if (!run_do_timestep()) break;
      }
      r.heads = heads_in_memory();
      run_finalize();
      r.status = 0;
    } catch (const StopRun& stop) {
      r.status = stop.process_status();
    }
    r.screen = screen.str();
  }
  r.listing = dir.read("qvsim.lst");
  run_state_reset();
  return r;
}

namespace {

// Opens a binary output file on a fresh unit and hands the unit to `read`, in a clean run state;
// a reader that stops the run fails the test with what it reported.
template <class Read>
void read_binary_file(const std::string& file, Read read) {
  ScreenCapture screen;
  run_state_reset();
  sim_init_messages();
  try {
    int u = 0;
    openfile(u, 0, file, "DATA(BINARY)", "UNFORMATTED", "STREAM", "OLD");
    read(u);
  } catch (const StopRun&) {
    // This failure is not fatal and the exception goes no further, so the state is still reset
    // below and the caller returns the records gathered before the stop.
    ADD_FAILURE() << "reading " << file << " stopped the run:\n" << screen.str() << "\nfiles: " << folder_files();
  }
  run_state_reset();
}

}  // namespace

std::vector<HeadRecord> ModelCase::read_heads(const std::string& file) {
  std::vector<HeadRecord> out;
  read_binary_file(file, [&](int u) {
    HeadFileReaderType r;
    r.hfr_initialize(u, 0);
    int in_step = 0;
    while (r.hfr_read_record()) {
      HeadRecord h;
      h.kstp = r.kstp;
      h.kper = r.kper;
      h.pertim = r.pertim;
      h.totim = r.totim;
      // The layer is worked out from the record's position: with 3 records per step, records 0 to
      // 5 give layers 1, 2, 3, 1, 2, 3. The lower bound of 1 keeps the remainder from dividing by
      // zero.
      h.layer = in_step % std::max(r.records_per_step, 1) + 1;
      h.values = r.values;
      out.push_back(std::move(h));
      ++in_step;
    }
    r.hfr_finalize();
  });
  return out;
}

std::vector<BudgetStep> ModelCase::read_budget(const std::string& file) {
  std::vector<BudgetStep> out;
  read_binary_file(file, [&](int u) {
    BudgetFileReaderType r;
    r.bfr_initialize(u, 0);
    while (r.bfr_read_record()) {
      // Records of one step are expected to follow each other. The period is compared too because
      // step numbers restart: (1,1), (1,1), (2,1), (1,2) as step and period make three steps. A
      // step is opened before its records are filtered, so it may end up without terms.
      if (out.empty() || out.back().kstp != r.kstp || out.back().kper != r.kper) {
        BudgetStep s;
        s.kstp = r.kstp;
        s.kper = r.kper;
        s.totim = r.totim;
        s.delt = r.delt;
        out.push_back(s);
      }
      auto& step = out.back();
      const std::string text = trim(r.text);
      // Both conditions count: a FLOW-JA-FACE record saved with another method goes on to become
      // an ordinary term.
      if (r.method == 1 && text == "FLOW-JA-FACE") {
        step.flowja = r.flowja;
        continue;
      }
      if (text.rfind("DATA-", 0) == 0) continue;  // saturations and discharges are not flows
      BudgetTerm t;
      t.text = text;
      t.method = r.method;
      t.nodes = r.source_nodes;
      t.nodes2 = r.target_nodes;
      t.flows = r.flows;
      t.aux_count = r.aux_count;
      t.aux = r.aux_values;
      step.terms.push_back(std::move(t));
    }
    r.bfr_finalize();
  });
  return out;
}

void ModelCase::expect_budget_file_closes(const std::string& file, double relative) {
  expect_budget_closes(read_budget(file), file, relative);
}

// The marks are tried in the order listed, whatever their order in the listing, and the text
// returned runs from the mark to the end of its line.
std::string unbuilt_part(const RunResult& r) {
  static const char* marks[] = {"Package type not available in this version of the program: ",
                                "UNKNOWN SOLUTIONGROUP ENTRY: ", "UNKNOWN SIMULATION EXCHANGES: "};
  for (const char* m : marks) {
    const auto p = r.listing.find(m);
    if (p == std::string::npos) continue;
    const auto e = r.listing.find('\n', p);
    return r.listing.substr(p, e == std::string::npos ? std::string::npos : e - p);
  }
  return "";
}

std::vector<double> read_input_array(const fs::path& file, const std::string& keyword, int n) {
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string first;
    if (!(words >> first) || upper(first) != upper(keyword)) continue;
    std::string control;
    std::getline(in, line);
    std::istringstream cr(line);
    cr >> control;
    std::vector<double> v;
    if (upper(control) == "CONSTANT") {
      double c = 0.0;
      cr >> c;
      v.assign(static_cast<std::size_t>(n), c);
      return v;
    }
    // Values are read across line ends until there are n of them or a word is not a number.
    double x = 0.0;
    while (static_cast<int>(v.size()) < n && in >> x) v.push_back(x);
    return v;
  }
  // The test fails, but n zeros are still returned so that a caller can index the result.
  ADD_FAILURE() << keyword << " not found in " << file;
  return std::vector<double>(static_cast<std::size_t>(n), 0.0);
}

std::string error_report(const std::string& listing) {
  // The text also matches inside UNIT ERROR REPORT:, so a listing with only that part is returned
  // from there.
  const auto at = listing.find("ERROR REPORT:");
  if (at == std::string::npos) return "";
  std::string report = listing.substr(at);
  // A line end followed by five blanks marks a continuation; these six characters become one
  // blank.
  for (auto p = report.find("\n     "); p != std::string::npos; p = report.find("\n     ", p))
    report.replace(p, 6, " ");
  return report;
}

void expect_whole_error_report(const RunResult& r, const std::vector<std::string>& errors, const std::string& file) {
  if (errors.empty()) {
    EXPECT_EQ(r.status, 0) << r.listing;
    EXPECT_EQ(error_report(r.listing), "") << r.listing;
    return;
  }
  EXPECT_EQ(r.status, 2) << r.listing;
  std::string expected = "ERROR REPORT:";
  // Messages are numbered from 1, so errors A and B give "ERROR REPORT: 1. A 2. B".
  for (std::size_t i = 0; i < errors.size(); ++i) expected += " " + std::to_string(i + 1) + ". " + errors[i];
  expected += " UNIT ERROR REPORT: 1. ERROR OCCURRED WHILE READING FILE '" + file + "'";
  expected = listing_words(expected);
  // listing_words leaves one blank for trailing white space, which has to go before the exact
  // comparison.
  std::string said = listing_words(error_report(r.listing));
  while (!said.empty() && said.back() == ' ') said.pop_back();
  EXPECT_EQ(said, expected) << r.listing;
  // The screen gives the same report.
  EXPECT_NE(listing_words(r.screen).find(expected), std::string::npos) << r.screen;
}

void ErrorReportTable::check_row() {
  const ErrorReportCase& c = GetParam();
  c.setup(*this);
  // A failed assertion in the set-up returns only from its own helper, so without this check the
  // run would start on a half-prepared folder.
  if (HasFatalFailure()) return;
  expect_whole_error_report(run(), c.errors, c.file);
}

// Searches word by word, so the keyword may stand anywhere in a line; the word after it must be an
// integer, or stoi throws.
int read_input_dimension(const fs::path& file, const std::string& keyword) {
  std::ifstream in(file);
  std::string w;
  while (in >> w)
    if (upper(w) == upper(keyword) && in >> w) return std::stoi(w);
  ADD_FAILURE() << keyword << " not found in " << file;
  return 0;
}

// Widths of 2 and 4 give centres 1 and 4, as the second cell starts at edge 2.
std::vector<double> cell_centres(const std::vector<double>& widths) {
  std::vector<double> c(widths.size());
  double edge = 0.0;
  for (std::size_t i = 0; i < widths.size(); ++i) {
    c[i] = edge + 0.5 * widths[i];
    edge += widths[i];
  }
  return c;
}

// Leading blanks vanish, but a trailing run leaves one. Only spaces and line ends count as blank;
// tabs are kept.
std::string listing_words(const std::string& text) {
  std::string out;
  for (char ch : text) {
    const bool blank = ch == ' ' || ch == '\n';
    if (blank && (out.empty() || out.back() == ' ')) continue;
    out += blank ? ' ' : ch;
  }
  return out;
}

}  // namespace qv::test
