/*
 * Creates and releases the scalars shared by models and writes driver messages to a model's
 * listing file. A scalar added to model_allocate_scalars needs its release in model_da.
 */
#include "simulation/base_model.hpp"

#include "simulation/line_format.hpp"
#include "utilities/memory/memory_manager.hpp"
#include "utilities/strings.hpp"

namespace qv {

void BaseModelType::model_allocate_scalars(std::string_view modelname) {
  mem_allocate(id, "ID", memoryPath);
  mem_allocate(iout, "IOUT", memoryPath);
  mem_allocate(inewton, "INEWTON", memoryPath);
  mem_allocate(iprpak, "IPRPAK", memoryPath);
  mem_allocate(iprflow, "IPRFLOW", memoryPath);
  mem_allocate(ipakcb, "IPAKCB", memoryPath);
  mem_allocate(idsoln, "IDSOLN", memoryPath);
  name = fixed_len(modelname, 16);
  // Three blanks stand in until a concrete model sets its own acronym, so this call must come
  // before that.
  macronym = "   ";
  *id = *iout = *inewton = *iprpak = *iprflow = *ipakcb = *idsoln = 0;
  standalone_run = false;
}

void BaseModelType::model_da() {
  name.clear();
  macronym.clear();
  standalone_run = false;
  mem_deallocate(id);
  mem_deallocate(iout);
  mem_deallocate(inewton);
  mem_deallocate(iprpak);
  mem_deallocate(iprflow);
  mem_deallocate(ipakcb);
  mem_deallocate(idsoln);
}

void BaseModelType::model_message(std::string_view line, std::optional<std::string_view> fmt) {
  // Before model_allocate_scalars there is no unit to write to, so the message is dropped.
  if (!iout) return;
  write_framed_line(*iout, line, fmt.value_or("(1x,a)"));
}

}  // namespace qv
