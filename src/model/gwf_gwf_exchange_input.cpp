/*
 * Turns one exchange's input file into the connection arrays that the later phases work on.
 * Creation registers the scalars and ties the exchange to its two models; the define phase then
 * reads the options, the dimensions and the connection rows in that order, because each step sizes
 * or shapes the next. Bad rows and bad observations are collected as stored errors and end the run
 * after their loop, so one run reports them together, while a wrong keyword or a missing block
 * ends it at once. The ghost-node file is checked against the finished connection list, and
 * observations are tied to connection numbers separately, when a period's data are set.
 */
#include <algorithm>

#include "boundary/gwf_mvr.hpp"
#include "discretization/dis_base.hpp"
#include "flow/gwf_npf.hpp"
#include "model/ghost_node.hpp"
#include "model/gwf.hpp"
#include "model/gwf_gwf_exchange.hpp"
#include "model/gwf_gwf_exchange_text.hpp"
#include "output/obs.hpp"
#include "simulation/lists.hpp"
#include "utilities/constants.hpp"
#include "utilities/file_units.hpp"
#include "utilities/general.hpp"
#include "utilities/input_output.hpp"
#include "utilities/memory/memory_manager.hpp"
#include "utilities/number_format.hpp"
#include "utilities/sim_messages.hpp"
#include "utilities/sim_variables.hpp"
#include "utilities/strings.hpp"
#include "utilities/table.hpp"
#include "utilities/unit_table.hpp"

