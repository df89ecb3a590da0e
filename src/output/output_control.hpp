#pragma once
// OutputControlType: a model's output control. It reads the model's OC6 file (OPTIONS once,
// then one PERIOD block when its period begins) and answers, for every time step, whether a
// named item is printed to the listing file and whether it is saved to its binary file, and on
// which unit. A PERIOD block replaces the schedules of all items and stays in force until the
// next block; before the first block the items keep the schedules they were created with. A
// block for a period beyond NPER is never read: a warning names it and the file.
//
// Owns its items and the parser of the OC6 file; registers INUNIT, IOUT, IPEROC and IOCREP under
// "<model>/OC". Reads the time state (KPER, KSTP, NPER, ENDOFPERIOD) of the time discretization.
// Phases: created with the model, items made in the allocate-and-read phase (oc_ar_items),
// oc_rp at every stress period, oc_ot and the print/save questions in every output phase,
// oc_da at the end.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "output/output_control_data.hpp"
#include "utilities/block_parser.hpp"

namespace qv {

// What a model's output phase takes from its output control at the end of a step: whether it
// saves and prints its dependent variable, and whether (and on which unit) it saves and prints
// its budget.
struct OcStepFlags {
  int idvsave = 0;
  int icbcfl = 0;
  int icbcun = 0;
  int ibudfl = 0;
  int idvprint = 0;
};

class OutputControlType {
 public:
  virtual ~OutputControlType() = default;

  std::string memoryPath;  // "<model>/OC"
  std::string name_model;
  int* inunit = nullptr;  // INUNIT: unit of the OC6 file (0: none)
  int* iout = nullptr;    // IOUT: the model's listing unit
  int* iperoc = nullptr;  // IPEROC: period of the PERIOD block read last (NPER + 1 after the file's end)
  int* iocrep = nullptr;  // IOCREP: not used
  std::vector<std::unique_ptr<OutputControlDataType>> items;
  BlockParserType parser;
  bool period_beyond_checked = false;  // the warning of a PERIOD block beyond NPER was looked for

  void oc_df() {}
  void oc_rp();
  // The output of every item for the current step; ipflg is the print decision of the last item.
  void oc_ot(int& ipflg);
  void oc_da();
  void oc_allocate_scalars(std::string_view name_model_in);
  void oc_read_options();
  bool oc_save(std::string_view cname);
  bool oc_print(std::string_view cname);
  int oc_save_unit(std::string_view cname);
  // oc_print, or a step that did not converge (unless CONTINUE was given), or a period's end.
  bool oc_set_print_flag(std::string_view cname, int icnvg, bool endofperiod);
  // The flags of the current step for the dependent variable's item dv_name and BUDGET; icnvg:
  // the step converged.
  OcStepFlags oc_step_flags(std::string_view dv_name, int icnvg);
  // A model's two items: BUDGET (no array) and its dependent variable dv_name over the model's
  // view dv, kept by reference ("PRINT LAST", 10 columns of G11.4); then OPTIONS when the model
  // has an OC6 file.
  void oc_ar_items(std::string_view dv_name, const Array1<double>* dv, DisBaseType* dis, double dnodata);

  // The item of that name (trailing blanks ignored), or nullptr.
  OutputControlDataType* oc_find_item(std::string_view cname);
};

// The creators' common part: scalars allocated, units set, the parser on the OC6 file.
void oc_init(OutputControlType& oc, std::string_view name_model, int inunit, int iout);
// An output control of type T given the creators' common part.
template <class T>
std::unique_ptr<T> oc_make(std::string_view name_model, int inunit, int iout) {
  auto oc = std::make_unique<T>();
  oc_init(*oc, name_model, inunit, iout);
  return oc;
}

}  // namespace qv
