#pragma once
// GwtFmiType: the flow-model interface (FMI6, package name "FMI") of a transport model, its only
// source of water flows. Every transport package reads from it the quantities of the current
// time step: the face flow of every connection (L**3/T, positive into the row's cell, the cell's
// flow residual on the diagonal), the saturation, head and specific discharge of every cell, the
// storage flows of the flow model and the flows of the flow model's stress packages. It also
// applies the dry-cell rule at every advance and, with FLOW_IMBALANCE_CORRECTION, adds the term
// -residual * C (M/T) to each cell's row to compensate for the residual of the flow solution.
//
// Modes: coupled (a GWF6-GWT6 exchange points the flow arrays at the flow model's own arrays:
// nothing is copied, FLOWS_FROM_FILE false), file (the FMI6 PACKAGEDATA block names the binary
// budget and head files of an earlier flow run, read step by step into arrays of this package;
// gwt_fmi_files.cpp) or no flow (neither: zero flows, zero heads, saturation 1).
//
// Owns (memory manager, "<model>/FMI"): the base scalars and FLOWS_FROM_FILE, IFLOWSUPDATED,
// IFLOWERR, IGWFSTRGSS, IGWFSTRGSY, IUBUD, IUHDS, IUMVR, NFLOWPACK; IBDGWFSAT0, FLOWCORRECT and
// IATP; without an exchange also GWFFLOWJA, GWFSAT, GWFHEAD, GWFSPDIS, GWFSTRGSS, GWFSTRGSY.
// Borrows: the model's grid and IBOUND; in coupled mode the flow model's arrays and package list.
//
// Phases: fmi_cr, fmi_df (header, options, the check of the source-sink mixing package),
// fmi_ar (arrays), fmi_rp (mover checks in the first step), fmi_ad (wet flags, dry and rewetted
// cells), fmi_fc, fmi_cq, fmi_bd, fmi_ot_flow (the flow-imbalance correction), fmi_da.
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "output/budget_file_reader.hpp"
#include "output/budget_object.hpp"
#include "output/head_file_reader.hpp"
#include "output/package_budget.hpp"
#include "simulation/numerical_package.hpp"
#include "utilities/memory/array_views.hpp"

namespace qv {

class BudgetObjectType;
class BudgetType;
class ListType;

// The links of the advanced-package transport package that serves one flow package.
struct AptLinkType {
  Array1<double> feature_conc;  // the package's feature concentrations
  Array1<double> mover_mass;    // mass the package receives from the transport mover, per feature
  Array1<int> feature_ibound;   // the features' status: 0 inactive (its water carries no solute)
  // The flow package's budget and the position of the term of what a feature gives the mover
  // (TO-MVR, REJ-INF-TO-MVR; 0 none): the share of the mover's water that is the feature's.
  const BudgetObjectType* flow_budget = nullptr;
  int to_mover_term = 0;
};

struct BudObjPtrArray {
  BudgetObjectType* budobj = nullptr;
};

class GwtFmiType : public NumericalPackageType {
 public:
  bool* flows_from_file = nullptr;  // FLOWS_FROM_FILE: false in coupled mode
  int* iflowsupdated = nullptr;     // IFLOWSUPDATED: 1 when the flows of this step are new
  int* iflowerr = nullptr;          // IFLOWERR: 1 with FLOW_IMBALANCE_CORRECTION
  int* igwfstrgss = nullptr;        // IGWFSTRGSS: GWFSTRGSS holds specific-storage flows
  int* igwfstrgsy = nullptr;        // IGWFSTRGSY: GWFSTRGSY holds specific-yield flows
  int* iubud = nullptr;             // IUBUD: unit of the flow run's budget file, 0 when none
  int* iuhds = nullptr;             // IUHDS: unit of the flow run's head file
  int* iumvr = nullptr;             // IUMVR: unit of the flow run's mover budget file
  int* nflowpack = nullptr;         // NFLOWPACK: flow packages whose flows are held

