#pragma once
// BndType: the base of the boundary packages of a model (constant heads, wells, drains, rivers,
// general heads, recharge, evapotranspiration, the package fed from outside) and of the advanced
// packages with a water balance of their own. The flow model keeps its stress packages in its
// package list as BndType and drives them only through the virtual phases below, in list order;
// a package is added to the model by a creator in the model's package factory alone.
//
// Each entry i = 1..NBOUND of the current stress period is one cell NODELIST(i), NCOLBND values
// BOUND(:, i), NAUX auxiliary values AUXVAR(:, i) and, with BOUNDNAMES, a name. The child's
// coefficient phase turns them into HCOF(i) (added to the diagonal of the cell's row, L2/T) and
// RHS(i) (added to its right-hand side, L3/T), so that the entry's rate at head h is
// HCOF * h - RHS, positive into the aquifer. The base reads the common OPTIONS, DIMENSIONS and
// PERIOD blocks, fills the terms, computes the rates and the mover's part of them, adds them to
// the model budget, prints the flow table, writes the budget-file records and computes the
// observations.
//
// Owns (memory manager, under the package's memory path): LISTLABEL, the integer scalars
// ISADVPAK, IBCNUM, MAXBOUND, NBOUND, NCOLBND, ISCLOC, NAUX, INAMEDBOUND, IAUXMULTCOL, INOBSPKG,
// IMOVER, NPAKEQ, IOFFSET, the arrays AUXNAME, BOUNDNAME, NODELIST, NOUPDATEAUXVAR, BOUND, HCOF,
// RHS, AUXVAR, SIMVALS, SIMTOMVR; and as objects the time-series and time-array-series managers,
// the observation manager, the mover buffers and the flow table. Borrows the model's grid, NEQ,
// IBOUND, X, XOLD, FLOWJA (bnd_set_pointers), the NPF package's ICELLTYPE and the flow model's
// exchange flows at held cells (exchange_faces).
//
// Phases: bnd_df (options, dimensions), bnd_ar (arrays), bnd_rp / bnd_rp_obs per stress period,
// bnd_ad / bnd_ck per step, bnd_cf / bnd_fc / bnd_fn per outer iteration, bnd_cq, bnd_bd,
// bnd_bd_obs, bnd_ot_obs, bnd_ot_model_flows after the step, bnd_da at the end.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "boundary/package_mover.hpp"
#include "output/obs.hpp"
#include "simulation/numerical_package.hpp"
#include "timeseries/time_array_series_manager.hpp"
#include "timeseries/time_series_manager.hpp"
#include "utilities/list.hpp"
#include "utilities/memory/array_views.hpp"
#include "utilities/table.hpp"

