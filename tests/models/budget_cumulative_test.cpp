// Every budget table of a listing adds every step to its CUMULATIVE column, whichever steps
// output control prints: a run printing its budgets at the last step only gives, at that step,
// the very tables of a run printing them at every step. Over the model budgets of flow and
// transport models (with the rows of CSUB, the advanced packages and an exchange between two
// flow models) and the tables of LAK, SFR, MAW, UZF, MVR, LKT, SFT, MWT, UZT, MVT and IST; and the
// immobile domain's exchange with the mobile water is the model budget's IMMOBILE DOMAIN row.
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "models/model_run.hpp"

namespace qv {
namespace {

using test::RunResult;

// The budget tables of a listing printed at its last printed step, by title (without the step).
std::map<std::string, std::string> last_tables(const std::string& listing) {
  std::map<std::string, std::string> tables;
  std::string step;
  std::istringstream text(listing);
  std::string title, body;
  for (std::string l; std::getline(text, l);) {
    const auto at = l.find(" AT END OF TIME STEP");
    if (l.find(" BUDGET FOR ") != std::string::npos && at != std::string::npos) {
      if (l.substr(at) != step) tables.clear();
      step = l.substr(at);
      title = l.substr(l.find_first_not_of(' '), at - l.find_first_not_of(' '));
      body.clear();
      continue;
    }
    if (title.empty()) continue;
    body += l + "\n";
    if (l.find("PERCENT DISCREPANCY") != std::string::npos) {
      tables[title] = body;
      title.clear();
    }
  }
  return tables;
}

// Value of row `name` in a table's CUMULATIVE column of section IN (in = true) or OUT.
double cumulative(const std::string& table, const std::string& name, bool in) {
  std::istringstream text(table);
  bool section = false;
  for (std::string l; std::getline(text, l);) {
    std::istringstream words(l);
    std::vector<std::string> w;
    for (std::string x; words >> x;) w.push_back(x);
    if (!w.empty() && (w[0] == "IN:" || w[0] == "OUT:")) section = (w[0] == "IN:") == in;
    // "NAME = cumulative NAME = rate [label]", the name of one or two words.
    for (std::size_t k = 1; section && k + 1 < w.size(); ++k) {
      std::string row;
      for (std::size_t j = 0; j < k; ++j) row += (j ? " " : "") + w[j];
      if (w[k] == "=" && row == name) return std::stod(w[k + 1]);
    }
  }
  ADD_FAILURE() << name << " not in\n" << table;
  return 0.0;
}

class BudgetCumulative : public test::CaseFolder {
 protected:
  // The models of the simulation name file: their name files.
  std::vector<std::string> model_name_files() {
    std::vector<std::string> files;
    std::istringstream text(read_text("qvsim.nam"));
    for (std::string l; std::getline(text, l);) {
      std::istringstream words(l);
      std::string type, file;
      words >> type >> file;
      if (type == "GWF6" || type == "GWT6") files.push_back(file);
    }
    return files;
  }
  // Every model prints its budgets `when` (ALL or LAST), from period 1 on.
  void print_budgets(const std::string& when) {
    for (const std::string& nam : model_name_files()) {
      const std::string base = nam.substr(0, nam.find('.'));
      std::string oc;
      std::istringstream text(read_text(nam));
      for (std::string l; std::getline(text, l);) {
        std::istringstream words(l);
        std::string type, file;
        words >> type >> file;
        if (type == "OC6") oc = file;
      }
      if (oc.empty()) {
        oc = base + ".oc";
        edit(nam, "BEGIN PACKAGES\n", "BEGIN PACKAGES\n  OC6  " + oc + "\n");
        put(oc.c_str(), "");
      }
      std::string options = read_text(oc);
      options = options.substr(0, options.find("BEGIN PERIOD"));
      put(oc.c_str(), options + "BEGIN PERIOD 1\n  PRINT  BUDGET  " + when + "\nEND PERIOD\n");
    }
  }
  // The last step's tables of every model listing, by listing and title.
  std::map<std::string, std::string> tables_of_run(const std::string& when) {
    print_budgets(when);
    const RunResult r = run();
    EXPECT_EQ(r.status, 0) << test::error_report(r.listing);
    std::map<std::string, std::string> all;
    for (const std::string& nam : model_name_files()) {
      const std::string lst = nam.substr(0, nam.find('.')) + ".lst";
      for (const auto& [title, table] : last_tables(read_text(lst))) all[lst + ":" + title] = table;
    }
    return all;
  }
};

struct Case {
  const char* name;
  void (*setup)(test::CaseFolder&);
  std::vector<const char*> tables;  // tables that must be there: listing:title
};

// The column of the transport example: linear sorption and first-order decay of 0.01, with an
// immobile domain of porosity 0.1 exchanging at 0.05 a day, sorbing and decaying as well.
void column_with_immobile_domain(test::CaseFolder& t) {
  t.base("ogata_banks");
  t.change("sim.tdis", "30.0  600  1.0", "30.0  60  1.0");
  t.put("tran.mst",
        "BEGIN OPTIONS\n  SORPTION  LINEAR\n  FIRST_ORDER_DECAY\nEND OPTIONS\nBEGIN GRIDDATA\n  POROSITY\n"
        "    CONSTANT  0.3\n  BULK_DENSITY\n    CONSTANT  1500.0\n  DISTCOEF\n    CONSTANT  2.0e-4\n  DECAY\n"
        "    CONSTANT  0.01\n  DECAY_SORBED\n    CONSTANT  0.01\nEND GRIDDATA\n");
  t.change("tran.nam", "  OC6   tran.oc\n", "  OC6   tran.oc\n  IST6  tran.ist\n");
  t.put("tran.ist",
        "BEGIN OPTIONS\n  SORPTION\n  FIRST_ORDER_DECAY\nEND OPTIONS\nBEGIN GRIDDATA\n  THETAIM\n    CONSTANT  0.1\n"
        "  ZETAIM\n    CONSTANT  0.05\n  CIM\n    CONSTANT  0.0\n  BULK_DENSITY\n    CONSTANT  1500.0\n"
        "  DISTCOEF\n    CONSTANT  2.0e-4\n  DECAY\n    CONSTANT  0.01\n  DECAY_SORBED\n    CONSTANT  0.01\n"
        "END GRIDDATA\n");
}

const std::vector<Case>& cases() {
  static const std::vector<Case> c{
      {"immobile domain",
       column_with_immobile_domain,
       {"flow.lst:VOLUME BUDGET FOR ENTIRE MODEL", "tran.lst:MASS BUDGET FOR ENTIRE MODEL",
        "tran.lst:MASS BUDGET FOR IST-1"}},
      {"lake, stream, their transport and both movers",
       [](test::CaseFolder& t) { t.base("lake_mover_stream"); },
       {"flow.lst:LAKE BUDGET FOR ENTIRE MODEL", "flow.lst:STREAM BUDGET FOR ENTIRE MODEL",
        "flow.lst:WATER MOVER BUDGET FOR ENTIRE MODEL", "tran.lst:LAKE-SOLUTE BUDGET FOR ENTIRE MODEL",
        "tran.lst:STREAM-SOLUTE BUDGET FOR ENTIRE MODEL", "tran.lst:TRANSPORT MOVER BUDGET FOR ENTIRE MODEL"}},
      {"multi-aquifer wells and their transport",
       [](test::CaseFolder& t) { t.base("well_transport"); },
       {"flow.lst:WELLS BUDGET FOR ENTIRE MODEL", "tran.lst:WELL-SOLUTE BUDGET FOR ENTIRE MODEL"}},
      {"unsaturated zone and its transport",
       [](test::CaseFolder& t) { t.base("uzt_column"); },
       {"flow.lst:UZF-1 BUDGET FOR ENTIRE MODEL", "tran.lst:UZT-1 BUDGET FOR ENTIRE MODEL"}},
      {"compaction", [](test::CaseFolder& t) { t.base("csub_pumped"); }, {"cell.lst:VOLUME BUDGET FOR ENTIRE MODEL"}},
      {"exchange between two flow models",
       [](test::CaseFolder& t) {
         t.base("exchange_1d");
         t.change("sim.tdis", "1.0  1  1.0", "3.0  3  1.0");
       },
       {"left.lst:VOLUME BUDGET FOR ENTIRE MODEL", "right.lst:VOLUME BUDGET FOR ENTIRE MODEL"}},
  };
  return c;
}

TEST_F(BudgetCumulative, LastStepTablesOfARunPrintingTheLastAreThoseOfARunPrintingAll) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    c.setup(*this);
    const auto all = tables_of_run("ALL");
    const auto last = tables_of_run("LAST");
    for (const char* want : c.tables) {
      bool found = false;
      for (const auto& [key, table] : all) found = found || key == want;
      EXPECT_TRUE(found) << want;
    }
    ASSERT_EQ(last.size(), all.size());
    for (const auto& [key, table] : all) {
      ASSERT_TRUE(last.count(key)) << key;
      EXPECT_EQ(last.at(key), table) << key;
    }
  }
}

