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

// The second ID word of an observation of a package with features, as observe_read_feature_ids
// read it; `read` is false when the type names no pair or the first ID was a boundary name.
struct FeatureId2 {
  bool read = false;
  int value = 0;     // -9: a boundary name, or no word at all (then `name` is blank)
  std::string name;  // upper case
};

// Resolves the ID text of an observation of a package with features (lakes, wells, the
// advanced transport packages): ID, and for a type that names a pair (`pair`) ID2, each an
// integer or a boundary name. A name ends the reading: it becomes the feature name with node
// number -9. Otherwise node_number holds ID and, for a pair, node_number2 holds ID2.
FeatureId2 observe_read_feature_ids(ObserveType& obsrv, bool pair);

// Stores the error of an observation whose ID is an integer but whose ID2 is missing;
// `id2_label` names ID2 in the message.
void observe_store_missing_id2(const ObserveType& obsrv, std::string_view id2_label);

}  // namespace qv