  Array1<double> gwfflowja;    // GWFFLOWJA (NJA): face flows, the cell's residual on the diagonal
  Array1<double> gwfsat;       // GWFSAT (NODES): saturated fraction at the end of the step
  Array1<double> gwfhead;      // GWFHEAD (NODES): heads; DHDRY marks a dry cell
  Array2<double> gwfspdis;     // GWFSPDIS (3, NODES or 0): specific discharge at the cell centre
  Array1<double> gwfstrgss;    // GWFSTRGSS: specific-storage flow of the step (+ released)
  Array1<double> gwfstrgsy;    // GWFSTRGSY: specific-yield flow of the step
  Array1<int> ibdgwfsat0;      // IBDGWFSAT0 (NODES): 1 when the cell's saturation is above 0
  Array1<double> flowcorrect;  // FLOWCORRECT (NODES, or 1): mass rate of the correction
  Array1<int> ibound;          // the model's IBOUND (borrowed); the dry-cell rule writes it

  ListType* flow_package_list = nullptr;           // coupled mode: the flow model's stress packages
  std::vector<PackageBudgetType> package_budgets;  // NFLOWPACK: flows of flow package i
  std::vector<std::string> package_names;          // NFLOWPACK: 16 characters each
  Array1<int> iatp;                                // IATP (NFLOWPACK): 1 when served by a transport package
  // NFLOWPACK: for the further model-budget terms of a flow package (UZF6: UZF-GWD, UZF-GWD
  // TO-MVR, UZF-GWET), which a flow run's budget file holds as records of their own after the
  // package's first, the term's text (16 characters) and the position of the package's first
  // entry; blank and 0 for a package's own entry. They are the aquifer's exchanges outside the
  // package's features: the source-sink mixing books them at the cell's concentration once a
  // transport package follows the package (in a coupled run the package's own entry holds them
  // until then, IATP 1 for them).
  std::vector<std::string> package_terms;
  std::vector<int> term_owner;
  std::vector<AptLinkType> apt_links;            // NFLOWPACK
  BudgetObjectType* mover_budget = nullptr;      // the flow model's water-mover budget, when linked
  std::vector<BudObjPtrArray> advanced_budgets;  // budget objects of advanced flow packages (files)
  BudgetFileReaderType budget_reader;            // the GWFBUDGET file
  HeadFileReaderType head_reader;                // the GWFHEAD file
  // The model's units of the source-sink mixing (define) and transport mover (read and prepare)
  // packages, and its name file, which the error of a missing transport mover names.
  const int* inssm = nullptr;
  const int* inmvt = nullptr;
  const std::string* model_file = nullptr;

  // Registers the base scalars, then the nine of this package with their starting values.
  void npkg_allocate_scalars() override;
  PackageScalars npkg_scalars() override;

  void fmi_df(DisBaseType& dis_in, int inssm);
  void npkg_df(const ModelStep& s) override;
  void fmi_ar(const Array1<int>& ibound_in);
  void npkg_ar(const ModelStep& s) override;
  // model_file: the transport model's name file, named by the error of a missing transport mover.
  void fmi_rp(int inmvt, std::string_view model_file = {});
  void npkg_rp(const ModelStep& s) override;
  void fmi_ad(const Array1<double>& cnew);
  void npkg_ad(const ModelStep& s) override;
  // Subtracts each cell's flow residual from its diagonal (with the correction only).
  void fmi_fc(const Array1<double>& amatsln, const Array1<int>& idxglo);
  void npkg_fc(const ModelStep& s) override;
  void fmi_cq(const Array1<double>& cnew, const Array1<double>& flowja);
  void npkg_cq(const ModelStep& s) override;
  void fmi_bd(int isuppress_output, BudgetType& model_budget);
  void npkg_bd(const ModelStep& s) override;
  void fmi_ot_flow(int icbcfl, int icbcun);
  void npkg_save(const ModelStep& s) override;
  void fmi_da();
  void fmi_allocate_arrays(int nodes);
  // Saturation of cell n at the start of a step of length delt: the water that storage
  // released during the step was in the cell at its start.
  double fmi_start_saturation(int n, double delt) const;
  void fmi_read_options();
  void fmi_read_packagedata();
  // n entries of default package budgets, blank names, unset links and IATP zeros.
  void fmi_allocate_flow_packages(int n);
  // A transport package follows flow package ip: IATP(ip) = 1, and the package's further terms
  // go to the source-sink mixing (IATP 0).
  void fmi_follow_package(int ip);
  // The position of flow package ip's further term of aquifer water given to the mover (UZF6:
  // UZF-GWD TO-MVR), 0 when it has none.
  int fmi_aquifer_to_mover(int ip) const;
  // Position of the flow package of that name (blank-padded comparison); a name not found ends
  // the run, followed by the names looked among and, with flows from files, the FMI6 file.
  int get_package_index(std::string_view name);
  // The message that follows a flow package name not found: the names of the flow packages
  // whose flows the interface holds.
  std::string fmi_flow_package_names_text() const;
  // That message for the given names (blank-padded or not).
  static std::string flow_package_names_text(const std::vector<std::string>& names);
  // The budget object of that advanced flow package, read from its file; obj is left as it was
  // when none has the name.
  void fmi_find_package_budobj(std::string_view name, BudgetObjectType*& obj);

