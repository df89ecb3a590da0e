#pragma once
// ObserveType: one observation of an OBS6 file: its name, type and ID text as read, what the
// owner's ID reader resolved them to (cells, a connection, boundary names, the owner's bound
// indices), the file it is written to, and its value of the current time step.
// ObsDataType: one entry of an observation manager's type registry: the type name, whether
// values stored within one step add up, and the owner's ID reader for the type.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

class DisBaseType;
class ObserveType;
class TableType;

// ID reader: (observation, grid, OBS6 input unit, listing unit).
using ObsIdReader = std::function<void(ObserveType&, DisBaseType*, int, int)>;

struct ObsDataType {
  std::string obs_type_id;  // upper case, 30 characters at most; empty: a free entry
  bool cumulative = false;
  ObsIdReader process_id;  // empty: the manager's default reader
};

class ObserveType {
 public:
  int node_number = 0;       // reduced node of the first cell; -9 when the ID is a boundary name
  int unit_number = 0;       // unit of the observation's output file
  std::string name;          // 40 characters at most, upper case
  std::string type_id;       // 30 characters at most, upper case
  std::string id_text;       // the rest of the line, 200 characters at most
  std::string feature_name;  // boundary name, 40 characters at most
  std::string feature_name2;
  int node_number2 = 0;                     // second cell of a connection observation
  int ja_index = -2;                        // position of the connection in the model's connection arrays
  int index_count = 0;                      // entries of index_list in use
  std::vector<int> index_list;              // owner's bound or feature indices the value sums over
  bool formatted = true;                    // the output file is text
  double step_value = 0.0;                  // value of the current time step
  double step_time = 0.0;                   // simulated time when the value was stored
  int output_index = -1;                    // position of the output file in the manager's output list
  const ObsDataType* type_entry = nullptr;  // registry entry of its type (null: not registered)

  void observe_reset_value() { step_value = 0.0; }
  // Adds this observation's row to the manager's input table.
  void observe_write_row(TableType& table, std::string_view blockname, std::string_view fname) const;
  void observe_add_index(int indx);
  void observe_reset_index();
};

// Creates an observation from a data line of a CONTINUOUS block: the first three words are
// upper-cased in the line itself; name, type and ID text are taken from them (the ID text runs
// to the last non-blank character, or is the third word alone when that one was quoted). The
// type entry is the first of `registry` with the type's name, searched up to the first free
// entry.
void observe_create(ObserveType& obsrv, std::string& line, const std::vector<ObsDataType>& registry);

}  // namespace qv
