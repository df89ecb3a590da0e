#pragma once
// BndArrayInputType: what the recharge and evapotranspiration packages share for fluxes applied
// per unit area (L/T) to the uppermost cells of a layered grid. Besides the base's list input,
// their PERIOD blocks may hold two-dimensional arrays over the cell positions of one layer
// (option "READASARRAYS"): a layer-index array choosing each position's cell, value arrays,
// auxiliary arrays and links of whole columns to time-array series. Unless "FIXED_CELL" is
// set, each entry's flux goes to the highest active cell of its column, searched from the cell
// as read (its top cell) at every coefficient calculation. Rates read per unit area become
// volumetric (L3/T) by the cell area when read and, for linked series, at every advance.
//
// Owns (memory manager, under the package's memory path): the node-list flag (INIRCH or
// INIEVT). Owns, unregistered: the top cell of each entry and one layer of values per
// time-array-series link. Each package gives its keywords, columns, labels and messages in an
// ArrayInputTexts table. Phases replaced: period reading (list or array form), advance (the
// linked columns follow their series), fill (no terms on cells under a lake), release, initial
// attributes (the top layer with "READASARRAYS").
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "boundary/bnd.hpp"
#include "utilities/memory/array_views.hpp"

namespace qv {

class DisBaseType;

// IBOUND of an active cell that the lake package marks as lying under a lake.
inline constexpr int IBOUND_UNDER_LAKE = 10000;

// The cell that receives the flux of an entry whose column starts at reduced node `top`: `top`
// itself unless it is inactive (IBOUND 0), else the first cell below it, along the column's
// vertical connections, whose IBOUND is not 0, or the lowest cell of the column when all are 0.
// The search starts from `top` every time, so the flux moves back up as soon as an upper cell
// is active again.
int bnd_highest_active_cell(DisBaseType& dis, const Array1<int>& ibound, int top);

// Whether a receiving cell of that IBOUND takes an areal flux: not when it is inactive,
// constant head or under a lake.
inline bool bnd_takes_areal_flux(int ibound_value) {
  return ibound_value > 0 && ibound_value != IBOUND_UNDER_LAKE;
}

// One value keyword of the array form of a PERIOD block.
struct ArrayValueKeyword {
  std::string_view keyword;
  int column = 0;             // column of BOUND
  std::string_view label;     // 24-character label of the array echo
  std::string_view tas_text;  // link text when the keyword accepts "TIMEARRAYSERIES", else empty
  std::string_view refused;   // error when the keyword is never accepted, else empty
};

// What differs between the packages that read arrays.
struct ArrayInputTexts {
  std::string_view layer_keyword;    // "IRCH", "IEVT"
  std::string_view layer_not_first;  // error when the layer index is not the block's first line
  std::vector<ArrayValueKeyword> values;
  std::string_view unknown_keyword;     // error before the line of an unrecognised keyword
  std::string_view multiplier_message;  // listing line before the multiplier's name
  std::string_view flag_name;           // "INIRCH", "INIEVT"
  std::string_view fixed_cell_line;     // listing line of "FIXED_CELL"
  std::string_view arrays_line;         // listing line of "READASARRAYS"
  std::string_view period_hint;         // second error when no PERIOD block is found with
                                        // "READASARRAYS" (empty: none)
};

class BndArrayInputType : public BndType {
 public:
  explicit BndArrayInputType(const ArrayInputTexts& texts) : texts_(&texts) {}

  bool fixed_cell = false;        // "FIXED_CELL": the flux goes to the given cell only
  bool read_as_arrays = false;    // "READASARRAYS": PERIOD blocks hold arrays
  int* ini_flag = nullptr;        // INIRCH / INIEVT: 1 once the node list is built from a layer
                                  // index or the default list
  std::vector<int> nodes_on_top;  // the cell of each entry as read (empty: not allocated)

  // Registers the base's scalars, then the node-list flag (0) and fixed_cell false.
  void npkg_allocate_scalars() override;
  PackageScalars npkg_scalars() override;
  // Read and prepare a stress period: the list or the array form.
  void bnd_rp() override;
  // Advance: the base's, then the columns linked to time-array series take their step's values.
  void bnd_ad() override;
  // Fill: entries on cells under a lake add nothing, the others add HCOF and RHS.
  void bnd_fc(const Array1<double>& rhs_model, const Array1<int>& ia, const Array1<int>& idxglo,
              const Array1<double>& amatsln) override;
  void bnd_da() override;
  // With "READASARRAYS": the default node list.
  void bnd_read_initial_attr() override;
  // nodes_on_top, with the base's.
  long long bnd_entry_bytes() const override {
    return BndType::bnd_entry_bytes() + static_cast<long long>(sizeof(int));
  }

