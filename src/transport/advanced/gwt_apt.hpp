#pragma once
// GwtAptType: the common base of the transport packages that follow an advanced flow package
// (lakes, stream reaches, multi-aquifer wells, unsaturated-zone cells). Every feature of the flow
// package gets one concentration (M/L**3), solved as one extra row of the transport model after
// the cells and after the rows of earlier such packages. The package owns no flows: each step it
// reads them from the flow package's budget object and turns them into mass terms (M/T): water
// leaving a feature carries the feature's concentration, water entering carries its source's.
//
// Owns (memory manager): the scalars IAUXFPCONC, IMATROWS, IPRCONC, ICONCOUT, IBUDGETOUT,
// IGWFAPTPAK, NCV, IDXBUDFJF, IDXBUDGWF, IDXBUDSTO, IDXBUDTMVR, IDXBUDFMVR, IDXBUDAUX,
// NCONCBUDSSM and the arrays STRT, XOLDPAK, DBUFF, CONCFEAT, LAUXVAR, QSTO, CCTERM, CONCBUDSSM,
// QMFROMMVR; as plain members the status and feature names, the matrix positions and its own
// budget object. Borrows the model's IBOUND and X over its rows (iboundfeat, XNEWPAK) and the
// flow package's budget object (flowbudobj), found by the variant's pak_find_flow_package.
//
// Phases: allocation, set pointers, advance (start values, constant features, retried steps),
// connections and positions, fill (storage, mover, feature-feature and feature-cell terms, the
// variant's terms), flows (the cell exchange, QSTO, the package budget object with CCTERM),
// the period input of the common keywords. A variant registers its own terms and
// concentrations (VariantTerm, VariantConc), which the base walks in its default pak_* hooks
// and releases, and supplies the search for its flow package and the term operation.
//
// Files: gwt_apt.cpp (core), gwt_apt_input.cpp (non-period blocks and the flow package's budget
// terms), gwt_apt_period.cpp (PERIOD blocks, advance), gwt_apt_solve.cpp (connections, fill),
// gwt_apt_budget.cpp (flows, budget object, tables, binary output), gwt_apt_obs.cpp.
#include <array>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "boundary/bnd.hpp"
#include "output/budget_object.hpp"

namespace qv {

class GwtFmiType;

class GwtAptType : public BndType {
 public:
  std::string flowpackagename;     // 16 characters
  Array1<std::string> status;      // plain, NCV
  std::string flowpackageauxname;  // 16 characters
  int* iauxfpconc = nullptr;
  int* imatrows = nullptr;
  int* iprconc = nullptr;
  int* iconcout = nullptr;
  int* ibudgetout = nullptr;
  int* ncv = nullptr;
  int* igwfaptpak = nullptr;
  Array1<double> strt;
  Array1<int> idxfeatrow, idxfeatdiag, idxfcdiag, idxfcoff, idxcfdiag, idxcfoff, idxffdiag, idxffoff;
  Array1<int> iboundfeat;  // view of the model's IBOUND over the package's rows
  Array1<double> xnewpak;  // view of the model's X over the package's rows
  Array1<double> xoldpak;
  Array1<double> dbuff;
  Array1<std::string> featurename;  // a view of featurename_store_
  Array1<double> concfeat;
  Array2<double> lauxvar;
  GwtFmiType* fmi = nullptr;
  Array1<double> qsto;
  Array1<double> ccterm;
  int* idxbudfjf = nullptr;
  int* idxbudgwf = nullptr;
  int* idxbudsto = nullptr;
  int* idxbudtmvr = nullptr;
  int* idxbudfmvr = nullptr;
  int* idxbudaux = nullptr;
  Array1<int> idxbudssm;
  int* nconcbudssm = nullptr;
  Array2<double> concbudssm;
  Array1<double> qmfrommvr;
  BndType* flowpackage = nullptr;
  std::unique_ptr<BudgetObjectType> budobj;
  std::unique_ptr<TableType> conctab;
  BudgetObjectType* flowbudobj = nullptr;

