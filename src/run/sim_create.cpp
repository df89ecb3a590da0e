/*
 * Reads the simulation name file in one forward pass and creates objects as their lines are read,
 * so a later block can refer to an earlier one by 1-based id. simcreate_cr opens the listing
 * first, because the block readers echo to it, and then create_from calls the readers in order.
 * They share the parser and the model names and types held in g: MODELS fills the two vectors,
 * while EXCHANGES and SOLUTIONGROUP look names up in them. An id is at once a count of lines read
 * and a position in a simulation-wide list, which is checked after each creator call. Exchanges
 * are linked to solutions last, when the models of the solutions are known.
 */
#include "run/sim_create.hpp"

#include <memory>

#include "model/gwf.hpp"
#include "model/gwf_gwf_exchange.hpp"
#include "run/sim_inputs.hpp"
#include "simulation/base_exchange.hpp"
#include "simulation/base_model.hpp"
#include "simulation/base_solution.hpp"
#include "simulation/lists.hpp"
#include "simulation/sim_control.hpp"
#include "simulation/solution_group.hpp"
#include "simulation/tdis.hpp"
#include "solution/numerical_solution.hpp"
#include "transport/gwf_gwt_exchange.hpp"
#include "transport/gwt.hpp"
#include "utilities/array_handlers.hpp"
#include "utilities/block_parser.hpp"
#include "utilities/file_units.hpp"
#include "utilities/general.hpp"
#include "utilities/memory/memory_manager.hpp"
#include "utilities/names_note.hpp"
#include "utilities/output_files.hpp"
#include "utilities/sim_messages.hpp"
#include "utilities/sim_variables.hpp"
#include "utilities/strings.hpp"
#include "utilities/unit_table.hpp"
#include "utilities/version.hpp"

