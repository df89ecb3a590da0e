/*
 * Builds a package's names and memory path, registers its scalars and arrays under that path, and
 * reads the input blocks that packages have in common. The order matters: names first, since
 * registration needs the path, then scalars, since the option, period and grid readers work
 * through the scalar pointers. Registered scalars and arrays are remembered, so that npkg_da can
 * release them without help from the derived package. During the run, IONPER set against the
 * current stress period decides whether the file is read further.
 */
#include "simulation/numerical_package.hpp"

// The package base stands with the other base types so that every package includes downward;
// only its GRIDDATA reading reaches one layer up, to the grid's array readers.
#include <algorithm>

#include "discretization/dis_base.hpp"
#include "simulation/tdis.hpp"
#include "utilities/constants.hpp"
#include "utilities/input_output.hpp"
#include "utilities/memory/memory_manager.hpp"
#include "utilities/sim_messages.hpp"
#include "utilities/strings.hpp"
#include "utilities/unit_table.hpp"

namespace qv {

void NumericalPackageType::npkg_set_names(int ibcnum, std::string_view name_model_in, std::string_view pakname,
                                          std::string_view ftype) {
  filtyp = fixed_len(ftype, 5);
  name_model = fixed_len(name_model_in, 16);
  if (is_blank(pakname)) {
    // The padding of filtyp is trimmed before joining; otherwise "WEL  " and 2 would give "WEL
    // -2", a name with blanks inside.
    packName = fixed_len(rtrim(filtyp) + "-" + itoa(ibcnum), 16);
  } else {
    const std::string given = rtrim(pakname);
    // Trailing blanks are already trimmed, so "WEL " passes while "WEL A" is refused. The path
    // built below is made from this name.
    if (given.find(' ') != std::string::npos) {
      sim_store_error("Package name contains spaces: " + given);
      sim_store_error("Remove spaces from name.", true);
    }
    packName = fixed_len(given, 16);
  }
  memoryPath = create_mem_path(name_model, packName);
  memoryPathModel = create_mem_path(name_model);
}

void NumericalPackageType::npkg_allocate_scalars() {
  npkg_add_base_scalars();
  npkg_add_scalars(npkg_scalars());
}

void NumericalPackageType::npkg_add_base_scalars() {
  // The model's value of a flag the package starts with.
  const auto model_flag = [this](std::string_view name) {
    // The model's scalars must already be registered. The value is returned, not the pointer, so a
    // package that later sets its own IPAKCB to -1 leaves the model's flag as it was.
    int* p = nullptr;
    mem_setptr(p, name, memoryPathModel);
    return *p;
  };
  npkg_add_scalar(id, "ID");
  npkg_add_scalar(inunit, "INUNIT");
  npkg_add_scalar(iout, "IOUT");
  npkg_add_scalar(inewton, "INEWTON", model_flag("INEWTON"));
  npkg_add_scalar(iasym, "IASYM");
  npkg_add_scalar(iprpak, "IPRPAK", model_flag("IPRPAK"));
  npkg_add_scalar(iprflow, "IPRFLOW", model_flag("IPRFLOW"));
  npkg_add_scalar(ipakcb, "IPAKCB", model_flag("IPAKCB"));
  npkg_add_scalar(ionper, "IONPER");
  npkg_add_scalar(lastonper, "LASTONPER");
}

// The stored records hold the addresses of the member pointers, not the pointers themselves, so
// npkg_da releases through the members as they stand then. This needs the package object to stay
// where it is in memory.
void NumericalPackageType::npkg_add_scalars(const PackageScalars& scalars) {
  for (const PackageScalar& s : scalars) {
    if (s.int_target) npkg_add_scalar(*s.int_target, s.name, s.int_value);
    if (s.bool_target) npkg_add_scalar(*s.bool_target, s.name, s.bool_value);
    if (s.double_target) npkg_add_scalar(*s.double_target, s.name, s.double_value);
    own_scalars_.push_back(s);
  }
}

PackageScalars NumericalPackageType::npkg_scalars() {
  return {};
}

// Taking the first list by value lets a derived package pass its base class's result straight in.
// Registration follows the resulting order.
PackageScalars package_scalars_then(PackageScalars first, std::initializer_list<PackageScalar> then) {
  first.insert(first.end(), then.begin(), then.end());
  return first;
}

void NumericalPackageType::npkg_add_scalar(int*& p, std::string_view name, int value) {
  mem_allocate(p, name, memoryPath);
  *p = value;
}

void NumericalPackageType::npkg_add_scalar(bool*& p, std::string_view name, bool value) {
  mem_allocate(p, name, memoryPath);
  *p = value;
}

void NumericalPackageType::npkg_add_scalar(double*& p, std::string_view name, double value) {
  mem_allocate(p, name, memoryPath);
  *p = value;
}

void NumericalPackageType::npkg_add_arrays(const PackageArrays& arrays) {
  own_arrays_.add(arrays, memoryPath);
}

void NumericalPackageType::npkg_resize(Array1<int>& a, int nrow) {
  own_arrays_.resize(a, nrow);
}

void NumericalPackageType::npkg_resize(Array1<double>& a, int nrow) {
  own_arrays_.resize(a, nrow);
}

void NumericalPackageType::npkg_resize(Array2<int>& a, int ncol, int nrow) {
  own_arrays_.resize(a, ncol, nrow);
}

void NumericalPackageType::npkg_resize(Array2<double>& a, int ncol, int nrow) {
  own_arrays_.resize(a, ncol, nrow);
}

void NumericalPackageType::npkg_resize(Array1<std::string>& a, int nrow) {
  own_arrays_.resize(a, nrow);
}

int NumericalPackageType::npkg_save_unit(int icbcfl, int icbcun) const {
  // With icbcun 50, IPAKCB -1 gives 50, IPAKCB 12 gives 12 and IPAKCB 0 gives 0; an icbcfl of 0
  // gives 0 whatever IPAKCB holds.
  if (icbcfl == 0) return 0;
  return *ipakcb < 0 ? icbcun : *ipakcb;
}

bool NumericalPackageType::npkg_save_flows_option(std::string_view keyword) {
  if (keyword != "SAVE_FLOWS") return false;
  *ipakcb = -1;
  unit_write(*iout, "    CELL-BY-CELL FLOW INFORMATION WILL BE SAVED TO BINARY FILE WHENEVER ICBCFL IS NOT ZERO.");
  return true;
}

bool NumericalPackageType::npkg_flag_option(std::string_view keyword, std::initializer_list<FlagOption> options) {
  // The span only views the list, whose elements live at least until this call returns.
  return BlockParserType::parser_flag_keyword(keyword, std::span(options.begin(), options.size()), *iout);
}

bool NumericalPackageType::npkg_list_option(std::string_view keyword, std::string_view t, int& naux,
                                            Array1<std::string>& auxname, int& inamedbound) {
  const std::string text(t);
  if (keyword == "AUX" || keyword == "AUXILIARY") {
    std::string line;
    parser.parser_get_remaining_line(line);
    int pos = 1, wstart = 0, wend = 0;
    // The names held so far are copied out and passed in together with naux. The registered array
    // is resized only afterwards, to the count the reader leaves.
    std::vector<std::string> names(auxname.begin(), auxname.end());
    io_read_aux_names(naux, *inunit, *iout, pos, wstart, wend, names, line, text);
    npkg_resize(auxname, naux);
    // auxname counts from 1 and the vector from 0, so auxname(1) takes names[0].
    for (int n = 1; n <= naux; ++n) auxname(n) = names[static_cast<std::size_t>(n - 1)];
  } else if (keyword == "SAVE_FLOWS") {
    *ipakcb = -1;
    unit_write(*iout, "    FLOWS WILL BE SAVED TO BUDGET FILE SPECIFIED IN OUTPUT CONTROL");
  } else if (keyword == "PRINT_INPUT") {
    *iprpak = 1;
    unit_write(*iout, "    LISTS OF " + text + " CELLS WILL BE PRINTED.");
  } else if (keyword == "PRINT_FLOWS") {
    *iprflow = 1;
    unit_write(*iout, "    " + text + " FLOWS WILL BE PRINTED TO LISTING FILE.");
  } else if (keyword == "BOUNDNAMES") {
    inamedbound = 1;
    unit_write(*iout, "    " + text + " BOUNDARIES HAVE NAMES IN LAST COLUMN.");
  } else {
    return false;
  }
  return true;
}

// The ten base scalars are released by name because they never enter own_scalars_; a scalar added
// to npkg_add_base_scalars needs its own line here.
void NumericalPackageType::npkg_da() {
  mem_deallocate(id);
  mem_deallocate(inunit);
  mem_deallocate(iout);
  mem_deallocate(inewton);
  mem_deallocate(iasym);
  mem_deallocate(iprpak);
  mem_deallocate(iprflow);
  mem_deallocate(ipakcb);
  mem_deallocate(ionper);
  mem_deallocate(lastonper);
  for (const PackageScalar& s : own_scalars_) {
    if (s.int_target) mem_deallocate(*s.int_target);
    if (s.bool_target) mem_deallocate(*s.bool_target);
    if (s.double_target) mem_deallocate(*s.double_target);
  }
  own_scalars_.clear();
  own_arrays_.release();
}

void NumericalPackageType::npkg_read_check_ionper() {
  *lastonper = *ionper;
  *ionper = parser.parser_get_integer();
  // Equal numbers are refused too: after period 3, a block for 3 or 2 stops the run, while 4 or 7
  // is accepted. IONPER starts at 0, so the first block must be for period 1 or later.
  if (*ionper <= *lastonper) {
    sim_store_error("ERROR IN STRESS PERIOD " + itoa(npkg_kper()));
    sim_store_error("PERIOD NUMBERS NOT INCREASING.  FOUND " + itoa(*ionper));
    sim_store_error("BUT LAST PERIOD BLOCK WAS ASSIGNED " + itoa(*lastonper));
    parser.parser_store_error_unit();
  }
}

void NumericalPackageType::npkg_create(std::string_view name_model_in, std::string_view pakname, int inunit_in,
                                       int iout_in) {
  npkg_set_names(1, name_model_in, pakname, pakname);
  // This is a virtual call, so a derived package registers its own scalars here. It must come
  // before the two assignments below, which write through pointers that are null until then.
  npkg_allocate_scalars();
  *inunit = inunit_in;
  *iout = iout_in;
  parser.parser_initialize(inunit_in, iout_in);
}

bool NumericalPackageType::npkg_open_options(std::string_view name) {
  if (!parser.parser_open_block("OPTIONS")) return false;
  unit_write(*iout, " PROCESSING " + std::string(name) + " OPTIONS");
  return true;
}

// A true result does not mean the block is due now. With blocks for periods 1 and 4, the search in
// period 2 reads the heading of 4 and returns true; periods 3 and 4 return false at the IONPER
// test, and in period 4 IONPER equals the period, which tells the caller to read the block's
// contents.
bool NumericalPackageType::npkg_next_period_block(const PeriodBlockSearch& search) {
  npkg_warn_period_beyond_last();
  if (*ionper >= npkg_kper()) return false;
  bool isfound = false;
  int ierr = 0;
  parser.parser_get_block("PERIOD", isfound, ierr, search.supportopenclose, search.blockrequired);
  if (isfound) {
    npkg_read_check_ionper();
    return true;
  }
  // End of file: with NPER 3, IONPER becomes 4, so the test above returns false for each remaining
  // period and the file is not searched again.
  if (ierr < 0) {
    *ionper = npkg_nper() + 1;
    return false;
  }
  std::string line;
  parser.parser_get_current_line(line);
  sim_store_error(std::string(search.error_label ? "Error.  " : "") + "Looking for BEGIN PERIOD iper.  Found " +
                  trim(line) + " instead.");
  if (!search.hint.empty()) sim_store_error(search.hint);
  parser.parser_store_error_unit();
  return false;
}

void NumericalPackageType::npkg_warn_period_beyond_last() {
  if (period_beyond_checked_) return;
  period_beyond_checked_ = true;
  // A block for a period the run does not reach is never read; say so, since a package that
  // seems to take part (a TRANSIENT switch, a new rate) would otherwise be lost unseen.
  parser.parser_warn_period_beyond(npkg_nper(), trim(filtyp) + " package (" + trim(packName) + ")");
}

// Before the time discretization exists this gives 0, and a period search then returns false
// without looking for a block, as IONPER starts at 0.
int NumericalPackageType::npkg_kper() {
  return tdis_value(tdis().KPER);
}

int NumericalPackageType::npkg_kstp() {
  return tdis_value(tdis().KSTP);
}

int NumericalPackageType::npkg_nper() {
  return tdis_value(tdis().NPER);
}

double NumericalPackageType::npkg_delt() {
  return tdis_value(tdis().DELT);
}

double NumericalPackageType::npkg_pertim() {
  return tdis_value(tdis().PERTIM);
}

double NumericalPackageType::npkg_totim() {
  return tdis_value(tdis().TOTIM);
}

// The grid must be set before this call, since the callback reads each array through dis.
void NumericalPackageType::npkg_read_griddata(std::span<GriddataTag> tags, const GriddataTexts& texts) {
  griddata_read_block(parser, *iout, tags, texts, [&](GriddataTag& tag, std::string& line) {
    int lloc = 1, istart = 0, istop = 0;
    // Asked of the parser for each array instead of taken from INUNIT, so it is the unit the
    // parser is reading at that moment.
    const int in = parser.parser_get_unit();
    if (tag.integer) {
      dis->read_int_array(line, lloc, istart, istop, *iout, in, *tag.integer, tag.label);
      return;
    }
    const int nodes = *dis->nodes;
    // Such an array gets one value per cell only once its tag turns up in the block. One that
    // already has that size is left alone, so its values are not zeroed before reading.
    if (tag.reallocate && tag.real->size() != nodes) {
      mem_reallocate(*tag.real, nodes, tag.keyword, memoryPath);
      for (double& v : *tag.real) v = 0.0;
    }
    dis->read_dbl_array(line, lloc, istart, istop, *iout, in, *tag.real, tag.label);
  });
}

}  // namespace qv