  // The package's scalars, all 0 but IMATROWS 1.
  PackageScalars npkg_scalars() override;
  // apt_allocate_arrays: the boundary arrays, then the package's own.
  virtual void apt_allocate_arrays();
  void bnd_set_pointers(int* neq_model, const Array1<int>& ibound_model, const Array1<double>& xnew_model,
                        const Array1<double>& xold_model, const Array1<double>& flowja_model) override;
  // The flow package (pak_find_flow_package), its budget terms, NCV and
  // MAXBOUND; NPAKEQ = NCV so that the define phase appends the feature rows; the package's
  // budget object.
  void bnd_read_dimensions() override;
  // The package's own OPTIONS keywords.
  void bnd_options(const std::string& option, bool& found) override;
  std::vector<std::string> bnd_option_words() const override;
  void apt_read_packagedata();
  // The PERIOD block of the period, or the REUSING line; the feature-cell entries' cells.
  void bnd_rp() override;
  // Arrays, the starting concentrations and flags, the cells of the feature-cell entries.
  void bnd_ar() override;
  void bnd_ad() override;
  void bnd_ac(int moffset, SparseMatrix& sparse) override;
  void bnd_mc(int moffset, const Array1<int>& iasln, const Array1<int>& jasln) override;
  void bnd_fc(const Array1<double>& rhs_model, const Array1<int>& ia, const Array1<int>& idxglo,
              const Array1<double>& amatsln) override;
  void bnd_cq(const Array1<double>& x, const Array1<double>& flowja_model) override;
  void bnd_da() override;
  void bnd_ot_package_flows(int icbcfl, int ibudfl) override;
  // The concentration file (1.0e30 for an inactive feature).
  void bnd_ot_dv(int idvsave, int idvprint) override;
  void bnd_ot_bdsummary(int kstp, int kper, int iout_model) override;
  // Observations: the base's types, then the variant's (pak_df_obs: one per variant term);
  // positions per period; values per step (pak_bd_obs: entry jj of a variant term, one entry a
  // feature).
  bool bnd_obs_supported() override { return true; }
  void bnd_df_obs() override;
  void bnd_rp_obs() override;
  void bnd_bd_obs() override;
  // True when position jj lies among the ntmvr entries of the flow package's TO-MVR term; else
  // the range error is stored.
  bool apt_check_tmvr_position(int jj, int ntmvr);
  static void apt_process_obs_id(ObserveType& obsrv, DisBaseType* dis, int inunitobs, int iout);
  virtual void pak_df_obs();
  virtual void pak_bd_obs(const std::string& obstypeid, int jj, double& v, bool& found);
  // Copies the feature concentrations into the flow package's auxiliary column IAUXFPCONC.
  void apt_copy2flowp();

  // The common part of a variant's pak_find_flow_package: with flows from files the interface's
  // budget object of flowpackagename; otherwise the first package of that name in the coupled
  // flow model, whose budget object budobj_of gives (nullptr when the package is of another
  // type). of_type tells the packages of the variant's flow package type (flow_type, "LAK"). A
  // name not found, another type or a budget object not built yet stop the run with the flow
  // package's name (apt_map_budget_terms), followed by flow_names_note.
  void apt_find_flow_package(std::string_view flow_type, bool (*of_type)(const BndType& flowpak),
                             BudgetObjectType* (*budobj_of)(BndType& flowpak));
  // The line after a flow package name not taken: with flows from files the names of the flow
  // packages whose budget files the interface reads; otherwise the flow model's packages of
  // the variant's type; "none" when there are none. Set by apt_find_flow_package.
  std::string flow_names_note;
  // Set by apt_find_flow_package when the package of that name is of the variant's type but has
  // no budget object yet: its flow model is defined after this transport model.
  bool flow_package_undefined = false;
  // The positions of the common terms in flowbudobj, from their flow-type texts; a STORAGE term
  // missing or shorter than NCV is an error naming the package. Returns false on error.
  bool apt_map_budget_terms();
  // Every entry of term idx of the flow budget has a feature (1 to NCV) as first id and, when
  // max_id2 is above 0, a second id from 1 to max_id2; else an error naming the package.
  bool apt_check_term_ids(int idx, int max_id2);
  // The common tail of a variant's pak_find_flow_package: the listing of the flow budget's terms
  // (flowtype names the flow package's text, "MAW"), the positions of the common terms and of
  // the variant's own terms, and IDXBUDSSM: 0 for a term read, else its running number among the
  // terms the package does not read.
  void apt_identify_flow_terms(std::string_view flowtype);
  // Water of a flow term the package does not read (IDXBUDSSM not 0: a constant-head well's or
  // constant-stage lake's CONSTANT term) carries no solute: a warning names the package and
  // the term, once per run, in the first step in which the term carries a flow.
  void apt_warn_unread_terms();
  // Flows read from a flow run's files are checked before use (define, allocate and read, every
  // advance): every entry's feature within 1..NCV, the cells of GWF within the grid, and GWF and
  // FLOW-JA-FACE no longer than the entries whose matrix positions were found. An entry out of
  // range is an error naming the flow package's budget file; false then.
  bool apt_check_flow_budget();
  void apt_fc_expanded(const Array1<double>& rhs_model, const Array1<int>& ia, const Array1<int>& idxglo,
                       const Array1<double>& amatsln);
  void apt_cfupdate_terms();
  int apt_check_valid(int itemno);
  // One PERIOD line after its feature number (the keyword and its values come from the parser).
  void apt_set_stressperiod(int itemno);
  // A constant or inactive feature's CONSTANT entry: the negative of the rates booked for it.
  // An inactive feature holds its concentration; water between it and the cells or the outside
  // carries no solute (its GWF, STORAGE and variant entries are 0), nor does the water it gives
  // other features or the mover; the mass active features and the mover bring to it leaves the
  // simulation through this entry.
  void apt_accumulate_ccterm(int ilak, double rrate, double& ccratin, double& ccratout);
  void apt_get_volumes(int icv, double& vnew, double& vold, double delt) const;
  // The term operations: rate = hcof * XNEWPAK(feature) - rhs; the optional outputs are set only
  // when given.
  void apt_stor_term(int ientry, int& n1, int& n2, double* rrate, double* rhsval, double* hcofval);
  void apt_tmvr_term(int ientry, int& n1, int& n2, double* rrate, double* rhsval, double* hcofval);
  void apt_fjf_term(int ientry, int& n1, int& n2, double* rrate, double* rhsval, double* hcofval);
  void apt_setup_budobj();
  void apt_setup_tableobj();
  // The file type and " NO.", the grid's cell columns, "STRESS RATE" and,
  // with BOUNDNAMES, "BOUNDARY NAME".
  void bnd_define_listlabel() override;
  void apt_fill_budobj(const Array1<double>& x);

