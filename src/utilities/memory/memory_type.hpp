#pragma once
// MemoryType: one record of the memory registry. It names one variable by its variable name and
// the memory path of its owner, says what type and size it has, and refers to its storage. A
// record either owns its storage (owned: the manager allocated it for this record and frees it
// when the owner deallocates the variable) or only refers to storage that another record or
// object holds (associated_name/associated_path name that variable).
//
// Besides the nine storage references of the registry (logical, integer and double scalars,
// integer and double arrays of one to three dimensions) a record keeps a 64-bit integer scalar
// reference and, for character storage, a private reference to the texts, so that the manager
// frees exactly the storage it allocated; character records still count as holding no storage
// reference (memtype_mt_associated, mem_get_rank).
#include <string>

#include "utilities/memory/array_views.hpp"

namespace qv {

class TableType;

// The kind and rank of a record's storage, fixed when the record is made.
enum class MemKind { none, logical, int32, int64, dbl, str, str1d, int1d, int2d, int3d, dbl1d, dbl2d, dbl3d };

// What a time step does to a variable's values, for the copy that a step which may be tried
// again keeps of its start (MemorySnapshot). `kept` (every variable unless its owner says
// otherwise) is copied and put back; `fixed` is never written once the step loop has begun
// (grid geometry, connections, properties read once); `formed` is written in full by every
// attempt before that attempt reads it (face flows, budget rates, the right-hand side). Only
// the kept ones are copied: a mark forgotten costs memory, never a wrong retry.
enum class StepRole : unsigned char { kept, fixed, formed };

class MemoryType {
 public:
  std::string name;
  std::string associated_name = "none";
  std::string mem_path;
  std::string associated_path = "none";
  std::string type_text;
  int reallocation_count = 0;
  int element_count = 0;
  bool owned = true;
  bool* logical_scalar = nullptr;
  int* int_scalar = nullptr;
  double* dbl_scalar = nullptr;
  Array1<int> int1d;
  Array2<int> int2d;
  Array3<int> int3d;
  Array1<double> dbl1d;
  Array2<double> dbl2d;
  Array3<double> dbl3d;
  long long* long_scalar = nullptr;
  std::string* str_scalar = nullptr;
  Array1<std::string> str1d;
  MemKind kind = MemKind::none;
  StepRole step_role = StepRole::kept;

  // Adds the record's row (origin, name, data type, number of items, associated variable) to
  // the detailed usage table.
  void memtype_table_entry(TableType& table) const;
  // True when a numeric or logical storage reference is set; always false for character storage.
  bool memtype_mt_associated() const;

  // The first element of the storage the record refers to (any kind), or nullptr.
  const void* storage() const;
  // Empties the storage reference of the record's kind.
  void clear_storage();
  // The type text up to its first " (", at most 16 characters.
  std::string data_type() const;
};

}  // namespace qv
