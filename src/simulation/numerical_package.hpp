#pragma once
// NumericalPackageType: the base of every package of a model (flow physics, boundary packages,
// the water mover, ghost nodes, transport packages). It contributes no equation term itself;
// it holds what every package has: its names and memory path, its input and listing units, the
// common flags (inherited from the model's name-file options), the reader of its input file and
// the model's grid.
//
// Owns (memory manager, under the package's memory path): the integer scalars ID, INUNIT, IOUT,
// INEWTON, IASYM, IPRPAK, IPRFLOW, IPAKCB, IONPER, LASTONPER, then the scalars the package names
// in npkg_scalars (or hands to npkg_add_scalars), and the arrays it hands to npkg_add_arrays
// (resized later through npkg_resize). npkg_da releases all of them. Borrows the model's grid.
//
// Phases: the model phases of a built-in package (npkg_df ... npkg_fp, see ModelStep), and
// npkg_set_names, npkg_allocate_scalars and npkg_da (creation and release),
// npkg_next_period_block and npkg_read_check_ionper (a package's read-and-prepare step, which
// finds its "BEGIN PERIOD" line), npkg_open_options (the optional OPTIONS block and its heading),
// npkg_read_griddata (a package's allocate-and-read step, GRIDDATA).
// A creator calls npkg_create (npkg_set_names, its own or the base npkg_allocate_scalars,
// INUNIT, IOUT, the parser on INUNIT; npkg_make also makes the object), or those steps itself
// when it needs more, then sets the grid.
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "simulation/griddata.hpp"
#include "simulation/model_step.hpp"
#include "utilities/block_parser.hpp"
#include "utilities/memory/array_views.hpp"
#include "utilities/memory/owned_arrays.hpp"
#include "utilities/no_copy.hpp"

namespace qv {

class DisBaseType;

// How a package looks for its next PERIOD block (npkg_next_period_block).
struct PeriodBlockSearch {
  bool supportopenclose = true;  // an OPEN/CLOSE first line takes the block from that file
  bool blockrequired = false;    // another block in its place stops with the parser's message
  bool error_label = true;       // the message for another line in its place begins "Error.  "
  std::string_view hint = {};    // stored after that message when not empty
};

// One scalar a package owns beside the base's ten: its member pointer, its name and its
// starting value. The base registers it and releases it with its own, so that registration and
// release are written once.
struct PackageScalar {
  PackageScalar(int*& p, std::string_view name_in, int value = 0) : name(name_in), int_target(&p), int_value(value) {}
  PackageScalar(bool*& p, std::string_view name_in, bool value) : name(name_in), bool_target(&p), bool_value(value) {}
  PackageScalar(double*& p, std::string_view name_in, double value = 0.0)
      : name(name_in), double_target(&p), double_value(value) {}
  std::string_view name;
  int** int_target = nullptr;  // exactly one of the three targets is set
  bool** bool_target = nullptr;
  double** double_target = nullptr;
  int int_value = 0;
  bool bool_value = false;
  double double_value = 0.0;
};
using PackageScalars = std::vector<PackageScalar>;

// The scalars of a derived package: those of its base class, then its own, in that order.
PackageScalars package_scalars_then(PackageScalars first, std::initializer_list<PackageScalar> then);

class NumericalPackageType : private NoCopy {
 public:
  virtual ~NumericalPackageType() = default;

  std::string name_model;       // 16 characters, blank padded
  std::string packName;         // 16 characters, blank padded
  std::string memoryPath;       // "<model>/<package>"
  std::string memoryPathModel;  // "<model>"
  std::string filtyp;           // 5 characters, blank padded ("WEL  ")
  int* id = nullptr;            // ID
  int* inunit = nullptr;        // INUNIT: unit of the input file, 0 when none
  int* iout = nullptr;          // IOUT: the model's listing unit
  int* inewton = nullptr;       // INEWTON
  int* iasym = nullptr;         // IASYM: 1 when the package's terms are asymmetric
  int* iprpak = nullptr;        // IPRPAK: echo input
  int* iprflow = nullptr;       // IPRFLOW: print flows
  int* ipakcb = nullptr;        // IPAKCB: save flows
  int* ionper = nullptr;        // IONPER: period of the PERIOD block read last
  int* lastonper = nullptr;     // LASTONPER: IONPER before that block
  BlockParserType parser;
  DisBaseType* dis = nullptr;  // the model's grid, set by the creator

