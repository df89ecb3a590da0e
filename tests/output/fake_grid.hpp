/*
 * Stands in for a real grid by overriding the calls that translate cell numbers and write arrays
 * or list headers. The constructor builds the numbering maps and the connection table in its own
 * vectors and then points the arrays of the base class at them, so those vectors must keep their
 * size afterwards. Cell numbers come in as user numbers and are translated through red_, where 0
 * marks a removed cell. Written records take their times from dis_step_times(), so the time state
 * must be set before anything is saved.
 */
#pragma once
// A test grid: a row of n user cells numbered 1..n (a cell id is one integer), with some cells
// removed; neighbouring active cells are connected. record_array and the list header are
// recorded (and the arrays saved as one record per call on a positive unit) so that tests see
// what output control and budget terms hand to the grid.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "discretization/dis_base.hpp"
#include "utilities/binary_records.hpp"
#include "utilities/input_output.hpp"
#include "utilities/print_formats.hpp"
#include "utilities/sim_messages.hpp"
#include "utilities/strings.hpp"

namespace qv::test {

class FakeGrid : public DisBaseType {
 public:
  // The fields are filled by position in record_array, so their order must match the braces there.
  struct ArrayCall {
    std::vector<double> values;  // over user nodes
    int iout, iprint, idumflag;
    std::string aname;
    int nvaluesp, nwidthp;
    char editdesc;
    double dinact;
  };
  std::vector<ArrayCall> array_calls;
  int header_calls = 0;

  explicit FakeGrid(int nuser, std::vector<int> removed = {}, const std::string& model = "GWF") {
    dis_allocate_scalars(model);
    *nodesuser = nuser;
    *ndim = 1;
    // For 5 cells with cell 3 removed, red_ becomes 1 2 0 3 4 and usr_ becomes 1 2 4 5.
    red_.assign(static_cast<std::size_t>(nuser), 0);
    int n = 0;
    for (int u = 1; u <= nuser; ++u) {
      if (std::find(removed.begin(), removed.end(), u) != removed.end()) continue;
      red_[static_cast<std::size_t>(u - 1)] = ++n;
      usr_.push_back(u);
    }
    *nodes = n;
    nodereduced.reset(red_.data(), nuser);
    nodeuser.reset(usr_.data(), n);
    // Connections of a row of cells: each cell to its active neighbours.
    con = std::make_unique<ConnectionsType>();
    ia_.push_back(1);
    for (int r = 1; r <= n; ++r) {
      ja_.push_back(r);
      if (r > 1) ja_.push_back(r - 1);
      if (r < n) ja_.push_back(r + 1);
      // ia_ holds 1-based starts, so this offset skips the first item of the row: the cell itself
      // stays in front and just its neighbours are sorted. Neighbours are counted in reduced
      // numbers, so the cells on both sides of a removed one are connected. Four active cells give
      // the rows 1 2, 2 1 3, 3 2 4 and 4 3, with starts 1 3 6 9 11.
      std::sort(ja_.begin() + ia_.back(), ja_.end());
      ia_.push_back(static_cast<int>(ja_.size()) + 1);
    }
    con->ia.reset(ia_.data(), n + 1);
    con->ja.reset(ja_.data(), static_cast<int>(ja_.size()));
    con_nodes_ = n;
    con->nodes = &con_nodes_;
    *nja = static_cast<int>(ja_.size());
  }
  // The connections belong to the base class and outlive con_nodes_, so their pointer to it is
  // cleared first.
  ~FakeGrid() override { con->nodes = nullptr; }

  // Returns 0 for a removed cell, and also for a number outside the grid after storing an error.
  // With icheck 0 the range is not tested, so the caller must pass 1 to nodesuser.
  int get_nodenumber_idx1(int nodeu, int icheck) override {
    if (icheck != 0 && (nodeu < 1 || nodeu > *nodesuser)) {
      sim_store_error("node outside the grid");
      return 0;
    }
    return red_[static_cast<std::size_t>(nodeu - 1)];
  }
  void nodeu_to_string(int nodeu, std::string& str) override { str = "(" + itoa(nodeu) + ")"; }
  int nodeu_from_string(int& lloc, int& istart, int& istop, int in, int iout_in, std::string& line, bool flag_string,
                        bool /*allow_zero*/) override {
    const int keep = lloc;
    int ival = 0;
    double rval = 0.0;
    io_read_word(line, lloc, istart, istop, WORD_TEXT, ival, rval, iout_in, in);
    const std::string word =
        line.substr(static_cast<std::size_t>(istart - 1), static_cast<std::size_t>(istop - istart + 1));
    // The blank test makes an empty word count as no number. With flag_string set, the read
    // position is restored and -2 returned, so the caller can read the same word again as a name.
    if (!io_convert_integer(word, ival) || is_blank(word)) {
      if (flag_string) {
        lloc = keep;
        return -2;
      }
      sim_store_error("not a cell id: " + word);
      sim_store_error_unit(in);
    }
    if (ival < 1 || ival > *nodesuser) {
      sim_store_error("cell outside the grid: " + word);
      sim_store_error_unit(in);
    }
    return ival;
  }
  // Spreads the reduced values over all user cells, with dinact in the removed ones. A positive
  // idumflag is the unit the record goes to; otherwise the call is just remembered.
  void record_array(const Array1<double>& darray, int iout_in, int iprint, int idumflag, std::string_view aname,
                    const PrintLayout& /*cdatafmp*/, int nvaluesp, int nwidthp, char editdesc, double dinact) override {
    std::vector<double> v(static_cast<std::size_t>(*nodesuser), dinact);
    for (int u = 1; u <= *nodesuser; ++u)
      if (const int r = red_[static_cast<std::size_t>(u - 1)]; r > 0) v[static_cast<std::size_t>(u - 1)] = darray(r);
    array_calls.push_back({v, iout_in, iprint, idumflag, std::string(aname), nvaluesp, nwidthp, editdesc, dinact});
    if (idumflag > 0) {
      const StepTimes t = dis_step_times();
      io_write_binary_array(v, aname, t.kstp, t.kper, t.pertim, t.totim, *nodesuser, 1, 1, idumflag);
    }
  }
  void record_srcdst_list_header(std::string_view text, std::string_view textmodel, std::string_view textpackage,
                                 std::string_view dstmodel, std::string_view dstpackage, int naux,
                                 std::span<const std::string> auxtxt, int ibdchn, int nlist, int iout_in) override {
    // The count lets a test tell whether a list was written through the grid.
    ++header_calls;
    const StepTimes t = dis_step_times();
    io_write_budget_list_header(t.kstp, t.kper, text, textmodel, textpackage, dstmodel, dstpackage, ibdchn, naux,
                                auxtxt, *nodesuser, 1, 1, nlist, iout_in, t.delt, t.pertim, t.totim);
  }

 private:
  std::vector<int> red_, usr_, ia_, ja_;
  int con_nodes_ = 0;
};

}  // namespace qv::test