  // The cell flows: GWFFLOWJA, GWFSAT (and so IBDGWFSAT0), GWFSPDIS, GWFSTRGSS and GWFSTRGSY.
  // flows_kept() is true when the last advance left them as the advance before had them (file
  // mode only: a step that reuses the records of the step before, a repeated attempt of a
  // step, or records that hold the same values bit for bit); flow_changes() counts the
  // advances that did not. What a package derives from the cell flows alone it may keep while
  // flows_kept() holds and the count is the one it derived it for.
  bool flows_kept() const { return flows_kept_; }
  long long flow_changes() const { return flow_changes_; }

  // File mode: the budget file's terms, one step of it, and the same for the head file.
  void fmi_open_budget_file();
  void fmi_read_budget_step();
  void fmi_close_budget_file();
  void fmi_open_head_file();
  void fmi_read_head_step();
  void fmi_close_head_file();

 private:
  // The budget objects read from the mover and advanced-package files, owned here.
  std::vector<std::unique_ptr<BudgetObjectType>> file_budgets_;
  // The file of each advanced budget of PACKAGEDATA (in advanced_budgets order), and the budgets
  // a transport package has asked for: one that none asks for is read for nothing.
  std::vector<std::string> advanced_files_;
  std::vector<const BudgetObjectType*> advanced_found_;
  // Budget-file term of each record of a step: 0 the face flows, 1 specific discharge, 2
  // saturation, 3 and 4 the storage flows, 5 a flow package.
  std::vector<int> term_kinds_;
  // True when the step KSTP of KPER reuses the last record read by a reader at that point: the
  // file is at its end, or its next record belongs to a later period (whatever its step).
  static bool fmi_reuse_step(bool at_end, int next_kper);
  // fmi_reuse_step, said in the listing: the file's `terms` ("BUDGET TERMS", "HEAD") set for this
  // step from `source` of the file's step file_kstp, file_kper, or read for this step.
  bool fmi_announce_step(bool at_end, int next_kper, int file_kstp, int file_kper, std::string_view terms,
                         std::string_view source);
  // A record's values in user-cell order put into a cell array; a count other than the grid's
  // user cells ends the run naming the file on unit iu. True when the array held every value
  // put already, bit for bit.
  bool fmi_user_values(const std::vector<double>& values, Array1<double>& target, int iu, std::string_view what);

  // A flow file whose last step the run goes on using after the file's end: the warning that
  // says so (its number among the warnings held) and the count of steps that reused the step.
  struct EndedFile {
    int warning = 0;
    long long steps = 0;
    int from_kstp = 0, from_kper = 0;
  };
  std::map<int, EndedFile> ended_files_;  // by unit
  // A flow file whose only step of a period ends elsewhere than the transport's period: the
  // warning that says so (its number among the warnings held) and the count of such periods.
  struct LoneStepFile {
    int warning = 0;
    long long periods = 0;
    std::string text;  // the warning up to its count
  };
  std::map<int, LoneStepFile> lone_step_files_;  // by unit
  // This step reuses step file_kstp of period file_kper, the last of the file on unit iu
  // (`kind`: "BUDGET FILE", "HEAD FILE"): the first time stores the warning, every time counts.
  void fmi_reuse_past_end(int iu, std::string_view kind, int file_kstp, int file_kper);
  // The step's flows from the files (budget, heads, mover, advanced packages), read or reused.
  void fmi_read_files();