  // The unit of the input file, 0 before the scalars exist or when there is none.
  int input_unit() const { return inunit ? *inunit : 0; }

  // Sets the names: a blank pakname gives the file type and the package number ("WEL-2"). A
  // name holding a blank stops the run.
  virtual void npkg_set_names(int ibcnum, std::string_view name_model_in, std::string_view pakname,
                              std::string_view ftype);
  // Registers the ten scalars (npkg_add_base_scalars), then those of npkg_scalars in its order
  // (npkg_add_scalars).
  virtual void npkg_allocate_scalars();
  // The package's own scalars, asked for once the ten are registered (a starting value may
  // read one of them, not one of the list). None in the base.
  virtual PackageScalars npkg_scalars();
  // Releases the ten scalars, every scalar registered through npkg_add_scalars and every array
  // registered through npkg_add_arrays.
  virtual void npkg_da();
  // Reads the period number of the "BEGIN PERIOD" line just found; a number that does not
  // increase stops the run naming the file.
  virtual void npkg_read_check_ionper();
  // Reads the package's GRIDDATA block by its table of tags (griddata_read_block): real and
  // integer arrays of one value per cell through the grid, each echoed under its label.
  void npkg_read_griddata(std::span<GriddataTag> tags, const GriddataTexts& texts);

  // The phases a model drives its built-in packages through (its table of BuiltinRow), each
  // given the step of the model phase; none does anything in the base, and a built-in package
  // overrides those it takes part in, each declared beside the entry point it unpacks the step
  // into. A boundary package has its own (BndType's bnd_*), which
  // the model drives over its package list.
  virtual void npkg_df(const ModelStep&) {}
  virtual void npkg_ac(const ModelStep&) {}
  virtual void npkg_mc(const ModelStep&) {}
  virtual void npkg_ar(const ModelStep&) {}
  virtual void npkg_rp(const ModelStep&) {}
  virtual void npkg_ad(const ModelStep&) {}
  virtual void npkg_cf(const ModelStep&) {}
  virtual void npkg_fc(const ModelStep&) {}
  virtual void npkg_fn(const ModelStep&) {}
  virtual void npkg_cc(const ModelStep&) {}
  virtual void npkg_nur(const ModelStep&) {}
  virtual void npkg_cq(const ModelStep&) {}
  virtual void npkg_bd(const ModelStep&) {}
  virtual void npkg_save(const ModelStep&) {}
  virtual void npkg_print(const ModelStep&) {}
  virtual void npkg_summary(const ModelStep&) {}
  virtual void npkg_dv(const ModelStep&) {}
  virtual void npkg_obs(const ModelStep&) {}
  virtual void npkg_check(const ModelStep&) {}
  virtual void npkg_fp(const ModelStep&) {}