namespace qv {

class BudgetType;
class SparseMatrix;

// The names a list package gives its columns and observations, which the base walks: the value
// headings of LISTLABEL (none: no label), the observation types the package answers (none: it
// has no observations) and the texts of its time-series links by value column.
struct BndLabels {
  std::vector<std::string_view> value_headings;
  std::vector<std::string_view> obs_types;
  std::vector<std::string_view> ts_columns;
};

// One connection of an exchange at a held cell of the model: the cell and the flow into it
// from the other model (L3/T).
struct ExchangeFace {
  int node = 0;
  double q = 0.0;
};

class BndType : public NumericalPackageType {
 public:
  // The AUXILIARY setting of item n in an advanced package's PERIOD block: the value or time
  // series after the auxiliary name goes to itemaux(k, n) of the variable of that name; another
  // name reads nothing more.
  void bnd_read_item_aux(int n, const Array2<double>& itemaux);
  std::string* listlabel = nullptr;  // LISTLABEL: heading of the list echo (500 characters)
  std::string text;                  // budget text, 16 characters, right-justified
  Array1<std::string> auxname;       // AUXNAME (NAUX)
  Array1<std::string> boundname;     // BOUNDNAME (MAXBOUND), only with BOUNDNAMES
  int* isadvpak = nullptr;           // ISADVPAK: 1 in a package with its own water balance
  int* ibcnum = nullptr;             // IBCNUM: package number within its type
  int* maxbound = nullptr;           // MAXBOUND
  int* nbound = nullptr;             // NBOUND: entries of the current stress period
  int* ncolbnd = nullptr;            // NCOLBND: value columns per entry
  int* iscloc = nullptr;             // ISCLOC: column the auxiliary multiplier scales (0 none)
  int* naux = nullptr;               // NAUX
  int* inamedbound = nullptr;        // INAMEDBOUND: 1 with BOUNDNAMES
  int* iauxmultcol = nullptr;        // IAUXMULTCOL: multiplier column; -1 while unresolved
  int* npakeq = nullptr;             // NPAKEQ: equations the package adds to the model's rows
  int* ioffset = nullptr;            // IOFFSET: rows of earlier packages' equations before this one's
  Array1<int> nodelist;              // NODELIST (MAXBOUND): reduced cell of each entry
  Array1<int> noupdateauxvar;        // NOUPDATEAUXVAR (NAUX)
  Array2<double> bound;              // BOUND (NCOLBND x MAXBOUND)
  Array1<double> hcof;               // HCOF (MAXBOUND)
  Array1<double> rhs;                // RHS (MAXBOUND)
  Array2<double> auxvar;             // AUXVAR (NAUX x MAXBOUND)
  Array1<double> simvals;            // SIMVALS (MAXBOUND): rate of each entry, + into the aquifer
  Array1<double> simtomvr;           // SIMTOMVR (MAXBOUND with the mover, else 0): taken, negative
  int* imover = nullptr;             // IMOVER: 1 with the MOVER option
  std::unique_ptr<PackageMoverType> mover_buffers;
  std::unique_ptr<TimeSeriesManagerType> ts_manager;
  std::unique_ptr<TimeArraySeriesManagerType> tas_manager;
  int flux_column = 0;       // column whose series values are fluxes (times cell area)
  bool tas_allowed = false;  // the package accepts TAS6 files
  int* inobspkg = nullptr;   // INOBSPKG: unit of the OBS6 file, 0 when none
  std::unique_ptr<ObsType> obs;
  // Per observation: its boundary name has matched an entry in some stress period.
  std::vector<bool> obs_name_matched_;
  // The model's arrays, set by bnd_set_pointers.
  int* neq = nullptr;
  Array1<int> ibound;
  Array1<double> xnew;
  Array1<double> xold;
  Array1<double> flowja;
  Array1<int> icelltype;  // the NPF package's ICELLTYPE (0 confined)
  // The flows across the model's exchanges into its held cells, by cell; set by a flow model
  // that has exchanges, read by the rates of fixed-value cells.
  const std::vector<ExchangeFace>* exchange_faces = nullptr;
  std::string npf_path;  // memory path of the model's NPF package
  std::unique_ptr<TableType> input_table;
  std::unique_ptr<TableType> flow_table;
  std::unique_ptr<TableType> error_table;
  std::string auxmultname;  // AUXMULTNAME as read (16 characters)
  BndLabels labels;         // set by the creator

  // Registers the base scalars, LISTLABEL, the boundary scalars (all 0), an empty AUXNAME, then
  // the package's own (npkg_scalars).
  void npkg_allocate_scalars() override;

