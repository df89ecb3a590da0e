// A time step that adaptive time stepping tries again: the attempt that stands starts from the
// whole state of the step's start (heads, cell status, every package's own unknowns, the
// transport model and its packages) and gives what a run that took that length first gives, and
// only that attempt adds to the cumulative budgets and writes the output files.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "boundary/gwf_mvr.hpp"
#include "flow/advanced/gwf_adv_package.hpp"
#include "model/gwf.hpp"
#include "models/model_run.hpp"
#include "run/command_line.hpp"
#include "run/run_driver.hpp"
#include "run/run_state.hpp"
#include "simulation/lists.hpp"
#include "simulation/tdis.hpp"
#include "transport/advanced/gwt_apt.hpp"
#include "transport/gwt.hpp"
#include "transport/gwt_ist.hpp"
#include "transport/gwt_mvt.hpp"
#include "utilities/memory/memory_manager.hpp"
#include "utilities/memory/memory_snapshot.hpp"
#include "utilities/stop_run.hpp"
#include "utilities/strings.hpp"
#include "utilities/version.hpp"

namespace qv {
namespace {

// One budget table: per entry cumulative in, cumulative out, rate in, rate out.
using Amounts = std::vector<std::array<double, 4>>;

// What the models hold at the end of one time step.
struct StepState {
  double delt = 0.0, totim = 0.0;
  // Every number registered under a model's or an exchange's memory paths, by address (the
  // models' rows of the solution vectors among them), and every text.
  std::map<std::string, std::vector<double>> numbers;
  std::map<std::string, std::vector<std::string>> texts;
  // Every budget table of the models: the model budgets, the advanced packages' own, the
  // mover's, the transport mover's, the immobile domain's.
  std::map<std::string, Amounts> budgets;
};

Amounts amounts_of(const BudgetType& b) {
  Amounts a;
  for (int i = 1; i < b.next_entry; ++i)
    a.push_back({b.cumulative_in(i), b.cumulative_out(i), b.rate_in(i), b.rate_out(i)});
  return a;
}

bool under(const std::string& path, const std::vector<std::string>& owners) {
  for (const auto& o : owners)
    if (path == o || path.rfind(o + "/", 0) == 0) return true;
  return false;
}

template <class V>
void put(std::vector<double>& out, const V& a) {
  for (int i = 0; i < a.size(); ++i) out.push_back(static_cast<double>(a.data()[i]));
}

StepState capture() {
  StepState s;
  s.delt = *tdis().DELT;
  s.totim = *tdis().TOTIM;
  std::vector<std::string> owners;
  for (int i = 1; i <= model_list().list_count(); ++i) {
    BaseModelType* m = model_list().list_get_item(i);
    owners.push_back(m->memoryPath);
    const std::string mname = trim(m->name);
    if (auto* nm = dynamic_cast<NumericalModelType*>(m)) s.budgets[mname] = amounts_of(nm->budget);
    auto add_package = [&](BndType& p) {
      const std::string key = mname + "/" + trim(p.packName);
      if (auto* adv = dynamic_cast<AdvancedPackageType*>(&p); adv && adv->budobj)
        s.budgets[key] = amounts_of(adv->budobj->budget);
      if (auto* apt = dynamic_cast<GwtAptType*>(&p); apt && apt->budobj)
        s.budgets[key] = amounts_of(apt->budobj->budget);
      if (auto* ist = dynamic_cast<GwtIstType*>(&p)) s.budgets[key] = amounts_of(ist->immobile_budget);
    };
    if (auto* gwf = dynamic_cast<GwfModelType*>(m)) {
      for (auto& p : gwf->packages) add_package(*p);
      if (gwf->mvr) s.budgets[mname + "/MVR"] = amounts_of(gwf->mvr->budget);
    }
    if (auto* gwt = dynamic_cast<GwtModelType*>(m)) {
      for (auto& p : gwt->packages) add_package(*p);
      if (gwt->mvt) s.budgets[mname + "/MVT"] = amounts_of(gwt->mvt->budget);
    }
  }
  for (int i = 1; i <= exchange_list().list_count(); ++i)
    owners.push_back(exchange_list().list_get_item(i)->memoryPath);
  MemoryListType& ml = mem_state().memory_list;
  for (int i = 1; i <= ml.memlist_count(); ++i) {
    const MemoryType* m = ml.memlist_get(i);
    if (!m || !under(m->mem_path, owners)) continue;
    const std::string key = m->mem_path + "/" + m->name;
    std::vector<double> v;
    switch (m->kind) {
      case MemKind::logical:
        if (m->logical_scalar) v.push_back(*m->logical_scalar ? 1.0 : 0.0);
        break;
      case MemKind::int32:
        if (m->int_scalar) v.push_back(*m->int_scalar);
        break;
      case MemKind::int64:
        if (m->long_scalar) v.push_back(static_cast<double>(*m->long_scalar));
        break;
      case MemKind::dbl:
        if (m->dbl_scalar) v.push_back(*m->dbl_scalar);
        break;
      case MemKind::int1d:
        put(v, m->int1d);
        break;
      case MemKind::int2d:
        put(v, m->int2d);
        break;
      case MemKind::int3d:
        put(v, m->int3d);
        break;
      case MemKind::dbl1d:
        put(v, m->dbl1d);
        break;
      case MemKind::dbl2d:
        put(v, m->dbl2d);
        break;
      case MemKind::dbl3d:
        put(v, m->dbl3d);
        break;
      case MemKind::str:
        if (m->str_scalar) s.texts[key] = {*m->str_scalar};
        break;
      case MemKind::str1d:
        if (m->str1d.data()) s.texts[key].assign(m->str1d.data(), m->str1d.data() + m->str1d.size());
        break;
      case MemKind::none:
        break;
    }
    if (!v.empty()) s.numbers[key] = std::move(v);
  }
  return s;
}

struct SteppedRun {
  int status = -1;
  std::string listing;
  std::vector<StepState> steps;
};

bool same(double a, double b, double tol) {
  if (a == b) return true;
  return std::fabs(a - b) <= tol * std::max({1.0, std::fabs(a), std::fabs(b)});
}

// Expects every number, text and budget rate of two step states to agree to tol; with
// `cumulative` also the budgets' cumulative amounts.
void expect_same_state(const StepState& a, const StepState& b, double tol, const std::string& where,
                       bool cumulative = false) {
  EXPECT_TRUE(same(a.delt, b.delt, 1e-14)) << where << ": DELT " << a.delt << " against " << b.delt;
  EXPECT_TRUE(same(a.totim, b.totim, 1e-14)) << where << ": TOTIM " << a.totim << " against " << b.totim;
  ASSERT_EQ(a.numbers.size(), b.numbers.size()) << where;
  int differing = 0;
  for (const auto& [key, va] : a.numbers) {
    const auto it = b.numbers.find(key);
    ASSERT_NE(it, b.numbers.end()) << where << ": " << key;
    const auto& vb = it->second;
    ASSERT_EQ(va.size(), vb.size()) << where << ": " << key;
    for (std::size_t i = 0; i < va.size(); ++i) {
      if (same(va[i], vb[i], tol)) continue;
      ADD_FAILURE() << where << ": " << key << "(" << i + 1 << ") " << va[i] << " against " << vb[i];
      if (++differing > 20) return;
      break;
    }
  }
  EXPECT_EQ(a.texts, b.texts) << where;
  ASSERT_EQ(a.budgets.size(), b.budgets.size()) << where;
  for (const auto& [key, ba] : a.budgets) {
    const auto it = b.budgets.find(key);
    ASSERT_NE(it, b.budgets.end()) << where << ": budget " << key;
    ASSERT_EQ(ba.size(), it->second.size()) << where << ": budget " << key;
    for (std::size_t i = 0; i < ba.size(); ++i)
      for (int c = cumulative ? 0 : 2; c < 4; ++c)
        EXPECT_TRUE(same(ba[i][c], it->second[i][c], tol))
            << where << ": budget " << key << " entry " << i + 1 << " column " << c + 1 << ": " << ba[i][c]
            << " against " << it->second[i][c];
  }
}

// Expects every cumulative amount of every budget to be the sum of the rates of the steps that
// stood times their lengths.
void expect_cumulative_of_accepted_steps(const std::vector<StepState>& steps, double tol) {
  std::map<std::string, std::vector<std::array<double, 2>>> sums;
  int checked = 0;
  for (std::size_t k = 0; k < steps.size(); ++k) {
    for (const auto& [key, a] : steps[k].budgets) {
      auto& s = sums[key];
      s.resize(std::max(s.size(), a.size()), {0.0, 0.0});
      for (std::size_t i = 0; i < a.size(); ++i) {
        s[i][0] += a[i][2] * steps[k].delt;
        s[i][1] += a[i][3] * steps[k].delt;
        for (int c = 0; c < 2; ++c) {
          const double scale = std::max(std::fabs(s[i][c]), 1e-30);
          EXPECT_LE(std::fabs(a[i][c] - s[i][c]), tol * scale)
              << "step " << k + 1 << " budget " << key << " entry " << i + 1 << (c == 0 ? " in: " : " out: ") << a[i][c]
              << " against " << s[i][c];
          ++checked;
        }
      }
    }
  }
  EXPECT_GT(checked, 0);
}

class RetriedStep : public test::ModelCase {
 protected:
  // Runs the simulation step by step and keeps the models' state after each of the first
  // `nsteps` steps.
  SteppedRun run_steps(std::size_t nsteps) {
    SteppedRun r;
    {
      test::ScreenCapture screen;
      run_state_reset();
      set_command_line_text("qvsim");
      const char* const argv[] = {"qvsim"};
      try {
        cli_read_arguments(1, argv);
        run_initialize();
        const auto& t = tdis();
        while (*t.TOTALSIMTIME > *t.TOTIM && r.steps.size() < nsteps) {
          const bool go_on = run_do_timestep();
          r.steps.push_back(capture());
          if (!go_on) break;
        }
        run_finalize();
        r.status = 0;
      } catch (const StopRun& stop) {
        r.status = stop.process_status();
      }
    }
    r.listing = dir.read("qvsim.lst");
    run_state_reset();
    return r;
  }