  // The creation every package of one instance per model shares: names the package (number 1,
  // file type pakname), registers its scalars through its own npkg_allocate_scalars, sets INUNIT
  // and IOUT and puts the parser on inunit with its echo on iout. Called on the new object.
  void npkg_create(std::string_view name_model_in, std::string_view pakname, int inunit_in, int iout_in);
  // Opens the optional OPTIONS block when it comes next and writes " PROCESSING <name> OPTIONS"
  // (name as given, "ADVECTION" or "IC"). False, with nothing written, when there is none.
  bool npkg_open_options(std::string_view name);
  // When IONPER is below the current period, finds the next "BEGIN PERIOD" line and reads its
  // period number (npkg_read_check_ionper). A block for a period beyond NPER is never read: the
  // first call warns of the first such block of the file, wherever it stands, naming the package
  // and its file ("PERIOD 7 block of the STO package (STO) lies beyond the last stress period
  // (3) and is not used, in file 'flow.sto'."). At the end of the
  // file IONPER becomes NPER + 1, so the last block read holds for the rest of the run; another
  // line in its place ends the run with "Looking for BEGIN PERIOD iper.  Found <line> instead."
  // ("Error.  " before it unless search.error_label is false, search.hint after it) naming the
  // file. Afterwards IONPER equals the current period exactly when a block of this period is to
  // be read. True when a "BEGIN PERIOD" line was read by this call.
  bool npkg_next_period_block(const PeriodBlockSearch& search = {});
  // The unit the package saves its flows on this step: IPAKCB when positive, the model's budget
  // unit icbcun when IPAKCB is negative, 0 when the package saves none or icbcfl is 0.
  int npkg_save_unit(int icbcfl, int icbcun) const;
  // The SAVE_FLOWS option, which the packages that save their flows to the model's budget file
  // share: sets IPAKCB to -1 and echoes it. False (nothing done) for another keyword.
  bool npkg_save_flows_option(std::string_view keyword);
  // The option of `options` named `keyword`: its flag set to its value and its line written.
  // False (nothing done) when none is named so.
  bool npkg_flag_option(std::string_view keyword, std::initializer_list<FlagOption> options);
  // The options of a package of listed cells, echoed with its text `t`: AUX/AUXILIARY (the rest
  // of the line names the auxiliary variables: AUXNAME, registered through npkg_add_arrays, is
  // resized, NAUX counted), SAVE_FLOWS, PRINT_INPUT, PRINT_FLOWS and BOUNDNAMES (INAMEDBOUND 1).
  // False (nothing done) for another keyword.
  bool npkg_list_option(std::string_view keyword, std::string_view t, int& naux, Array1<std::string>& auxname,
                        int& inamedbound);

  // The time state as a package reads it, 0 before the time discretization exists.
  static int npkg_kper();
  static int npkg_kstp();
  static int npkg_nper();
  static double npkg_delt();
  static double npkg_pertim();
  static double npkg_totim();

 protected:
  // Registers the ten scalars; INEWTON, IPRPAK, IPRFLOW and IPAKCB start as the model's (looked
  // up under the model's memory path). For a package whose own registration puts other records
  // between the ten and its scalars.
  void npkg_add_base_scalars();
  // Registers the scalars in their order, each with its starting value, and keeps them for
  // npkg_da to release.
  void npkg_add_scalars(const PackageScalars& scalars);
  // Registers the arrays in their order under the package's memory path, each filled with its
  // starting value, and keeps them for npkg_da to release.
  void npkg_add_arrays(const PackageArrays& arrays);
  // Gives an array registered through npkg_add_arrays its new shape, keeping the values it had
  // in the part both shapes share (a text array keeps its text length). Stops the run when the
  // array was not registered so.
  void npkg_resize(Array1<int>& a, int nrow);
  void npkg_resize(Array1<double>& a, int nrow);
  void npkg_resize(Array2<int>& a, int ncol, int nrow);
  void npkg_resize(Array2<double>& a, int ncol, int nrow);
  void npkg_resize(Array1<std::string>& a, int nrow);

 private:
  // Registers one scalar under the package's memory path and gives it its starting value.
  void npkg_add_scalar(int*& p, std::string_view name, int value = 0);
  void npkg_add_scalar(bool*& p, std::string_view name, bool value);
  void npkg_add_scalar(double*& p, std::string_view name, double value = 0.0);

  PackageScalars own_scalars_;  // registered by npkg_add_scalars, released by npkg_da
  OwnedArrays own_arrays_;      // registered by npkg_add_arrays, released by npkg_da
  // The warning of a PERIOD block beyond NPER, given once by the first PERIOD block search.
  void npkg_warn_period_beyond_last();
  bool period_beyond_checked_ = false;
};

// Makes a package of type T on p and gives it the creation of npkg_create; returns it for the
// creator's own settings.
template <class T>
T& npkg_make(std::unique_ptr<T>& p, std::string_view name_model, std::string_view pakname, int inunit, int iout) {
  p = std::make_unique<T>();
  p->npkg_create(name_model, pakname, inunit, iout);
  return *p;
}

}  // namespace qv
