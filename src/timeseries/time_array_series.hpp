#pragma once
// TimeArraySeriesType: whole arrays (one value per cell of a grid layer) as a function of time,
// from a TAS6 file: an ATTRIBUTES block, then one TIME block per time holding one array. A
// package array linked to the series is filled each step with the series' values averaged
// over the step (STEPWISE: time average of steps; LINEAR: mean of the piecewise-linear
// function). Only grids organised in layers support it.
//
// Owns its arrays (a ListType of TimeArrayType, in file order) and its block parser; borrows
// the model's grid. TIME blocks are read when the series is initialised (the first) and when a
// lookup walks past the last array held; integrations free the arrays before the one
// preceding the step when auto_deallocate is set. Times may not decrease, and a LINEAR series
// may not have two arrays at one time.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "timeseries/time_array.hpp"
#include "utilities/block_parser.hpp"
#include "utilities/list.hpp"
#include "utilities/no_copy.hpp"

namespace qv {

class LayerGrid;

inline constexpr int TAS_METHOD_UNDEFINED = 0;
inline constexpr int TAS_METHOD_STEPWISE = 1;
inline constexpr int TAS_METHOD_LINEAR = 2;

class TimeArraySeriesType : private NoCopy {
 public:
  std::string name;  // upper case, at most 40 characters
  int inunit = 0;
  int iout = 0;
  int method = TAS_METHOD_UNDEFINED;
  double sfac = 1.0;
  std::string datafile;
  bool auto_deallocate = true;
  ListType arrays;
  LayerGrid* dis = nullptr;
  BlockParserType parser;

  virtual ~TimeArraySeriesType();

  // Opens the file, reads its ATTRIBUTES block and first TIME block; the series' name goes to
  // tasName. Any error ends the run with the unit error naming the file.
  void tas_init(std::string_view fname, LayerGrid* dis, int iout, std::string& tasName,
                std::optional<bool> autoDeallocate = std::nullopt);
  // values(1..nvals) averaged over [t0, t1], or the values at t0 when t1 <= t0.
  void tas_get_average_values(int nvals, const DoubleSlice& values, double t0, double t1);
  int tas_get_inunit() const { return inunit; }
  void tas_deallocate_arrays();
  void tas_get_integral_values(int nvals, const DoubleSlice& values, double t0, double t1);
  ListNodeType* tas_get_latest_preceding_node(double t);
  void tas_get_values_at_time(int nvals, const DoubleSlice& values, double t);
  void tas_get_surrounding_records(double t, TimeArrayType*& earlier, TimeArrayType*& later);
  // Reads the next TIME block; false when there is none.
  bool tas_read_array_block();
  // Frees node and every node before it with their arrays.
  void tas_deallocate_backward(ListNodeType* node);

 private:
  [[noreturn]] void integration_error(double t0, double t1);
};

// A series for the file; a file that does not exist ends the run.
std::unique_ptr<TimeArraySeriesType> tas_cr(std::string_view fname);

}  // namespace qv
