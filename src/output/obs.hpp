#pragma once
// ObsType: the observation manager of one owner (a model, a package or an exchange that was
// given an OBS6 file). The owner registers the observation types it supports, each with an ID
// reader; the manager reads the OBS6 file (OPTIONS with DIGITS and PRINT_INPUT, then CONTINUOUS
// blocks, each naming one output file), creates one ObserveType per observation, resolves every
// ID through its type's reader, collects one value per observation and time step, and writes the
// values to the continuous output files.
//
// Owns the observations, the output files (ObsOutputListType), the parser of the OBS6 file and
// the optional input table; borrows the owner's input-unit variable and grid.
// Phases: obs_cr, obs_df (then store_obs_type by the owner), obs_ar, then per step obs_ad,
// obs_reset_output_lines, obs_store_value, obs_ot; obs_da at the end.
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "output/obs_output_list.hpp"
#include "output/observe.hpp"
#include "utilities/block_parser.hpp"
#include "utilities/list.hpp"
#include "utilities/no_copy.hpp"
#include "utilities/table.hpp"

namespace qv {

class DisBaseType;

inline constexpr int MAXOBSTYPES = 100;

// One observation type an owner supports: its name, whether the values stored within a step add
// up, and its ID reader (nullptr: the manager's default reader).
struct ObsTypeEntry {
  std::string_view name;
  bool cumulative = false;
  void (*process_id)(ObserveType&, DisBaseType*, int, int) = nullptr;
};

class ObsType : private NoCopy {
 public:
  virtual ~ObsType();

  int iout = 0;                      // the owner's listing unit
  int npakobs = 0;                   // observations (set when the observation array is built)
  int* inUnitObs = nullptr;          // the owner's variable holding the OBS6 unit; 0: no file
  std::string inputFilename;         // name of the OBS6 file
  std::string pkgName;               // the owner's name (36 characters)
  std::string filtyp;                // the owner's file type (5 characters)
  bool active = false;               // an OBS6 file has been read
  std::vector<ObsDataType> obsData;  // MAXOBSTYPES entries, filled from the first
  int iprecision = 2;                // binary output: 1 single, 2 double precision
  int idigits = 5;                   // significant digits of text output
  std::string outputFilename;        // carried, not used
  std::string obsfmtcont;            // value format of text output, "(gWW.DD)"
  bool echo = false;                 // PRINT_INPUT
  ListType obsList;                  // ObserveType, in reading order (owned)
  ObsOutputListType obsOutputList;
  std::vector<ObserveType*> obsArray;
  DisBaseType* dis = nullptr;
  BlockParserType parser;
  std::unique_ptr<TableType> obstab;

  // 1-22.
  virtual void obs_df(int iout_in, std::string_view pkgname, std::string_view filtyp_in, DisBaseType* dis_in);
  void obs_ar();
  void obs_ad();
  void obs_reset_output_lines();
  void obs_ot();
  virtual void obs_da();
  // The value of this step: cumulative types add the values stored within a step.
  void obs_store_value(ObserveType& obsrv, double value);
  // The values of a step: the output lines reset, then `value_of` gives the value of each
  // observation in turn (false: a type it does not know, whose error it has stored).
  void obs_store_each(const std::function<bool(const ObserveType&, double&)>& value_of);
  // Registers a type; returns its registry index (1-based), whose entry the owner may give an
  // ID reader through obs_data().
  void store_obs_type(std::string_view obsrvType, bool cumulative, int& indx);
  // Registers each type of the table in turn, with its ID reader.
  void store_obs_types(std::span<const ObsTypeEntry> types);
  void obs_allocate_scalars();
  void obs_write_file_headers();
  void obs_set_value_format();
  int obs_count();
  ObserveType* obs_get_item(int i);
  void obs_get_obs_array(int& nobs, std::vector<ObserveType*>& array);
  ObsDataType* obs_find_type(std::string_view obsrvType);
  void obs_ar_options();
  void obs_ar_entries();
  void obs_collect_pointers(std::vector<ObserveType*>& array);
  void obs_read_input();
  void obs_read_blocks();
  void obs_read_options();
  void obs_write_step();

  ObsDataType& obs_data(int indx) { return obsData.at(static_cast<std::size_t>(indx - 1)); }

  // Stops the run through the unit error of the OBS6 file: also for the errors an owner finds
  // resolving the observations against its entries (a well 0, an unknown boundary name), whose
  // lines the OBS6 file holds.
  [[noreturn]] void stop_with_unit_error();
};

// The creators' common part: scalars allocated, the input unit referring to the owner's variable.
void obs_init(ObsType& obs, int* inunitobs);
// A manager of type T given the creators' common part.
template <class T>
std::unique_ptr<T> obs_make(int* inunitobs) {
  auto obs = std::make_unique<T>();
  obs_init(*obs, inunitobs);
  return obs;
}
// Creates a manager whose input unit refers to the owner's variable.
std::unique_ptr<ObsType> obs_cr(int* inunitobs);
// The default ID reader: one cell id (a boundary name allowed, giving node number -9).
void obs_default_id_reader(ObserveType& obsrv, DisBaseType* dis, int inunitobs, int iout);

}  // namespace qv
