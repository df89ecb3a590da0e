#pragma once
// BaseModelType: the run driver's view of every model. It holds the model's name, type acronym
// and memory path and registers seven integer scalars under that path (ID, IOUT, INEWTON,
// IPRPAK, IPRFLOW, IPAKCB, IDSOLN). Phases: define, allocate and read, read and prepare a
// stress period, step-length proposal, output, final processing, deallocation (all empty here
// but the deallocation of the base fields), and the writer of the driver's lines into the
// model's listing file. Concrete models override the phases and call model_allocate_scalars
// first from their own allocation and model_da last from their own deallocation.
#include <optional>
#include <string>
#include <string_view>

#include "simulation/sim_list.hpp"
#include "utilities/no_copy.hpp"

namespace qv {

class BaseModelType : private NoCopy {
 public:
  virtual ~BaseModelType() = default;

  std::string memoryPath;  // set by the creator before model_allocate_scalars
  std::string name;        // up to 16 characters
  std::string macronym;    // "GWF", "GWT"; blank in the base
  int* idsoln = nullptr;   // IDSOLN: id of the solution that holds the model
  int* id = nullptr;       // ID: position in model_list
  int* iout = nullptr;     // IOUT: unit of the model's listing file
  int* inewton = nullptr;  // INEWTON
  int* iprpak = nullptr;   // IPRPAK
  int* iprflow = nullptr;  // IPRFLOW
  int* ipakcb = nullptr;   // IPAKCB
  bool standalone_run = false;

  virtual void model_df() {}
  virtual void model_ar() {}
  virtual void model_rp() {}
  virtual void model_calculate_delt() {}
  virtual void model_ot() {}
  virtual void model_fp() {}
  virtual void model_da();
  virtual void model_allocate_scalars(std::string_view modelname);
  // Writes the line, cut after its last non-blank character, into the model's listing file:
  // with no format as one blank and the text, with "(/,a,/)" between two empty lines, with
  // "(/,1x,a,/)" as one blank and the text between two empty lines.
  virtual void model_message(std::string_view line, std::optional<std::string_view> fmt = std::nullopt);
};

using ModelList = SimList<BaseModelType>;

}  // namespace qv