namespace qv {

namespace {

using gwfexg::rjust;

// Takes a user node number, not the reduced number held in NODEM1 and NODEM2, so the echoed row
// shows the cell as the grid's user numbers it.
std::string user_cell_text(NumericalModelType& m, int nodeu) {
  std::string s;
  m.dis->nodeu_to_string(nodeu, s);
  return trim(s);
}

}  // namespace

// ---- creation ---------------------------------------------------------------------------------

void gwf_gwf_cr(const std::string& filename, int id, int m1, int m2) {
  GwfExchangeType* exg = exg_add<GwfExchangeType>("GWF-GWF", id);
  exg->filename.clear();
  // Has to come before the options are read and before obs_cr below, since both work through the
  // scalar pointers that this call sets.
  exg->dcx_allocate_scalars();
  exg->filename = trim(filename);
  exg->typeName = "GWF-GWF";
  for (int k : {m1, m2}) {
    BaseModelType* mb = model_list().list_get_item(k);
    auto* gwf = dynamic_cast<GwfModelType*>(mb);
    // The exchange reads a flow model's grid, heads and flow package: any other model has none.
    if (!gwf) {
      // A null list entry fails the cast as well, so the model's name is added only when there is
      // an entry to take it from.
      sim_store_error("ERROR.  GWF-GWF EXCHANGE " + trim(exg->name) + " JOINS MODEL " + itoa(k) +
                      (mb ? " (" + trim(mb->name) + ")" : std::string()) + ", WHICH IS NOT A GWF MODEL.");
      // The exchange file is not open yet and the parser has no unit, so the error is tied to the
      // file name instead of going through fail().
      sim_store_error_filename(exg->filename);
      util_stop_with_code(2);  // not reached: the terminating store ends the run
    }
    if (k == m1) {
      exg->model1 = gwf;
      exg->gwfmodel1 = gwf;
    } else {
      exg->model2 = gwf;
      exg->gwfmodel2 = gwf;
    }
  }
  // The observation manager must exist before exg_df, because the OBS6 option writes its active
  // flag and its file name.
  exg->obs = obs_cr(exg->inobs);
}

void GwfExchangeType::dcx_allocate_scalars() {
  // The base class provides the scalars used here but absent from the table below, such as NEXG,
  // NAUX, IANGLEX and ICDIST.
  DisConnExchangeType::dcx_allocate_scalars();
  // The table holds the address of each pointer member, because mem_allocate sets the pointer
  // itself; the zero is then stored through it. A new integer option needs a row here, or its
  // pointer stays null.
  const std::pair<int**, const char*> flags[] = {
      {&iprpak, "IPRPAK"}, {&iprflow, "IPRFLOW"},   {&ipakcb, "IPAKCB"},          {&icellavg, "ICELLAVG"},
      {&ivarcv, "IVARCV"}, {&idewatcv, "IDEWATCV"}, {&inewton, "INEWTON"},        {&ingnc, "INGNC"},
      {&inmvr, "INMVR"},   {&inobs, "INOBS"},       {&inamedbound, "INAMEDBOUND"}};
  for (const auto& [p, nm] : flags) {
    mem_allocate(*p, nm, memoryPath);
    **p = 0;
  }
  mem_allocate(satomega, "SATOMEGA", memoryPath);
  *satomega = 0.0;
  // Registered now so that it exists (empty) whether or not AUXILIARY is given.
  mem_allocate(auxname, LENAUXNAME, 0, "AUXNAME", memoryPath);
}

void GwfExchangeType::fail(const std::string& msg) {
  parser.parser_fail(msg);
  util_stop_with_code(2);  // not reached: the terminating store ends the run
}

// ---- define -----------------------------------------------------------------------------------

void GwfExchangeType::exg_df() {
  const int iout = simvars().sim_listing_unit;
  int inunit = 0;
  unit_write(iout, "");
  unit_write(iout, " Creating exchange: " + rtrim(name));
  openfile(inunit, iout, filename, "GWF-GWF");
  parser.parser_initialize(inunit, iout);
  // Compared after the parser is initialized so that fail() can report the error against the
  // exchange file.
  if (*model1->idsoln != *model2->idsoln) {
    fail(
        "ERROR.  TWO MODELS ARE CONNECTED IN A GWF EXCHANGE BUT THEY ARE IN DIFFERENT SOLUTIONS. GWF MODELS MUST "
        "BE IN SAME SOLUTION: " +
        trim(model1->name) + " " + trim(model2->name));
  }
  // The order is fixed: AUXILIARY and BOUNDNAMES set the width of a connection row, NEXG sets the
  // number of rows, and both must be known before the arrays are allocated and filled.
  gwf_gwf_read_options(iout);
  gwf_gwf_read_dimensions(iout);
  dcx_allocate_arrays();
  gwf_gwf_read_data(iout);
  for (GwfModelType* m : {gwfmodel1, gwfmodel2}) {
    // Each connection is one more edge for the flow package of both models, so both counts grow by
    // NEXG; a model without that package is passed over.
    if (m->npf) m->npf.get()->npf_add_edge_count(*nexg);
    m->exchanges.push_back(this);
  }
  // Runs after the exchange data because the ghost-node rows are compared with NODEM1 and NODEM2.
  if (*ingnc > 0) {
    gnc_cr(gnc, name, *ingnc, iout);
    gwf_gwf_read_gnc();
  }
  if (*inmvr > 0) gwf_gwf_read_mvr(iout);
  unit_close(inunit);
  gwf_gwf_df_obs();
  obs->obs_df(iout, name, "GWF-GWF", model1->dis);
}

std::string GwfExchangeType::filein_name(const std::string& keyword, bool check_blank) {
  std::string word;
  parser.parser_get_string_caps(word);
  if (word != "FILEIN") fail(keyword + " KEYWORD MUST BE FOLLOWED BY \"FILEIN\" then by filename.");
  std::string fname;
  parser.parser_get_string(fname);
  // With check_blank false a missing name would come back as an empty string and the caller would
  // have to deal with it.
  if (check_blank && is_blank(fname)) fail("NO " + keyword + " FILE SPECIFIED.");
  return trim(fname);
}

void GwfExchangeType::gwf_gwf_read_options(int iout) {
  // The block may be absent; the flags then keep their zeros and control goes straight to the
  // SATOMEGA step.
  if (parser.parser_open_block("OPTIONS", true, false)) {
    unit_write(iout, " PROCESSING GWF EXCHANGE OPTIONS");
    // Each row gives a keyword, the scalar it sets, the value stored and the line for the listing.
    // SAVE_FLOWS stores -1, not 1, so IPAKCB should be tested against zero or by sign.
    const FlagOption flags[] = {{"PRINT_INPUT", iprpak, 1, "    THE LIST OF EXCHANGES WILL BE PRINTED."},
                                {"PRINT_FLOWS", iprflow, 1, "    EXCHANGE FLOWS WILL BE PRINTED TO LIST FILES."},
                                {"SAVE_FLOWS", ipakcb, -1, "    EXCHANGE FLOWS WILL BE SAVED TO BINARY BUDGET FILES."},
                                {"NEWTON", inewton, 1, "    NEWTON-RAPHSON method used for unconfined cells"},
                                {"BOUNDNAMES", inamedbound, 1, "    EXCHANGE BOUNDARIES HAVE NAMES IN LAST COLUMN."}};
    // The messages are empty because one shared line below reports the method. Without this option
    // ICELLAVG stays 0, the harmonic mean, which has no keyword here.
    const FlagOption averaging[] = {{"LOGARITHMIC", icellavg, 1, {}}, {"AMT-LMK", icellavg, 2, {}}};
    std::string kw;
    while (parser.parser_next_keyword(kw)) {
      if (parser.parser_flag_keyword(kw, flags, iout)) continue;
      if (kw == "AUXILIARY") {
        std::vector<std::string> names;
        int ws = 0, we = 0;
        // Works directly on the parser's current line and position, continuing after the AUXILIARY
        // keyword, and sets NAUX along with the names.
        io_read_aux_names(*naux, parser.parser_get_unit(), iout, parser.linepos, ws, we, names, parser.line,
                          "GWF_GWF_Exchange");
        mem_reallocate(auxname, LENAUXNAME, *naux, "AUXNAME", memoryPath);
        for (int k = 1; k <= *naux; ++k) {
          auxname(k) = fixed_len(names[static_cast<std::size_t>(k - 1)], LENAUXNAME);
          // Remembers which auxiliary column holds the angle and which the distance. AUXILIARY
          // ANGLDEGX CDIST gives IANGLEX 1 and ICDIST 2, so connection i has its angle in
          // auxvar(1, i) and its distance in auxvar(2, i).
          if (rtrim(auxname(k)) == "ANGLDEGX") *ianglex = k;
          if (rtrim(auxname(k)) == "CDIST") *icdist = k;
        }
      } else if (kw == "ALTERNATIVE_CELL_AVERAGING") {
        std::string method;
        parser.parser_get_string_caps(method);
        if (!parser.parser_flag_keyword(method, averaging, iout))
          parser.parser_fail_unknown_after("Unknown cell averaging method '" + method + "'.", kw,
                                           keywords_of(averaging));
        unit_write(iout, "    CELL AVERAGING METHOD HAS BEEN SET TO: " + method);
      } else if (kw == "VARIABLECV") {
        *ivarcv = 1;
        unit_write(iout, "    VERTICAL CONDUCTANCE VARIES WITH WATER TABLE.");
        // DEWATERED is an optional second word; VARIABLECV alone sets IVARCV and leaves IDEWATCV
        // at 0.
        std::string next;
        parser.parser_get_string_caps(next);
        if (next == "DEWATERED") {
          *idewatcv = 1;
          unit_write(iout, "    VERTICAL CONDUCTANCE ACCOUNTS FOR DEWATERED PORTION OF   AN UNDERLYING CELL.");
        }
      } else if (kw == "GNC6") {
        const std::string fname = filein_name("GNC6", true);
        // The unit number stored in INGNC doubles as the sign that the option was given: exg_df
        // tests it for being above zero. INMVR works the same way.
        openfile(*ingnc, iout, fname, "GNC");
        unit_write(iout, "    GHOST NODES WILL BE READ FROM " + fname);
      } else if (kw == "MVR6") {
        const std::string fname = filein_name("MVR6", true);
        openfile(*inmvr, iout, fname, "MVR");
        unit_write(iout, "    WATER MOVER INFORMATION WILL BE READ FROM " + fname);
      } else if (kw == "OBS6") {
        // A blank name would open no file for the observations.
        const std::string fname = filein_name("OBS6", true);
        obs->active = true;
        obs->inputFilename = fname;
        openfile(*inobs, iout, fname, "OBS");
      } else {
        // The flag keywords come from their table, but the options with their own branch are
        // listed by hand, so a new branch above needs its word added here too.
        std::vector<std::string> words = keywords_of(flags);
        for (const char* w : {"AUXILIARY", "ALTERNATIVE_CELL_AVERAGING", "VARIABLECV", "GNC6", "MVR6", "OBS6"})
          words.emplace_back(w);
        parser.parser_fail_unknown("Unknown gwf exchange option '" + kw + "'.", words);
      }
    }
    unit_write(iout, " END OF GWF EXCHANGE OPTIONS");
  }
  // Set after the loop because NEWTON may stand anywhere in the block.
  if (*inewton > 0) *satomega = DEM6;
}

void GwfExchangeType::gwf_gwf_read_dimensions(int iout) {
  if (!parser.parser_open_block("DIMENSIONS", true, true))
    parser.parser_fail_missing_block("Required dimensions block not found.");
  unit_write(iout, " PROCESSING EXCHANGE DIMENSIONS");
  const CountOption counts[] = {{"NEXG", nexg, "    NEXG = "}};
  std::string kw;
  while (parser.parser_next_keyword(kw)) {
    if (!parser.parser_count_keyword(kw, counts, iout))
      parser.parser_fail_unknown("Unknown dimension '" + kw + "'.", keywords_of(counts));
  }
  // A negative count would size every connection array below zero.
  if (*nexg < 0) fail("NEXG MUST NOT BE NEGATIVE: " + itoa(*nexg));
  // The connections' cells, geometry, auxiliary values, conductances and names, before any of
  // them is made.
  const long long exg_bytes = static_cast<long long>(5 * sizeof(int)) +
                              static_cast<long long>(sizeof(double)) * (6 + *naux) +
                              (*inamedbound != 0 ? static_cast<long long>(sizeof(std::string)) + LENBOUNDNAME + 1 : 0);
  // The five integers are the two cells, IHC and the two matrix positions; the six doubles are
  // CL1, CL2, HWVA, COND, CONDSAT and SIMVALS. With 4-byte integers, 8-byte doubles, two auxiliary
  // columns and no names, a connection takes 20 + 64 = 84 bytes. A new array per connection
  // belongs in this sum.
  if (!mem_check_count("NEXG", *nexg, exg_bytes)) parser.parser_store_error_unit();
  unit_write(iout, " END OF EXCHANGE DIMENSIONS");
}

void GwfExchangeType::dcx_allocate_arrays() {
  DisConnExchangeType::dcx_allocate_arrays();
  mem_allocate(cond, *nexg, "COND", memoryPath);
  mem_allocate(idxglo, *nexg, "IDXGLO", memoryPath);
  mem_allocate(idxsymglo, *nexg, "IDXSYMGLO", memoryPath);
  mem_allocate(condsat, *nexg, "CONDSAT", memoryPath);
  mem_allocate(simvals, *nexg, "SIMVALS", memoryPath);
  arrays_ = true;
  // Without BOUNDNAMES the list holds a single blank name, so it must not be indexed by connection
  // number unless INAMEDBOUND is set.
  boundname.assign(static_cast<std::size_t>(*inamedbound != 0 ? *nexg : 1), std::string(LENBOUNDNAME, ' '));
  // Without PRINT_FLOWS the two tables stay null, so code that uses them must depend on IPRFLOW.
  // Anything needed in both cases has to be allocated above this return.
  if (*iprflow == 0) return;
  const int ntabcol = *inamedbound != 0 ? 4 : 3;
  // Each table writes to its own model's listing file. The column count must equal the number of
  // columns initialized below: three, or four with names.
  for (auto [tab, model] : {std::pair{&outputtab1, gwfmodel1}, {&outputtab2, gwfmodel2}}) {
    table_cr(*tab, name, "    ");
    (*tab)->table_df(*nexg, ntabcol, *model->iout, true);
    (*tab)->table_initialize_column("NUMBER", 10, 1);
    (*tab)->table_initialize_column("CELLID", 20, 0);
    (*tab)->table_initialize_column("RATE", 15, 1);
    if (*inamedbound != 0) (*tab)->table_initialize_column("NAME", 20, 0);
  }
}

void GwfExchangeType::gwf_gwf_read_data(int iout) {
  if (!parser.parser_open_block("EXCHANGEDATA", true, true))
    parser.parser_fail_missing_block("Required exchangedata block not found.");
  unit_write(iout, " PROCESSING EXCHANGEDATA");
  if (*iprpak != 0) {
    std::string head = "     " + rjust("NODEM1", 10) + rjust("NODEM2", 10) + rjust("IHC", 10) + rjust("CL1", 16) +
                       rjust("CL2", 16) + rjust("HWVA", 16);
    for (int k = 1; k <= *naux; ++k) head += rjust(auxname(k), 16);
    if (*inamedbound != 0) head += " BOUNDNAME      ";
    unit_write(iout, head);
  }
  const int in = parser.parser_get_unit();
  int nread = 0;
  bool ended = false;
  for (int i = 1; i <= *nexg; ++i) {
    bool eob = false;
    parser.parser_get_next_line(eob);
    if (eob) {
      ended = true;
      break;
    }
    ++nread;
    std::string cellid1, cellid2;
    // The number of cell indices follows each model's own grid, so one row can mix them: with NDIM
    // 3 for model 1 and 1 for model 2, it starts with three integers and then one.
    parser.parser_get_cellid(*model1->dis->ndim, cellid1);
    const int nodeu1 = model1->dis->nodeu_from_cellid(cellid1, in, iout, false, false);
    parser.parser_get_cellid(*model2->dis->ndim, cellid2);
    const int nodeu2 = model2->dis->nodeu_from_cellid(cellid2, in, iout, false, false);
    ihc(i) = parser.parser_get_integer();
    cl1(i) = parser.parser_get_double();
    cl2(i) = parser.parser_get_double();
    hwva(i) = parser.parser_get_double();
    for (int k = 1; k <= *naux; ++k) auxvar(k, i) = parser.parser_get_double();
    if (*inamedbound != 0) {
      std::string bname;
      parser.parser_get_string(bname, true);
      boundname[static_cast<std::size_t>(i - 1)] = fixed_len(bname, LENBOUNDNAME);
    }
    // Converts the user number to the reduced number used by the solution. A cell that could not
    // be found becomes 0 and is reported by the checks below.
    nodem1(i) = nodeu1 > 0 ? model1->dis->get_nodenumber_idx1(nodeu1, 0) : 0;
    nodem2(i) = nodeu2 > 0 ? model2->dis->get_nodenumber_idx1(nodeu2, 0) : 0;
    // The echo comes before the checks, so a rejected row still appears in the listing.
    if (*iprpak != 0) {
      std::string row = "     " + user_cell_text(*model1, nodeu1) + " " + user_cell_text(*model2, nodeu2) +
                        fmt_i(ihc(i), 10) + fmt_g(cl1(i), 16, 6) + fmt_g(cl2(i), 16, 6) + fmt_g(hwva(i), 16, 6);
      for (int k = 1; k <= *naux; ++k) row += fmt_g(auxvar(k, i), 16, 6);
      if (*inamedbound != 0) row += " " + rtrim(boundname[static_cast<std::size_t>(i - 1)]);
      unit_write(iout, row);
    }
    if (nodem1(i) < 1)
      sim_store_error(trim(model1->name) + " Cell is outside active grid domain " + trim(cellid1) + ".");
    if (nodem2(i) < 1)
      sim_store_error(trim(model2->name) + " Cell is outside active grid domain " + trim(cellid2) + ".");
    // A zero or negative length sum divides the conductance by zero or turns it around; a
    // negative face width or area gives a negative conductance.
    if (!(cl1(i) + cl2(i) > 0.0)) {
      // The negated comparison also catches a sum that is not a number, which a test for <= 0
      // would let through. Lengths 0 and 50 pass, 0 and 0 do not.
      sim_store_error("ERROR.  EXCHANGE CONNECTION " + itoa(i) + ": CL1 + CL2 MUST BE GREATER THAN ZERO.");
    }
    if (hwva(i) < 0.0) sim_store_error("ERROR.  EXCHANGE CONNECTION " + itoa(i) + ": HWVA MUST NOT BE NEGATIVE.");
  }
  if (ended) {
    // The connections without a row would be left unset.
    sim_store_error("ERROR.  EXCHANGEDATA BLOCK HAS " + itoa(nread) + " ROWS BUT NEXG IS " + itoa(*nexg) + ".");
  } else {
    // The block's end has not been met yet on this path, so the remaining lines are read up to it
    // and counted. With NEXG 3 and five rows, two are counted and a warning is given.
    int extra = 0;
    for (;;) {
      bool eob = false;
      parser.parser_get_next_line(eob);
      if (eob) break;
      ++extra;
    }
    if (extra > 0) {
      sim_store_warning("EXCHANGEDATA block of file '" + filename + "' has " + itoa(extra) +
                        " rows beyond NEXG = " + itoa(*nexg) + "; they were not read.");
    }
  }
  if (sim_count_errors() > 0) fail("Errors encountered in exchange input file.");
  unit_write(iout, " END OF EXCHANGEDATA");
}

void GwfExchangeType::gwf_gwf_read_gnc() {
  GhostNodeType& g = *gnc;
  g.gnc_df(*model1, *model2);
  const int gncunit = *ingnc;
  // These errors are filed against the ghost-node file's unit, which is why fail() is not used
  // here.
  auto stop_gnc = [gncunit] {
    sim_store_error_unit(gncunit);
    util_stop_with_code(2);  // not reached: the terminating store ends the run
  };
  if (!*g.implicit && *inewton != 0) {
    sim_store_error("GNC IS EXPLICIT, BUT GWF EXCHANGE HAS ACTIVE NEWTON.");
    sim_store_error("ADD IMPLICIT OPTION TO GNC OR REMOVE NEWTON FROM GWF EXCHANGE.");
    stop_gnc();
  }
  // Must pass before the loop below, which reads the ghost-node arrays up to the exchange's NEXG.
  if (*g.nexg != *nexg) {
    sim_store_error("NUMBER OF EXCHANGES DOES NOT MATCH NUMBER OF GNCs");
    stop_gnc();
  }
  for (int i = 1; i <= *nexg; ++i) {
    // Rows are paired by position, not searched for. If the exchange lists cells 5-9 then 6-10 and
    // the ghost-node file lists 6-10 then 5-9, both rows are reported.
    if (nodem1(i) != g.nodem1(i) || nodem2(i) != g.nodem2(i)) {
      sim_store_error("EXCHANGE NODES " + itoa(model1->dis->get_nodeuser(nodem1(i))) + " AND " +
                      itoa(model2->dis->get_nodeuser(nodem2(i))) + " NOT CONSISTENT WITH GNC NODES " +
                      itoa(model1->dis->get_nodeuser(g.nodem1(i))) + " AND " +
                      itoa(model2->dis->get_nodeuser(g.nodem2(i))));
    }
  }
  if (sim_count_errors() > 0) stop_gnc();
  unit_close(gncunit);
}

void GwfExchangeType::gwf_gwf_read_mvr(int iout) {
  // The mover reads its file in its own phases; its lines name the model of each package.
  mvr_cr(mvr, name, *inmvr, iout, model1->dis, 1);
}

// ---- observation set-up -----------------------------------------------------------------------

void GwfExchangeType::gwf_gwf_df_obs() {
  // store_obs_type returns the new type's position here, and the next line uses it to attach the
  // id reader.
  int indx = 0;
  obs->store_obs_type("flow-ja-face", true, indx);
  obs->obs_data(indx).process_id = gwf_gwf_obs_id_reader;
}

void gwf_gwf_obs_id_reader(ObserveType& obsrv, DisBaseType*, int, int) {
  // The word readers expect the spare blank that ends every line.
  const std::string text = obsrv.id_text.substr(0, std::min<std::size_t>(obsrv.id_text.size(), 200)) + " ";
  std::vector<std::string> words;
  int nwords = 0;
  io_split_words(text, nwords, words);
  const std::string word = words.empty() ? std::string() : words.front();
  int n = 0;
  // The first word alone decides: "12" is taken as exchange number 12 even if a boundary has that
  // name, while "EAST" is stored as a name with number -9. An empty id leaves a blank name and -9,
  // which gwf_gwf_rp_obs rejects as out of range.
  if (!word.empty() && io_convert_integer(word, n)) {
    obsrv.node_number = n;
  } else {
    obsrv.feature_name = word.substr(0, std::min<std::size_t>(word.size(), LENBOUNDNAME));
    obsrv.node_number = -9;
  }
}

void GwfExchangeType::gwf_gwf_rp_obs() {
  for (int k = 1; k <= obs->obs_count(); ++k) {
    ObserveType& o = *obs->obs_get_item(k);
    // Clears the connections found in an earlier call; otherwise they would be added again.
    o.observe_reset_index();
    bool found = false;
    if (!is_blank(o.feature_name)) {
      // With no names given the loop is skipped, so an observation by name ends in the error below
      // instead of being compared with the single blank placeholder.
      const int nnames = *inamedbound != 0 ? *nexg : 0;
      for (int j = 1; j <= nnames; ++j) {
        // The search goes on after a match because connections may share a name: with names A, B,
        // A, an observation of A gets connections 1 and 3. Both sides are trimmed since stored
        // names are padded to LENBOUNDNAME.
        if (rtrim(boundname[static_cast<std::size_t>(j - 1)]) == rtrim(o.feature_name)) {
          found = true;
          o.observe_reset_value();
          o.observe_add_index(j);
        }
      }
      if (!found) {
        sim_store_error("Error: Boundary \"" + trim(o.feature_name) + "\" for observation \"" + trim(o.name) +
                        "\" is invalid in package \"" + trim(name) + "\"");
      }
    } else if (o.node_number >= 1 && o.node_number <= *nexg) {
      o.observe_reset_value();
      o.observe_add_index(o.node_number);
    } else {
      // A number that matches no connection would report nothing under the observation's name.
      sim_store_error("Error: Exchange number " + itoa(o.node_number) + " for observation \"" + trim(o.name) +
                      "\" is outside 1 to " + itoa(*nexg) + " in package \"" + trim(name) + "\"");
    }
  }
  // Checked after the loop so that all bad observations are listed, and tied to the observation
  // file, where the ids were written.
  if (sim_count_errors() > 0) {
    sim_store_error_filename(obs->inputFilename);
    util_stop_with_code(2);  // not reached: the terminating store ends the run
  }
}

}  // namespace qv