namespace qv {

namespace {

// State shared by the block readers. The two vectors run in parallel: the model with id i has its
// name and type at index i - 1, so they must grow together. They outlast create_from, which clears
// the parser and sets inunit back to 0 when it succeeds.
struct CreateState {
  int inunit = 0;
  BlockParserType parser;
  std::vector<std::string> model_names;  // 16 characters each, upper case
  std::vector<std::string> model_types;  // the model type of each name ("GWF6", ...)
};
CreateState g;

void lst(const std::string& line) {
  unit_write(simvars().sim_listing_unit, line);
}

// Returns the 1-based model id, or a value below 1 when the name is unknown. Callers pass trimmed
// names while the stored ones are padded to 16 characters, so this relies on ifind_str
// disregarding trailing blanks.
int model_index(const std::string& name) {
  return ifind_str(g.model_names, name);
}

// Ends the run on a model name not in the MODELS block: `message`, then the names that are.
[[noreturn]] void fail_unknown_model(const std::string& message) {
  // Stored first without ending the run, so that the message comes before the note with which
  // parser_fail stops.
  sim_store_error(message);
  g.parser.parser_fail(names_note("MODELS OF THE SIMULATION NAME FILE", g.model_names));
}

// The types a creation table holds, for the note after a type it does not hold.
template <class Creators>
std::vector<std::string> creator_types(const Creators& creators) {
  std::vector<std::string> types;
  // An entry with an empty function is left out, in line with the readers, which treat such a type
  // as unknown.
  for (const auto& [type, create] : creators)
    if (create) types.push_back(type);
  return types;
}

// Opens block `block` of the simulation file, which must be there, and heads its echo.
void require_section(const std::string& block) {
  g.parser.parser_require_block(block, "****ERROR.  Did not find " + block + " block in simulation control file.");
  lst("");
  lst(" READING SIMULATION " + block);
}

// A creator must add its object at the position it was given: `what` (model, exchange,
// solution) `id` of type `type`.
void check_added(bool added, const std::string& type, const std::string& what, int id) {
  // Callers pass whether the list count equals the id and the item there exists. For model 3 the
  // count must be 3: a creator that added nothing leaves 2, one that added twice gives 4, and
  // either would shift the ids of later objects.
  if (!added) {
    sim_store_error("Programming error: the creator of " + type + " did not add " + what + " " + itoa(id) + ".", true);
  }
}

// This block is optional: without it the function returns before echoing anything, and the
// settings keep the values they had.
void read_options() {
  if (!g.parser.parser_open_block("OPTIONS")) return;
  lst("");
  lst(" READING SIMULATION OPTIONS");
  // Each entry holds the keyword, the variable to set, the value stored there and the line echoed.
  // NOCHECK stores 0 because the variable says whether to check. The table also supplies words for
  // the unknown-option message below.
  const FlagOption flags[] = {
      {"CONTINUE", &simvars().sim_continue, 1, "    SIMULATION WILL CONTINUE EVEN IF THERE IS NONCONVERGENCE."},
      {"NOCHECK", &simctl().sim_check, 0, "    MODEL DATA WILL NOT BE CHECKED FOR ERRORS."}};
  std::string kw;
  while (g.parser.parser_next_keyword(kw)) {
    if (BlockParserType::parser_flag_keyword(kw, flags, simvars().sim_listing_unit)) {
      // The setting made and echoed.
    } else if (kw == "MEMORY_PRINT_OPTION") {
      // A bad value comes back as text in errmsg; blank means the value was accepted.
      std::string errmsg;
      mem_set_print_option(simvars().sim_listing_unit, g.parser.parser_get_string_caps(), errmsg);
      if (!is_blank(errmsg)) g.parser.parser_fail_unknown_after(errmsg, kw, {"NONE", "SUMMARY", "ALL"});
    } else if (kw == "MAXERRORS") {
      const int imax = g.parser.parser_get_integer();
      // With no room for an error, input errors could no longer end the run.
      if (imax < 1) g.parser.parser_fail("    ****ERROR. MAXERRORS MUST BE GREATER THAN 0.  FOUND " + itoa(imax));
      sim_set_max_errors(imax);
      lst("    MAXIMUM NUMBER OF ERRORS THAT WILL BE STORED IS " + itoa(imax));
    } else {
      // Flags come from the table, but keywords with their own branch above must be added here by
      // hand to appear in the message.
      std::vector<std::string> words = keywords_of(flags);
      words.emplace_back("MEMORY_PRINT_OPTION");
      words.emplace_back("MAXERRORS");
      g.parser.parser_fail_unknown("    ****ERROR. UNKNOWN SIMULATION OPTION: " + kw, words);
    }
  }
  lst(" END OF SIMULATION OPTIONS");
}

void read_timing() {
  bool found_tdis = false;
  require_section("TIMING");
  std::string kw;
  while (g.parser.parser_next_keyword(kw)) {
    if (kw == "TDIS6") {
      // A second time discretization would replace the time state of the first.
      if (found_tdis) g.parser.parser_fail("    ****ERROR. TDIS6 MAY BE GIVEN ONLY ONCE IN THE TIMING BLOCK.");
      const std::string fname = g.parser.parser_get_string();
      if (is_blank(fname)) g.parser.parser_fail("Missing file name in TIMING block entry: TDIS6");
      // Called while the name file is still being read, so an error in the time discretization
      // comes up before the models are looked at.
      tdis_cr(fname);
      found_tdis = true;
    } else {
      g.parser.parser_fail_unknown("    ****ERROR. UNKNOWN SIMULATION TIMING: " + kw, {"TDIS6"});
    }
  }
  lst(" END OF SIMULATION TIMING");
  // Reached with the flag unset when the TIMING block is present but empty.
  if (!found_tdis) g.parser.parser_fail("****ERROR. TDIS not found in TIMING block.");
}

// Reads the model name of the current line and adds it to model_names (id = new count).
void check_model_name(int& im, const std::string& mtype) {
  // Counted before the name is checked. That leaves no gap in the ids, since each failed check
  // below ends the run.
  ++im;
  const std::string mname = rtrim(g.parser.parser_get_string_caps());
  const int n = static_cast<int>(mname.size());
  // Tested before fixed_len is applied, so below it only has to pad: 16 characters pass, 17 end
  // the run.
  if (n > 16) {
    sim_store_error("    ERROR. INVALID MODEL NAME: " + mname);
    g.parser.parser_fail("    NAME LENGTH OF " + itoa(n) + " EXCEEDS MAXIMUM LENGTH OF 16");
  }
  if (n == 0) {
    // A model without a name could never be given to a solution.
    sim_store_error("    ERROR. INVALID MODEL NAME: ");
    g.parser.parser_fail("    MODEL NAME IS MISSING.");
  }
  // Trailing blanks are already trimmed, so this finds a leading or inner one.
  if (mname.find(' ') != std::string::npos) {
    sim_store_error("    ERROR. INVALID MODEL NAME: " + mname);
    g.parser.parser_fail("    MODEL NAME CANNOT HAVE SPACES WITHIN IT.");
  }
  // The name is not yet in the list, so a match is an earlier model. Names were read in upper
  // case, so "Flow" and "FLOW" count as the same name.
  if (const int other = model_index(mname); other > 0) {
    // Two models of one name would share one memory path.
    sim_store_error("    ERROR. INVALID MODEL NAME: " + mname);
    g.parser.parser_fail("    MODEL NAME IS ALREADY USED BY MODEL " + itoa(other) + ".");
  }
  // Both vectors are extended together and after the last check, which keeps their size equal to
  // im.
  g.model_names.push_back(fixed_len(mname, 16));
  g.model_types.push_back(mtype);
  lst("    " + mtype + " model " + mname + " will be created as model " + itoa(im));
}

void read_models() {
  require_section("MODELS");
  int im = 0;
  const auto& creators = sim_factories().models;
  std::string mtype;
  while (g.parser.parser_next_keyword(mtype)) {
    auto it = creators.find(mtype);
    // The second test matters because calling an empty std::function throws instead of giving an
    // input error.
    if (it == creators.end() || !it->second)
      g.parser.parser_fail_unknown("    ****ERROR. UNKNOWN SIMULATION MODEL: " + mtype, creator_types(creators));
    const std::string fname = g.parser.parser_get_string();
    check_model_name(im, mtype);
    // The creator receives the padded 16-character name, not the trimmed one.
    it->second(fname, im, g.model_names.back());
    check_added(model_list().list_count() == im && model_list().list_get_item(im), mtype, "model", im);
  }
  lst(" END OF SIMULATION MODELS");
}

// The model type an exchange type names on each side: "GWF6-GWT6" gives "GWF6" and "GWT6".
std::pair<std::string, std::string> exchange_sides(const std::string& etype) {
  const auto dash = etype.find('-');
  // Two empty sides match no registered model type, so read_exchanges would refuse an exchange
  // type without a dash.
  if (dash == std::string::npos) return {"", ""};
  return {etype.substr(0, dash), etype.substr(dash + 1)};
}

// A line gives the exchange type, its file and two model names, in that order. The models must
// already be in g, so read_models has to run first.
void read_exchanges() {
  require_section("EXCHANGES");
  int id = 0;
  const auto& creators = sim_factories().exchanges;
  std::string etype;
  while (g.parser.parser_next_keyword(etype)) {
    auto it = creators.find(etype);
    if (it == creators.end() || !it->second)
      g.parser.parser_fail_unknown("    ****ERROR. UNKNOWN SIMULATION EXCHANGES: " + etype, creator_types(creators));
    ++id;
    const std::string fname = g.parser.parser_get_string();
    const std::string name1 = rtrim(g.parser.parser_get_string_caps());
    const int m1 = model_index(name1);
    if (m1 < 1) fail_unknown_model("Error in simulation control file.  Could not find model: " + name1);
    const std::string name2 = rtrim(g.parser.parser_get_string_caps());
    const int m2 = model_index(name2);
    if (m2 < 1) fail_unknown_model("Error in simulation control file.  Could not find model: " + name2);
    // The exchange creators rely on two different models of the types the exchange names.
    if (m1 == m2)
      g.parser.parser_fail("    ****ERROR. " + etype + " EXCHANGE " + itoa(id) + " CONNECTS MODEL " + name1 +
                           " WITH ITSELF.");
    const auto [side1, side2] = exchange_sides(etype);
    const std::string type1 = g.model_types[static_cast<std::size_t>(m1 - 1)];
    const std::string type2 = g.model_types[static_cast<std::size_t>(m2 - 1)];
    // The order of the models counts. A GWF6-GWT6 line that names the transport model first gives
    // type1 "GWT6" against side1 "GWF6" and ends the run.
    if (type1 != side1 || type2 != side2) {
      g.parser.parser_fail("    ****ERROR. " + etype + " EXCHANGE " + itoa(id) + " NEEDS A " + side1 + " MODEL AND A " +
                           side2 + " MODEL.  FOUND " + type1 + " MODEL " + name1 + " AND " + type2 + " MODEL " + name2 +
                           ".");
    }
    lst("    " + etype + " exchange " + itoa(id) + " will be created to connect model " + itoa(m1) + " with model " +
        itoa(m2));
    it->second(fname, id, m1, m2);
    check_added(exchange_list().list_count() == id && exchange_list().list_get_item(id), etype, "exchange", id);
  }
  lst(" END OF SIMULATION EXCHANGES");
}

// Reads the rest of one solution line: the file, then model names to the end of the line. isoln
// runs on across groups: if group 1 holds two solutions, the first of group 2 gets id 3.
void read_solution_ims(int& isoln, SolutionGroupType& sgp, const SolutionCreator& create, const std::string& stype) {
  ++isoln;
  const std::string fname = g.parser.parser_get_string();
  if (is_blank(fname)) g.parser.parser_fail("Missing file name in SOLUTIONGROUP block entry: " + stype);
  create(fname, isoln);
  BaseSolutionType* sp = solution_list().list_get_item(isoln);
  check_added(solution_list().list_count() == isoln && sp, stype, "solution", isoln);
  sgp.sgp_add_solution(isoln, sp);
  while (true) {
    const std::string mname = rtrim(g.parser.parser_get_string_caps());
    // An empty string marks the end of the line. A line with no model names is accepted here.
    if (mname.empty()) break;
    const int im = model_index(mname);
    if (im < 1) fail_unknown_model("Error.  Invalid modelname: " + mname);
    BaseModelType* mp = model_list().list_get_item(im);
    // A model belongs to one solution only: its rows live in that solution's matrix.
    if (*mp->idsoln != 0) {
      g.parser.parser_fail("    ERROR. MODEL " + mname + " IS ALREADY IN SOLUTION " + itoa(*mp->idsoln) +
                           ". A MODEL CAN BE IN ONE SOLUTION ONLY.");
    }
    // idsoln is set straight after this, so a name repeated on the same line is caught by the test
    // above as well. A value of 0 means unassigned, which create_from looks for at the end.
    sp->sln_add_model(*mp);
    *mp->idsoln = isoln;
  }
}

void read_solutiongroups() {
  int igp = 0, isoln = 0;
  const auto& creators = sim_factories().solutions;
  while (true) {
    bool isfound = false;
    int ierr = 0;
    // The block may occur several times; the loop ends when no further one is found.
    g.parser.parser_get_block("SOLUTIONGROUP", isfound, ierr, true, true);
    if (!isfound || ierr != 0) break;
    const int number = g.parser.parser_get_integer();
    ++igp;
    // Groups must be numbered 1, 2, 3 in file order, because the number is also the position used
    // to fetch the group from the list.
    if (number != igp) {
      sim_store_error("Solution groups are not listed consecutively.");
      g.parser.parser_fail("Found " + itoa(number) + " when looking for " + itoa(igp));
    }
    solution_group_list().list_add(sgp_cr(number));
    SolutionGroupType& sgp = *solution_group_list().list_get_item(igp);
    lst("");
    lst(" READING SOLUTIONGROUP");
    // Counts the solutions of this group alone, unlike isoln.
    int nsol = 0;
    std::string kw;
    while (g.parser.parser_next_keyword(kw)) {
      if (kw == "MXITER") {
        sgp.mxiter = g.parser.parser_get_integer();
        // A group allowed no Picard pass would never solve its solutions.
        if (sgp.mxiter < 1) {
          g.parser.parser_fail("ERROR. MXITER MUST BE GREATER THAN 0.  FOUND " + itoa(sgp.mxiter) +
                               " IN SOLUTION GROUP " + itoa(number) + ".");
        }
      } else if (auto it = creators.find(kw); it != creators.end() && it->second) {
        read_solution_ims(isoln, sgp, it->second, kw);
        ++nsol;
      } else {
        std::vector<std::string> words = {"MXITER"};
        for (std::string& type : creator_types(creators)) words.push_back(std::move(type));
        g.parser.parser_fail_unknown("    ****ERROR. UNKNOWN SOLUTIONGROUP ENTRY: " + kw, words);
      }
    }
    if (nsol == 0) g.parser.parser_fail("    ERROR. THERE ARE NO SOLUTIONS FOR SOLUTION GROUP " + itoa(number));
    // Checked after the block has ended because MXITER may stand before or after the solution
    // lines.
    if (nsol == 1 && sgp.mxiter > 1) {
      g.parser.parser_fail("ERROR. MXITER IS SET TO " + itoa(sgp.mxiter) +
                           " BUT THERE IS ONLY ONE SOLUTION IN SOLUTION GROUP " + itoa(number) +
                           ". SET MXITER TO 1 IN SIMULATION CONTROL FILE.");
    }
    lst(" END OF SIMULATION SOLUTIONGROUP");
  }
  // A name file with no SOLUTIONGROUP block leaves the loop at once and is refused here.
  if (solution_group_list().list_count() == 0) g.parser.parser_fail("ERROR.  THERE ARE NO SOLUTION GROUPS.");
}

// Adds an exchange to each solution that holds at least one of its models. If models 1 and 2 are
// in different solutions, both solutions get the exchange.
void link_exchanges() {
  for (int is = 1; is <= solution_list().list_count(); ++is) {
    BaseSolutionType* sp = solution_list().list_get_item(is);
    for (int ie = 1; ie <= exchange_list().list_count(); ++ie) {
      BaseExchangeType* ep = exchange_list().list_get_item(ie);
      for (int im = 1; im <= sp->sln_model_count(); ++im) {
        BaseModelType* mp = sp->sln_get_model(im);
        if (mp && ep->exg_connects_model(*mp)) {
          sp->sln_add_exchange(*ep);
          // Stops at the first match, so a solution holding both models gets the exchange once,
          // not twice.
          break;
        }
      }
    }
  }
}

void create_from(const std::string& namfile, const std::string& shown) {
  g.inunit = io_next_free_unit();
  openfile(g.inunit, simvars().sim_listing_unit, namfile, "NAM");
  util_write_message(" Using Simulation name file: " + shown);
  util_write_message("");
  g.parser.parser_initialize(g.inunit, simvars().sim_listing_unit);
  read_options();
  read_timing();
  read_models();
  read_exchanges();
  read_solutiongroups();
  // Errors are stored without stopping, so that all unassigned models are reported together.
  for (int im = 1; im <= model_list().list_count(); ++im) {
    BaseModelType* mp = model_list().list_get_item(im);
    if (*mp->idsoln == 0) sim_store_error("****ERROR.  Model was not assigned to a solution: " + mp->name);
  }
  // Must come before the parser is cleared and inunit zeroed, since the error is reported against
  // the name file's unit.
  if (sim_count_errors() > 0) sim_store_error_unit(g.inunit, true);
  g.parser.parser_clear();
  g.inunit = 0;
  link_exchanges();
}

}  // namespace

// The table is built once, on the first call, and returned by reference, so a change made through
// it lasts for later simulations in the same process.
SimFactories& sim_factories() {
  static SimFactories f = [] {
    SimFactories t;
    sim_factories_fill(t);
    return t;
  }();
  return f;
}

// Replaces whatever the tables held, including entries added by a caller. Keys must be upper case
// to match the keywords read, and an exchange key must be two model types joined by a dash,
// because exchange_sides splits it to check the models.
void sim_factories_fill(SimFactories& f) {
  // Every model, exchange and solution type of the program, once each.
  f.models.clear();
  f.exchanges.clear();
  f.solutions.clear();
  f.models["GWF6"] = gwf_cr;
  f.models["GWT6"] = gwt_cr;
  f.exchanges["GWF6-GWF6"] = gwf_gwf_cr;
  f.exchanges["GWF6-GWT6"] = gwf_gwt_cr;
  f.solutions["IMS6"] = [](const std::string& file, int id) { sln_cr(file, id); };
}

void simcreate_cr() {
  auto& sv = simvars();
  // Every file the name files list is known before the first listing replaces a file, so no
  // listing is opened over an input that a name file read later lists.
  const std::string nam = trim(simctl().sim_name_file);
  sim_inputs_note(nam);
  // Has to precede the open below, whose REPLACE would destroy an input of that name.
  sim_inputs_refuse_over_input("qvsim.lst", "Listing file");
  std::string asking;
  if (!output_file_claim_made("qvsim.lst", "LIST", nam, asking)) sim_stop_with_error();
  sv.sim_listing_unit = io_next_free_unit();
  // The second argument is 0, where create_from passes the listing unit, because the listing is
  // the very file being opened.
  openfile(sv.sim_listing_unit, 0, "qvsim.lst", "LIST", std::nullopt, std::nullopt, "REPLACE");
  util_write_message(" Writing simulation list file: qvsim.lst");
  banner_write(sv.sim_listing_unit);
  create_from(nam, nam);
}

// Drops the names and types, after which model_index finds nothing.
void simcreate_da() {
  g.model_names.clear();
  g.model_types.clear();
}

// Also renews the parser and unit, which a run ended by an input error leaves as they were in the
// middle of reading.
void simcreate_reset() {
  g.model_names.clear();
  g.model_types.clear();
  g.parser = BlockParserType{};
  g.inunit = 0;
}

}  // namespace qv
