/*
 * Common base for boundary packages: it reads a package's options, dimensions and period lists,
 * turns each entry into terms of the flow equations and reports the resulting rates. Data passes
 * from nodelist, bound and auxvar into hcof and rhs, then into simvals and simtomvr, which feed
 * the budget, the flow table, the saved records and the observations. The calls build on one
 * another: bnd_create, bnd_df, bnd_set_pointers and bnd_ar come first, then bnd_rp and bnd_ad,
 * then bnd_cf and bnd_fc, and bnd_cq before budget and output. Many methods here are defaults or
 * building blocks for derived packages.
 */
#include "boundary/bnd.hpp"

#include <algorithm>
#include <span>
#include <vector>

#include "discretization/dis_base.hpp"
#include "output/budget.hpp"
#include "utilities/constants.hpp"
#include "utilities/file_units.hpp"
#include "utilities/input_output.hpp"
#include "utilities/memory/memory_manager.hpp"
#include "utilities/names_note.hpp"
#include "utilities/number_format.hpp"
#include "utilities/sim_messages.hpp"
#include "utilities/strings.hpp"
#include "utilities/unit_table.hpp"

namespace qv {

// Pads on the left up to w characters, so ("ROW", 7) gives four blanks and ROW. A text of w
// characters or more comes back whole, never cut, so a long heading shifts whatever follows it.
std::string bnd_rjust(std::string_view text, int w) {
  const auto n = static_cast<int>(text.size());
  return n >= w ? std::string(text) : std::string(static_cast<std::size_t>(w - n), ' ') + std::string(text);
}

namespace {
// The status words of a feature and their IBOUND values.
constexpr std::pair<std::string_view, int> kStatusWords[] = {{"CONSTANT", -1}, {"INACTIVE", 0}, {"ACTIVE", 1}};
}  // namespace

// The word must match exactly, in capitals. On an unknown word the result is false and
// ibound_value keeps what it held, so the caller must test the result before using it.
bool bnd_status_ibound(std::string_view word, int& ibound_value) {
  for (const auto& [w, value] : kStatusWords) {
    if (word != w) continue;
    ibound_value = value;
    return true;
  }
  return false;
}

// Builds the note from the table that bnd_status_ibound searches, so the words offered to the user
// cannot drift from the words accepted.
std::string bnd_status_note() {
  std::vector<std::string> words;
  for (const auto& [w, value] : kStatusWords) words.emplace_back(w);
  return keywords_after_note("STATUS", words);
}

// ---- creation and release -------------------------------------------------------------------

void BndType::npkg_allocate_scalars() {
  // The base scalars come first and the package's own, from npkg_scalars, last. AUXNAME starts
  // with length 0 because the number of auxiliary variables is known only after the options are
  // read.
  npkg_add_base_scalars();
  mem_allocate(listlabel, 500, "LISTLABEL", memoryPath);
  npkg_add_scalars({{isadvpak, "ISADVPAK"},
                    {ibcnum, "IBCNUM"},
                    {maxbound, "MAXBOUND"},
                    {nbound, "NBOUND"},
                    {ncolbnd, "NCOLBND"},
                    {iscloc, "ISCLOC"},
                    {naux, "NAUX"},
                    {inamedbound, "INAMEDBOUND"},
                    {iauxmultcol, "IAUXMULTCOL"},
                    {inobspkg, "INOBSPKG"},
                    {imover, "IMOVER"},
                    {npakeq, "NPAKEQ"},
                    {ioffset, "IOFFSET"}});
  npkg_add_arrays({PackageArray::text(auxname, "AUXNAME", LENAUXNAME, 0)});
  npkg_add_scalars(npkg_scalars());
}

void BndType::bnd_init_hook() {}

void BndType::bnd_create(int ipakid, int ibcnum_in, int inunit_in, int iout_in, std::string_view name_model_in,
                         std::string_view pakname, std::string_view ftype, std::string_view budtxt, int ncolbnd_in,
                         int iscloc_in) {
  // Names come before the allocation because the allocation registers variables under the
  // package's memory path. The scalars are reached through pointers, so nothing may be assigned to
  // them until npkg_allocate_scalars has run.
  npkg_set_names(ibcnum_in, name_model_in, pakname, ftype);
  text = bnd_rjust(budtxt, LENBUDTXT);
  npkg_allocate_scalars();
  // The hook runs when the scalars exist but before the assignments below. An override can't read
  // inunit, iout or id here, and a value it gives ncolbnd or iscloc is overwritten.
  bnd_init_hook();
  *inunit = inunit_in;
  *iout = iout_in;
  *id = ipakid;
  *ibcnum = ibcnum_in;
  *ncolbnd = ncolbnd_in;
  *iscloc = iscloc_in;
  // Only the path is built here; bnd_allocate_arrays follows it later to reach ICELLTYPE.
  npf_path = create_mem_path(name_model_in, "NPF");
}

// Returns the 1-based column of the auxiliary variable, or 0 with errors stored. name16 must
// already be padded to LENAUXNAME, since it is compared with a name padded the same way. The
// caller has to check the error count before using a 0 as a column.
int BndType::bnd_find_aux_column(std::string_view option, const std::string& name16) {
  const std::string lead = std::string(option) + " WAS SPECIFIED AS " + trim(name16);
  if (*naux == 0) sim_store_error(lead + " BUT NO AUX VARIABLES SPECIFIED.");
  for (int n = 1; n <= *naux; ++n) {
    if (fixed_len(auxname(n), LENAUXNAME) == name16) return n;
  }
  sim_store_error(lead + " BUT NO AUX VARIABLE FOUND WITH THIS NAME.");
  std::vector<std::string> names;
  for (int n = 1; n <= *naux; ++n) names.push_back(auxname(n));
  sim_store_error(names_note("AUXILIARY VARIABLES OF PACKAGE " + trim(packName), names));
  return 0;
}

// For a derived package to call from its bnd_options. The flag has to be set while options are
// read, because bnd_allocate_arrays sizes SIMTOMVR by it and bnd_ar creates the mover buffers by
// it.
bool BndType::bnd_mover_option(const std::string& option) {
  if (option != "MOVER") return false;
  *imover = 1;
  unit_write(*iout, "    MOVER OPTION ENABLED");
  return true;
}

void BndType::bnd_allocate_arrays(std::optional<Array1<int>> nodelist_in, std::optional<Array2<double>> auxvar_in) {
  const int mb = *maxbound;
  // The storage of every entry, the text of its name and the package's own arrays of its
  // entries included, is refused as a whole before any of it is allocated and filled.
  const long long entry_bytes =
      static_cast<long long>(sizeof(int)) +
      static_cast<long long>(sizeof(double)) * (*ncolbnd + *naux + (*imover == 1 ? 4 : 3)) +
      (*inamedbound != 0 ? static_cast<long long>(sizeof(std::string)) + LENBOUNDNAME + 1 : 0) + bnd_entry_bytes();
  // The factor 3 stands for HCOF, RHS and SIMVALS, and 4 adds SIMTOMVR. With 4-byte int and 8-byte
  // double, two bound columns, one auxiliary variable, MOVER and no names, an entry takes 4 + 8 *
  // (2 + 1 + 4) = 60 bytes here plus 28 from the default bnd_entry_bytes, 88 in total.
  if (!mem_check_count("MAXBOUND", mb, entry_bytes)) parser.parser_store_error_unit();
  // NODELIST and AUXVAR may be the child's own arrays, which it registers and releases.
  PackageArrays arrays;
  if (nodelist_in) {
    nodelist = *nodelist_in;
  } else {
    arrays.push_back({nodelist, "NODELIST", mb});
  }
  // Without MOVER, SIMTOMVR has length 0, so code that indexes it must test imover first. The same
  // holds for AUXVAR and NOUPDATEAUXVAR when naux is 0.
  arrays.insert(arrays.end(), {{noupdateauxvar, "NOUPDATEAUXVAR", *naux},
                               {bound, "BOUND", *ncolbnd, mb},
                               {hcof, "HCOF", mb},
                               {rhs, "RHS", mb},
                               {simvals, "SIMVALS", mb},
                               {simtomvr, "SIMTOMVR", *imover == 1 ? mb : 0}});
  if (auxvar_in) {
    auxvar = *auxvar_in;
  } else {
    arrays.push_back({auxvar, "AUXVAR", *naux, mb});
  }
  if (*inamedbound != 0) arrays.push_back(PackageArray::text(boundname, "BOUNDNAME", LENBOUNDNAME, mb));
  npkg_add_arrays(arrays);
  // icelltype refers to the array registered under the NPF path rather than a new one, so that
  // array must be registered before this call.
  if (!is_blank(npf_path)) mem_setptr(icelltype, "ICELLTYPE", npf_path);
  bnd_setup_outputtab();
}

long long BndType::bnd_entry_bytes() const {
  // The package mover's IPRMAP, QTFORMVR, QFORMVR and QTOMVR.
  return *imover == 1 ? static_cast<long long>(sizeof(int) + 3 * sizeof(double)) : 0;
}

// The helpers are tested before use because obs and the two managers exist only once bnd_df has
// run, and the mover buffers only after bnd_ar of a package with MOVER.
void BndType::bnd_da() {
  mem_deallocate(listlabel, "LISTLABEL", memoryPath);
  if (obs) obs->obs_da();
  if (ts_manager) ts_manager->tsmgr_da();
  if (tas_manager) tas_manager->tasmgr_da();
  npkg_da();
  for (auto* t : {&input_table, &flow_table, &error_table}) table_release(*t);
  if (mover_buffers) {
    mover_buffers->pakmvr_da();
    mover_buffers.reset();
  }
}

// ---- define ---------------------------------------------------------------------------------

void BndType::bnd_df(int& neq_model, DisBaseType* grid) {
  // The grid and the helpers must be in place before the options are read: TS6 and TAS6 add files
  // to the managers, OBS6 marks obs as active, and the TAS6 check asks the grid whether it has
  // layers. The managers are defined after the options, when their files are known.
  dis = grid;
  tsmgr_cr(ts_manager, *iout);
  tasmgr_cr(tas_manager, dis, *iout);
  obs = obs_cr(inobspkg);

  unit_write(*iout, " ");
  unit_write(*iout, " " + filtyp + " -- " + ltrim(text) + " PACKAGE, VERSION 8, 2/22/2014 INPUT READ FROM UNIT " +
                        itoa(*inunit));
  parser.parser_initialize(*inunit, *iout);
  bnd_read_options();
  ts_manager->tsmgr_df();
  tas_manager->tasmgr_df();
  bnd_read_dimensions();
  // A package with equations of its own places them after those already counted. With 100 nodes
  // and neq_model at 120, ioffset becomes 20, and 5 new equations raise neq_model to 125. The
  // offset must be taken before the count is raised.
  if (*npakeq > 0) {
    *ioffset = neq_model - (grid ? *grid->nodes : 0);
    neq_model += *npakeq;
  }
  if (bnd_obs_supported()) {
    obs->obs_df(*iout, packName, filtyp, dis);
    bnd_df_obs();
  }
}

void BndType::bnd_read_options() {
  const std::string t = ltrim(text);
  if (!parser.parser_open_block("OPTIONS")) {
    unit_write(*iout, " NO " + t + " OPTION BLOCK DETECTED.");
  } else {
    unit_write(*iout, "");
    unit_write(*iout, " PROCESSING " + t + " OPTIONS");
    std::string keyword;
    while (parser.parser_next_keyword(keyword)) {
      // Options shared by list packages are tried first, then the keywords below, and only what
      // remains reaches bnd_options. A derived package therefore can't give a new meaning to a
      // keyword handled here.
      if (npkg_list_option(keyword, t, *naux, auxname, *inamedbound)) continue;
      if (keyword == "TS6") {
        std::string word, fname;
        parser.parser_get_string_caps(word);
        parser.parser_get_string(fname);
        // Without a name there is no file to read; the error ends the run after the block.
        if (word != "FILEIN" || is_blank(fname))
          sim_store_error("TS6 keyword must be followed by \"FILEIN\" then by filename.");
        if (!is_blank(fname)) {
          ts_manager->tsmgr_add_tsfile(fname, *inunit);
          unit_write(*iout, "    TIME-SERIES DATA WILL BE READ FROM FILE: " + trim(fname));
        }
      } else if (keyword == "TAS6") {
        if (!tas_allowed) {
          parser.parser_fail("The " + trim(filtyp) + " package does not support TIMEARRAYSERIESFILE");
        }
        std::string word, fname;
        parser.parser_get_string_caps(word);
        if (word != "FILEIN") {
          parser.parser_fail("TAS6 keyword must be followed by \"FILEIN\" then by filename.");
        }
        // Time arrays are given by layer, so a grid without layers, or no grid at all, is refused
        // before the file name is read.
        if (!dis || !dis->supports_layers()) {
          parser.parser_fail("TAS6 FILE cannot be used with selected discretization type.");
        }
        parser.parser_get_string(fname);
        if (is_blank(fname)) {
          parser.parser_fail("TAS6 keyword must be followed by \"FILEIN\" then by filename.");
        }
        tas_manager->tasmgr_add_tasfile(fname);
        unit_write(*iout, "    TIME-ARRAY SERIES DATA WILL BE READ FROM FILE: " + trim(fname));
      } else if (keyword == "AUXMULTNAME") {
        std::string name;
        parser.parser_get_string_caps(name);
        auxmultname = fixed_len(name, LENAUXNAME);
        *iauxmultcol = -1;
        unit_write(*iout, "    AUXILIARY MULTIPLIER NAME: " + rtrim(auxmultname));
      } else if (keyword == "OBS6") {
        read_obs6_option();
      } else if (keyword == "DEV_NO_NEWTON") {
        // Refused here, so bnd_options never sees this keyword.
        parser.parser_store_invalid_keyword(bnd_option_keywords());
      } else {
        bool found = false;
        bnd_options(keyword, found);
        if (!found) {
          sim_store_error("UNKNOWN " + t + " OPTION: " + keyword);
          parser.parser_store_keywords_note(bnd_option_keywords());
        }
      }
    }
    unit_write(*iout, " END OF " + t + " OPTIONS");
  }

  // The value -1 set by AUXMULTNAME means the name is still to be looked up. The search waits for
  // the end of the block because the AUX line may stand after AUXMULTNAME. A failed search leaves
  // 0 and stored errors, which the next test acts on.
  if (*iauxmultcol < 0) *iauxmultcol = bnd_find_aux_column("AUXMULTNAME", auxmultname);
  if (sim_count_errors() > 0) parser.parser_store_error_unit();
}

void BndType::read_obs6_option() {
  std::string word, fname;
  parser.parser_get_string_caps(word);
  if (word != "FILEIN") {
    parser.parser_fail("OBS6 keyword must be followed by \"FILEIN\" then by filename.");
  }
  if (obs->active) {
    sim_store_error("Multiple OBS6 keywords detected in OPTIONS block. Only one OBS6 entry allowed for a package.");
  }
  // The flag also marks that OBS6 has been seen, which is how the test above catches a second one.
  obs->active = true;
  parser.parser_get_string(fname);
  if (is_blank(fname)) {
    parser.parser_fail("OBS6 keyword must be followed by \"FILEIN\" then by filename.");
  }
  obs->inputFilename = fname;
  *inobspkg = io_next_free_unit();
  openfile(*inobspkg, *iout, fname, "OBS");
}

// Reads one name and, if it is an auxiliary variable of the package, the value or time-series name
// after it into itemaux(a, n) for item n. With another name, nothing after it is consumed and
// itemaux stays as it was.
void BndType::bnd_read_item_aux(int n, const Array2<double>& itemaux) {
  std::string name;
  parser.parser_get_string_caps(name);
  for (int a = 1; a <= *naux; ++a) {
    if (trim(name) != trim(auxname(a))) continue;
    const std::string text_in = parser.parser_get_value_word();
    read_value_or_time_series_adv(text_in, n, a, &itemaux(a, n), packName, "AUX", ts_manager.get(), *iprpak,
                                  auxname(a));
    break;
  }
}

// The default recognises nothing, so bnd_read_options reports the keyword as unknown. An override
// must set found to true for each keyword it handles.
void BndType::bnd_options(const std::string&, bool& found) {
  found = false;
}

std::vector<std::string> BndType::bnd_option_words() const {
  return {};
}

// Serves only the notes that follow a keyword error and takes no part in the parsing. A new option
// has to be added both here, or in bnd_option_words, and in the code that reads it.
std::vector<std::string> BndType::bnd_option_keywords() const {
  std::vector<std::string> words = {"AUX",         "AUXILIARY",  "SAVE_FLOWS", "PRINT_INPUT",
                                    "PRINT_FLOWS", "BOUNDNAMES", "TS6"};
  if (tas_allowed) words.emplace_back("TAS6");
  words.emplace_back("AUXMULTNAME");
  words.emplace_back("OBS6");
  for (std::string& w : bnd_option_words()) words.push_back(std::move(w));
  return words;
}

void BndType::bnd_read_dimensions() {
  const std::string t = ltrim(text);
  // Another block in its place gets this package's message.
  if (parser.parser_open_block("DIMENSIONS")) {
    unit_write(*iout, "");
    unit_write(*iout, " PROCESSING " + t + " DIMENSIONS");
    const CountOption counts[] = {{"MAXBOUND", maxbound, "    MAXBOUND = ", 7}};
    std::string keyword;
    while (parser.parser_next_keyword(keyword)) {
      if (!parser.parser_count_keyword(keyword, counts, *iout)) {
        sim_store_error("UNKNOWN " + text + " DIMENSION: " + keyword);
        parser.parser_store_keywords_note(keywords_of(counts));
      }
    }
    unit_write(*iout, " END OF " + t + " DIMENSIONS");
  } else {
    parser.parser_fail_missing_block("REQUIRED DIMENSIONS BLOCK NOT FOUND.");
  }
  if (*maxbound < 1) sim_store_error("MAXBOUND MUST BE AN INTEGER GREATER THAN ZERO.");
  if (sim_count_errors() > 0) parser.parser_store_error_unit();
  // The label depends on the grid and on BOUNDNAMES, so it is built only after bnd_df has set dis
  // and the options have been read.
  bnd_define_listlabel();
}

void BndType::bnd_read_initial_attr() {}
void BndType::bnd_define_listlabel() {
  // A package without value headings gets no label from here.
  if (!labels.value_headings.empty()) bnd_build_listlabel(labels.value_headings);
}

// Location columns are 7 wide and the others 16. On a three-dimensional grid with two value
// headings and boundary names, the text after "NO." has 21 + 32 + 16 = 69 characters, provided no
// value heading is longer than 16. Without a grid the single NODE column is used.
void BndType::bnd_build_listlabel(const std::vector<std::string_view>& value_headings) {
  std::string s = rtrim(filtyp) + " NO.";
  const int nd = dis ? *dis->ndim : 1;
  if (nd == 3) {
    s += bnd_rjust("LAYER", 7) + bnd_rjust("ROW", 7) + bnd_rjust("COL", 7);
  } else if (nd == 2) {
    s += bnd_rjust("LAYER", 7) + bnd_rjust("CELL2D", 7);
  } else {
    s += bnd_rjust("NODE", 7);
  }
  for (std::string_view h : value_headings) s += bnd_rjust(h, 16);
  if (*inamedbound == 1) s += bnd_rjust("BOUNDARY NAME", 16);
  *listlabel = s;
}

// ---- allocate and read ----------------------------------------------------------------------

void BndType::bnd_set_pointers(int* neq_model, const Array1<int>& ibound_model, const Array1<double>& xnew_model,
                               const Array1<double>& xold_model, const Array1<double>& flowja_model) {
  // Must run before any method that reads ibound, xnew or xold. Since neq is kept as a pointer, a
  // later change of the model's equation count shows here too.
  neq = neq_model;
  ibound = ibound_model;
  xnew = xnew_model;
  xold = xold_model;
  flowja = flowja_model;
}

void BndType::bnd_ar() {
  obs->obs_ar();
  // The arrays must exist before bnd_read_initial_attr, where a derived package may fill them. The
  // mover buffers come last and are sized by maxbound, so they can be indexed by entry number like
  // simvals.
  bnd_allocate_arrays(std::nullopt, std::nullopt);
  bnd_read_initial_attr();
  if (*imover == 1) {
    mover_buffers = std::make_unique<PackageMoverType>();
    mover_buffers->pakmvr_ar(*maxbound, 0, memoryPath);
  }
}

void BndType::bnd_ac(int, SparseMatrix&) {}
void BndType::bnd_mc(int, const Array1<int>&, const Array1<int>&) {}

// ---- stress periods and time steps ----------------------------------------------------------

void BndType::bnd_rp() {
  if (*inunit == 0) return;
  const int kper = npkg_kper();
  npkg_next_period_block({.error_label = false});
  // The next PERIOD block found may belong to a later period. The entries, nbound and the
  // time-series links then stay as they are and keep acting. If blocks exist for periods 1 and 4,
  // periods 2 and 3 reuse the list of period 1.
  if (*ionper != kper) {
    unit_write(*iout, " ");
    unit_write(*iout, " REUSING " + rtrim(filtyp) + "S FROM LAST STRESS PERIOD");
    return;
  }
  // Links of the previous list go before the new one is read, because read_list is handed the
  // manager to set up new ones. Old links left in place would go on writing series values over the
  // new entries.
  ts_manager->tsmgr_reset(packName);
  tas_manager->tasmgr_reset(packName);
  int nlist = -1;
  const std::optional<int> fluxcol = flux_column > 0 ? std::optional<int>(flux_column) : std::nullopt;
  dis->read_list(parser.parser_get_unit(), *iout, *iprpak, nlist, *inamedbound, *iauxmultcol, nodelist, bound, auxvar,
                 auxname, boundname, *listlabel, packName, ts_manager.get(), *iscloc, fluxcol);
  *nbound = nlist;
  // Runs after read_list because the links it labels are created there.
  bnd_rp_ts();
  parser.parser_terminate_block();
}

// Needs maxbound, so it can't be called before the dimensions are read. The three terms of an
// entry lie in one column of denseterms and are set to zero through the flat storage.
void BndType::bnd_activate_density(int& idense, Array2<double>& denseterms, std::string_view package_word) {
  idense = 1;
  npkg_resize(denseterms, 3, *maxbound);
  for (int k = 0; k < denseterms.size(); ++k) denseterms.data()[k] = 0.0;
  unit_write(*iout, "");
  unit_write(*iout,
             " DENSITY TERMS HAVE BEEN ACTIVATED FOR " + std::string(package_word) + " PACKAGE: " + trim(packName));
}

// Reads the lines of an open PERIOD block. Each line's leading integer goes to set_line, which
// reads the rest from the parser and returns false to keep the line out of the printed table. The
// table has two columns more than nvalues and is made and released within the call, so every
// period starts a new one.
void BndType::bnd_read_feature_period(std::string_view text, int nvalues, const std::function<bool(int)>& set_line) {
  if (*iprpak != 0) {
    const std::string title =
        std::string(text) + " PACKAGE (" + trim(packName) + ") DATA FOR PERIOD " + fmt_i(npkg_kper(), 6);
    table_cr(input_table, packName, title);
    input_table->table_df(1, 2 + nvalues, *iout, false, true, ' ', false);
    input_table->table_initialize_column("NUMBER", 10, 1);
    input_table->table_initialize_column("KEYWORD", 20, 0);
    for (int c = 1; c <= nvalues; ++c) input_table->table_initialize_column("VALUE " + fmt_i(c, 6), 15, 1);
  }
  while (parser.parser_next_line()) {
    if (!set_line(parser.parser_get_integer())) continue;
    if (*iprpak != 0) {
      std::string line;
      parser.parser_get_current_line(line);
      input_table->table_line_to_columns(line);
    }
  }
  if (*iprpak != 0) {
    input_table->table_finalize();
    table_release(input_table);
  }
}

void BndType::bnd_rp_ts() {
  if (!labels.ts_columns.empty()) bnd_label_ts_links(labels.ts_columns);
}

// Gives each link to BND the name of its column by 1-based position: with the columns HEAD and
// COND, a link with jcol 2 is labelled COND. A link whose jcol lies past the list keeps its text.
void BndType::bnd_label_ts_links(const std::vector<std::string_view>& columns) {
  const int nlinks = ts_manager->tsmgr_count_links("BND");
  for (int i = 1; i <= nlinks; ++i) {
    TimeSeriesLinkType* link = ts_manager->tsmgr_get_link("BND", i);
    if (!link) continue;
    int j = 1;
    for (std::string_view label : columns) {
      if (link->jcol == j) link->text = ts_text16(label);
      ++j;
    }
  }
}

void BndType::bnd_ad() {
  ts_manager->tsmgr_ad();
  tas_manager->tasmgr_ad();
  obs->obs_ad();
}

// Copies the auxiliary values of item n to its entries. Without first, item n has the single entry
// n. With it, item n owns first(n) to first(n + 1) - 1, so first needs nitems + 1 values: 1, 4, 6
// gives entries 1 to 3 to item 1 and 4 to 5 to item 2. A column with noupdateauxvar other than 0
// is left alone.
void BndType::bnd_copy_item_aux(const Array2<double>& itemaux, int nitems, const Array1<int>* first) {
  if (*naux <= 0) return;
  for (int n = 1; n <= nitems; ++n) {
    const int j0 = first ? (*first)(n) : n;
    const int j1 = first ? (*first)(n + 1) : n + 1;
    for (int j = j0; j < j1; ++j) {
      for (int k = 1; k <= *naux; ++k) {
        if (noupdateauxvar(k) == 0) auxvar(k, j) = itemaux(k, n);
      }
    }
  }
}

void BndType::bnd_ck() {}

// Errors stored by check are gathered over the whole list before the run is stopped, so the user
// sees them together. Entries without a cell are skipped because they have no bottom to look up.
void BndType::bnd_ck_cells(const std::function<void(int i, int n, double bottom)>& check) {
  for (int i = 1; i <= *nbound; ++i) {
    const int n = nodelist(i);
    if (n < 1) continue;
    check(i, n, dis->bot(n));
  }
  if (sim_count_errors() > 0) sim_store_error_unit(*inunit);
}

std::string bnd_less_than_text(std::string_view entry, std::string_view value_name, double value,
                               std::string_view limit_name, double limit, int decimals) {
  return std::string(entry) + " " + std::string(value_name) + " (" + fmt_f(value, 10, decimals) + ") IS LESS THAN " +
         std::string(limit_name) + " (" + fmt_f(limit, 10, decimals) + ")";
}

// ---- outer iterations -----------------------------------------------------------------------

void BndType::bnd_cf(bool) {}

// A false result tells the caller that there is nothing to formulate; the mover's iteration is
// then not started either. reset_mover lets a caller repeat the coefficients without starting it
// again.
bool BndType::bnd_cf_begin(bool reset_mover) {
  if (*nbound == 0) return false;
  if (*imover == 1 && reset_mover) mover_buffers->pakmvr_cf();
  return true;
}

// Zeroing is needed because bnd_fc_entry does not test ibound: coefficients left from a time when
// the cell was active would still enter the equations. Constant cells, with a negative ibound,
// count as not active here.
bool BndType::bnd_cf_active(int i) {
  const int n = nodelist(i);
  if (n >= 1 && ibound(n) >= 1) return true;
  hcof(i) = 0.0;
  rhs(i) = 0.0;
  return false;
}

bool BndType::bnd_fc_entry(int i, const Array1<double>& rhs_model, const Array1<int>& ia, const Array1<int>& idxglo,
                           const Array1<double>& amatsln) {
  const int n = nodelist(i);
  // An entry whose cell is not in the model has no row to add to.
  if (n < 1) return false;
  // ia(n) is the position of the diagonal in row n, and idxglo maps it to the solution matrix.
  // Adding rather than assigning lets several entries, of this or other packages, share a cell.
  rhs_model(n) += rhs(i);
  amatsln(idxglo(ia(n))) += hcof(i);
  return true;
}

void BndType::bnd_fc(const Array1<double>& rhs_model, const Array1<int>& ia, const Array1<int>& idxglo,
                     const Array1<double>& amatsln) {
  for (int i = 1; i <= *nbound; ++i) bnd_fc_entry(i, rhs_model, ia, idxglo, amatsln);
}

void BndType::bnd_fn(const Array1<double>&, const Array1<int>&, const Array1<int>&, const Array1<double>&) {}
void BndType::bnd_nur(int, const Array1<double>&, const Array1<double>&, const Array1<double>&, int&, double&, int&) {}
void BndType::bnd_cc(int, int, int, int&, std::string&, int&, double&) {}

// ---- rates, budget, output ------------------------------------------------------------------

void BndType::bnd_cq(const Array1<double>& x, const Array1<double>& flowja_model) {
  // The rates come first because the split for the mover works on simvals. The rate added to
  // flowja_model is the one before the split, so the cell balance keeps the water that goes to the
  // mover.
  bnd_cq_rates(x, flowja_model, *imover);
  if (*imover == 1) bnd_cq_to_mover(flowja_model);
}

void BndType::bnd_cq(const Array1<double>& x, const Array1<double>& flowja_model, int iadv) {
  // For iadv equal to 1 the split is left out and simvals keeps the full rate.
  const int imover_switch = iadv == 1 ? 0 : 1;
  bnd_cq_rates(x, flowja_model, imover_switch);
  if (imover_switch == 1 && *imover == 1) bnd_cq_to_mover(flowja_model);
}

// Sets both the new and the old value, so the cell shows no change over the time step. The first
// column of bound must hold the fixed value.
void BndType::bnd_ad_fixed_value() {
  for (int i = 1; i <= *nbound; ++i) {
    const int n = nodelist(i);
    if (n < 1) continue;
    xnew(n) = bound(1, i);
    xold(n) = bound(1, i);
  }
}

// The rate of a fixed-value cell is whatever closes its balance. Connection flows of -5 and 2 give
// q = 3, with 5 as inflow and 2 as outflow if both neighbours are active. A flow to a neighbour
// that isn't active still counts in q but in neither sum, so the sums may then differ from q.
void BndType::bnd_cq_fixed_value(const Array1<double>& flowja_model, Array1<double>& rate_in,
                                 Array1<double>& rate_out) {
  const Array1<int>& ia = dis->con->ia;
  const Array1<int>& ja = dis->con->ja;
  for (int i = 1; i <= *nbound; ++i) {
    const int n = nodelist(i);
    double q = 0.0, ratein = 0.0, rateout = 0.0;
    if (n >= 1) {
      // Starts one past ia(n), which is the diagonal and holds the cell's own balance rather than
      // a connection flow.
      for (int ipos = ia(n) + 1; ipos < ia(n + 1); ++ipos) {
        const double rate = flowja_model(ipos);
        q -= rate;
        // Only what the active neighbours exchange enters the budget term.
        if (ibound(ja(ipos)) > 0) {
          if (rate < 0.0) {
            ratein -= rate;
          } else {
            rateout += rate;
          }
        }
      }
      // Flows across faces to another model are not among the connections of this grid and are
      // added separately. The binary search requires exchange_faces to be sorted by node; a node
      // with several faces yields a range.
      if (exchange_faces != nullptr && !exchange_faces->empty()) {
        const auto [first, last] =
            std::equal_range(exchange_faces->begin(), exchange_faces->end(), ExchangeFace{n, 0.0},
                             [](const ExchangeFace& a, const ExchangeFace& b) { return a.node < b.node; });
        for (auto f = first; f != last; ++f) {
          q -= f->q;
          if (f->q < 0.0) {
            ratein -= f->q;
          } else {
            rateout += f->q;
          }
        }
      }
      flowja_model(ia(n)) += q;
    }
    // With hcof at 0 and rhs at -q, the usual rate hcof * x - rhs gives q back, so code that works
    // from the coefficients agrees with simvals.
    rhs(i) = -q;
    hcof(i) = 0.0;
    simvals(i) = q;
    rate_in(i) = ratein;
    rate_out(i) = rateout;
  }
}

// The rate is hcof * x - rhs, positive into the cell. A head-dependent entry with conductance 5
// and outside level 10 has hcof = -5 and rhs = -50; at x = 8 the rate is -40 + 50 = 10. In a cell
// that isn't active the rate is 0, whatever the coefficients hold.
void BndType::bnd_cq_rates(const Array1<double>& x, const Array1<double>& flowja_model, int) {
  const Array1<int>& ia = dis->con->ia;
  for (int i = 1; i <= *nbound; ++i) {
    const int n = nodelist(i);
    double rate = 0.0;
    if (n >= 1) {
      if (ibound(n) > 0) rate = hcof(i) * x(n) - rhs(i);
      flowja_model(ia(n)) += rate;
    }
    simvals(i) = rate;
  }
}

void BndType::bnd_cq_to_mover(const Array1<double>&) {
  if (!mover_buffers) return;
  for (int i = 1; i <= *nbound; ++i) {
    const int n = nodelist(i);
    // Only an entry that takes water from an active cell has something to give. For the others
    // simtomvr must be cleared, or the value of an earlier step would be reported again.
    if (n < 1 || ibound(n) < 1 || simvals(i) >= 0.0) {
      simtomvr(i) = 0.0;
      continue;
    }
    double q = mover_buffers->pakmvr_get_qtomvr(i);
    // The mover can take no more than the entry's outflow: what it took beyond it would be
    // water that no budget term supplies.
    if (q > -simvals(i)) q = -simvals(i);
    // Splits the outflow in two without changing its total. With a rate of -10 and 4 taken by the
    // mover, simvals becomes -6 and simtomvr -4. If the mover reports 12, the cap makes it 10,
    // leaving 0 and -10.
    simvals(i) += q;
    simtomvr(i) = q > 0.0 ? -q : q;
  }
}

std::string BndType::mover_text() const {
  return bnd_rjust(ltrim(text) + "-TO-MVR", LENBUDTXT);
}

void BndType::bnd_bd(BudgetType& model_budget) {
  // The arrays are maxbound long, but only the first nbound entries belong to the current list.
  // Later ones may still hold rates of a longer earlier list.
  const auto nb = static_cast<std::size_t>(*nbound);
  double ratin = 0.0, ratout = 0.0;
  budget_sum_in_out(std::span<const double>(simvals.data(), nb), ratin, ratout);
  model_budget.budget_add_single(ratin, ratout, npkg_delt(), text, std::nullopt, packName);
  // The moved water is a budget term of its own because bnd_cq_to_mover took it out of simvals.
  // Leaving it out would make the package's outflow too small.
  if (*imover == 1 && *isadvpak == 0) {
    budget_sum_in_out(std::span<const double>(simtomvr.data(), nb), ratin, ratout);
    model_budget.budget_add_single(ratin, ratout, npkg_delt(), mover_text(), std::nullopt, packName);
  }
}

void BndType::bnd_ot_model_flows(int icbcfl, int ibudfl, int icbcun) {
  const std::string title = ltrim(text) + " PACKAGE (" + rtrim(packName) + ") FLOW RATES";
  bnd_write_model_flows(simvals, title, text, icbcfl, ibudfl, icbcun);
  if (*isadvpak == 0 && *imover == 1) {
    bnd_write_model_flows(simtomvr, title + " TO-MVR", mover_text(), icbcfl, ibudfl, icbcun);
  }
}

std::string BndType::cell_id(int n) const {
  std::string s;
  dis->noder_to_string(n, s);
  return trim(s);
}

void BndType::bnd_write_model_flows(const Array1<double>& flow, std::string_view title, std::string_view record_text,
                                    int icbcfl, int ibudfl, int icbcun, const Array1<int>* imap) {
  int nlist = 0;
  // The count is needed ahead of the loop that writes, since the header of the saved records
  // states how many follow. Both loops must therefore skip the same entries.
  for (int i = 1; i <= *nbound; ++i)
    if (nodelist(i) > 0) ++nlist;

  // flow_table exists only if iprflow was set when bnd_setup_outputtab ran, hence the test of the
  // pointer as well.
  const bool print = *iprflow != 0 && ibudfl != 0 && flow_table;
  if (print) {
    flow_table->table_set_kstpkper(npkg_kstp(), npkg_kper());
    // Every entry with a cell gets a row (an inactive one with its rate of 0), so the row count
    // is the number of entries with a cell.
    if (nlist > 0) flow_table->table_set_maxbound(nlist);
    flow_table->table_set_title(title);
  }
  const int ibinun = npkg_save_unit(icbcfl, icbcun);
  if (ibinun > 0) {
    dis->record_srcdst_list_header(record_text, name_model, name_model, name_model, packName, *naux,
                                   std::span<const std::string>(auxname.data(), static_cast<std::size_t>(*naux)),
                                   ibinun, nlist, *iout);
  }
  for (int i = 1; i <= *nbound; ++i) {
    const int n = nodelist(i);
    if (n <= 0) continue;
    const double q = flow(i);
    if (print) {
      const std::string bname = *inamedbound != 0 ? boundname(i) : std::string();
      flow_table->table_print_list_entry(i, cell_id(n), q, bname);
    }
    if (ibinun > 0) {
      // The second number of a record is the entry number unless the caller supplies a map to
      // something else, such as a feature number.
      const int n2 = imap ? (*imap)(i) : i;
      // Without auxiliary variables auxvar has no first row to take the address of, so an empty
      // span is passed.
      const std::span<const double> aux(*naux > 0 ? &auxvar(1, i) : nullptr, static_cast<std::size_t>(*naux));
      dis->record_srcdst_list_entry(ibinun, n, n2, q, *naux, aux, true, false);
    }
  }
  if (print) unit_write(*iout, " ");
}

// Called at the end of bnd_allocate_arrays, when maxbound and the BOUNDNAMES flag are settled. The
// table is kept for later output and released in bnd_da. The NAME column must be present exactly
// when names are in use.
void BndType::bnd_setup_outputtab() {
  if (*iprflow == 0) return;
  const int ntabcol = *inamedbound != 0 ? 4 : 3;
  const std::string title = ltrim(text) + " PACKAGE (" + rtrim(packName) + ") FLOW RATES";
  table_cr(flow_table, packName, title);
  flow_table->table_df(*maxbound, ntabcol, *iout, true);
  flow_table->table_initialize_column("NUMBER", 10, 1);
  flow_table->table_initialize_column("CELLID", 20, 0);
  flow_table->table_initialize_column("RATE", 15, 1);
  if (*inamedbound != 0) flow_table->table_initialize_column("NAME", LENBOUNDNAME, 0);
}

void BndType::bnd_ot_package_flows(int, int) {}
void BndType::bnd_ot_dv(int, int) {}
void BndType::bnd_ot_bdsummary(int, int, int) {}

// ---- observations ---------------------------------------------------------------------------

bool BndType::bnd_obs_supported() {
  // An empty type list turns observations off: bnd_df then skips their definition and bnd_rp_obs
  // returns at once.
  return !labels.obs_types.empty();
}

void BndType::bnd_df_obs() {
  bnd_store_obs_types(labels.obs_types);
}

void BndType::bnd_store_obs_types(const std::vector<std::string_view>& types) {
  for (std::string_view t : types) {
    int indx = 0;
    obs->store_obs_type(t, true, indx);
    // The reader must be attached to each type, as it interprets the feature or cell given for an
    // observation of that type.
    obs->obs_data(indx).process_id = obs_default_id_reader;
  }
}

void BndType::bnd_rp_obs() {
  if (!bnd_obs_supported() || !obs) return;
  // Errors still pending are the package file's; those found resolving the observations are the
  // observation file's, which holds their lines.
  if (sim_count_errors() > 0) sim_store_error_unit(*inunit);
  // resize sets only newly added flags to false, so a match found in an earlier period is
  // remembered. Clearing them each period would reject a name that was used before but is absent
  // in the last period.
  obs_name_matched_.resize(static_cast<std::size_t>(std::max(obs->npakobs, 0)), false);
  const bool last_period = npkg_kper() == npkg_nper();
  for (int i = 1; i <= obs->npakobs; ++i) {
    ObserveType* o = obs->obs_get_item(i);
    // The list may have changed since the last period, so the entry numbers are gathered afresh.
    o->observe_reset_index();
    if (!is_blank(o->feature_name)) {
      const std::string want = rtrim(o->feature_name);
      // A name may match no entry in some periods (3.0E30 there), but one that matches none in
      // any period, or that names an entry of a package without BOUNDNAMES, is an input error.
      for (int j = 1; *inamedbound != 0 && j <= *nbound; ++j) {
        // The search goes on after a hit, because several entries may share one name and all of
        // them belong to the observation.
        if (rtrim(boundname(j)) == want) {
          o->step_value = 0.0;
          o->observe_add_index(j);
          obs_name_matched_[static_cast<std::size_t>(i - 1)] = true;
        }
      }
      if ((*inamedbound == 0 || last_period) && !obs_name_matched_[static_cast<std::size_t>(i - 1)]) {
        sim_store_error("Boundary \"" + want + "\" for observation \"" + trim(o->name) + "\" is invalid in package \"" +
                        trim(packName) + "\"");
      }
    } else {
      // An observation by cell takes in every entry in that cell. Unlike a name, a cell that
      // matches no entry raises no error here.
      for (int j = 1; j <= *nbound; ++j) {
        if (nodelist(j) == o->node_number) {
          o->step_value = 0.0;
          o->observe_add_index(j);
        }
      }
    }
  }
  if (sim_count_errors() > 0) obs->stop_with_unit_error();
}

double BndType::bnd_obs_value(std::string_view type, int j) {
  if (type == "TO-MVR") {
    // Without MOVER there is no such flow, and the no-data value says so instead of a misleading
    // 0.
    if (*imover != 1 || !mover_buffers) return DNODATA;
    const double q = mover_buffers->pakmvr_get_qtomvr(j);
    return q > 0.0 ? -q : q;
  }
  // Read after bnd_cq, this is the rate without the water passed to the mover, which TO-MVR
  // reports with a negative sign.
  return simvals(j);
}

void BndType::bnd_bd_obs() {
  if (!obs || obs->npakobs == 0) return;
  bnd_store_obs_values([this](std::string_view type, int j) { return bnd_obs_value(type, j); });
}

void BndType::bnd_ot_obs() {
  if (obs) obs->obs_ot();
}

// ---- lists of packages ----------------------------------------------------------------------

BndType* bnd_cast(NumericalPackageType* obj) {
  // Gives null for a package that isn't a BndType, so callers can use it to pick boundary packages
  // out of a mixed set and must test the result.
  return dynamic_cast<BndType*>(obj);
}

void bnd_add_to_list(ListType& list, BndType* package) {
  list.list_add(package);
}

BndType* bnd_get_from_list(ListType& list, int idx) {
  return list.list_get_item<BndType>(idx);
}

}  // namespace qv
