// Recharge and evapotranspiration read as arrays with an auxiliary multiplier (AUXMULTNAME):
// whether the rates and the multiplier are given as numbers or follow time-array series, every
// step applies rate x multiplier(step) x cell area, and the budget file, its saved multiplier
// column and the package's observation agree.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "models/model_run.hpp"

namespace qv {
namespace {

// The confined_1d grid: 3 rows of 40 columns per layer, widths repeating 10, 20, 5, 15 m along a
// row and 10, 20, 30 m across the rows; the first and last columns hold constant heads, which
// receive nothing.
constexpr int kNcol = 40;
constexpr int kNcpl = 120;
constexpr int kSteps = 6;  // two periods of three steps of one day

double area(int p) {  // cell position p = 1 .. kNcpl, row after row
  const double delr[4] = {10.0, 20.0, 5.0, 15.0};
  const double delc[3] = {10.0, 20.0, 30.0};
  return delr[(p - 1) % kNcol % 4] * delc[(p - 1) / kNcol];
}
// Rates per unit area as numbers, the series' rates at step s, and the multiplier's weights.
double rate_number(int p) {
  return 0.001 * (1 + p % 5);
}
double rate_series(int s, int p) {
  return rate_number(p) * (1.0 + 0.5 * (s - 1));
}
double weight(int p) {
  return 1.0 + p % 3;
}
double mult_number(int p) {
  return 2.0 * weight(p);
}
double mult_series(int s, int p) {  // 1, 2, 3, ... times the weight: the value over step s
  return s * weight(p);
}

std::string internal(double (*f)(int, int), int s) {
  std::ostringstream o;
  o.precision(17);
  o << "    INTERNAL\n";
  for (int p = 1; p <= kNcpl; ++p) o << (p % 10 == 1 ? "      " : " ") << f(s, p) << (p % 10 == 0 ? "\n" : "");
  return o.str();
}
double rate_number_k(int k, int p) {  // the numbers of the block of period k
  return k * rate_number(p);
}
double mult_number_s(int, int p) {
  return mult_number(p);
}

// A STEPWISE series with one array at each whole day, to the end of the run.
std::string tas_file(const std::string& name, double (*f)(int, int)) {
  std::string t = "BEGIN ATTRIBUTES\n  NAME " + name + "\n  METHOD STEPWISE\nEND ATTRIBUTES\n";
  for (int s = 1; s <= kSteps + 1; ++s)
    t += "BEGIN TIME " + std::to_string(s - 1) + "\n" + internal(f, s) + "END TIME\n";
  return t;
}

struct Row {
  const char* what;
  bool evt;           // EVT6 (else RCH6)
  bool rate_series;   // the rate follows a time-array series (else numbers)
  bool mult_series;   // the multiplier follows a time-array series (else numbers)
  bool second_block;  // period 2 gives the arrays again (rates as numbers doubled)
};

void PrintTo(const Row& row, std::ostream* os) {
  *os << row.what;
}

class ArrayRateMultiplier : public test::ModelCase, public ::testing::WithParamInterface<Row> {};

TEST_P(ArrayRateMultiplier, EveryStepAppliesRateTimesMultiplier) {
  const Row& row = GetParam();
  copy_case("confined_1d");
  edit("sim.tdis", "NPER  1", "NPER  2");
  edit("sim.tdis", "  1.0  1  1.0\n", "  3.0  3  1.0\n  3.0  3  1.0\n");
  const std::string pkg = row.evt ? "EVT6" : "RCH6";
  const std::string file = row.evt ? "flow.evt" : "flow.rch";
  edit("flow.nam", "  OC6  flow.oc\n", "  OC6  flow.oc\n  " + pkg + "  " + file + "\n");

  const std::string rate_kw = row.evt ? "RATE" : "RECHARGE";
  auto block = [&](int k) {
    std::string b = "BEGIN PERIOD " + std::to_string(k) + "\n";
    if (row.evt) b += "  SURFACE\n    CONSTANT -1000.0\n  DEPTH\n    CONSTANT 1.0\n";
    // The multiplier first in one block, last in the other: the order within a block is free.
    const std::string mult =
        row.mult_series ? "  MULT TIMEARRAYSERIES mults\n" : "  MULT\n" + internal(mult_number_s, 0);
    if (k == 2) b += mult;
    b += row.rate_series ? "  " + rate_kw + " TIMEARRAYSERIES rates\n"
                         : "  " + rate_kw + "\n" + internal(rate_number_k, k);
    if (k == 1) b += mult;
    return b + "END PERIOD\n";
  };
  std::string options = "BEGIN OPTIONS\n  READASARRAYS\n  SAVE_FLOWS\n  AUXILIARY MULT\n  AUXMULTNAME MULT\n";
  if (row.rate_series) options += "  TAS6 FILEIN rates.tas\n";
  if (row.mult_series) options += "  TAS6 FILEIN mults.tas\n";
  options += "  OBS6 FILEIN pkg.obs\nEND OPTIONS\n";
  dir.write(file, options + block(1) + (row.second_block ? block(2) : ""));
  if (row.rate_series) dir.write("rates.tas", tas_file("rates", rate_series));
  if (row.mult_series) dir.write("mults.tas", tas_file("mults", mult_series));
  // Cell position 47 (row 2, column 7): area 5 x 20 m.
  const int obs_p = 47;
  dir.write("pkg.obs", std::string("BEGIN OPTIONS\n  DIGITS 16\nEND OPTIONS\nBEGIN CONTINUOUS FILEOUT pkg.csv\n  q  ") +
                           (row.evt ? "EVT" : "RCH") + "  1 2 7\nEND CONTINUOUS\n");

  const auto r = run();
  ASSERT_EQ(r.status, 0) << r.listing;
  const auto steps = read_budget("flow.cbc");
  ASSERT_EQ(steps.size(), static_cast<std::size_t>(kSteps));
  expect_budget_file_closes("flow.cbc");

  std::istringstream csv(read_text("pkg.csv"));
  std::string line;
  std::getline(csv, line);  // heading
  const double sign = row.evt ? -1.0 : 1.0;
  for (int s = 1; s <= kSteps; ++s) {
    SCOPED_TRACE("step " + std::to_string(s));
    const int k = s <= 3 ? 1 : 2;
    auto rate = [&](int p) {
      return row.rate_series ? rate_series(s, p) : (row.second_block ? k : 1) * rate_number(p);
    };
    auto mult = [&](int p) { return row.mult_series ? mult_series(s, p) : mult_number(p); };
    const test::BudgetTerm* t = steps[static_cast<std::size_t>(s - 1)].find(row.evt ? "EVT" : "RCH");
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->flows.size(), static_cast<std::size_t>(kNcpl));
    ASSERT_EQ(t->aux_count, 1);
    double volume = 0.0;
    for (int p = 1; p <= kNcpl; ++p) {
      const int col = (p - 1) % kNcol + 1;
      const double q = col == 1 || col == kNcol ? 0.0 : rate(p) * mult(p) * area(p);
      volume += q * steps[static_cast<std::size_t>(s - 1)].delt;
      ASSERT_EQ(t->nodes[static_cast<std::size_t>(p - 1)], p);
      EXPECT_NEAR(t->flows[static_cast<std::size_t>(p - 1)], sign * q, 1e-12 * q) << "position " << p;
      EXPECT_NEAR(t->aux[static_cast<std::size_t>(p - 1)], mult(p), 1e-14 * mult(p)) << "position " << p;
    }
    const double got = (row.evt ? t->out() : t->in()) * steps[static_cast<std::size_t>(s - 1)].delt;
    EXPECT_NEAR(got, volume, 1e-10 * volume);
    EXPECT_EQ(row.evt ? t->in() : t->out(), 0.0);

    ASSERT_TRUE(static_cast<bool>(std::getline(csv, line)));
    const double q_obs = std::stod(line.substr(line.find(',') + 1));
    const double q = rate(obs_p) * mult(obs_p) * area(obs_p);
    EXPECT_NEAR(q_obs, sign * q, 1e-12 * q);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, ArrayRateMultiplier,
                         ::testing::Values(Row{"RchNumbersTimesSeries", false, false, true, true},
                                           Row{"RchNumbersTimesSeriesOneBlock", false, false, true, false},
                                           Row{"RchSeriesTimesSeries", false, true, true, true},
                                           Row{"RchNumbersTimesNumbers", false, false, false, true},
                                           Row{"RchSeriesTimesNumbers", false, true, false, true},
                                           Row{"EvtNumbersTimesSeries", true, false, true, true},
                                           Row{"EvtNumbersTimesSeriesOneBlock", true, false, true, false},
                                           Row{"EvtSeriesTimesSeries", true, true, true, true},
                                           Row{"EvtNumbersTimesNumbers", true, false, false, true},
                                           Row{"EvtSeriesTimesNumbers", true, true, false, true}),
                         [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace qv
