#pragma once
// NumericalPackageType: the base of every package of a model (flow physics, boundary packages,
// the water mover, ghost nodes, transport packages). It contributes no equation term itself;
// it holds what every package has: its names and memory path, its input and listing units, the
// common flags (inherited from the model's name-file options), the reader of its input file and
// the model's grid.
//
// Owns (memory manager, under the package's memory path): the integer scalars ID, INUNIT, IOUT,
// INEWTON, IASYM, IPRPAK, IPRFLOW, IPAKCB, IONPER, LASTONPER. Borrows the model's grid.
//
// Phases: npkg_set_names, npkg_allocate_scalars and npkg_da (creation and release),
// npkg_read_check_ionper (a package's read-and-prepare step, after "BEGIN PERIOD"),
// npkg_read_griddata (a package's allocate-and-read step, inside GRIDDATA). A creator calls
// npkg_set_names, its own or the base npkg_allocate_scalars, then sets INUNIT, IOUT, the grid
// and initialises the parser on INUNIT.
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "utilities/block_parser.hpp"

namespace qv {

class DisBaseType;

class NumericalPackageType {
 public:
  NumericalPackageType() = default;
  NumericalPackageType(const NumericalPackageType&) = delete;
  NumericalPackageType& operator=(const NumericalPackageType&) = delete;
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

  // Slot 1. Blank pakname: the file type and the package number ("WEL-2"). A name holding a
  // blank stops the run.
  virtual void npkg_set_names(int ibcnum, std::string_view name_model_in, std::string_view pakname,
                              std::string_view ftype);
  // Slot 2. Registers the ten scalars; INEWTON, IPRPAK, IPRFLOW and IPAKCB start as the
  // model's (looked up under the model's memory path).
  virtual void npkg_allocate_scalars();
  // Slot 3.
  virtual void npkg_da();
  // Slot 4. Reads the period number of the "BEGIN PERIOD" line just found; a number that does
  // not increase stops the run naming the file.
  virtual void npkg_read_check_ionper();
  // Slot 5. Reads the data lines of a GRIDDATA block (its header just found) into the arrays
  // registered under the package's memory path, through the grid: integer arrays for tags
  // beginning with "I", double arrays otherwise. found[i] is set for each tag read; varinames,
  // when given, names the array of each tag (else the tag, cut to 16 characters). A keyword
  // that is no tag stops the run naming the file.
  virtual void npkg_read_griddata(std::span<const std::string> tags, std::span<bool> found,
                                  std::optional<std::span<const std::string>> varinames = std::nullopt);
};

}  // namespace qv