  // Define: reads OPTIONS and DIMENSIONS. A package with NPAKEQ > 0 records IOFFSET
  // (neq minus the grid's node count) and adds NPAKEQ to neq.
  virtual void bnd_df(int& neq_model, DisBaseType* grid);
  // Adds the connections of the extra equations to the pattern and records their positions.
  virtual void bnd_ac(int moffset, SparseMatrix& sparse);
  virtual void bnd_mc(int moffset, const Array1<int>& iasln, const Array1<int>& jasln);
  // Allocate and read, read a stress period, advance a time step, check the stress period.
  virtual void bnd_ar();
  virtual void bnd_rp();
  // Reads the lines of the current PERIOD block of a package of numbered features (number,
  // keyword, values): `set_line` takes each line's number, reads the rest and returns false for
  // a line it rejects. With PRINT_INPUT every accepted line goes to an input table titled
  // "<text> PACKAGE (<name>) DATA FOR PERIOD <kper>" with `nvalues` VALUE columns.
  // Density terms of an advanced package, switched on by the buoyancy package: IDENSE 1,
  // DENSETERMS reallocated to 3 x MAXBOUND zeros, and the listing's activation line naming the
  // package as `package_word`.
  void bnd_activate_density(int& idense, Array2<double>& denseterms, std::string_view package_word);
  void bnd_read_feature_period(std::string_view text, int nvalues, const std::function<bool(int)>& set_line);
  virtual void bnd_ad();
  virtual void bnd_ck();
  // Computes the coefficients; the model passes reset_mover true in its outer iterations and false
  // when it recomputes them for the flows of the final heads.
  virtual void bnd_cf(bool reset_mover);
  // Adds the terms (and the Newton terms) to the solution's matrix (at idxglo of
  // the grid's row start ia(n)) and the model's right-hand side.
  virtual void bnd_fc(const Array1<double>& rhs_model, const Array1<int>& ia, const Array1<int>& idxglo,
                      const Array1<double>& amatsln);
  virtual void bnd_fn(const Array1<double>& rhs_model, const Array1<int>& ia, const Array1<int>& idxglo,
                      const Array1<double>& amatsln);
  // Newton under-relaxation of the package's own equations (the arrays start at the
  // package's first equation).
  virtual void bnd_nur(int neqpak, const Array1<double>& x, const Array1<double>& xtemp, const Array1<double>& dx,
                       int& inewtonur, double& dxmax, int& locmax);
  // Convergence check; may clear the model's flag and report its worst change.
  virtual void bnd_cc(int innertot, int kiter, int iend, int& icnvgmod, std::string& cpak, int& ipak, double& dpak);
  // Computes the rates (SIMVALS, added to FLOWJA at each cell's diagonal) and the mover's part.
  virtual void bnd_cq(const Array1<double>& x, const Array1<double>& flowja_model);
  // Appends the cells of the current entries (those in the model) to cells, in entry order.
  void bnd_entry_cells(std::vector<int>& cells) const {
    for (int i = 1; i <= *nbound; ++i)
      if (nodelist(i) >= 1) cells.push_back(nodelist(i));
  }
  // True when bnd_fc writes the matrix only at the diagonals of the cells it appends to
  // `cells` (and their right-hand sides), the same cells in every outer iteration of a step;
  // false when it may write anywhere else (its own rows, other positions, cells an outside
  // caller may change between iterations).
  virtual bool bnd_fc_diagonal_cells(std::vector<int>& cells) const {
    (void)cells;
    return false;
  }
  // True when bnd_cq reads the face flows of its cells' rows in FLOWJA (a fixed-value
  // package's rate is what its cells' connections carry): the model then forms those rows.
  virtual bool bnd_cq_reads_face_flows() const { return false; }
  // The advanced packages' form: iadv 1 leaves out the mover's part.
  void bnd_cq(const Array1<double>& x, const Array1<double>& flowja_model, int iadv);
  // The advance of fixed-value cells (constant head, constant concentration): every listed
  // cell takes its value, as the new and the old solution.
  void bnd_ad_fixed_value();
  // The rates of fixed-value cells (constant head, constant concentration): what a cell's
  // connections carry is put on its own FLOWJA entry and is the boundary's rate; the parts its
  // active neighbours exchange with it are the budget's inflow (rate_in) and outflow (rate_out).
  // A cell on an exchange also supplies what crosses the exchange (exchange_faces), all of it
  // in the inflow or outflow, as the exchange's own budget row counts all of it.
  void bnd_cq_fixed_value(const Array1<double>& flowja_model, Array1<double>& rate_in, Array1<double>& rate_out);
  // Adds the package's rows to of the model budget.
  virtual void bnd_bd(BudgetType& model_budget);
  // Output: the budget-file and printed flows, the dependent variable, the budget summary.
  virtual void bnd_ot_model_flows(int icbcfl, int ibudfl, int icbcun);
  virtual void bnd_ot_package_flows(int icbcfl, int ibudfl);
  virtual void bnd_ot_dv(int idvsave, int idvprint);
  virtual void bnd_ot_bdsummary(int kstp, int kper, int iout_model);
  // Releases everything.
  virtual void bnd_da();
  // Registers the list arrays; a supplied node list or auxiliary array is pointed at
  // instead of registered.
  virtual void bnd_allocate_arrays(std::optional<Array1<int>> nodelist_in, std::optional<Array2<double>> auxvar_in);
  // The bytes of each entry's storage beyond the base's list arrays: the package's own arrays
  // by entry and, with the mover, the buffers of its package mover (made by bnd_ar, one
  // provider per entry). The check of MAXBOUND counts them with the list arrays.
  virtual long long bnd_entry_bytes() const;
  // Called by every child constructor right after its scalars are allocated.
  virtual void bnd_init_hook();
  // Reads the OPTIONS and DIMENSIONS blocks and sets the initial attributes.
  virtual void bnd_read_options();
  virtual void bnd_read_dimensions();
  virtual void bnd_read_initial_attr();
  // The child's options; found tells whether the upper-case keyword was one.
  virtual void bnd_options(const std::string& option, bool& found);
  // The keywords bnd_options takes, listed after an option that no reader of the block takes.
  virtual std::vector<std::string> bnd_option_words() const;
  // Every keyword the OPTIONS block takes: the base's and bnd_option_words.
  std::vector<std::string> bnd_option_keywords() const;
  // The two steps of bnd_cq.
  virtual void bnd_cq_rates(const Array1<double>& x, const Array1<double>& flowja_model, int imover_switch);
  virtual void bnd_cq_to_mover(const Array1<double>& flowja_model);
  // Points the package at the model's neq, IBOUND, new and old values and FLOWJA.
  virtual void bnd_set_pointers(int* neq_model, const Array1<int>& ibound_model, const Array1<double>& xnew_model,
                                const Array1<double>& xold_model, const Array1<double>& flowja_model);
  // Sets the list label (from the labels' value headings) and the output table of the package.
  virtual void bnd_define_listlabel();
  virtual void bnd_setup_outputtab();
  // Observations and time series: supported and registered when the labels name observation
  // types; the time-series links take the labels' column texts.
  virtual bool bnd_obs_supported();
  virtual void bnd_df_obs();
  virtual void bnd_bd_obs();
  virtual void bnd_ot_obs();
  virtual void bnd_rp_obs();
  virtual void bnd_rp_ts();