  // Where a flow file's reader stands: the step and period of the step read last and its
  // period time, and the step and period of the record that follows (none at the end).
  struct FilePosition {
    int kstp = 0, kper = 0;
    double pertim = 0.0;
    bool at_end = false;
    int next_kstp = 0, next_kper = 0;
  };
  // Where a budget or head file reader stands (both readers keep these fields).
  template <class Reader>
  static FilePosition file_position(const Reader& r) {
    return {r.kstp, r.kper, r.pertim, r.at_end, r.next_kstp, r.next_kper};
  }
  // How a flow file's steps have served the transport steps so far.
  struct FileSteps {
    std::string kind;        // "BUDGET FILE", "HEAD FILE"
    int kstp = 0, kper = 0;  // the step read last
    double pertim = 0.0;     // its period time
    int period_steps = 0;    // steps of the file read in period kper
    bool matched = false;    // the step read last was held to the transport step's end time
  };
  std::map<int, FileSteps> file_steps_;  // by unit
  // The records of the file's step being read for this step, as far as read: the step number of
  // the first, and whether one carried a number above 1 other than the transport step's.
  struct StepRecords {
    int kstp = 0;
    bool off = false;
  };
  // The transport step that read the files last (its first attempt).
  int read_kstp_ = 0, read_kper_ = 0;
  // No step of period kper has been read from the file on unit iu yet.
  bool fmi_first_in_period(int iu, int kper) const;
  // Record `at` (the first of its step when `first`, the last when `last`) of the step the file
  // on unit iu gives this step: a number above 1 other than the transport step's stops the run
  // with `message`, unless the step is the file's only one of the period (whatever its number:
  // a flow run that saved its LAST step), which shows once the step's last record is read.
  void fmi_step_record_number(int iu, const FilePosition& at, bool first, bool last, StepRecords& s,
                              std::string_view message);
  // The file on unit iu has just given this step its next step (at its last record): a file
  // that holds more than one step in a period must hold the transport's steps one for one, by
  // number and period time; otherwise the run stops naming the file. A file's only step of a
  // period serves the whole period, with a warning when it ends elsewhere than the period.
  void fmi_file_step_read(int iu, std::string_view kind, const FilePosition& at);
  // The file's only step of period f.kper, read for it: silent when it ends where the transport's
  // period ends (relative 1e-6); otherwise the first time stores a warning naming the file, the
  // period and the step's end, and every such period counts.
  void fmi_lone_step_end(int iu, const FileSteps& f);
  // The file on unit iu holds the step read last again for this step: right for a file of one
  // step in this period (a steady flow period); past the file's last step a warning; a file of
  // more steps in the period than it gives, or of none, stops the run.
  void fmi_file_step_reused(int iu, std::string_view kind, const FilePosition& at);
  // A step of an earlier period read for this one: the file holds more steps in that period
  // than the transport model, and the run stops naming it.
  [[noreturn]] void fmi_file_step_too_many(int iu, std::string_view kind, int file_kstp, int file_kper);
  // The step read last ends where the transport step ends (or stops the run); `retried` when
  // the transport step is a repeated attempt of a shorter length.
  void fmi_file_step_time(int iu, const FileSteps& f, bool retried) const;
  // A repeated attempt of a step keeps the flows of its first: those of a file whose steps match
  // the transport's one for one no longer end where the shorter step ends.
  void fmi_check_retried_step() const;
  // The mover's or an advanced package's budget file, read or kept for this step.
  void fmi_advance_file_budget(BudgetObjectType& b);

  bool flow_packages_allocated_ = false;
  long long flow_changes_ = 0;
  bool flows_kept_ = false;
  // Set by the budget step: the cell flows are the ones held before it.
  bool budget_flows_kept_ = false;
};

void fmi_cr(std::unique_ptr<GwtFmiType>& fmi, std::string_view name_model, int inunit, int iout);

}  // namespace qv
