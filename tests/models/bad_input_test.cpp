// Bad input of the buoyancy, node-property-flow, transport and advanced packages, each through
// a whole run of a small model: the run ends with status 2, the simulation listing holds the
// message and names the file that holds the bad input, and what the model listing held before
// the error is kept.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "models/model_run.hpp"

namespace qv::test {
namespace {

// One row of the bad-input table: how to spoil a valid case, and what the run must then leave in
// its two listings. A new row needs a valid starting case and a set-up that spoils one thing,
// because the test passes as soon as the texts are found and doesn't notice that a second mistake
// was reported as well.
struct PackageInput {
  // Becomes the last part of the test's name through the generator given to
  // INSTANTIATE_TEST_SUITE_P, so it must be unique within its table and hold letters, digits and
  // underscores only.
  const char* label;
  // A plain function pointer: a lambda given here can't capture anything and has to do its work
  // through the folder it receives, which is the running fixture itself.
  void (*setup)(CaseFolder&);
  // Each text is searched on its own, so their order in the listing isn't checked. A text may stop
  // short of a computed number, or be split in two around it, as in "CNC BOUNDARY 1 CONC (" and ")
  // IS LESS THAN ZERO FOR CELL(1,1,1)".
  std::vector<const char*> messages;  // texts the simulation listing must hold
  // Compared letter by letter between the quotes of the "ERROR OCCURRED WHILE READING FILE" line,
  // so it must be written as the run writes it. It is often not the file the set-up edits: a
  // conflict between two packages is reported against the one that detects it.
  const char* file;                   // the file the unit error names ("": the message names it)
  // Read from the case folder after the run. The rows on time discretization give qvsim.lst here,
  // because their run ends before it gets to a model.
  const char* listing;                // the model listing
  // Searched as it stands, without listing_words, so the blanks count: "TIME STEP    1" needs its
  // four blanks. It should be the latest text that is sure to precede the error, since an earlier
  // one proves less.
  const char* kept;                   // a text of that listing written before the error
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// PackageInput. Without it a failing test would print the row as raw bytes.
void PrintTo(const PackageInput& c, std::ostream* os) {
  *os << c.label;
}

// A case folder edited by a case's set-up.

class PackageInputs : public CaseFolder, public ::testing::WithParamInterface<PackageInput> {};

// The end of a listing, where the error report stands.
std::string report(const std::string& listing) {
  // The search runs from the end and wants the heading at the start of a line, so the last report
  // is the one shown. With no report the last 1500 characters are returned: a listing of 4000
  // starts at 2500. The size test matters for a shorter one, because 1000 - 1500 in unsigned
  // arithmetic wraps to a huge position and substr would throw.
  const auto at = listing.rfind("\nERROR REPORT:");
  return at == std::string::npos ? listing.substr(listing.size() > 1500 ? listing.size() - 1500 : 0)
                                 : listing.substr(at);
}

// Spoils the case, runs the program once and then compares both listings. The checks are EXPECTs,
// so one run shows at once whether the status, the message, the file name or the kept text is off.
TEST_P(PackageInputs, EndWithTheMessageTheFileAndStatusTwo) {
  const PackageInput& c = GetParam();
  // An ASSERT that fails inside a set-up, such as those around mkfifo, only returns from the
  // set-up. The test for a fatal failure right after this call is what keeps the program from
  // running on a half-prepared folder.
  c.setup(*this);
  if (HasFatalFailure()) return;
  // The trap flag and the exit status are checked apart: bad input has to be found by a check and
  // end with status 2, not surface as a floating-point trap in the computation.
  const RunResult r = run_as_program();
  EXPECT_FALSE(r.trapped) << r.screen;
  EXPECT_EQ(r.status, 2) << report(r.listing);
  // The listing and each expected text go through the same listing_words, so the two sides are
  // compared in the same form. Passing only one of them through it could make a correct message
  // look absent.
  const std::string said = listing_words(r.listing);
  for (const char* m : c.messages)
    EXPECT_NE(said.find(listing_words(m)), std::string::npos) << m << "\n" << report(r.listing);
  // Tests the first character, so a row with an empty name skips this check. That is for errors in
  // opening a file, whose message already carries the name.
  if (*c.file) {
    EXPECT_NE(r.listing.find(std::string("ERROR OCCURRED WHILE READING FILE '") + c.file + "'"), std::string::npos)
        << report(r.listing);
  }
  // The model listing is a separate file from r.listing. Reading it back after the run shows that
  // what was written before the error reached the disk in spite of the early end.
  const std::string listing = read_text(c.listing);
  EXPECT_NE(listing.find(c.kept), std::string::npos) << c.kept << "\n" << report(listing);
}

// ---- the models ---------------------------------------------------------------------------

// The two-layer confined row between fixed heads.
const char* const kFlowGrid = "END PROCESSING GRIDDATA";
// Used by rows whose input only turns bad in a later time step, mostly through a time series:
// finding it proves that the first step was solved and reported before the run stopped. The blanks
// before the numbers belong to the heading and must stay.
const char* const kFirstBudget = "VOLUME BUDGET FOR ENTIRE MODEL AT END OF TIME STEP    1, STRESS PERIOD   1";

// The text is the whole package file, so a caller has to supply each block it wants read. The case
// is laid down first because the name-file edit needs its flow.nam.
void with_buy(CaseFolder& t, const std::string& text) {
  t.base("confined_1d");
  t.change("flow.nam", "  OC6  flow.oc\n", "  OC6  flow.oc\n  BUY6  flow.buy\n");
  t.put("flow.buy", text);
}

// A complete pair of blocks whose count of 1 matches its one row. Rows put an OPTIONS block in
// front of it, so what they test is the option or the link to other packages and not the species
// data.
const char* const kBuyOneSpecies =
    "BEGIN DIMENSIONS\n  NRHOSPECIES  1\nEND DIMENSIONS\n\n"
    "BEGIN PACKAGEDATA\n  1  0.7  0.0  salt  salinity\nEND PACKAGEDATA\n";

// The multi-aquifer well of the Thiem case.
void with_maw(CaseFolder& t) {
  // Two cases share one folder, the well's after the aquifer's. The rows edit flow.maw only after
  // both are in place.
  t.base("thiem");
  t.base("thiem_maw");
}

// A reach over a cell losing to it, draining to a reach without a cell.
void with_sfr(CaseFolder& t) {
  t.base("stream_losing");
}

const char* const kSfrData = "  1    1 1 1   100.0  10.0  1.0e-4  5.0  1.0    1.0e-3  0.03  1    1.0   0     upper\n";

// A lake over the middle cell of a row.
void with_lak(CaseFolder& t) {
  t.base("lake_row");
}

// A lake whose geometry is a table.
void with_lak_table(CaseFolder& t, const std::string& rows, int nrow) {
  // The row count is passed apart from the rows so that a caller can make them disagree, as
  // tab_more_rows_than_nrow does with 5 against 6 rows.
  with_lak(t);
  // Three edits belong together: the count in DIMENSIONS, the TABLES block that names the file,
  // and the file itself. Leaving one out would raise a different error from the one a table row
  // expects.
  t.change("row.lak", "  NOUTLETS  1\n", "  NOUTLETS  1\n  NTABLES   1\n");
  t.change("row.lak", "BEGIN OUTLETS", "BEGIN TABLES\n  1  TAB6  FILEIN  row.tab\nEND TABLES\n\nBEGIN OUTLETS");
  t.put("row.tab", "BEGIN DIMENSIONS\n  NROW  " + std::to_string(nrow) +
                       "\n  NCOL  3\nEND DIMENSIONS\n\nBEGIN TABLE\n" + rows + "END TABLE\n");
}

// A UZF cell over a column held by a general head.
void with_uzf(CaseFolder& t) {
  t.base("uzf_column");
}

// Must match the row in column.uzf blank for blank, because it serves as the text to be replaced
// when a second UZF cell is added below it.
const char* const kUzfRow = "  1      1 1 1   1         0         1.0      1.0  0.05  0.35  0.05  4.0\n";

// A pumped confined cell without interbeds, and the consolidating delay interbed.
void with_csub(CaseFolder& t) {
  t.base("csub_pumped");
}
void with_delay_bed(CaseFolder& t) {
  t.base("csub_terzaghi");
}

// The interbed's row without its number and cell, used both to find the row and to write it twice.
// The edits of other rows show some of its columns: 2.0 is the thickness, the 1.0 after it RNB,
// and 1.0e-3 KV.
const char* const kDelayRow = "DELAY   0.0  2.0    1.0  1.0e-4  1.0e-4  0.3    1.0e-3  0.0";

// The transport column with its constant-concentration inlet, run for a few steps.
void with_column(CaseFolder& t) {
  t.base("ogata_banks");
  // Both the period and its step count shrink by a factor of 60, so the step length is unchanged:
  // 30.0 / 600 = 0.05 and 0.5 / 10 = 0.05. Rows that edit this line again must search for the
  // shortened text.
  t.change("sim.tdis", "30.0  600  1.0", "0.5  10  1.0");
}

// The transport model alone on the files the column's flow model saved.
void with_file_mode(CaseFolder& t) {
  // Call this after first_run: it replaces the simulation's name file by one with transport alone,
  // so from here on no flow model is left to write flow.cbc and flow.hds. A change meant for the
  // flow run has to come before it, and a change to tran.fmi after it, because that file is
  // written here.
  t.put("qvsim.nam", kTransportAloneSim);
  t.change("tran.nam", "  OC6   tran.oc\n", "  OC6   tran.oc\n  FMI6  tran.fmi\n");
  t.put("tran.fmi",
        "BEGIN PACKAGEDATA\n  GWFBUDGET  FILEIN  flow.cbc\n  GWFHEAD    FILEIN  flow.hds\nEND PACKAGEDATA\n");
}

// The time steps are shortened before the saving variant is added, and fmi_steps_not_one_for_one
// still finds the shortened line afterwards. The flow model's files come into being only with the
// first_run that follows.
void with_saved_column(CaseFolder& t) {
  with_column(t);
  t.base("ogata_banks_saved");
}

// Two wells with their solute (MWT6) in a coupled run, and two UZF cells with theirs (UZT6).
void with_mwt(CaseFolder& t) {
  t.base("well_transport");
}
void with_uzt(CaseFolder& t) {
  t.base("uzt_column");
}
// A lake fed by an inflow with its solute (LKT6), a reach with its solute (SFT6).
void with_lkt(CaseFolder& t) {
  t.base("lake_transport");
}
void with_sft(CaseFolder& t) {
  t.base("stream_transport");
}

// The same text as kFlowGrid. The rows that use it pair it with tran.lst, so it shows that the
// transport model had read its grid data before the error.
const char* const kTranGrid = "END PROCESSING GRIDDATA";

// ---- the cases ----------------------------------------------------------------------------

const PackageInput kCases[] = {
    // Buoyancy.
    {"buy_nrhospecies_zero",
     [](CaseFolder& t) { with_buy(t, "BEGIN DIMENSIONS\n  NRHOSPECIES  0\nEND DIMENSIONS\n"); },
     {"NRHOSPECIES MUST BE GREATER THAN ONE."},
     "flow.buy",
     "flow.lst",
     kFlowGrid},
    {"buy_without_nrhospecies",
     [](CaseFolder& t) { with_buy(t, "BEGIN DIMENSIONS\nEND DIMENSIONS\n"); },
     {"NRHOSPECIES MUST BE GREATER THAN ONE."},
     "flow.buy",
     "flow.lst",
     kFlowGrid},
    {"buy_species_repeated",
     [](CaseFolder& t) {
       // The count of 2 agrees with the two rows given, so what is left to object to is that both
       // carry species number 1 and species 2 has none.
       with_buy(t,
                "BEGIN DIMENSIONS\n  NRHOSPECIES  2\nEND DIMENSIONS\n\nBEGIN PACKAGEDATA\n  1  0.7  0.0  salt  a\n"
                "  1  0.7  0.0  salt  b\nEND PACKAGEDATA\n");
     },
     {"INVALID VALUE FOR IRHOSPEC (1) DETECTED IN BUY PACKAGE."},
     "flow.buy",
     "flow.lst",
     kFlowGrid},
    {"buy_denseref_zero",
     [](CaseFolder& t) {
       // The first literal is made a std::string because two C strings can't be joined with a plus
       // sign.
       with_buy(t, std::string("BEGIN OPTIONS\n  DENSEREF  0.0\nEND OPTIONS\n\n") + kBuyOneSpecies);
     },
     {"    DENSEREF MUST BE GREATER THAN ZERO."},
     "flow.buy",
     "flow.lst",
     kFlowGrid},
    {"buy_with_xt3d",
     [](CaseFolder& t) {
       // The buoyancy input is valid by itself; the conflict comes from the option added to
       // flow.npf. The error is still reported against flow.buy, which is why that file is
       // expected.
       with_buy(t, kBuyOneSpecies);
       t.change("flow.npf", "BEGIN GRIDDATA", "BEGIN OPTIONS\n  XT3D\nEND OPTIONS\n\nBEGIN GRIDDATA");
     },
     {"Error in model FLOW.  The XT3D option cannot be used with the BUY Package."},
     "flow.buy",
     "flow.lst",
     kFlowGrid},
    // The full-tensor formulation is taken as asymmetric in both its variants, so conjugate
    // gradients are refused even when the cross terms go to the right-hand side.
    {"npf_xt3d_with_cg",
     [](CaseFolder& t) {
       t.base("confined_1d");
       // The edit is in flow.npf but the expected file is sim.ims, because the refused choice is
       // the solver's acceleration method. The long run of blanks inside the expected message is
       // evened out by listing_words on both sides.
       t.change("flow.npf", "BEGIN GRIDDATA", "BEGIN OPTIONS\n  XT3D\nEND OPTIONS\n\nBEGIN GRIDDATA");
     },
     {"MODEL **FLOW** PRODUCES AN ASYMMETRIC COEFFICIENT MATRIX, BUT THE       CONJUGATE GRADIENT METHOD WAS "
      "SELECTED. USE BICGSTAB INSTEAD."},
     "sim.ims",
     "flow.lst",
     kFlowGrid},
    {"npf_xt3d_rhs_with_cg",
     [](CaseFolder& t) {
       t.base("confined_1d");
       // Differs from the row above only by RHS. Its accepted counterpart, the same model with
       // BICGSTAB, is in kEdges, so the two together fix where the limit lies.
       t.change("flow.npf", "BEGIN GRIDDATA", "BEGIN OPTIONS\n  XT3D  RHS\nEND OPTIONS\n\nBEGIN GRIDDATA");
     },
     {"MODEL **FLOW** PRODUCES AN ASYMMETRIC COEFFICIENT MATRIX, BUT THE       CONJUGATE GRADIENT METHOD WAS "
      "SELECTED. USE BICGSTAB INSTEAD."},
     "sim.ims",
     "flow.lst",
     kFlowGrid},
    {"buy_species_unlinked",
     [](CaseFolder& t) {
       // The species names a model "salt", but the simulation has no exchange that would hand over
       // its concentration. The input reads without error, and the gap shows when the species is
       // to be used.
       with_buy(t, std::string("BEGIN OPTIONS\n  HHFORMULATION_RHS\nEND OPTIONS\n\n") + kBuyOneSpecies);
     },
     {"BUOYANCY PACKAGE DOES NOT HAVE HAVE A CONCENTRATION SET FOR SPECIES 1. ONE OR MORE MODEL NAMES MAY BE "
      "SPECIFIED INCORRECTLY IN THE PACKAGEDATA BLOCK OR A GWF-GWT EXCHANGE MAY NEED TO BE ACTIVATED."},
     "flow.buy",
     "flow.lst",
     kFlowGrid},

    // Transport: constant concentrations, observations, the immobile domain.
    {"adv_unknown_option",
     [](CaseFolder& t) {
       with_column(t);
       // The valid SCHEME line stays, so the unknown keyword after it is what the reader stops at.
       t.change("tran.adv", "SCHEME  CENTRAL", "SCHEME  CENTRAL\n  WEIGHTING  TVD");
     },
     {"    Unknown ADVECTION option: WEIGHTING"},
     "tran.adv",
     "tran.lst",
     kTranGrid},
    {"cnc_cell_twice",
     [](CaseFolder& t) {
       with_column(t);
       // The bound is raised to 2 together with the second row. With MAXBOUND still 1 the extra
       // row could be refused for its number and not for naming cell (1,1,1) again.
       t.change("tran.cnc", "MAXBOUND  1", "MAXBOUND  2");
       t.change("tran.cnc", "  1 1 1  1.0\n", "  1 1 1  1.0\n  1 1 1  2.0\n");
     },
     {"Error.  Cell is already a constant concentration: (1,1,1)"},
     "tran.cnc",
     "tran.lst",
     kTranGrid},
    {"cnc_series_below_zero",
     [](CaseFolder& t) {
       with_column(t);
       // Three edits make the concentration follow a series: the TS6 line opens the file, the
       // number 1.0 gives way to the series' name, and the file supplies the values.
       t.change("tran.cnc", "  SAVE_FLOWS\n", "  SAVE_FLOWS\n  TS6  FILEIN  inlet.ts\n");
       t.change("tran.cnc", "  1 1 1  1.0\n", "  1 1 1  inlet\n");
       // The line falls from 1.0 at time 0 to -1.0 at 0.5 and crosses zero at 0.25, the end of the
       // fifth step of 0.05. The first step is therefore valid, and the value goes below zero in
       // the sixth.
       t.put("inlet.ts",
             "BEGIN ATTRIBUTES\n  NAME  inlet\n  METHOD  LINEAR\nEND ATTRIBUTES\n\n"
             "BEGIN TIMESERIES\n  0.0  1.0\n  0.5  -1.0\nEND TIMESERIES\n");
       // With LAST the budget would be printed at the end of the period, which this run never
       // reaches. ALL puts the budget of step 1 into the listing, where the row looks for it.
       t.change("tran.oc", "PRINT  BUDGET  LAST", "PRINT  BUDGET  ALL");
     },
     {"CNC BOUNDARY 1 CONC (", ") IS LESS THAN ZERO FOR CELL(1,1,1)"},
     "tran.cnc",
     "tran.lst",
     "MASS BUDGET FOR ENTIRE MODEL AT END OF TIME STEP    1, STRESS PERIOD   1"},
    {"obs_cells_not_connected",
     [](CaseFolder& t) {
       with_column(t);
       t.change("tran.nam", "  OC6   tran.oc\n", "  OC6   tran.oc\n  OBS6  tran.obs\n");
       // Cells 1 and 3 of the column both exist but have cell 2 between them, so there is no flow
       // between the two to observe.
       t.put("tran.obs", "BEGIN CONTINUOUS FILEOUT tran.obs.csv\n  q13  flow-ja-face  1 1 1  1 1 3\nEND CONTINUOUS\n");
     },
     {"Error: No connection exists between cells identified in text: "},
     "tran.obs",
     "tran.lst",
     kTranGrid},
    {"ist_sorption_not_in_mst",
     [](CaseFolder& t) {
       with_column(t);
       // The mobile domain gets everything that Freundlich sorption needs, so its own checks pass.
       // Both packages have sorption on, but the IST file below gives the keyword without a type,
       // and that difference is already enough for the refusal.
       t.change(
           "tran.mst", "BEGIN GRIDDATA",
           "BEGIN OPTIONS\n  SORPTION  FREUNDLICH\nEND OPTIONS\n\nBEGIN GRIDDATA\n  BULK_DENSITY\n    CONSTANT  1.0\n"
           "  DISTCOEF\n    CONSTANT  0.25\n  SP2\n    CONSTANT  1.0");
       t.change("tran.nam", "  OC6   tran.oc\n", "  OC6   tran.oc\n  IST6  tran.ist\n");
       t.put("tran.ist",
             "BEGIN OPTIONS\n  SORPTION\nEND OPTIONS\n\nBEGIN GRIDDATA\n"
             "  BULK_DENSITY\n    CONSTANT  1.0\n  DISTCOEF\n    CONSTANT  0.25\n  THETAIM\n    CONSTANT  0.1\n"
             "  ZETAIM\n    CONSTANT  0.05\nEND GRIDDATA\n");
     },
     {"SORPTION MUST BE ACTIVATED CONSISTENTLY BETWEEN THE MST AND IST PACKAGES.  TURN SORPTION ON OR OFF FOR BOTH "
      "PACKAGES."},
     "tran.ist",
     "tran.lst",
     kTranGrid},

    // Transport on the files of a flow run.
    {"fmi_budget_without_saturation",
     [](CaseFolder& t) {
       with_saved_column(t);
       // Must come before first_run, because this is the run that writes flow.cbc. Taken out
       // later, the option would make no difference to a budget file that already holds the
       // saturation.
       t.change("flow.npf", "  SAVE_SATURATION\n", "");
       t.first_run();
       with_file_mode(t);
     },
     {"    ***ERROR. SATURATION NOT FOUND IN BUDGET FILE. SAVE_SATURATION AND SAVE_FLOWS MUST BE ACTIVATED IN THE NPF "
      "PACKAGE."},
     "tran.fmi",
     "tran.lst",
     kTranGrid},
    {"fmi_head_file_missing",
     [](CaseFolder& t) {
       with_saved_column(t);
       t.first_run();
       with_file_mode(t);
       // Comes after with_file_mode, which writes tran.fmi. The message itself quotes the name, so
       // this row expects no line about the file being read.
       t.change("tran.fmi", "FILEIN  flow.hds", "FILEIN  gone.hds");
     },
     {"*** ERROR OPENING FILE \"gone.hds\"", "SPECIFIED FILE STATUS: OLD"},
     "",
     "tran.lst",
     kTranGrid},
    {"fmi_head_file_empty",
     [](CaseFolder& t) {
       with_saved_column(t);
       t.first_run();
       with_file_mode(t);
       // The head file is emptied after the flow run has written it. It exists and can be opened,
       // so the failure is the absence of a first record and not an opening error.
       t.put("flow.hds", "");
     },
     {"    ***ERROR.  THE HEAD FILE HOLDS NO HEAD RECORD."},
     "flow.hds",
     "tran.lst",
     kTranGrid},
    {"fmi_budget_of_another_grid",
     [](CaseFolder& t) {
       with_saved_column(t);
       t.first_run();
       with_file_mode(t);
       // Only the transport grid changes, after the flow run. A row of n cells has n diagonal
       // positions and 2(n - 1) for its links: 101 + 200 = 301 values in the budget file against
       // 100 + 198 = 298 for the transport grid.
       t.change("tran.dis", "NCOL  101", "NCOL  100");
     },
     {"    ***ERROR.  FLOW-JA-FACE RECORD OF THE BUDGET FILE HOLDS 301 VALUES; THE TRANSPORT GRID HAS 298 CONNECTION "
      "POSITIONS."},
     "flow.cbc",
     "tran.lst",
     kTranGrid},
    {"fmi_steps_not_one_for_one",
     [](CaseFolder& t) {
       with_saved_column(t);
       t.change("sim.tdis", "  NPER  1", "  NPER  2");
       // The flow run saves two steps in period 1, ending at 0.5 and 1.0, and one step in period
       // 2.
       t.change("sim.tdis", "0.5  10  1.0", "1.0  2  1.0\n  1.0  1  1.0");
       t.first_run();
       with_file_mode(t);
       // Changed after the flow run, so only transport sees it: its single step of period 1 ends
       // at 1.0 while the first saved step ends at 0.5. These are the two times quoted in the
       // expected message.
       t.change("sim.tdis", "1.0  2  1.0", "1.0  1  1.0");
       t.change("tran.oc", "PRINT  BUDGET  LAST", "PRINT  BUDGET  ALL");
     },
     {"    ***ERROR.  BUDGET FILE 'flow.cbc' HOLDS MORE THAN ONE TIME STEP IN STRESS PERIOD 1, SO ITS TIME STEPS "
      "MUST MATCH THOSE OF TRANSPORT MODEL TRAN ONE FOR ONE: ITS TIME STEP 1 ENDS AT PERIOD TIME 0.5, TRANSPORT TIME "
      "STEP 1 AT 1."},
     "flow.cbc",
     "tran.lst",
     " FMI READING BUDGET TERMS FOR KSTP 1 KPER 1"},

    // Multi-aquifer wells.
    {"maw_head_of_a_name_of_two_wells",
     [](CaseFolder& t) {
       t.base("well_transport");
       // BOUNDNAMES has to be on for the name at the end of each well's row to be read, and the
       // observation refers to the wells by that name.
       t.change("flow.maw", "  HEAD FILEOUT flow.maw.hds\n",
                "  HEAD FILEOUT flow.maw.hds\n  BOUNDNAMES\n  OBS6  FILEIN  flow.maw.obs\n");
       // Each search text includes what follows the row, the start of well 2's row here and END in
       // the next edit, so that the two otherwise equal endings can be told apart.
       t.change("flow.maw", "THIEM  2\n  2", "THIEM  2  pair\n  2");
       t.change("flow.maw", "THIEM  2\nEND", "THIEM  2  pair\nEND");
       t.put("flow.maw.obs", "BEGIN CONTINUOUS FILEOUT flow.maw.csv\n  h  head  pair\nEND CONTINUOUS\n");
     },
     {"HEAD for observation H must be assigned to a multi-aquifer well with a unique boundname."},
     "flow.maw.obs",
     "flow.lst",
     kFlowGrid},
    {"maw_without_nmawwells",
     [](CaseFolder& t) {
       with_maw(t);
       // The DIMENSIONS block itself stays. A file without the block gives another message, which
       // the next row covers.
       t.change("flow.maw", "  NMAWWELLS  1\n", "");
     },
     {"NMAWWELLS was not specified or was specified incorrectly."},
     "flow.maw",
     "flow.lst",
     kFlowGrid},
    {"maw_without_dimensions",
     [](CaseFolder& t) {
       with_maw(t);
       t.put("flow.maw", "BEGIN OPTIONS\nEND OPTIONS\n");
     },
     {"Required dimensions block not found."},
     "flow.maw",
     "flow.lst",
     kFlowGrid},
    {"maw_negative_conductance",
     [](CaseFolder& t) {
       with_maw(t);
       t.change("flow.maw", "  1  0.1  -20.0", "  1  1.9947114020071635  -20.0");
     },
     {"Invalid calculated negative conductance ("},
     "flow.maw",
     "flow.lst",
     kFlowGrid},
    {"maw_two_connections_to_one_cell",
     [](CaseFolder& t) {
       with_maw(t);
       t.change("flow.maw", "THIEM  1", "THIEM  2");
       // The single screen from 0.0 to -20.0 is cut at -10.0 into two that join without a gap,
       // both in cell 51 51. The well's connection count was raised to 2 first, so the shared cell
       // is the only objection, and the report has to name both connections.
       t.change("flow.maw", "  1  1  1 51 51  0.0  -20.0  0.0  0.0\n",
                "  1  1  1 51 51  0.0  -10.0  0.0  0.0\n  1  2  1 51 51  -10.0  -20.0  0.0  0.0\n");
     },
     {"Only one connection can be specified for maw well 1 connection 1", "for maw well 1 connection 2"},
     "flow.maw",
     "flow.lst",
     kFlowGrid},
    {"maw_strt_below_bottom",
     [](CaseFolder& t) {
       with_maw(t);
       // The starting head of -30.0 lies below the well bottom of -20.0 given in the same row.
       t.change("flow.maw", "  1  0.1  -20.0  50.0", "  1  0.1  -20.0  -30.0");
     },
     {"STRT  for MAW well 1 well head ("},
     "flow.maw",
     "flow.lst",
     kFlowGrid},
    {"maw_head_limit_lower_case",
     [](CaseFolder& t) {
       with_maw(t);
       // The word is given in lower case and must come back unchanged in the message, where it is
       // reported as a value that can't be read.
       t.change("flow.maw", "  1  RATE  -1000.0\n", "  1  RATE  -1000.0\n  1  HEAD_LIMIT  off\n");
     },
     {"Could not read HEAD_LIMIT value. off"},
     "flow.maw",
     "flow.lst",
     kFlowGrid},
    {"maw_observation_of_no_well",
     [](CaseFolder& t) {
       with_maw(t);
       t.change("flow.maw", "  SAVE_FLOWS\n", "  SAVE_FLOWS\n  OBS6  FILEIN  flow.maw.obs\n");
       // The case has one well, so well 2 is the nearest number out of range. The error is
       // reported against the observation file and not flow.maw.
       t.put("flow.maw.obs", "BEGIN CONTINUOUS FILEOUT flow.maw.csv\n  q21  maw  2  1\nEND CONTINUOUS\n");
     },
     {"MAW multi-aquifer well must be greater than 0  and less than or equal to 1 (specified value is 2)."},
     "flow.maw.obs",
     "flow.lst",
     kFlowGrid},

    // Streams.
    {"sfr_cell_of_unconnected_reach",
     [](CaseFolder& t) {
       with_sfr(t);
       t.change("flow.dis", "  NCOL  2", "  NCOL  3");
       // The third column is added as an inactive cell, IDOMAIN 0, and reach 2 is then placed in
       // it. The cell exists in the grid, yet the reach counts as unconnected and has to say NONE.
       t.change("flow.dis", "END GRIDDATA", "  IDOMAIN\n    INTERNAL\n    1 1 0\nEND GRIDDATA");
       t.change("flow.sfr", "  2    NONE    ", "  2    1 1 3   ");
     },
     {"Cell ID (1 1 3) for unconnected reach 2 must be NONE"},
     "flow.sfr",
     "flow.lst",
     kFlowGrid},
    {"sfr_dev_no_check",
     [](CaseFolder& t) {
       with_sfr(t);
       t.change("flow.sfr", "  BOUNDNAMES\n", "  BOUNDNAMES\n  DEV_NO_CHECK\n");
     },
     {"Invalid keyword 'DEV_NO_CHECK' detected in block 'OPTIONS'."},
     "flow.sfr",
     "flow.lst",
     kFlowGrid},
    {"sfr_diversions_block_without_diversions",
     [](CaseFolder& t) {
       with_sfr(t);
       // The block is empty, so there is no diversion row to object to: its mere presence is
       // refused while no reach declares a diversion.
       t.change("flow.sfr", "BEGIN PERIOD 1", "BEGIN DIVERSIONS\nEND DIVERSIONS\n\nBEGIN PERIOD 1");
     },
     {"A diversions block should not be specified if diversions are not specified."},
     "flow.sfr",
     "flow.lst",
     kFlowGrid},
    {"sfr_negative_diversion_count",
     [](CaseFolder& t) {
       with_sfr(t);
       t.change("flow.sfr", "0.03  1    1.0   0     upper", "0.03  1    1.0   -1    upper");
     },
     {"NDV for reach 1 must be greater than or equal to 0 (-1)."},
     "flow.sfr",
     "flow.lst",
     kFlowGrid},
    {"sfr_upstream_fractions_not_one",
     [](CaseFolder& t) {
       with_sfr(t);
       t.change("flow.sfr", "  NREACHES  2", "  NREACHES  3");
       // Reach 1 now has two connections, and the negative numbers in the connection list mark
       // both reach 2 and reach 3 as downstream of it. Their fractions are 0.5 and 0.4, which add
       // up to 0.9.
       t.change("flow.sfr", "0.03  1    1.0   0     upper", "0.03  2    1.0   0     upper");
       t.change("flow.sfr", "0.03  1    1.0   0     lower",
                "0.03  1    0.5   0     lower\n  3    NONE    100.0  10.0  1.0e-4  4.0  1.0    1.0e-3  0.03  1    "
                "0.4   0     side");
       // Each link is written from both sides: -2 and -3 under reach 1, and 1 under each of the
       // others. Leaving out a side would bring up the one-sided connection error instead.
       t.change("flow.sfr", "  1  -2\n  2   1\n", "  1  -2  -3\n  2   1\n  3   1\n");
     },
     {"Upstream fractions for reach  1 is not equal to one ("},
     "flow.sfr",
     "flow.lst",
     kFlowGrid},
    {"sfr_upstream_fraction_from_a_series",
     [](CaseFolder& t) {
       with_sfr(t);
       // The period is doubled so that its two steps last one day each and line up with the times
       // in the series.
       t.change("sim.tdis", "1.0  2  1.0", "2.0  2  1.0");
       t.change("flow.sfr", "  BOUNDNAMES\n", "  BOUNDNAMES\n  TS6  FILEIN  share.ts\n");
       t.change("flow.sfr", "BEGIN PERIOD 1\n", "BEGIN PERIOD 1\n  2  UPSTREAM_FRACTION  share\n");
       // Step 1 uses 1.0 and passes; step 2 uses 0.5 and fails. This shows that the sum is checked
       // again with each step's values and not only when the package data is read.
       t.put("share.ts",
             "BEGIN ATTRIBUTES\n  NAME  share\n  METHOD  STEPWISE\nEND ATTRIBUTES\n\n"
             "BEGIN TIMESERIES\n  0.0  1.0\n  1.0  0.5\n  2.0  0.5\nEND TIMESERIES\n");
     },
     {"Upstream fractions for reach  1 is not equal to one (0.5)."},
     "flow.sfr",
     "flow.lst",
     kFirstBudget},
    {"sfr_fraction_above_one",
     [](CaseFolder& t) {
       with_sfr(t);
       t.change("flow.sfr", "0.03  1    1.0   0     upper", "0.03  1    1.0   1     upper");
       // The diversion is complete, from reach 1 to reach 2, with its count raised in the row
       // above. Only the setting of 1.5 in the period block is outside 0.0 to 1.0.
       t.change("flow.sfr", "BEGIN PERIOD 1\n",
                "BEGIN DIVERSIONS\n  1  1  2  FRACTION\nEND DIVERSIONS\n\nBEGIN PERIOD 1\n  1  DIVERSION  1  1.5\n");
     },
     {"cprior is type FRACTION for diversion no. 1, but divflow not within the range 0.0 to 1.0"},
     "flow.sfr",
     "flow.lst",
     kFlowGrid},
    {"sfr_fraction_from_a_series_above_one",
     [](CaseFolder& t) {
       with_sfr(t);
       t.change("sim.tdis", "1.0  2  1.0", "2.0  2  1.0");
       t.change("flow.sfr", "  BOUNDNAMES\n", "  BOUNDNAMES\n  TS6  FILEIN  frac.ts\n");
       t.change("flow.sfr", "0.03  1    1.0   0     upper", "0.03  1    1.0   1     upper");
       t.change("flow.sfr", "BEGIN PERIOD 1\n",
                "BEGIN DIVERSIONS\n  1  1  2  FRACTION\nEND DIVERSIONS\n\nBEGIN PERIOD 1\n  1  DIVERSION  1  frac\n");
       // The same limit as in the row before, now broken by the series: 0.5 in the first one-day
       // step is accepted, and 1.5 from time 1.0 on is not. The budget of step 1 must therefore be
       // in the listing.
       t.put("frac.ts",
             "BEGIN ATTRIBUTES\n  NAME  frac\n  METHOD  STEPWISE\nEND ATTRIBUTES\n\n"
             "BEGIN TIMESERIES\n  0.0  0.5\n  1.0  1.5\n  2.0  1.5\nEND TIMESERIES\n");
     },
     {"cprior is type FRACTION for diversion no. 1, but divflow not within the range 0.0 to 1.0"},
     "flow.sfr",
     "flow.lst",
     kFirstBudget},
    {"sfr_roughness_of_a_period_row",
     [](CaseFolder& t) {
       with_sfr(t);
       // The package data still holds 0.03, so this catches a bad roughness that arrives through a
       // period row, after the package data was accepted.
       t.change("flow.sfr", "  1  INFLOW  3.3333333333333335\n",
                "  1  INFLOW  3.3333333333333335\n  1  MANNING  0.0\n");
     },
     {"Reach     1 Manning's roughness coefficient must be greater than 0.0."},
     "flow.sfr",
     "flow.lst",
     kFlowGrid},
    {"sfr_roughness_from_a_series",
     [](CaseFolder& t) {
       with_sfr(t);
       t.change("sim.tdis", "1.0  2  1.0", "2.0  2  1.0");
       t.change("flow.sfr", "  BOUNDNAMES\n", "  BOUNDNAMES\n  TS6  FILEIN  n.ts\n");
       t.change("flow.sfr", "  1  INFLOW  3.3333333333333335\n", "  1  INFLOW  3.3333333333333335\n  1  MANNING  n\n");
       // The roughness is 0.03 over the first day and 0.0 from time 1.0, so the check has to act
       // on the value of step 2.
       t.put("n.ts",
             "BEGIN ATTRIBUTES\n  NAME  n\n  METHOD  STEPWISE\nEND ATTRIBUTES\n\n"
             "BEGIN TIMESERIES\n  0.0  0.03\n  1.0  0.0\n  2.0  0.0\nEND TIMESERIES\n");
     },
     {"Reach     1 Manning's roughness coefficient must be greater than 0.0."},
     "flow.sfr",
     "flow.lst",
     kFirstBudget},
    {"sfr_length_and_slope",
     [](CaseFolder& t) {
       with_sfr(t);
       // Two values of one row are bad and both messages are expected: the checks gather their
       // errors and don't stop at the first.
       t.change("flow.sfr", "  1    1 1 1   100.0  10.0  1.0e-4", "  1    1 1 1   0.0  10.0  -1.0e-3");
     },
     {"Reach     1 length must be greater than 0.0.", "Reach     1 slope must be greater than 0.0."},
     "flow.sfr",
     "flow.lst",
     kFlowGrid},
    {"sfr_bed_bottom_at_cell_bottom",
     [](CaseFolder& t) {
       with_sfr(t);
       // The bed top becomes 1.0 with a thickness of 1.0, so the bed bottom rtp - rbth is 0. The
       // message is cut before that number, leaving its format open.
       t.change("flow.sfr", "1.0e-4  5.0  1.0    1.0e-3  0.03  1    1.0   0     upper",
                "1.0e-4  1.0  1.0    1.0e-3  0.03  1    1.0   0     upper");
     },
     {"Reach     1 bed bottom (rtp-rbth ="},
     "flow.sfr",
     "flow.lst",
     kFlowGrid},
    {"sfr_streambed_thickness_zero",
     [](CaseFolder& t) {
       with_sfr(t);
       t.change("flow.sfr", "1.0e-4  5.0  1.0    1.0e-3  0.03  1    1.0   0     upper",
                "1.0e-4  5.0  0.0    1.0e-3  0.03  1    1.0   0     upper");
     },
     {"Reach     1 streambed thickness must be greater than 0.0."},
     "flow.sfr",
     "flow.lst",
     kFlowGrid},
    {"sfr_connection_from_one_side",
     [](CaseFolder& t) {
       with_sfr(t);
       // The connection count of reach 2 drops to 0 together with its list, so the row stays
       // consistent in itself. What remains is that reach 1 names reach 2 without being named
       // back.
       t.change("flow.sfr", "0.03  1    1.0   0     lower", "0.03  0    1.0   0     lower");
       t.change("flow.sfr", "  1  -2\n  2   1\n", "  1  -2\n  2\n");
     },
     {"Reach     1 is connected to reach     2 but reach     2 is not connected to reach     1."},
     "flow.sfr",
     "flow.lst",
     kFlowGrid},
    {"sfr_reaches_upstream_of_each_other",
     [](CaseFolder& t) {
       with_sfr(t);
       // Without a minus sign a number means an upstream reach, so each of the two claims to
       // receive the other's flow. Both directions have to be reported.
       t.change("flow.sfr", "  1  -2\n  2   1\n", "  1  2\n  2  1\n");
     },
     {"but streamflow from reach     1 to reach     2 is not permitted.",
      "but streamflow from reach     2 to reach     1 is not permitted."},
     "flow.sfr",
     "flow.lst",
     kFlowGrid},
    {"sfr_diversion_target_zero",
     [](CaseFolder& t) {
       with_sfr(t);
       t.change("flow.sfr", "0.03  1    1.0   0     upper", "0.03  1    1.0   1     upper");
       // Only the target is bad: the diversion count of reach 1 was raised to 1 before, so the
       // block is allowed and its row gets read. With two reaches the lowest valid target is 1.
       t.change("flow.sfr", "BEGIN PERIOD 1\n",
                "BEGIN DIVERSIONS\n  1  1  0  UPTO\nEND DIVERSIONS\n\nBEGIN PERIOD 1\n");
     },
     {"Diversion target reach number should be between 1 and 2."},
     "flow.sfr",
     "flow.lst",
     kFlowGrid},
    {"sfr_stage_of_a_name_of_two_reaches",
     [](CaseFolder& t) {
       with_sfr(t);
       // Reach 2 takes the name of reach 1, so the name "upper" no longer points to a single
       // stage. The observation file is replaced to ask for that name.
       t.change("flow.sfr", "0.03  1    1.0   0     lower", "0.03  1    1.0   0     upper");
       t.put("flow.sfr.obs", "BEGIN CONTINUOUS FILEOUT flow.sfr.csv\n  stage1  stage  upper\nEND CONTINUOUS\n");
     },
     {"STAGE for observation STAGE1  must be assigned to a reach with a unique boundname."},
     "flow.sfr.obs",
     "flow.lst",
     kFlowGrid},
    {"sfr_observation_of_no_reach",
     [](CaseFolder& t) {
       with_sfr(t);
       t.change("flow.sfr.obs", "  stage1   stage            1\n", "  stage1   stage            3\n");
     },
     {"STAGE reach must be greater than 0 and less than or equal to 2 (specified value is 3)"},
     "flow.sfr.obs",
     "flow.lst",
     kFlowGrid},

    // Lakes and their tables.
    {"lak_without_dimensions",
     [](CaseFolder& t) {
       with_lak(t);
       // The file has options only. Both the absent block and the count it would have set are
       // expected in the report.
       t.put("row.lak", "BEGIN OPTIONS\n  BOUNDNAMES\nEND OPTIONS\n");
     },
     {"REQUIRED DIMENSIONS BLOCK NOT FOUND.", "NLAKES WAS NOT SPECIFIED OR WAS SPECIFIED INCORRECTLY."},
     "row.lak",
     "row.lst",
     kFlowGrid},
    {"lak_packagedata_where_dimensions_belong",
     [](CaseFolder& t) {
       with_lak(t);
       // With the block cut out, PACKAGEDATA comes next. The message has to name both the block
       // wanted and the block found.
       t.change("row.lak", "BEGIN DIMENSIONS\n  NLAKES    1\n  NOUTLETS  1\nEND DIMENSIONS\n", "");
     },
     {"Error: Required block \"DIMENSIONS\" not found. Found block \"PACKAGEDATA\" instead."},
     "row.lak",
     "row.lst",
     kFlowGrid},
    {"lak_lake_twice",
     [](CaseFolder& t) {
       with_lak(t);
       // NLAKES stays 1, and the second row repeats lake 1, so the rows per lake are counted and
       // not just the rows read.
       t.change("row.lak", "  1  10.6  1  pond\n", "  1  10.6  1  pond\n  1  10.6  1  pond\n");
     },
     {"DATA FOR LAKE 1 SPECIFIED 2 TIMES"},
     "row.lak",
     "row.lst",
     kFlowGrid},
    {"lak_outlets_block_without_outlets",
     [](CaseFolder& t) {
       with_lak(t);
       t.change("row.lak", "  NOUTLETS  1\n", "  NOUTLETS  0\n");
     },
     {"AN OUTLETS BLOCK SHOULD NOT BE SPECIFIED IF NOUTLETS IS NOT SPECIFIED OR IS SPECIFIED TO BE 0."},
     "row.lak",
     "row.lst",
     kFlowGrid},
    {"lak_outlets_without_block",
     [](CaseFolder& t) {
       with_lak(t);
       // Three edits leave outlets declared but undescribed. The observation of outlet 1 goes as
       // well, because it would otherwise refer to an outlet that was never defined.
       t.change("row.lak", "  NOUTLETS  1\n", "  NOUTLETS  2\n");
       t.change("row.lak", "BEGIN OUTLETS\n  1  1  0  WEIR  10.5  2.0  0.0  0.0\nEND OUTLETS\n", "");
       t.change("row.lak.obs", "  spill    outlet   1\n", "");
     },
     {"REQUIRED OUTLETS BLOCK NOT FOUND."},
     "row.lak",
     "row.lst",
     kFlowGrid},
    {"lak_outlet_type_unknown",
     [](CaseFolder& t) {
       with_lak(t);
       t.change("row.lak", "  WEIR  10.5", "  GATE  10.5");
     },
     {"UNKNOWN couttype FOR OUTLET     1 (GATE)"},
     "row.lak",
     "row.lst",
     kFlowGrid},
    {"lak_horizontal_connection_upside_down",
     [](CaseFolder& t) {
       with_lak(t);
       // The connection type changes to HORIZONTAL because its elevations are then compared: belev
       // 5.0 lies above telev 4.0.
       t.change("row.lak", "VERTICAL  0.01  0.0 0.0 0.0 0.0", "HORIZONTAL  0.01  5.0 4.0 10.0 10.0");
     },
     {"telev FOR LAKE     1  HORIZONTAL CONNECTION     1 MUST BE >= belev"},
     "row.lak",
     "row.lst",
     kFlowGrid},
    {"lak_stage_not_fileout",
     [](CaseFolder& t) {
       with_lak(t);
       t.change("row.lak", "  STAGE                FILEOUT  row.lak.stg\n", "  STAGE  row.lak.stg\n");
     },
     {"OPTIONAL STAGE KEYWORD MUST BE FOLLOWED BY FILEOUT"},
     "row.lak",
     "row.lst",
     kFlowGrid},
    {"lak_dev_option",
     [](CaseFolder& t) {
       with_lak(t);
       t.change("row.lak", "  BOUNDNAMES\n", "  BOUNDNAMES\n  DEV_MAXIMUM_PERCENT_DIFFERENCE  1.0\n");
     },
     {"Invalid keyword 'DEV_MAXIMUM_PERCENT_DIFFERENCE' detected in block 'OPTIONS'."},
     "row.lak",
     "row.lst",
     kFlowGrid},
    {"lak_length_conversion_zero",
     [](CaseFolder& t) {
       with_lak(t);
       t.change("row.lak", "  BOUNDNAMES\n", "  BOUNDNAMES\n  LENGTH_CONVERSION  0.0\n");
     },
     {"LENGTH_CONVERSION MUST BE GREATER THAN 0 (0.000000 SPECIFIED)."},
     "row.lak",
     "row.lst",
     kFlowGrid},
    {"lak_time_conversion_negative",
     [](CaseFolder& t) {
       with_lak(t);
       t.change("row.lak", "  BOUNDNAMES\n", "  BOUNDNAMES\n  TIME_CONVERSION  -1.0\n");
     },
     {"TIME_CONVERSION MUST BE GREATER THAN 0 ("},
     "row.lak",
     "row.lst",
     kFlowGrid},
    {"lak_no_lakebed_and_no_length",
     [](CaseFolder& t) {
       with_lak(t);
       // Neither part of the connection offers resistance: NONE takes away the lakebed, and the
       // third of the four numbers, the connection length, is 0. The conductance would be a
       // division by zero, so it must be refused before it is computed.
       t.change("row.lak", "VERTICAL  0.01  0.0 0.0 0.0 0.0", "HORIZONTAL  NONE  0.0 0.0 0.0 10.0");
     },
     {"LAKE 1 CONNECTION 1 HAS NO LAKEBED (BEDLEAK NONE) AND A CONNECTION LENGTH OF 0: ITS CONDUCTANCE IS "
      "INFINITE."},
     "row.lak",
     "row.lst",
     kFlowGrid},
    {"lak_negative_rainfall",
     [](CaseFolder& t) {
       with_lak(t);
       t.change("row.lak", "  1  RAINFALL  0.01\n", "  1  RAINFALL  -0.5\n");
     },
     {"Lake 1 was assigned a rainfall value of -0.5. Rainfall must be positive."},
     "row.lak",
     "row.lst",
     kFlowGrid},
    {"lak_stage_of_a_name_of_two_lakes",
     [](CaseFolder& t) {
       with_lak(t);
       t.change("row.lak", "  NLAKES    1\n", "  NLAKES    2\n");
       t.change("row.lak", "  1  10.6  1  pond\n", "  1  10.6  1  pond\n  2  10.6  1  pond\n");
       // The second lake gets its own connection, to the cell next to the first lake's, so it is a
       // complete lake. The only thing wrong is that both are called "pond" when the existing
       // stage observation asks for one lake.
       t.change("row.lak", "  1  1  1 1 3  VERTICAL  0.01  0.0 0.0 0.0 0.0\n",
                "  1  1  1 1 3  VERTICAL  0.01  0.0 0.0 0.0 0.0\n  2  1  1 1 4  VERTICAL  0.01  0.0 0.0 0.0 0.0\n");
     },
     {"STAGE for observation STAGE  must be assigned to a lake with a unique boundname."},
     "row.lak.obs",
     "row.lst",
     kFlowGrid},
    {"lak_lake_number_out_of_range",
     [](CaseFolder& t) {
       with_lak(t);
       t.change("row.lak", "  1  RAINFALL  0.01\n", "  0  RAINFALL  0.01\n");
     },
     {"LAKENO 0 must be greater than 0 and less than or equal to 1."},
     "row.lak",
     "row.lst",
     kFlowGrid},
    {"lak_observation_of_no_outlet",
     [](CaseFolder& t) {
       with_lak(t);
       t.change("row.lak.obs", "  spill    outlet   1\n", "  spill    outlet   2\n");
     },
     {"OUTLET  outlet must be > 0 and <= 1 (specified value is  2)"},
     "row.lak.obs",
     "row.lst",
     kFlowGrid},
    {"tab_more_rows_than_nrow",
     [](CaseFolder& t) {
       // Six rows with rising stages against an NROW of 5: the table is valid apart from its
       // length, and the message gives the number read, so reading can't stop at the fifth row.
       with_lak_table(t,
                      "  10.0  0.0  1000.0\n  10.5  500.0  1000.0\n  11.0  1000.0  1000.0\n  11.5  1500.0  1000.0\n"
                      "  12.0  2000.0  1000.0\n  12.5  2500.0  1000.0\n",
                      5);
     },
     {"NROW SET TO 5 BUT 6 ROWS WERE READ"},
     "row.tab",
     "row.lst",
     kFlowGrid},
    {"tab_equal_stages",
     [](CaseFolder& t) {
       // Entries 2 and 3 both have stage 10.5, while the volumes still rise from 500 to 1000.
       // Equal stages are refused just like falling ones, since interpolating between them would
       // divide by a difference of zero.
       with_lak_table(t, "  10.0  0.0  1000.0\n  10.5  500.0  1000.0\n  10.5  1000.0  1000.0\n  11.0  1500.0  1000.0\n",
                      4);
     },
     {"TABLE STAGE ENTRY    3 (     10.5000     ) FOR LAKE       1 MUST BE GREATER THAN THE PREVIOUS STAGE "
      "ENTRY    2 (     10.5000     )"},
     "row.tab",
     "row.lst",
     kFlowGrid},

    // The unsaturated zone.
    {"uzf_thts_at_thtr",
     [](CaseFolder& t) {
       with_uzf(t);
       // THTS is set equal to THTR, both 0.05, which is the limit itself: the rule is strictly
       // greater.
       t.change("column.uzf", "0.05  0.35  0.05  4.0", "0.05  0.05  0.05  4.0");
     },
     {"THTS for uzf cell 1 must be greater than THTR (specified value is 0.05)."},
     "column.uzf",
     "column.lst",
     kFlowGrid},
    {"uzf_surfdep_zero",
     [](CaseFolder& t) {
       with_uzf(t);
       t.change("column.uzf", "0         1.0      1.0", "0         0.0      1.0");
     },
     {"SURFDEP for uzf cell 1 must be greater than 0 (specified value is 0)."},
     "column.uzf",
     "column.lst",
     kFlowGrid},
    {"uzf_surfdep_of_the_cell_thickness",
     [](CaseFolder& t) {
       with_uzf(t);
       t.change("column.uzf", "0         1.0      1.0", "0         20.5     1.0");
     },
     {"SURFDEP for uzf cell 1 cannot be greater than the cell thickness."},
     "column.uzf",
     "column.lst",
     kFlowGrid},
    {"uzf_landflag_negative",
     [](CaseFolder& t) {
       with_uzf(t);
       t.change("column.uzf", "1 1 1   1         0", "1 1 1   -1        0");
     },
     {"LANDFLAG for uzf cell 1 must be 0 or 1 (specified value is -1)."},
     "column.uzf",
     "column.lst",
     kFlowGrid},
    {"uzf_cells_over_one_cell",
     [](CaseFolder& t) {
       with_uzf(t);
       t.change("column.uzf", "NUZFCELLS    1", "NUZFCELLS    2");
       // The second UZF cell lies over the same cell (1,1,1) as the first. NUZFCELLS is raised and
       // a period row is added for it, so both cells are fully described and the objection is to
       // their summed area.
       t.change("column.uzf", kUzfRow,
                std::string(kUzfRow) + "  2      1 1 1   0         0         1.0      1.0  0.05  0.35  0.05  4.0\n");
       t.change("column.uzf", "  1      0.1   0.0",
                "  2      0.1   0.0    0.0    0.0  0.0  0.0    0.0\n  1      0.1   0.0");
     },
     {"Total uzf cell area (", "which includes uzf cell(s): 1 2."},
     "column.uzf",
     "column.lst",
     kFlowGrid},
    {"uzf_dimensions_only_nuzfcells",
     [](CaseFolder& t) {
       with_uzf(t);
       // Both counts are taken out in one edit and both messages are expected, so the reader goes
       // on after the first one is found to be absent.
       t.change("column.uzf", "  NTRAILWAVES  7\n  NWAVESETS    40\n", "");
     },
     {"NTRAILWAVES was not specified or was specified incorrectly.",
      "NWAVESETS was not specified or was specified incorrectly."},
     "column.uzf",
     "column.lst",
     kFlowGrid},
    {"uzf_ivertcon_itself",
     [](CaseFolder& t) {
       with_uzf(t);
       t.change("column.uzf", "1 1 1   1         0", "1 1 1   1         1");
     },
     {"IVERTCON for uzf cell 1 cannot name the cell itself."},
     "column.uzf",
     "column.lst",
     kFlowGrid},
    {"uzf_ivertcon_loop",
     [](CaseFolder& t) {
       t.base("uzt_column");
       // Cell 1 names cell 2 as the one below, and cell 2 names cell 1. Neither row is wrong by
       // itself; the loop shows only when the chain 1, 2, 1 is followed.
       t.change("flow.uzf", "  1  1 1 1  1  0  0.5", "  1  1 1 1  1  2  0.5");
       t.change("flow.uzf", "  2  1 1 2  1  0  0.5", "  2  1 1 2  1  1  0.5");
     },
     {"IVERTCON of uzf cells 1 2 leads back to uzf cell 1."},
     "flow.uzf",
     "flow.lst",
     kFlowGrid},
    {"uzf_negative_finf",
     [](CaseFolder& t) {
       with_uzf(t);
       t.change("column.uzf", "  1      0.1   0.0", "  1      -0.1  0.0");
     },
     {"FINF for uzf cell 1 must be greater than or equal to 0 (specified value is -0.1)."},
     "column.uzf",
     "column.lst",
     kFlowGrid},
    {"uzf_negative_finf_from_a_series",
     [](CaseFolder& t) {
       with_uzf(t);
       t.change("column.uzf", "  SAVE_FLOWS\n", "  SAVE_FLOWS\n  TS6  FILEIN  finf.ts\n");
       t.change("column.uzf", "  1      0.1   0.0", "  1      finf  0.0");
       // The infiltration is 0.1 up to time 3.0 and -0.1 after it. The package row is accepted,
       // and the error comes from a later step, after the first budget was printed.
       t.put("finf.ts",
             "BEGIN ATTRIBUTES\n  NAME  finf\n  METHOD  STEPWISE\nEND ATTRIBUTES\n\n"
             "BEGIN TIMESERIES\n  0.0  0.1\n  3.0  -0.1\n  22.0  -0.1\nEND TIMESERIES\n");
     },
     {"FINF for uzf cell 1 must be greater than or equal to 0 (specified value is -0.1)."},
     "column.uzf",
     "column.lst",
     kFirstBudget},
    {"uzf_too_many_waves",
     [](CaseFolder& t) {
       with_uzf(t);
       t.change("column.uzf", "  NTRAILWAVES  7\n  NWAVESETS    40\n", "  NTRAILWAVES  2\n  NWAVESETS    2\n");
       t.change("column.uzf", "  SAVE_FLOWS\n", "  SAVE_FLOWS\n  TS6  FILEIN  finf.ts\n");
       t.change("column.uzf", "  1      0.1   0.0", "  1      finf  0.0");
       // Each change of infiltration, at times 2, 4, 6 and 8, starts new waves in the column. With
       // NTRAILWAVES and NWAVESETS both cut to 2 they run out of room during the run, not while
       // the input is read.
       t.put("finf.ts",
             "BEGIN ATTRIBUTES\n  NAME  finf\n  METHOD  STEPWISE\nEND ATTRIBUTES\n\n"
             "BEGIN TIMESERIES\n  0.0  0.1\n  2.0  0.05\n  4.0  0.2\n  6.0  0.01\n  8.0  0.3\n  22.0  0.3\n"
             "END TIMESERIES\n");
     },
     {"UZF variable NWAVESETS needs to be increased."},
     "column.uzf",
     "column.lst",
     kFirstBudget},
    {"uzf_water_content_at_depth_zero",
     [](CaseFolder& t) {
       with_uzf(t);
       t.change("column.uzf", "  SAVE_FLOWS\n", "  SAVE_FLOWS\n  OBS6  FILEIN  column.uzf.obs\n");
       // A depth of 0.0 is the excluded lower limit: the message asks for a depth greater than 0.0
       // and less than 20.
       t.put("column.uzf.obs",
             "BEGIN CONTINUOUS FILEOUT column.uzf.csv\n  wc  water-content  1  0.0\nEND CONTINUOUS\n");
     },
     {"WATER-CONTENT for observation WC specified depth ( 0 ) must be greater than 0.0 and less than  20."},
     "column.uzf.obs",
     "column.lst",
     kFlowGrid},

    // Compaction.
    {"csub_without_griddata",
     [](CaseFolder& t) {
       with_csub(t);
       t.change("cell.csub",
                "BEGIN GRIDDATA\n  CG_SKE_CR\n    CONSTANT  1.0e-4\n  CG_THETA\n    CONSTANT  0.3\nEND GRIDDATA\n", "");
     },
     {"Required GRIDDATA block not found.", "CG_SKE GRIDDATA must be specified.",
      "CG_THETA GRIDDATA must be specified."},
     "cell.csub",
     "cell.lst",
     kFlowGrid},
    {"csub_with_specific_storage",
     [](CaseFolder& t) {
       with_csub(t);
       // The value is changed in the storage package and is valid there alone; it is refused
       // because compaction is simulated as well. The report names cell.sto, the file that has to
       // be corrected.
       t.change("cell.sto", "  SS\n    CONSTANT  0.0", "  SS\n    CONSTANT  1.0e-5");
     },
     {"Specific storage values in the storage (STO) package must be zero in all active cells when using the CSUB "
      "package."},
     "cell.sto",
     "cell.lst",
     kFlowGrid},
    {"csub_even_delay_cells",
     [](CaseFolder& t) {
       with_delay_bed(t);
       // The rule for an odd number holds for the effective stress formulation only, so HEAD_BASED
       // has to go. With it left in, 18 delay cells would not bring up this message.
       t.change("cell.csub", "  HEAD_BASED\n", "");
       t.change("cell.csub", "NDELAYCELLS  19", "NDELAYCELLS  18");
     },
     {"NDELAYCELLS (18) must be an odd number when using the effective stress formulation."},
     "cell.csub",
     "cell.lst",
     kFlowGrid},
    {"csub_no_delay_cells",
     [](CaseFolder& t) {
       with_delay_bed(t);
       t.change("cell.csub", "NDELAYCELLS  19", "NDELAYCELLS  0");
     },
     {"NDELAYCELLS (0) must be greater than 0 when delay interbeds are simulated."},
     "cell.csub",
     "cell.lst",
     kFlowGrid},
    {"csub_interbed_without_row",
     [](CaseFolder& t) {
       with_delay_bed(t);
       // Only the count is raised, so interbed 2 is declared without a row. The report has to give
       // the number of the interbed and not just the difference in counts.
       t.change("cell.csub", "NINTERBEDS  1", "NINTERBEDS  2");
     },
     {"Information for interbed 2 not specified in packagedata block."},
     "cell.csub",
     "cell.lst",
     kFlowGrid},
    {"csub_interbed_twice",
     [](CaseFolder& t) {
       with_delay_bed(t);
       // NINTERBEDS stays 1 and interbed 1 is described twice with equal values. The repetition is
       // an error even though the two rows agree.
       t.change("cell.csub", std::string("  1   1 1 1  ") + kDelayRow + "\n",
                std::string("  1   1 1 1  ") + kDelayRow + "\n  1   1 1 1  " + kDelayRow + "\n");
     },
     {"Information specified 2 times for interbed 1."},
     "cell.csub",
     "cell.lst",
     kFlowGrid},
    {"csub_delay_kv_zero",
     [](CaseFolder& t) {
       with_delay_bed(t);
       t.change("cell.csub", "0.3    1.0e-3  0.0", "0.3    0.0     0.0");
     },
     {"KV must be greater than 0 for packagedata entry 1."},
     "cell.csub",
     "cell.lst",
     kFlowGrid},
    {"csub_delay_rnb_below_one",
     [](CaseFolder& t) {
       with_delay_bed(t);
       t.change("cell.csub", "DELAY   0.0  2.0    1.0", "DELAY   0.0  2.0    0.5");
     },
     {"RNB (0.5) must be greater than or equal to 1 for packagedata entry 1."},
     "cell.csub",
     "cell.lst",
     kFlowGrid},
    {"csub_porosity_one",
     [](CaseFolder& t) {
       with_csub(t);
       // Void ratios are needed only once HEAD_BASED is gone. They are theta / (1 - theta), so a
       // THETA of 1.0 would divide by zero.
       t.change("cell.csub", "  HEAD_BASED\n", "");
       t.change("cell.csub", "  CG_THETA\n    CONSTANT  0.3", "  CG_THETA\n    CONSTANT  1.0");
     },
     {"Coarse-grained material THETA (1) must be less than 1 in cell (1,1,1) when void ratios are calculated "
      "(effective-stress formulation or UPDATE_MATERIAL_PROPERTIES)."},
     "cell.csub",
     "cell.lst",
     kFlowGrid},
    {"csub_steady_period_between",
     [](CaseFolder& t) {
       with_delay_bed(t);
       t.change("sim.tdis", "  NPER  1", "  NPER  3");
       // Three periods of two steps each, with the storage input making the middle one steady.
       // Period 1 runs to its end, so the listing must hold the budget of its step 2 before the
       // error of period 2.
       t.change("sim.tdis", "  0.2  50  1.1\n", "  0.2  2  1.0\n  0.2  2  1.0\n  0.2  2  1.0\n");
       t.change("cell.sto", "END PERIOD\n", "END PERIOD\n\nBEGIN PERIOD 2\n  STEADY-STATE\nEND PERIOD\n");
     },
     {"Only the first and last (3) stress period can be steady if interbeds are simulated. Stress period 2 has been "
      "defined to be steady state."},
     "cell.csub",
     "cell.lst",
     "VOLUME BUDGET FOR ENTIRE MODEL AT END OF TIME STEP    2, STRESS PERIOD   1"},
    {"csub_more_stress_rows_than_maxsig0",
     [](CaseFolder& t) {
       with_csub(t);
       t.change("cell.csub", "  NINTERBEDS  0\n", "  NINTERBEDS  0\n  MAXSIG0  1\n");
       // The two rows name the same cell, and the limit of 1 still counts them as two entries:
       // what is counted is rows, not cells.
       t.change("cell.csub", "END GRIDDATA\n",
                "END GRIDDATA\n\nBEGIN PERIOD 1\n  1 1 1  1.0\n  1 1 1  2.0\nEND PERIOD\n");
     },
     {"The number of stress period entries (2) exceeds the maximum number of stress period entries (1)."},
     "cell.csub",
     "cell.lst",
     kFlowGrid},
    {"csub_delay_cell_observation_out_of_range",
     [](CaseFolder& t) {
       with_delay_bed(t);
       t.change("cell.csub", "  SAVE_FLOWS\n", "  SAVE_FLOWS\n  OBS6  FILEIN  cell.csub.obs\n");
       // The interbed has 19 delay cells, so cell 20 is the first number beyond the range.
       t.put("cell.csub.obs", "BEGIN CONTINUOUS FILEOUT cell.csub.csv2\n  h20  delay-head  1  20\nEND CONTINUOUS\n");
     },
     {"DELAY-HEAD interbed cell must be  greater than 0 and less than or equal to 19 (specified value is 20)."},
     "cell.csub.obs",
     "cell.lst",
     kFlowGrid},
    {"csub_negative_effective_stress",
     [](CaseFolder& t) { t.base("csub_rising"); },
     {"Small to negative effective stress"},
     "column.csub",
     "column.lst",
     "VOLUME BUDGET FOR ENTIRE MODEL AT END OF TIME STEP    1, STRESS PERIOD   2"},
    // Solute in the advanced packages.
    {"mwt_feature_zero",
     [](CaseFolder& t) {
       with_mwt(t);
       // This row and the next one test both ends of the range: with two wells, 0 and 3 are the
       // nearest feature numbers that must be refused.
       t.change("tran.mwt", "  1  RATE  100.0\n", "  0  RATE  100.0\n");
     },
     {"    ****ERROR. FEATURENO       0 MUST BE > 0 and <=       2"},
     "tran.mwt",
     "tran.lst",
     kTranGrid},
    {"mwt_feature_above_the_wells",
     [](CaseFolder& t) {
       with_mwt(t);
       t.change("tran.mwt", "  2  RATE   50.0\n", "  3  RATE   50.0\n");
     },
     {"    ****ERROR. FEATURENO       3 MUST BE > 0 and <=       2"},
     "tran.mwt",
     "tran.lst",
     kTranGrid},
    {"mwt_keyword_of_another_variant",
     [](CaseFolder& t) {
       with_mwt(t);
       // INFILTRATION is a keyword of the UZT file, as the uzt rows show. The message has to name
       // MWT, so each variant of the package accepts its own words only.
       t.change("tran.mwt", "  2  RATE   50.0\n", "  2  INFILTRATION  50.0\n");
     },
     {"Unknown MWT data keyword: INFILTRATION."},
     "tran.mwt",
     "tran.lst",
     kTranGrid},
    {"mwt_well_missing_and_well_twice",
     [](CaseFolder& t) {
       with_mwt(t);
       // Repeating well 1 leaves well 2 without data although the number of rows is right. Both
       // facts are expected in the report.
       t.change("tran.mwt", "  1  0.0\n  2  0.0\n", "  1  0.0\n  1  0.0\n");
     },
     {"ERROR.  DATA FOR FEATURE 1 SPECIFIED 2 TIMES", "ERROR.  NO DATA SPECIFIED FOR FEATURE 2"},
     "tran.mwt",
     "tran.lst",
     kTranGrid},
    {"mwt_nonexpanding_matrix",
     [](CaseFolder& t) {
       with_mwt(t);
       t.change("tran.mwt", "  PRINT_INPUT\n", "  PRINT_INPUT\n  DEV_NONEXPANDING_MATRIX\n");
     },
     {"Invalid keyword 'DEV_NONEXPANDING_MATRIX' detected in block 'OPTIONS'."},
     "tran.mwt",
     "tran.lst",
     kTranGrid},
    {"mwt_flow_package_not_found",
     [](CaseFolder& t) {
       with_mwt(t);
       t.change("tran.mwt", "FLOW_PACKAGE_NAME  WELLS", "FLOW_PACKAGE_NAME  PUMPS");
     },
     {"COULD NOT FIND FLOW PACKAGE WITH NAME PUMPS."},
     "tran.mwt",
     "tran.lst",
     kTranGrid},
    {"mwt_flow_package_of_another_type",
     [](CaseFolder& t) {
       with_mwt(t);
       // The name CHD-1 stands for a flow package of another type. It must give the same message
       // as a name that doesn't exist, so the search goes by type as well as by name.
       t.change("tran.mwt", "FLOW_PACKAGE_NAME  WELLS", "FLOW_PACKAGE_NAME  CHD-1");
     },
     {"COULD NOT FIND FLOW PACKAGE WITH NAME CHD-1."},
     "tran.mwt",
     "tran.lst",
     kTranGrid},
    {"mwt_flow_model_listed_after",
     [](CaseFolder& t) {
       with_mwt(t);
       // Swapping the two models in the name file makes transport look for the well package before
       // the flow model has it ready. The order of the models is therefore part of the input
       // rules.
       t.change("qvsim.nam", "  GWF6  flow.nam  flow\n  GWT6  tran.nam  tran\n",
                "  GWT6  tran.nam  tran\n  GWF6  flow.nam  flow\n");
     },
     {"COULD NOT FIND FLOW PACKAGE WITH NAME WELLS."},
     "tran.mwt",
     "tran.lst",
     kTranGrid},
    {"mwt_concentration_of_a_name_of_two_wells",
     [](CaseFolder& t) {
       with_mwt(t);
       t.change("tran.mwt", "  PRINT_INPUT\n", "  PRINT_INPUT\n  BOUNDNAMES\n");
       // BOUNDNAMES is switched on in the edit before, so the names added here are read. Both
       // wells become "pair", and a concentration asked for by that name has two possible answers.
       t.change("tran.mwt", "  1  0.0\n  2  0.0\n", "  1  0.0  pair\n  2  0.0  pair\n");
       t.put("tran.mwt.obs", "BEGIN CONTINUOUS  FILEOUT  tran.mwt.obs.csv\n  c  concentration  pair\nEND CONTINUOUS\n");
     },
     {"   ERROR: CONCENTRATION for observation C  must be assigned to a feature with a unique boundname."},
     "tran.mwt.obs",
     "tran.lst",
     kTranGrid},
    {"mwt_exchange_of_no_connection",
     [](CaseFolder& t) {
       with_mwt(t);
       t.change("tran.mwt.obs", "  x1     mwt             1  1\n", "  x1     mwt             1  3\n");
     },
     {"   ERROR: MWT  connection number = 3 (does not correspond to control volume  1 )"},
     "tran.mwt.obs",
     "tran.lst",
     kTranGrid},
    {"uzt_keyword_of_another_variant",
     [](CaseFolder& t) {
       with_uzt(t);
       // The mirror image of mwt_keyword_of_another_variant: RATE belongs to the wells and is
       // refused for the UZF cells.
       t.change("tran.uzt", "  2  INFILTRATION  100.0\n", "  2  RATE  100.0\n");
     },
     {"Unknown UZT data keyword: RATE."},
     "tran.uzt",
     "tran.lst",
     kTranGrid},
    {"uzt_feature_above_the_cells",
     [](CaseFolder& t) {
       with_uzt(t);
       // The expected text leaves out the step and period numbers. It shows that at least one step
       // was completed before the bad row was read, without saying which one.
       t.change("tran.uzt", "  2  UZET  1000.0\n", "  3  UZET  1000.0\n");
     },
     {"    ****ERROR. FEATURENO       3 MUST BE > 0 and <=       2"},
     "tran.uzt",
     "tran.lst",
     "MASS BUDGET FOR ENTIRE MODEL AT END OF TIME STEP"},
    {"uzt_flow_package_not_found",
     [](CaseFolder& t) {
       with_uzt(t);
       t.change("tran.uzt", "FLOW_PACKAGE_NAME  UZF-1", "FLOW_PACKAGE_NAME  UZF-2");
     },
     {"COULD NOT FIND FLOW PACKAGE WITH NAME UZF-2."},
     "tran.uzt",
     "tran.lst",
     kTranGrid},
    {"lkt_keyword_of_a_stream",
     [](CaseFolder& t) {
       with_lkt(t);
       // INFLOW is the stream's word and EXT-INFLOW the lake's. This row and sft_keyword_of_a_lake
       // swap them, so each package is shown to refuse the other's.
       t.change("tran.lkt", "  1  EXT-INFLOW  100.0\n", "  1  INFLOW  100.0\n");
     },
     {"Unknown LKT data keyword: INFLOW."},
     "tran.lkt",
     "tran.lst",
     kTranGrid},
    {"lkt_feature_above_the_lakes",
     [](CaseFolder& t) {
       with_lkt(t);
       t.change("tran.lkt", "  1  EXT-INFLOW  100.0\n", "  2  EXT-INFLOW  100.0\n");
     },
     {"    ****ERROR. FEATURENO       2 MUST BE > 0 and <=       1"},
     "tran.lkt",
     "tran.lst",
     kTranGrid},
    {"lkt_flow_package_not_found",
     [](CaseFolder& t) {
       with_lkt(t);
       // The name is given in lower case and the message shows it in upper case, so the expected
       // text has to say POND.
       t.change("tran.lkt", "FLOW_PACKAGE_NAME  lake", "FLOW_PACKAGE_NAME  pond");
     },
     {"COULD NOT FIND FLOW PACKAGE WITH NAME POND."},
     "tran.lkt",
     "tran.lst",
     kTranGrid},
    {"sft_keyword_of_a_lake",
     [](CaseFolder& t) {
       with_sft(t);
       t.change("tran.sft", "  1  INFLOW  100.0\n", "  1  EXT-INFLOW  100.0\n");
     },
     {"Unknown SFT data keyword: EXT-INFLOW."},
     "tran.sft",
     "tran.lst",
     kTranGrid},
    {"sft_withdrawal",
     [](CaseFolder& t) {
       with_sft(t);
       t.change("tran.sft", "  1  INFLOW  100.0\n", "  1  WITHDRAWAL  100.0\n");
     },
     {"Unknown SFT data keyword: WITHDRAWAL."},
     "tran.sft",
     "tran.lst",
     kTranGrid},
    {"sft_flow_package_of_another_type",
     [](CaseFolder& t) {
       with_sft(t);
       t.change("tran.sft", "FLOW_PACKAGE_NAME  stream", "FLOW_PACKAGE_NAME  CHD-1");
     },
     {"COULD NOT FIND FLOW PACKAGE WITH NAME CHD-1."},
     "tran.sft",
     "tran.lst",
     kTranGrid},
    // An input is a regular file: a FIFO would wait for a writer, a directory has no lines.
    {"package_file_is_a_directory",
     [](CaseFolder& t) {
       t.base("confined_1d");
       t.change("flow.nam", "flow.chd", "chd.dir");
       // The directory really has to exist; without it the open would fail for a file that isn't
       // there, with another reason than the one expected.
       std::filesystem::create_directory(t.path() / "chd.dir");
     },
     {"*** ERROR OPENING FILE \"chd.dir\"", "REASON FOR THE ERROR: Is a directory"},
     "flow.nam",
     "flow.lst",
     " OPENED flow.dis"},
    {"period_block_open_close_names_a_fifo",
     [](CaseFolder& t) {
       t.base("confined_1d");
       t.change("flow.chd", "BEGIN PERIOD 1\n", "BEGIN PERIOD 1\n  OPEN/CLOSE chd.fifo\n");
       // If mkfifo fails, the ASSERT returns from the lambda and the test ends at its check for a
       // fatal failure. No process ever writes to the pipe, so a plain open for reading would hang
       // the test and not fail it; the kind of file has to be looked at first.
       ASSERT_EQ(::mkfifo((t.path() / "chd.fifo").c_str(), 0600), 0);
     },
     {"*** ERROR OPENING FILE \"chd.fifo\"",
      "REASON FOR THE ERROR: The file is a FIFO (named pipe), not a regular file"},
     "flow.chd",
     "flow.lst",
     kFlowGrid},
    {"griddata_open_close_names_a_fifo",
     [](CaseFolder& t) {
       t.base("confined_1d");
       t.change("flow.npf", "CONSTANT  0", "OPEN/CLOSE icelltype.fifo");
       // The same pipe, reached through an array of the grid data and not a period block, so both
       // ways of naming an outside file are covered. The kept text is an earlier one here, because
       // the grid data isn't finished.
       ASSERT_EQ(::mkfifo((t.path() / "icelltype.fifo").c_str(), 0600), 0);
     },
     {"*** ERROR OPENING FILE \"icelltype.fifo\"",
      "REASON FOR THE ERROR: The file is a FIFO (named pipe), not a regular file"},
     "flow.npf",
     "flow.lst",
     " OPENED flow.npf"},
    {"mvt_without_a_flow_mover",
     [](CaseFolder& t) {
       with_lkt(t);
       t.change("tran.nam", "  OC6   tran.oc\n", "  OC6   tran.oc\n  MVT6  tran.mvt\n");
       // The mover file is valid though empty. The error comes from the flow side, which has no
       // mover whose terms transport could use.
       t.put("tran.mvt", "BEGIN OPTIONS\nEND OPTIONS\n");
     },
     {"    GWF WATER MOVER TERMS ARE NOT AVAILABLE BUT THE GWT MVT PACKAGE HAS BEEN ACTIVATED.  GWF-GWT EXCHANGE OR "
      "SPECIFY GWFMOVER IN FMI PACKAGEDATA."},
     "tran.mvt",
     "tran.lst",
     kTranGrid},
    // Blocks of one line per item of a dimension that end early say how many lines they have.
    {"tdis_perioddata_short",
     [](CaseFolder& t) {
       t.base("confined_1d");
       t.change("sim.tdis", "  NPER  1\n", "  NPER  4\n");
       // Four periods are declared and three lines given. The message must state the 3 lines
       // found, so the end of the block has to be recognised as such and not read as a fourth
       // line.
       t.change("sim.tdis", "  1.0  1  1.0\n", "  1.0  1  1.0\n  1.0  1  1.0\n  1.0  1  1.0\n");
     },
     {"ERROR.  PERIODDATA BLOCK HAS 3 LINES BUT NPER IS 4."},
     "sim.tdis",
     "qvsim.lst",
     " PROCESSING TDIS PERIODDATA"},
    {"ats_perioddata_short",
     [](CaseFolder& t) {
       t.base("confined_1d");
       t.change("sim.tdis", "  TIME_UNITS  days\n", "  TIME_UNITS  days\n  ATS6  FILEIN  sim.ats\n");
       // MAXATS is 2 with one line in the block. The expected text says "1 LINE", so the singular
       // form is tested too.
       t.put("sim.ats",
             "BEGIN DIMENSIONS\n  MAXATS  2\nEND DIMENSIONS\n\n"
             "BEGIN PERIODDATA\n  1  1.0  0.1  1.0  0.0  0.0\nEND PERIODDATA\n");
     },
     {"ERROR.  PERIODDATA BLOCK HAS 1 LINE BUT MAXATS IS 2."},
     "sim.ats",
     "qvsim.lst",
     " READING ATS PERIODDATA"},
    {"disv_vertices_short",
     [](CaseFolder& t) {
       t.base("confined_1d_disv");
       t.change("flow.disv", "  NVERT  164\n", "  NVERT  165\n");
     },
     {"ERROR.  VERTICES BLOCK HAS 164 LINES BUT NVERT IS 165."},
     "flow.disv",
     "flow.lst",
     " PROCESSING VERTICES"},
    {"disv_cell2d_short",
     [](CaseFolder& t) {
       t.base("confined_1d_disv");
       // Here the vertices are complete and only the cells fall short, so the listing must already
       // hold the end of the vertices. In the row before, the vertices block itself is cut short
       // and just its start is kept.
       t.change("flow.disv", "  NCPL  120\n", "  NCPL  121\n");
     },
     {"ERROR.  CELL2D BLOCK HAS 120 LINES BUT NCPL IS 121."},
     "flow.disv",
     "flow.lst",
     " END PROCESSING VERTICES"},
};

// Each row becomes a test of its own, named after its label, so a single case can be picked with a
// filter and one failing row doesn't hide the rest.
INSTANTIATE_TEST_SUITE_P(Packages, PackageInputs, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.label); });

// Values at the edge of what the checks accept run to their end with the program's
// floating-point traps on, and the model budget closes.
struct EdgeInput {
  const char* label;
  void (*setup)(CaseFolder&);
  // Its terms are checked with expect_budget_file_closes after the run, so the set-up has to leave
  // the saving of flows switched on.
  const char* budget;  // the model's budget file
};

// A second overload for the other table. The choice is made by the argument's type, so both tables
// can live in the same namespace.
void PrintTo(const EdgeInput& c, std::ostream* os) {
  *os << c.label;
}

// A fixture of its own, because the expectation is the opposite: these rows must be accepted,
// while those of PackageInputs must be refused. A limit that is moved by mistake shows up in one
// of the two.
class EdgeInputRuns : public CaseFolder, public ::testing::WithParamInterface<EdgeInput> {};

const EdgeInput kEdges[] = {
    // A delay interbed of no thickness (its strain is 0) has no delay cells to drain.
    {"csub_delay_bed_of_no_thickness",
     [](CaseFolder& t) {
       with_delay_bed(t);
       // The third value, the thickness, goes from 2.0 to 0.0. Strain is compaction over
       // thickness, so computing it without a look at the thickness would be 0 / 0 and set off a
       // trap.
       t.change("cell.csub", "DELAY   0.0  2.0", "DELAY   0.0  0.0");
     },
     "cell.cbc"},
    // A rate-scaling length of 0 switches the pumping off at the pump elevation in one step.
    {"maw_rate_scaling_of_no_length",
     [](CaseFolder& t) {
       with_maw(t);
       // The pump elevation is -10.0 and the scaling length 0.0. A ramp computed as the height
       // above the pump over the length would divide by zero, so this case needs a plain on-off
       // step.
       t.change("flow.maw", "  1  RATE  -1000.0\n", "  1  RATE  -1000.0\n  1  RATE_SCALING  -10.0  0.0\n");
     },
     "flow.cbc"},
    // The nearest valid input of the refused full-tensor rows: the same model with BiCGSTAB.
    {"npf_xt3d_rhs_with_bicgstab",
     [](CaseFolder& t) {
       t.base("confined_1d");
       t.change("flow.npf", "BEGIN GRIDDATA", "BEGIN OPTIONS\n  XT3D  RHS\nEND OPTIONS\n\nBEGIN GRIDDATA");
       // The only difference from npf_xt3d_rhs_with_cg. That this run ends with status 0 shows
       // that the other one is refused for its solver and not for the XT3D option.
       t.change("sim.ims", "LINEAR_ACCELERATION  CG", "LINEAR_ACCELERATION  BICGSTAB");
     },
     "flow.cbc"},
};

// Ending without an error isn't enough here: a wrong branch at the limit could still give finite
// numbers, so the budget of the model has to close as well.
TEST_P(EdgeInputRuns, RunToTheirEndUnderTheTraps) {
  const EdgeInput& c = GetParam();
  c.setup(*this);
  const RunResult r = run_as_program();
  EXPECT_FALSE(r.trapped) << r.screen;
  // An ASSERT, unlike the check before it: after a run that stopped early the budget file may be
  // absent or cut short, and checking it would only bury the real error.
  ASSERT_EQ(r.status, 0) << report(r.listing);
  expect_budget_file_closes(c.budget);
}

// The prefix can be the same as that of the first table because the suite's name is part of the
// full test name, which keeps the two apart.
INSTANTIATE_TEST_SUITE_P(Packages, EdgeInputRuns, ::testing::ValuesIn(kEdges),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace qv::test