  // Prints one flow table (IPRFLOW and ibudfl) and writes one budget-file list record (a save
  // unit from IPAKCB, icbcun and icbcfl) of the given rates; imap, when given, replaces the
  // entry number of the records.
  void bnd_write_model_flows(const Array1<double>& flow, std::string_view title, std::string_view record_text,
                             int icbcfl, int ibudfl, int icbcun, const Array1<int>* imap = nullptr);

  // The creation steps every child constructor shares: names, budget text (right-justified in
  // 16 characters), scalars (through the virtual call, so the child's own are included), the creation
  // hook, units, numbers, value columns and the NPF path of the model.
  void bnd_create(int ipakid, int ibcnum_in, int inunit_in, int iout_in, std::string_view name_model_in,
                  std::string_view pakname, std::string_view ftype, std::string_view budtxt, int ncolbnd_in,
                  int iscloc_in);
  // The budget text of the mover's part: the text without leading blanks and "-TO-MVR",
  // right-justified in 16 characters.
  std::string mover_text() const;
  // The cell id of reduced node n as the grid writes it, without surrounding blanks.
  std::string cell_id(int n) const;

 protected:
  // The MOVER option of the list packages: true when option was it.
  bool bnd_mover_option(const std::string& option);
  // The AUXILIARY column named name16 (16 characters), 0 when none is; the option that gave the
  // name opens the errors stored when there are no auxiliary variables or none of that name.
  int bnd_find_aux_column(std::string_view option, const std::string& name16);
  // LISTLABEL of a list package: the file type and " NO.", the grid's cell columns (7
  // characters each), the value headings (16 each) and, with BOUNDNAMES, "BOUNDARY NAME".
  void bnd_build_listlabel(const std::vector<std::string_view>& value_headings);
  // Text of each BND time-series link by its column (labels[j - 1] for column j).
  void bnd_label_ts_links(const std::vector<std::string_view>& columns);
  // Registers the given observation types, all cumulative, with the default id reader.
  void bnd_store_obs_types(const std::vector<std::string_view>& types);
  // The advanced packages' step start: item n's auxiliary values itemaux(k, n) go to its entries,
  // first(n) to first(n + 1) - 1 (to entry n alone without first), except the variables marked
  // NOUPDATEAUXVAR.
  void bnd_copy_item_aux(const Array2<double>& itemaux, int nitems, const Array1<int>* first = nullptr);
  // Start of a child's coefficient phase: false when there are no entries; otherwise the
  // mover's iteration starts (pakmvr_cf) when asked.
  bool bnd_cf_begin(bool reset_mover);
  // True when entry i has an active cell; otherwise its HCOF and RHS become 0.
  bool bnd_cf_active(int i);
  // The check phase of a list package: check(i, n, bottom) for every entry i with a cell n in the
  // model (bottom: the cell's bottom); any error stored then also names the package's file.
  void bnd_ck_cells(const std::function<void(int i, int n, double bottom)>& check);
  // Cell n is convertible (the flow package's ICELLTYPE not 0); false without ICELLTYPE.
  bool bnd_convertible(int n) const { return icelltype.size() >= n && icelltype(n) != 0; }
  // The base fill; with the mover, the offers are cleared first and every entry of an active
  // cell then offers offer(i, n) when it is positive (only an active cell has an outflow).
  template <class F>
  void bnd_fc_offering(const Array1<double>& rhs_model, const Array1<int>& ia, const Array1<int>& idxglo,
                       const Array1<double>& amatsln, F offer);
  // Adds HCOF and RHS of entry i to its cell's row; false (nothing added) for an entry without
  // a cell in the model.
  bool bnd_fc_entry(int i, const Array1<double>& rhs_model, const Array1<int>& ia, const Array1<int>& idxglo,
                    const Array1<double>& amatsln);
  // Value of entry j for an observation of the given upper-case type ("TO-MVR" or the
  // package's own rate type).
  double bnd_obs_value(std::string_view type, int j);
  // Stores the values of every observation; value_of(type, j) gives entry j's value.
  template <class F>
  void bnd_store_obs_values(F value_of);
  // The next free unit opened on the OBS6 file named on the current option line.
  void read_obs6_option();
};

// The package when it is a BndType (or extends it), else nullptr.
BndType* bnd_cast(NumericalPackageType* obj);
// A model's package list holds BndType pointers, in creation order.
void bnd_add_to_list(ListType& list, BndType* package);
BndType* bnd_get_from_list(ListType& list, int idx);

// Right-justifies text in a field of width w (longer text is kept whole).
std::string bnd_rjust(std::string_view text, int w);

// The message of a failed check of an entry: "<entry> <value_name> (<value>) IS LESS THAN
// <limit_name> (<limit>)", both numbers fixed in ten characters with the given decimals.
std::string bnd_less_than_text(std::string_view entry, std::string_view value_name, double value,
                               std::string_view limit_name, double limit, int decimals);

// The IBOUND value of a feature's status word: CONSTANT -1, INACTIVE 0, ACTIVE 1; false (the
// value untouched) for another word.
bool bnd_status_ibound(std::string_view word, int& ibound_value);
// The line after a status word that is none of them: "KEYWORDS AFTER STATUS: CONSTANT, ...".
std::string bnd_status_note();

template <class F>
void BndType::bnd_fc_offering(const Array1<double>& rhs_model, const Array1<int>& ia, const Array1<int>& idxglo,
                              const Array1<double>& amatsln, F offer) {
  if (*imover == 1) mover_buffers->pakmvr_fc();
  for (int i = 1; i <= *nbound; ++i) {
    if (!bnd_fc_entry(i, rhs_model, ia, idxglo, amatsln) || *imover != 1) continue;
    const int n = nodelist(i);
    if (ibound(n) <= 0) continue;
    const double q = offer(i, n);
    if (q > 0.0) mover_buffers->pakmvr_accumulate_qformvr(i, q);
  }
}

// Creates a package of type T with its labels through the shared creation steps.
template <class T>
void bnd_make(std::unique_ptr<BndType>& packobj, int id, int ibcnum, int inunit, int iout, std::string_view namemodel,
              std::string_view pakname, std::string_view ftype, int ncolbnd, int iscloc, const BndLabels& labels = {}) {
  auto p = std::make_unique<T>();
  p->labels = labels;
  p->bnd_create(id, ibcnum, inunit, iout, namemodel, pakname, ftype, ftype, ncolbnd, iscloc);
  packobj = std::move(p);
}

template <class F>
void BndType::bnd_store_obs_values(F value_of) {
  obs->obs_reset_output_lines();
  for (int i = 1; i <= obs->npakobs; ++i) {
    ObserveType* o = obs->obs_get_item(i);
    if (o->index_count > 0) {
      for (int k = 1; k <= o->index_count; ++k) {
        const int j = o->index_list[static_cast<std::size_t>(k - 1)];
        obs->obs_store_value(*o, value_of(o->type_id, j));
      }
    } else {
      obs->obs_store_value(*o, 3.0e30);
    }
  }
}

}  // namespace qv