  // One term of the variant's own: a term of the flow budget, read every step, and a term of the
  // package budget and an observation type. The variant registers them in budget order in its
  // npkg_allocate_scalars (apt_add_variant_term); the hooks below walk them and the base
  // releases their positions.
  struct VariantTerm {
    int** idx;                 // the variant's member: the position in the flow budget, 0 when absent
    std::string_view text;     // flow-type text without blanks, also the observation type
    std::string_view budtext;  // the package budget's text without blanks
  };
  // A concentration per feature of the water one of the variant's terms brings in, set by a
  // PERIOD keyword; registered by the variant's apt_allocate_arrays (apt_add_variant_conc).
  struct VariantConc {
    Array1<double>* conc;
    std::string_view keyword;
  };
  // Registers the scalar memname of a term's position (0) and the term.
  void apt_add_variant_term(int*& idx, std::string_view memname, std::string_view text, std::string_view budtext);
  // Registers the array memname (NCV values of 0) and its PERIOD keyword.
  void apt_add_variant_conc(Array1<double>& conc, std::string_view memname, std::string_view keyword);
  const std::vector<VariantTerm>& variant_terms() const { return variant_terms_; }

  // Variant hooks. The term operation of the variant's term k (from 0, in registration order)
  // on entry ientry of its flow term: the feature n1 and n2, rate = hcof * XNEWPAK(n1) - rhs; the
  // optional outputs are set only when given. The base ends the run with a program error.
  virtual void pak_term(int k, int ientry, int& n1, int& n2, double* rrate, double* rhsval, double* hcofval);
  // The variant's terms in the feature rows.
  virtual void pak_fc_expanded(const Array1<double>& rhs_model, const Array1<int>& ia, const Array1<int>& idxglo,
                               const Array1<double>& amatsln);
  // The PERIOD keywords of the variant's concentrations; found is false for another keyword.
  virtual void pak_set_stressperiod(int itemno, const std::string& keyword, bool& found);
  // The base ends the run with a program error.
  virtual void pak_find_flow_package();
  // The position in the flow budget of the term of the water a feature gives the mover (TO-MVR;
  // 0 without), which the transport mover weighs against the aquifer water the flow package
  // gives it from the feature's cell.
  virtual int pak_to_mover_term() const { return *idxbudtmvr; }
  // The variant's terms that the flow budget has.
  virtual int pak_get_nbudterms();
  virtual void pak_setup_budobj(int& idx);
  virtual void pak_fill_budobj(int& idx, const Array1<double>& x, double& ccratin, double& ccratout);

  // The budget text without blanks ("LKT").
  std::string short_name() const;

  // Entries of term idx of the flow budget object (0 when idx is 0).
  int flow_nlist(int idx) const;
  const BudgetTermType& flow_term(int idx) const { return flowbudobj->terms.at(static_cast<std::size_t>(idx - 1)); }

 protected:
 private:
  std::vector<VariantTerm> variant_terms_;
  std::vector<VariantConc> variant_concs_;
  // The feature names, the status texts, the matrix positions and IDXBUDSSM, owned here so that
  // a run stopped before the release frees them (the public members are views).
  std::vector<std::string> featurename_store_;
  std::vector<std::string> status_store_;
  enum IntStore { kFeatRow, kFeatDiag, kFcDiag, kFcOff, kCfDiag, kCfOff, kFfDiag, kFfOff, kBudSsm, kIntStores };
  // They stay outside the memory manager, whose listing names every record it holds.
  struct OwnedInts {
    std::vector<int> values;
    Array1<int>* view = nullptr;  // the public member that shows them, reset on release
  };
  std::array<OwnedInts, kIntStores> int_store_;
  // Gives the slot n zeroed integers and makes view show them.
  void owned_ints(IntStore slot, Array1<int>& view, int n);
  std::vector<bool> unread_warned_;        // per flow-budget term: its warning is written
  int gwf_mapped_ = -1, fjf_mapped_ = -1;  // entries with matrix positions (-1 before bnd_mc)
};

// The creation common to the variants: names, budget text ("LKT"), scalars, one column of
// bounds, and the transport model's flow-model interface.
void apt_cr(std::unique_ptr<GwtAptType> p, std::unique_ptr<BndType>& packobj, int id, int ibcnum, int inunit, int iout,
            std::string_view namemodel, std::string_view pakname, std::string_view ftype, GwtFmiType* fmi);

}  // namespace qv