  // NODELIST and NBOUND from the cells of the top layer (positions whose top cell is removed
  // get no entry).
  void default_nodelist();
  // Copies NODELIST(1 .. NBOUND) into nodes_on_top.
  void set_nodesontop();
  // The array form of the current PERIOD block; rate_state 0 when the rate was not given, 1 when
  // it was read as an array, 2 when it was linked to a time-array series. line receives the
  // current line for messages.
  void rp_array(std::string& line, int& rate_state);
  // The list form of the current PERIOD block (rate_state 1).
  void rp_list(int& rate_state);
  // The cell that receives entry i's flux in this calculation (step 1 of the coefficients):
  // the given cell with "FIXED_CELL", else the highest active cell of the entry's column, which
  // becomes NODELIST(i).
  int receiving_cell(int i);

 protected:
  // "FIXED_CELL" and "READASARRAYS" (the latter refused by a grid without layers, then by a
  // conflicting option when conflict is not empty); true when option was one of them.
  bool array_option(const std::string& option, std::string_view conflict = "");
  // DIMENSIONS: with "READASARRAYS" MAXBOUND is the cells per layer and no block is read;
  // otherwise the block's MAXBOUND, and every other keyword goes to extra (true when it was
  // the package's own, whose keywords are extra_words). Ends with bnd_define_listlabel.
  void read_array_dimensions(const std::function<bool(const std::string&)>& extra,
                             const std::vector<std::string>& extra_words = {});
  // The package text of the listing and messages: the budget text without leading blanks.
  std::string pkg_text() const;

 private:
  // A column of BOUND or AUXVAR linked to a time-array series. The manager fills one value per
  // cell position of a layer; the advance gives each entry the value of its own position, so
  // an entry list that skips positions (removed cells) still gets its own cells' values.
  struct PositionLink {
    std::vector<double> values;
    bool aux = false;  // AUXVAR column (else BOUND)
    int column = 0;
    bool flux = false;  // multiplied by the area of the entry's cell
    bool rate = false;  // multiplied by the auxiliary multiplier when one has been given
  };
  void make_tas_link(bool aux, int column, std::string_view text, bool flux, bool rate, std::string_view tas_name);
  void apply_tas_links();
  void reset_tas_links();

  // Rates read as numbers while the multiplier follows a series: the product is formed at every
  // advance, from the rates as read (times the cell area), once the series has filled the
  // multiplier column for the step.
  void apply_rate_multiplier();

  const ArrayInputTexts* texts_;
  std::vector<std::unique_ptr<PositionLink>> tas_links_;
  bool multiplier_given_ = false;  // the multiplier column has been read or linked
  // The multiplier column followed a time-array series until a block's start zeroed it, and no
  // block has given it since.
  bool multiplier_zeroed_ = false;
  // Stores the warning that the rates of this period are multiplied by a multiplier of 0, with
  // the reason (never given, or its series no longer named).
  void warn_zero_multiplier(bool never_given);
  // The rate column as read (one value per entry, MAXBOUND of them) while the rates read as
  // numbers are multiplied step by step; empty otherwise. Kept until another block reads the
  // rates.
  std::vector<double> rates_as_read_;
  bool rates_follow_multiplier_ = false;  // set by the block that reads the rates
};

// Creates a package of type T (RchType, EvtType) with the budget text and file type ftype, its
// value columns, the column the auxiliary multiplier scales and the column whose series values
// are fluxes, and its labels; such a package accepts time-array series.
template <class T>
void bnd_array_create(std::unique_ptr<BndType>& packobj, int id, int ibcnum, int inunit, int iout,
                      std::string_view namemodel, std::string_view pakname, std::string_view ftype, int ncolbnd,
                      int iscloc, int flux_column, const BndLabels& labels) {
  auto p = std::make_unique<T>();
  p->labels = labels;
  p->bnd_create(id, ibcnum, inunit, iout, namemodel, pakname, ftype, ftype, ncolbnd, iscloc);
  p->flux_column = flux_column;
  p->tas_allowed = true;
  packobj = std::move(p);
}

}  // namespace qv