  // The one-row aquifer of ten cells whose last cell a well of `rate` drains: a first attempt of
  // 10 days dries that cell and fails; 2 days (rate 10) fails too; 0.4 days closes.
  void write_drying_well(const std::string& rate) {
    dir.write("qvsim.nam",
              "BEGIN TIMING\n  TDIS6  sim.tdis\nEND TIMING\nBEGIN MODELS\n  GWF6  flow.nam  flow\nEND MODELS\n"
              "BEGIN EXCHANGES\nEND EXCHANGES\nBEGIN SOLUTIONGROUP 1\n  IMS6  flow.ims  flow\nEND SOLUTIONGROUP\n");
    dir.write("sim.tdis",
              "BEGIN OPTIONS\n  ATS6  FILEIN  sim.ats\nEND OPTIONS\nBEGIN DIMENSIONS\n  NPER  1\nEND DIMENSIONS\n"
              "BEGIN PERIODDATA\n  10.0  1  1.0\nEND PERIODDATA\n");
    dir.write("flow.nam",
              "BEGIN OPTIONS\n  SAVE_FLOWS\nEND OPTIONS\nBEGIN PACKAGES\n  DIS6  flow.dis\n  NPF6  flow.npf\n  STO6  "
              "flow.sto\n  IC6   flow.ic\n"
              "  CHD6  flow.chd\n  WEL6  flow.wel\n  OC6   flow.oc\n  OBS6  flow.obs\nEND PACKAGES\n");
    dir.write(
        "flow.dis",
        "BEGIN DIMENSIONS\n  NLAY 1\n  NROW 1\n  NCOL 10\nEND DIMENSIONS\nBEGIN GRIDDATA\n  DELR\n    CONSTANT 10.0\n"
        "  DELC\n    CONSTANT 10.0\n  TOP\n    CONSTANT 10.0\n  BOTM\n    CONSTANT 0.0\nEND GRIDDATA\n");
    dir.write("flow.npf", "BEGIN GRIDDATA\n  ICELLTYPE\n    CONSTANT 1\n  K\n    CONSTANT 1.0\nEND GRIDDATA\n");
    dir.write("flow.sto",
              "BEGIN GRIDDATA\n  ICONVERT\n    CONSTANT 1\n  SS\n    CONSTANT 1.0e-5\n  SY\n    CONSTANT 0.1\n"
              "END GRIDDATA\nBEGIN PERIOD 1\n  TRANSIENT\nEND PERIOD\n");
    dir.write("flow.ic", "BEGIN GRIDDATA\n  STRT\n    CONSTANT 5.0\nEND GRIDDATA\n");
    dir.write("flow.chd", "BEGIN DIMENSIONS\n  MAXBOUND 1\nEND DIMENSIONS\nBEGIN PERIOD 1\n  1 1 1 5.0\nEND PERIOD\n");
    dir.write("flow.wel",
              "BEGIN OPTIONS\n  OBS6 FILEIN flow.wel.obs\nEND OPTIONS\n"
              "BEGIN DIMENSIONS\n  MAXBOUND 1\nEND DIMENSIONS\nBEGIN PERIOD 1\n  1 1 10 " +
                  rate + "\nEND PERIOD\n");
    dir.write("flow.wel.obs", "BEGIN CONTINUOUS FILEOUT flow.wel.csv\n  q WEL 1 1 10\nEND CONTINUOUS\n");
    dir.write("flow.obs",
              "BEGIN OPTIONS\n  DIGITS 16\nEND OPTIONS\n"
              "BEGIN CONTINUOUS FILEOUT flow.obs.csv\n  h10 HEAD 1 1 10\n  h9 HEAD 1 1 9\nEND CONTINUOUS\n");
    dir.write("flow.oc",
              "BEGIN OPTIONS\n  HEAD FILEOUT flow.hds\n  BUDGET FILEOUT flow.cbc\nEND OPTIONS\n"
              "BEGIN PERIOD 1\n  SAVE HEAD ALL\n  SAVE BUDGET ALL\n  PRINT BUDGET ALL\nEND PERIOD\n");
    dir.write("flow.ims",
              "BEGIN NONLINEAR\n  OUTER_DVCLOSE 1.0e-3\n  OUTER_MAXIMUM 3\nEND NONLINEAR\n"
              "BEGIN LINEAR\n  INNER_MAXIMUM 100\n  INNER_DVCLOSE 1.0e-6\n  INNER_RCLOSE 1.0e-3\nEND LINEAR\n");
  }
  void write_ats(const std::string& record) {
    dir.write("sim.ats",
              "BEGIN DIMENSIONS\n  MAXATS  1\nEND DIMENSIONS\nBEGIN PERIODDATA\n  " + record + "\nEND PERIODDATA\n");
  }
};

// The listing's lines about step lengths and retries.
std::string ats_lines(const std::string& listing) {
  std::istringstream in(listing);
  std::string out;
  for (std::string line; std::getline(in, line);)
    if (line.find("ATS:") != std::string::npos || line.find("Failed") != std::string::npos ||
        line.find("converge") != std::string::npos || line.find("ERROR") != std::string::npos)
      out += line + "\n";
  return out;
}

constexpr const char* kRetried = "Failed solution for step 1 and period 1 will be retried using time step of";

// The drying well: tried at 10 and 2 days, the first step stands at 0.4 days and gives what a
// run that starts with 0.4 days gives, step after step, in memory and in every output file. The
// failed attempts dried the well's cell: the retry starts with it wet and pumping.
TEST_F(RetriedStep, DryingWellStartsAgainWithItsCellWet) {
  write_drying_well("-12.0");
  write_ats("1  10.0  0.01  10.0  1.0  5.0");
  const SteppedRun retried = run_steps(1000);
  ASSERT_EQ(retried.status, 0) << ats_lines(retried.listing);
  ASSERT_NE(retried.listing.find(kRetried), std::string::npos) << ats_lines(retried.listing);
  const std::string heads = read_text("flow.hds"), cbc = read_text("flow.cbc");
  const std::string obs = read_text("flow.obs.csv"), wel = read_text("flow.wel.csv");
  const auto budget = read_budget("flow.cbc");

  write_ats("1  0.4  0.01  10.0  1.0  5.0");
  const SteppedRun straight = run_steps(1000);
  ASSERT_EQ(straight.status, 0) << ats_lines(straight.listing);
  ASSERT_EQ(straight.listing.find(kRetried), std::string::npos) << ats_lines(straight.listing);
  ASSERT_EQ(retried.steps.size(), straight.steps.size());
  for (std::size_t k = 0; k < straight.steps.size(); ++k)
    expect_same_state(retried.steps[k], straight.steps[k], 1e-12, "step " + std::to_string(k + 1));
  // Every output file holds the steps that stood, once each, as the straight run wrote them.
  ASSERT_GT(cbc.size(), 0u);
  EXPECT_EQ(heads, read_text("flow.hds"));
  EXPECT_EQ(cbc, read_text("flow.cbc"));
  EXPECT_EQ(obs, read_text("flow.obs.csv"));
  EXPECT_EQ(wel, read_text("flow.wel.csv"));
  // The well pumps its full rate in the first step, which stood at 0.4 days.
  ASSERT_EQ(budget.size(), straight.steps.size());
  EXPECT_EQ(budget[0].kstp, 1);
  EXPECT_DOUBLE_EQ(budget[0].delt, 0.4);
  const auto* w = budget[0].find("WEL");
  ASSERT_TRUE(w);
  EXPECT_NEAR(w->out(), 12.0, 1e-9);
  EXPECT_LT(retried.steps[0].numbers.at("FLOW/X")[9], 5.0);
}

// The copy of the step's start passes the memory guard before it is taken. Under a control
// group with no room left, the run itself fits (its blocks are small), the copy does not: the
// period runs without retries, the failed first step stands (CONTINUE), and a warning names the
// ATS6 file, the bytes the copy needs and the limit. With room, the same run retries.
TEST_F(RetriedStep, ACopyThatDoesNotFitTurnsTheRetriesOffWithAWarning) {
  struct Case {
    const char* label;
    long long used;  // bytes charged to the group of 1 GiB
    bool retried;
  };
  for (const Case& c : {Case{"no room for the copy", 1LL << 30, false}, Case{"room for it", 0, true}}) {
    SCOPED_TRACE(c.label);
    write_drying_well("-12.0");
    dir.write("qvsim.nam", "BEGIN OPTIONS\n  CONTINUE\nEND OPTIONS\n" + read_text("qvsim.nam"));
    write_ats("1  10.0  0.01  10.0  1.0  5.0");
    dir.write("system/proc/self/cgroup", "0::/job\n");
    dir.write("system/sys/fs/cgroup/job/memory.max", std::to_string(1LL << 30) + "\n");
    dir.write("system/sys/fs/cgroup/job/memory.current", std::to_string(c.used) + "\n");
    dir.write("system/sys/fs/cgroup/job/memory.stat", "anon 1\nfile 0\n");
    mem_set_system_root((dir.path() / "system").string());
    const SteppedRun r = run_steps(1000);
    mem_set_system_root("");
    EXPECT_EQ(r.status, 0) << ats_lines(r.listing);
    const std::string warning =
        "WARNING: Failed time steps of stress period 1 will not be tried again: the copy of the step's start that a "
        "retry needs (";
    if (c.retried) {
      EXPECT_NE(r.listing.find(kRetried), std::string::npos) << ats_lines(r.listing);
      EXPECT_EQ(r.listing.find(warning), std::string::npos);
    } else {
      EXPECT_EQ(r.listing.find("will be retried"), std::string::npos) << ats_lines(r.listing);
      const auto at = r.listing.find(warning);
      ASSERT_NE(at, std::string::npos) << r.listing;
      const std::string line = r.listing.substr(at, r.listing.find('\n', at) - at);
      EXPECT_NE(line.find(" bytes) does not fit in the memory available under the memory limit of control group /job "
                          "(0 bytes left). ATS6 file 'sim.ats'."),
                std::string::npos)
          << line;
      EXPECT_NE(read_text("flow.lst").find("FAILED TO MEET SOLVER CONVERGENCE CRITERIA"), std::string::npos);
    }
  }
}

// The model's pumping volume after the first step: the 0.4 days of the attempt that stood at
// 10 m3/d, not the 100 and 20 of the two failed attempts as well; and at every later step the
// sum of the steps that stood.
TEST_F(RetriedStep, DryingWellCumulativeHoldsTheStandingAttemptOnly) {
  write_drying_well("-10.0");
  write_ats("1  10.0  0.01  10.0  1.0  5.0");
  const SteppedRun retried = run_steps(1000);
  ASSERT_EQ(retried.status, 0) << ats_lines(retried.listing);
  ASSERT_NE(retried.listing.find("will be retried using time step of    2.000000"), std::string::npos)
      << ats_lines(retried.listing);
  ASSERT_NE(retried.listing.find("will be retried using time step of   0.4000000"), std::string::npos)
      << ats_lines(retried.listing);
  ASSERT_FALSE(retried.steps.empty());
  expect_cumulative_of_accepted_steps(retried.steps, 1e-10);
  // The well's entry of the model budget: the one that takes 10 m3/d out in the first step.
  const auto& first = retried.steps[0].budgets.at("FLOW");
  std::size_t iwel = first.size();
  for (std::size_t i = 0; i < first.size(); ++i)
    if (std::fabs(first[i][3] - 10.0) < 1e-9) iwel = i;
  ASSERT_LT(iwel, first.size());
  EXPECT_NEAR(first[iwel][1], 4.0, 4e-10);
  double pumped = 0.0;
  for (const auto& st : retried.steps) pumped += st.budgets.at("FLOW").at(iwel)[3] * st.delt;
  EXPECT_NEAR(retried.steps.back().budgets.at("FLOW").at(iwel)[1], pumped, 1e-10 * pumped);
  EXPECT_NEAR(pumped, 80.8, 1e-6);
}

// A case folder made adaptive: its first step tried at `dt`, then at dt / 2, and standing at
// dt / 4, each attempt one outer iteration against a closure no change meets, so that what an
// attempt starts from shows in full in what it ends with; CONTINUE lets the run go on. The
// reference run takes dt / 4 from the first step.
struct PackageCase {
  const char* name;
  const char* folder;
  double dt;
  std::vector<const char*> solutions;  // IMS6 files
  // Paths that must be among the captured state (the package under test is there).
  std::vector<const char*> paths;
  // Edits of the case (file, text, replacement) and files added to it (name, text).
  std::vector<std::array<const char*, 3>> edits = {};
  std::vector<std::array<const char*, 2>> files = {};
};

void PrintTo(const PackageCase& c, std::ostream* os) {
  *os << c.name;
}

class RetriedPackageStep : public RetriedStep, public ::testing::WithParamInterface<PackageCase> {
 protected:
  void run_both(SteppedRun& retried, SteppedRun& straight);
  void make_adaptive(const PackageCase& c) {
    copy_case(c.folder);
    for (const auto& e : c.edits) edit(e[0], e[1], e[2]);
    for (const auto& f : c.files) dir.write(f[0], f[1]);
    std::string nam = read_text("qvsim.nam");
    if (nam.find("BEGIN OPTIONS") != std::string::npos)
      nam = std::regex_replace(nam, std::regex("BEGIN OPTIONS"), "BEGIN OPTIONS\n  CONTINUE");
    else
      nam = "BEGIN OPTIONS\n  CONTINUE\nEND OPTIONS\n" + nam;
    dir.write("qvsim.nam", nam);
    std::string tdis = read_text("sim.tdis");
    if (tdis.find("BEGIN OPTIONS") != std::string::npos)
      tdis = std::regex_replace(tdis, std::regex("BEGIN OPTIONS"), "BEGIN OPTIONS\n  ATS6  FILEIN  sim.ats");
    else
      tdis = "BEGIN OPTIONS\n  ATS6  FILEIN  sim.ats\nEND OPTIONS\n" + tdis;
    dir.write("sim.tdis", tdis);
    for (const char* ims : c.solutions) {
      std::string text = read_text(ims);
      text = std::regex_replace(text, std::regex("OUTER_DVCLOSE\\s+\\S+", std::regex::icase), "OUTER_DVCLOSE 1.0e-300");
      text = std::regex_replace(text, std::regex("OUTER_MAXIMUM\\s+\\S+", std::regex::icase), "OUTER_MAXIMUM 1");
      ASSERT_NE(text.find("OUTER_MAXIMUM 1"), std::string::npos) << ims;
      dir.write(ims, text);
    }
  }
  std::string ats(double dt0, double dt) {
    return "1  " + fmt(dt0) + "  " + fmt(dt / 4.0) + "  " + fmt(dt) + "  0.0  2.0";
  }
  static std::string fmt(double v) {
    std::ostringstream s;
    s.precision(17);
    s << v;
    return s.str();
  }
};

// Checking is off again after each case, whatever its end.
struct SnapshotChecking {
  SnapshotChecking() {
    MemorySnapshot::snap_check_failures().clear();
    MemorySnapshot::snap_check_restores() = 0;
    MemorySnapshot::snap_set_checking(true);
  }
  ~SnapshotChecking() { MemorySnapshot::snap_set_checking(false); }
};

// The runs of a row: adaptive with the retries, then the reference run. The retried run checks
// the copy of each step's start against a copy of every variable: each put back finds every
// variable left out of the copy as a fixed one as it was at the copy, and fills the formed
// ones with NaN, which the comparison with the reference run then finds if an attempt reads
// one before forming it. So a package whose variables are marked wrongly fails here.
void RetriedPackageStep::run_both(SteppedRun& retried, SteppedRun& straight) {
  const PackageCase& c = GetParam();
  make_adaptive(c);
  write_ats(ats(c.dt, c.dt));
  {
    SnapshotChecking checking;
    retried = run_steps(3);
    EXPECT_GT(MemorySnapshot::snap_check_restores(), 0);
    for (const std::string& v : MemorySnapshot::snap_check_failures())
      ADD_FAILURE() << v << " is marked as never written by a time step, but a failed attempt changed it";
  }
  ASSERT_NE(retried.listing.find(kRetried), std::string::npos) << ats_lines(retried.listing);
  write_ats(ats(c.dt / 4.0, c.dt));
  straight = run_steps(3);
  ASSERT_EQ(straight.listing.find("will be retried"), std::string::npos) << ats_lines(straight.listing);
  ASSERT_EQ(straight.steps.size(), 3u) << ats_lines(straight.listing);
  ASSERT_EQ(retried.steps.size(), straight.steps.size()) << ats_lines(retried.listing);
  for (const char* p : c.paths) {
    bool found = false;
    for (const auto& [key, v] : straight.steps[0].numbers) found = found || key.rfind(std::string(p) + "/", 0) == 0;
    EXPECT_TRUE(found) << "nothing registered under " << p;
  }
}

TEST_P(RetriedPackageStep, StandingAttemptStartsFromTheStepStart) {
  SteppedRun retried, straight;
  ASSERT_NO_FATAL_FAILURE(run_both(retried, straight));
  for (std::size_t k = 0; k < straight.steps.size(); ++k)
    expect_same_state(retried.steps[k], straight.steps[k], 1e-12, "step " + std::to_string(k + 1));
}

TEST_P(RetriedPackageStep, CumulativeBudgetsHoldTheStandingAttemptsOnly) {
  SteppedRun retried, straight;
  ASSERT_NO_FATAL_FAILURE(run_both(retried, straight));
  expect_cumulative_of_accepted_steps(retried.steps, 1e-10);
  for (std::size_t k = 0; k < straight.steps.size(); ++k)
    expect_same_state(retried.steps[k], straight.steps[k], 1e-10, "step " + std::to_string(k + 1), true);
}

constexpr const char* kIst =
    "BEGIN OPTIONS\n  SAVE_FLOWS\nEND OPTIONS\nBEGIN GRIDDATA\n  THETAIM\n    CONSTANT  0.1\n"
    "  ZETAIM\n    CONSTANT  0.5\n  CIM\n    CONSTANT  0.0\nEND GRIDDATA\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, RetriedPackageStep,
    ::testing::Values(
        PackageCase{"lake", "lake_row", 1.0, {"sim.ims"}, {"ROW/LAKE"}},
        PackageCase{"exchange", "exchange_1d", 1.0, {"sim.ims"}, {"LEFT", "RIGHT", "GWF-GWF_1"}},
        PackageCase{"stream", "stream_losing", 0.5, {"sim.ims"}, {"FLOW/STREAM"}},
        PackageCase{"well_and_mover",
                    "maw_mover_stream",
                    10.0,
                    {"flow.ims", "tran.ims"},
                    {"FLOW/WELLS", "FLOW/MVR", "TRAN/WELL-SOLUTE", "TRAN/MVT"}},
        PackageCase{"uzf",
                    "uzf_column",
                    8.0,
                    {"sim.ims"},
                    {"COLUMN/UZF-1"},
                    {{"column.ic", "CONSTANT  0.0", "CONSTANT  5.0"}, {"column.ghb", "1.0e9", "10.0"}}},
        PackageCase{"csub", "csub_pumped", 1.0, {"sim.ims"}, {"CELL/CSUB"}},
        PackageCase{"mover_stream",
                    "well_mover_stream",
                    10.0,
                    {"flow.ims", "tran.ims"},
                    {"FLOW/MVR", "FLOW/STREAM", "TRAN/STREAM-SOLUTE", "TRAN/MVT"}},
        PackageCase{"lake_solute_immobile",
                    "lake_transport",
                    1.0,
                    {"flow.ims", "tran.ims"},
                    {"FLOW/LAKE", "TRAN/LAKE-SOLUTE", "TRAN/IST-1"},
                    {{"tran.nam", "  OC6   tran.oc\n", "  OC6   tran.oc\n  IST6  tran.ist\n"}},
                    {{"tran.ist", kIst}}},
        PackageCase{"boundaries", "boundary_row", 1.0, {"sim.ims"}, {"ROW/DRN-1", "ROW/RIVER"}},
        PackageCase{"recharge", "dupuit", 1.0, {"sim.ims"}, {"AQUIFER/RCH-1"}},
        PackageCase{"newton", "dupuit_newton", 1.0, {"newton.ims"}, {"AQUIFER_NEWTON/NPF"}},
        PackageCase{"disv", "confined_1d_disv", 1.0, {"sim.ims"}, {"FLOW/DIS"}},
        PackageCase{"disu", "confined_1d_disu", 1.0, {"sim.ims"}, {"FLOW/DIS"}},
        PackageCase{"xt3d", "xt3d_tensor", 1.0, {"sim.ims"}, {"FLOW/XT3D"}},
        PackageCase{"storage", "stencil_block", 1.0, {"sim.ims"}, {"BLOCK/STO"}},
        PackageCase{"dry_stream_cell", "stream_dry_cell", 0.5, {"sim.ims"}, {"FLOW/STREAM"}},
        PackageCase{"terzaghi", "csub_terzaghi", 0.2, {"sim.ims"}, {"CELL/CSUB"}},
        PackageCase{
            "dispersion_cnc", "ogata_banks", 0.2, {"flow.ims", "tran.ims"}, {"TRAN/DSP", "TRAN/CNC-1", "TRAN/SSM"}},
        PackageCase{"uzt", "uzt_column", 0.5, {"flow.ims", "tran.ims"}, {"TRAN/UZT-1"}},
        PackageCase{"mwt", "well_transport", 0.01, {"flow.ims", "tran.ims"}, {"TRAN/WELL-SOLUTE"}},
        PackageCase{"buoyancy", "maw_density", 1.0, {"flow.ims", "tran.ims"}, {"FLOW/BUY"}},
        PackageCase{"lake_stream_transport",
                    "stream_lake_transport",
                    10.0,
                    {"flow.ims", "tran.ims"},
                    {"TRAN/LAKE-SOLUTE", "TRAN/STREAM-SOLUTE"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qv