// The immobile table's exchange with the mobile domain is the model budget's row of the package,
// its sides swapped (mass into the mobile water is an outflow of the immobile domain), printed at
// the last step only or at every step.
TEST_F(BudgetCumulative, ImmobileExchangeIsTheModelBudgetsImmobileDomainRow) {
  for (const char* when : {"LAST", "ALL"}) {
    SCOPED_TRACE(when);
    column_with_immobile_domain(*this);
    const auto tables = tables_of_run(when);
    std::string model, immobile;
    for (const auto& [key, table] : tables) {
      if (key.find("tran.lst:") != 0) continue;
      if (key.find("MASS BUDGET FOR ENTIRE MODEL") != std::string::npos) model = table;
      if (key.find("BUDGET FOR IST-1") != std::string::npos) immobile = table;
    }
    ASSERT_FALSE(model.empty());
    ASSERT_FALSE(immobile.empty());
    const double into_mobile = cumulative(model, "IMMOBILE DOMAIN", true);
    const double out_of_mobile = cumulative(model, "IMMOBILE DOMAIN", false);
    EXPECT_GT(out_of_mobile, 1.0);  // solute has gone into the immobile water
    // Both tables print four decimals.
    EXPECT_NEAR(cumulative(immobile, "MOBILE-DOMAIN", false), into_mobile, 1e-9 * into_mobile + 1e-4);
    EXPECT_NEAR(cumulative(immobile, "MOBILE-DOMAIN", true), out_of_mobile, 1e-9 * out_of_mobile + 1e-4);
  }
}

}  // namespace
}  // namespace qv
