// The budget tables of the water mover and the transport mover in the listings: their
// CUMULATIVE column is the sum over every step of the step's moved rate times the step's length,
// whichever steps output control prints. The step rates come from the movers' own budget files,
// which hold every step.
#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "models/model_run.hpp"

namespace qv {
namespace {

using test::RunResult;

// One printed mover budget table: its step and period and, per package, the cumulative and the
// rate of the IN section.
struct MoverTable {
  int kstp = 0, kper = 0;
  std::map<std::string, std::pair<double, double>> in;  // package: (cumulative, rate)
};

std::vector<MoverTable> mover_tables(const std::string& listing, const std::string& title) {
  std::vector<MoverTable> tables;
  std::istringstream text(listing);
  bool in_section = false;
  for (std::string l; std::getline(text, l);) {
    if (const auto p = l.find(title + " BUDGET FOR ENTIRE MODEL AT END OF TIME STEP"); p != std::string::npos) {
      MoverTable t;
      const std::string rest = l.substr(l.find("TIME STEP") + 9);
      t.kstp = std::stoi(rest.substr(0, rest.find(',')));
      t.kper = std::stoi(rest.substr(rest.find("PERIOD") + 6));
      tables.push_back(t);
      in_section = false;
      continue;
    }
    if (tables.empty()) continue;
    std::istringstream words(l);
    std::vector<std::string> w;
    for (std::string x; words >> x;) w.push_back(x);
    if (!w.empty() && w[0] == "IN:") {
      in_section = true;
    } else if (w.size() >= 2 && w[0] == "TOTAL") {
      in_section = false;
    } else if (in_section && w.size() == 6 && w[1] == "=" && w[4] == "=") {
      tables.back().in[w[0]] = {std::stod(w[2]), std::stod(w[5])};
    }
  }
  return tables;
}

class MoverBudget : public test::ModelCase {};

TEST_F(MoverBudget, CumulativeColumnsAddEveryStep) {
  struct Case {
    const char* print;
    std::vector<std::pair<int, int>> printed;  // (kstp, kper) of the tables
  };
  const std::vector<Case> cases{
      {"PRINT  BUDGET  FREQUENCY  2", {{2, 1}, {4, 1}, {2, 2}, {3, 2}}},
      {"PRINT  BUDGET  LAST", {{4, 1}, {3, 2}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.print);
    copy_case("lake_mover_stream");
    // Steps of 1, 2, 4 and 8 days moving 1000 a day, then three of 2 days moving 400 a day.
    dir.write("sim.tdis",
              "BEGIN DIMENSIONS\n  NPER  2\nEND DIMENSIONS\n\nBEGIN PERIODDATA\n  15.0  4  2.0\n  6.0  3  1.0\n"
              "END PERIODDATA\n");
    dir.write("flow.lak",
              read_text("flow.lak") + "\nBEGIN PERIOD 2\n  1  INFLOW  400.0\n  1  RATE  -400.0\nEND PERIOD\n");
    edit("flow.mvr", "BEGIN DIMENSIONS\n",
         "BEGIN OPTIONS\n  BUDGET  FILEOUT  flow.mvr.cbc\nEND OPTIONS\n\nBEGIN DIMENSIONS\n");
    edit("flow.nam", "BEGIN PACKAGES\n", "BEGIN PACKAGES\n  OC6  flow.oc\n");
    dir.write("flow.oc", std::string("BEGIN OPTIONS\n  BUDGET  FILEOUT  flow.cbc\nEND OPTIONS\n\nBEGIN PERIOD 1\n") +
                             "  SAVE  BUDGET  ALL\n  " + c.print + "\nEND PERIOD\n");
    edit("tran.oc", "PRINT  BUDGET         ALL", c.print);
    const RunResult r = run();
    ASSERT_EQ(r.status, 0) << r.listing << read_text("flow.lst");

    for (const auto& [title, listing, file, provider] :
         {std::tuple{"WATER MOVER", "flow.lst", "flow.mvr.cbc", "LAKE"},
          std::tuple{"TRANSPORT MOVER", "tran.lst", "tran.mvt.cbc", "LAKE"}}) {
      SCOPED_TRACE(title);
      const auto steps = read_budget(file);
      ASSERT_EQ(steps.size(), 7u);
      const auto tables = mover_tables(read_text(listing), title);
      ASSERT_EQ(tables.size(), c.printed.size());
      double cumulative = 0.0;
      std::size_t next = 0;
      for (const test::BudgetStep& s : steps) {
        double rate = 0.0;
        for (const test::BudgetTerm& t : s.terms) {
          // The water mover's entries are negative (taken from the provider), the transport
          // mover's positive (mass given to the receiver).
          for (double q : t.flows) rate += std::fabs(q);
        }
        EXPECT_GT(rate, 0.0);
        cumulative += rate * s.delt;
        if (next < tables.size() && tables[next].kstp == s.kstp && tables[next].kper == s.kper) {
          const auto& row = tables[next].in.at(provider);
          // The table prints four decimals.
          EXPECT_NEAR(row.first, cumulative, 1e-10 * cumulative + 5e-5) << s.kstp << " " << s.kper;
          EXPECT_NEAR(row.second, rate, 1e-10 * rate + 5e-5) << s.kstp << " " << s.kper;
          ++next;
        }
      }
      EXPECT_EQ(next, tables.size());
    }
  }
}

}  // namespace
}  // namespace qv
