#pragma once
// OutputControlDataType: one output-control item, a named quantity of a model that output
// control can print to the listing file and save to a binary file ("HEAD" with the head array,
// "BUDGET" without an array: the model prints and saves its budget itself after asking). The
// item owns its print/save schedule, its print layout and its save unit; it borrows the array
// (through the owner's view, so the item always sees the owner's current storage) and the grid,
// which prints the array and writes its records.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "output/print_save_manager.hpp"
#include "utilities/memory/array_views.hpp"
#include "utilities/print_formats.hpp"

namespace qv {

class DisBaseType;

class OutputControlDataType {
 public:
  std::string item_name;     // "HEAD", "BUDGET", ... (16 characters at most)
  PrintLayout print_format;  // from the PRINT_FORMAT text
  int save_unit = 0;         // unit of the binary file; 0: none
  char edit_letter = ' ';    // the notation letter of the print layout
  int values_per_line = 0;
  int field_width = 0;
  double no_data_value = 0.0;
  const Array1<double>* real_values = nullptr;  // the owner's view; null for items without data
  DisBaseType* grid = nullptr;
  PrintSaveManagerType schedule;

  void ocd_allocate();
  void ocd_init_dbl(std::string_view name, const Array1<double>* dblptr, DisBaseType* dis, std::string_view cprp,
                    std::string_view cpra, int iout, double dnodata);
  // One OPTIONS line after the item name: FILEOUT <file> or PRINT_FORMAT <format words>.
  void ocd_set_option(std::string_view linein, int inunit, int iout);
  // A SAVE request without a save file ends the run through the unit error of inunit.
  void ocd_check_save_file(int inunit);
  // Prints and saves the array of step kstp (endofperiod: the step ends its period) as the
  // schedule (or the forced decisions) say; ipflg is 1 when printed.
  void ocd_ot(int& ipflg, int kstp, bool endofperiod, int iout, std::optional<int> iprint_opt = std::nullopt,
              std::optional<int> isav_opt = std::nullopt);
  void ocd_da();

 private:
  // Name, grid, schedule from cprp and print layout from cpra.
  void init_common(std::string_view name, DisBaseType* dis, std::string_view cprp, std::string_view cpra, int iout);
};

std::unique_ptr<OutputControlDataType> ocd_cr();

}  // namespace qv
