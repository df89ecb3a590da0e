// Input of the compaction package: OPTIONS, DIMENSIONS, GRIDDATA, PACKAGEDATA and PERIOD blocks.
#include <algorithm>
#include <array>
#include <charconv>
#include <vector>

#include "discretization/dis_base.hpp"
#include "flow/compaction/csub_storage.hpp"
#include "flow/compaction/gwf_csub.hpp"
#include "output/obs.hpp"
#include "simulation/tdis.hpp"
#include "timeseries/time_series_manager.hpp"
#include "utilities/file_units.hpp"
#include "utilities/input_output.hpp"
#include "utilities/memory/memory_manager.hpp"
#include "utilities/number_format.hpp"
#include "utilities/output_files.hpp"
#include "utilities/sim_messages.hpp"
#include "utilities/strings.hpp"
#include "utilities/table.hpp"
#include "utilities/unit_table.hpp"

namespace qv {

namespace {

// The shortest text that reads back to the same value ("9806.65", "4.6512e-10").
std::string real_text(double v) {
  // Without a format or precision, to_chars writes at most 24 characters for a double, as in
  // "-2.2250738585072014e-308", so 40 cannot overflow and the result code needs no test. It adds
  // no terminating zero, which is why the string is built from the range that ends at res.ptr.
  std::array<char, 40> buf;
  auto res = std::to_chars(buf.data(), buf.data() + buf.size(), v);
  return std::string(buf.data(), res.ptr);
}

// Output keywords that take FILEOUT and a file name.
constexpr std::array<std::string_view, 9> kOutputKeywords = {
    "STRAIN_CSV_INTERBED", "STRAIN_CSV_COARSE", "COMPACTION",    "COMPACTION_INELASTIC", "COMPACTION_ELASTIC",
    "COMPACTION_INTERBED", "COMPACTION_COARSE", "ZDISPLACEMENT", "PACKAGE_CONVERGENCE"};

}  // namespace

// ---- OPTIONS ------------------------------------------------------------------------------

void GwfCsubType::csub_read_options() {
  // Both are judged only after the block, because options may come in any order: lag counts only
  // when HEAD_BASED is absent, and water_props says that GAMMAW or BETA was given and BRG has to
  // be formed again. When there is no OPTIONS block the code after it still runs, on the defaults.
  bool lag = false, water_props = false;
  const std::string ft = trim(filtyp);
  if (parser.parser_open_block("OPTIONS", true, false)) {
    unit_write(*iout, " PROCESSING " + ft + " OPTIONS");
    // Settings echoed together after the block.
    const FlagOption flags[] = {{"INITIAL_PRECONSOLIDATION_HEAD", ipch, 1, {}},
                                {"COMPRESSION_INDICES", istoragec, 0, {}},
                                {"UPDATE_MATERIAL_PROPERTIES", iupdatematprop, 1, {}},
                                {"CELL_FRACTION", icellf, 1, {}},
                                {"SPECIFIED_INITIAL_PRECONSOLIDATION_STRESS", ispecified_pcs, 1, {}},
                                {"SPECIFIED_INITIAL_DELAY_HEAD", ispecified_dbh, 1, {}},
                                {"EFFECTIVE_STRESS_LAG", &lag, 1, {}}};
    // The keywords a user may give, listed after one the block does not take.
    std::vector<std::string> taken = {"AUX", "AUXILIARY", "SAVE_FLOWS", "PRINT_INPUT", "PRINT_FLOWS", "BOUNDNAMES"};
    // The flag names come from the table that also parses them, so a flag added there appears in
    // the list by itself. A keyword handled in the if chain below has to be added to the literal
    // lists by hand.
    for (std::string& w : keywords_of(flags)) taken.push_back(std::move(w));
    for (const char* w :
         {"TS6", "OBS6", "GAMMAW", "BETA", "HEAD_BASED", "NDELAYCELLS", "SPECIFIED_INITIAL_INTERBED_STATE"})
      taken.emplace_back(w);
    for (std::string_view w : kOutputKeywords) taken.emplace_back(w);
    std::string keyword;
    while (parser.parser_next_keyword(keyword)) {
      // The options npkg_list_option knows are tried first, then the flags, then the keywords with
      // arguments. Each of the first two tests consumes the keyword when it returns true, so a
      // name that reaches the chain below belongs to neither.
      if (npkg_list_option(keyword, ft, *naux, auxname, *inamedbound)) continue;
      if (parser.parser_flag_keyword(keyword, flags, *iout)) continue;
      if (keyword == "TS6") {
        std::string word, fname;
        parser.parser_get_string_caps(word);
        if (word != "FILEIN") parser.parser_fail("TS6 keyword must be followed by \"FILEIN\" then by filename.");
        parser.parser_get_string(fname);
        if (is_blank(fname)) parser.parser_fail("TS6 keyword must be followed by \"FILEIN\" then by filename.");
        tsmanager->tsmgr_add_tsfile(fname, *inunit);
        unit_write(*iout, "    TIME-SERIES DATA WILL BE READ FROM FILE: " + trim(fname));
      } else if (keyword == "OBS6") {
        std::string word, fname;
        parser.parser_get_string_caps(word);
        if (word != "FILEIN") {
          // Reading goes on to the end of the options; no file is opened for a malformed line.
          sim_store_error("OBS6 keyword must be followed by \"FILEIN\" then by filename.");
          continue;
        }
        if (obs->active) {
          sim_store_error(
              "Multiple OBS6 keywords detected in OPTIONS block. Only one OBS6 entry allowed for a package.");
        }
        obs->active = true;
        parser.parser_get_string(fname);
        obs->inputFilename = fname;
        *inobspkg = io_next_free_unit();
        openfile(*inobspkg, *iout, fname, "OBS");
      } else if (keyword == "GAMMAW") {
        *gammaw = parser.parser_get_double();
        // BRG is not formed here, since the other factor may still follow on a later line of the
        // block.
        water_props = true;
      } else if (keyword == "BETA") {
        *beta = parser.parser_get_double();
        water_props = true;
      } else if (keyword == "HEAD_BASED") {
        *lhead_based = true;
        *ipch = 1;
      } else if (keyword == "NDELAYCELLS") {
        *ndelaycells = parser.parser_get_integer();
      } else if (keyword == "SPECIFIED_INITIAL_INTERBED_STATE") {
        *ispecified_pcs = 1;
        *ispecified_dbh = 1;
      } else if (std::find(kOutputKeywords.begin(), kOutputKeywords.end(), keyword) != kOutputKeywords.end()) {
        // All nine output keywords share this branch; the table inside read_output_file decides
        // which unit scalar and which kind of file belong to the keyword.
        read_output_file(keyword);
      } else if (keyword == "DEV_NO_FINAL_CHECK") {
        parser.parser_store_invalid_keyword(taken);
      } else {
        sim_store_error("Unknown " + ft + " option ' " + keyword + "'.");
        parser.parser_store_keywords_note(taken);
      }
    }
    unit_write(*iout, " END OF " + ft + " OPTIONS");
  }
  // The summary runs before IESLAG is set and gets lag as the user gave it. With HEAD_BASED,
  // IESLAG ends as 0 either way, and the note that the lag has no effect could not be written from
  // it.
  write_settings_summary(lag);
  // HEAD_BASED wins over EFFECTIVE_STRESS_LAG whichever comes first in the block: with both given,
  // IESLAG is 0.
  if (!*lhead_based) {
    *ieslag = lag ? 1 : 0;
  } else {
    *ieslag = 0;
  }
  // Both are properties of water: 0 switches the water-compressibility terms off, and their
  // product is the part of a volume of water that one length of head compresses, below 1.
  if (*gammaw < 0.0) {
    sim_store_error("GAMMAW must be greater than or equal to 0.0 (specified value is " + real_text(*gammaw) + ").");
  }
  if (*beta < 0.0) {
    sim_store_error("BETA must be greater than or equal to 0.0 (specified value is " + real_text(*beta) + ").");
  }
  // The test for positive values comes first so that 1 / BETA never divides by zero. With GAMMAW
  // 9806.65 and BETA 4.6512e-10 the limit 1 / BETA is about 2.15e9, so the pair passes and BRG
  // becomes about 4.56e-6.
  if (*gammaw > 0.0 && *beta > 0.0 && *gammaw >= 1.0 / *beta) {
    sim_store_error("GAMMAW * BETA must be less than 1.0 (GAMMAW " + real_text(*gammaw) + ", BETA " + real_text(*beta) +
                    ").");
    // Clearing the flag leaves BRG at its earlier value, so the echo below shows that value and
    // not the rejected product.
    water_props = false;
  }
  // When neither property was given, BRG keeps the value it had before the options were read.
  if (water_props) *brg = *gammaw * *beta;
  unit_write(*iout, "    GAMMAW        = " + real_text(*gammaw));
  unit_write(*iout, "    BETA          = " + real_text(*beta));
  unit_write(*iout, "    GAMMAW * BETA = " + real_text(*brg));
  // Errors of the whole block and of the range checks are collected and handled once here, so that
  // one run can show the user several of them.
  if (sim_count_errors() > 0) parser.parser_store_error_unit();
}

// Looks the keyword up in a table whose rows hold the unit scalar, the file type, the binary flag
// and the message texts, then opens the file on a free unit and stores that unit in the scalar. A
// keyword without a row returns silently, so a name added to kOutputKeywords also needs a row
// here.
void GwfCsubType::read_output_file(const std::string& keyword) {
  struct OutputFile {
    std::string_view keyword;
    int* GwfCsubType::*unit;
    std::string_view filetype;
    bool binary;
    std::string_view echo;
    std::string_view missing;
  };
  // The rows hold pointers to members, not addresses of scalars. That lets one static table serve
  // every instance of the package, although each instance has its own unit scalars.
  static const std::array<OutputFile, 9> files = {{
      {"STRAIN_CSV_INTERBED", &GwfCsubType::istrainib, "CSV_OUTPUT", false, "INTERBED STRAIN CSV",
       "Optional STRAIN_CSV_INTERBED keyword must be followed by FILEOUT."},
      {"STRAIN_CSV_COARSE", &GwfCsubType::istrainsk, "CSV_OUTPUT", false, "COARSE STRAIN CSV",
       "Optional STRAIN_CSV_COARSE keyword must be followed by fileout."},
      {"COMPACTION", &GwfCsubType::ioutcomp, "DATA(BINARY)", true, "COMPACTION",
       "Optional COMPACTION keyword must be followed by FILEOUT."},
      {"COMPACTION_INELASTIC", &GwfCsubType::ioutcompi, "DATA(BINARY)", true, "COMPACTION_INELASTIC",
       "Optional COMPACTION_INELASTIC keyword must be followed by fileout."},
      {"COMPACTION_ELASTIC", &GwfCsubType::ioutcompe, "DATA(BINARY)", true, "COMPACTION_ELASTIC",
       "Optional COMPACTION_ELASTIC keyword must be followed by FILEOUT."},
      {"COMPACTION_INTERBED", &GwfCsubType::ioutcompib, "DATA(BINARY)", true, "COMPACTION_INTERBED",
       "Optional COMPACTION_INTERBED keyword must be followed by FILEOUT."},
      {"COMPACTION_COARSE", &GwfCsubType::ioutcomps, "DATA(BINARY)", true, "COMPACTION_COARSE",
       "Optional COMPACTION_COARSE keyword must be followed by FILEOUT."},
      {"ZDISPLACEMENT", &GwfCsubType::ioutzdisp, "DATA(BINARY)", true, "ZDISPLACEMENT",
       "Optional ZDISPLACEMENT keyword must be followed by FILEOUT."},
      {"PACKAGE_CONVERGENCE", &GwfCsubType::ipakcsv, "CSV", false, "PACKAGE_CONVERGENCE",
       "Optional PACKAGE_CONVERGENCE keyword must be followed by FILEOUT."},
  }};
  const auto it = std::find_if(files.begin(), files.end(), [&](const OutputFile& f) { return f.keyword == keyword; });
  if (it == files.end()) return;
  std::string fname;
  // The unit scalar is still untouched at this point, so a line without FILEOUT stores an error
  // and opens nothing.
  if (!parser.parser_get_file_after("FILEOUT", fname)) {
    sim_store_error(std::string(it->missing));
    return;
  }
  // The name is claimed before the open below, because opening with REPLACE discards what a file
  // of that name already holds.
  if (!output_file_claim_among_outputs(fname, "CSUB  " + std::string(it->echo))) parser.parser_store_error_unit(true);
  // The member pointer yields the int* of this instance and the outer star its value. Binding it
  // as a reference makes the next assignment write into the scalar itself; a plain int would lose
  // the unit number.
  int& unit = *(this->*(it->unit));
  unit = io_next_free_unit();
  // A newly opened convergence file has nothing in it yet, so the mark that its output has begun
  // is taken back.
  if (it->unit == &GwfCsubType::ipakcsv) pakcsv_started = false;
  // The compaction and displacement arrays go to unformatted stream files, the strain and
  // convergence tables to formatted sequential text.
  if (it->binary) {
    openfile(unit, *iout, fname, it->filetype, "UNFORMATTED", "STREAM", "REPLACE");
  } else {
    openfile(unit, *iout, fname, it->filetype, "FORMATTED", "SEQUENTIAL", "REPLACE");
  }
  unit_write(*iout, "    CSUB  " + std::string(it->echo) + "  WILL BE SAVED TO FILE: " + fname);
  unit_write(*iout, "    OPENED ON UNIT: " + fmt_i(unit, 7));
}

void GwfCsubType::write_settings_summary(bool lag) {
  const auto w = [this](std::string_view s) { unit_write(*iout, s); };
  w("");
  w("");
  w(" " + trim(filtyp) + " PACKAGE SETTINGS");
  w("    NUMBER OF DELAY CELLS = " + itoa(*ndelaycells));
  w(*lhead_based ? "    HEAD-BASED FORMULATION" : "    EFFECTIVE-STRESS FORMULATION");
  if (*istoragec != 0) {
    w("    ELASTIC AND INELASTIC SPECIFIC STORAGE COEFFICIENTS WILL BE ");
    w("      SPECIFIED");
  } else {
    w("    COMPRESSION INDICES WILL BE SPECIFIED INSTEAD OF ELASTIC AND");
    w("      INELASTIC SPECIFIC STORAGE COEFFICIENTS");
  }
  if (*iupdatematprop == 1) {
    w("    THICKNESS AND VOID RATIO WILL BE ADJUSTED DURING THE SIMULATION");
  } else {
    w("    THICKNESS AND VOID RATIO WILL NOT BE ADJUSTED DURING THE");
    w("      SIMULATION");
  }
  w(*icellf == 1 ? "    INTERBED THICKNESS WILL BE SPECIFIED AS A AS A CELL FRACTION"
                 : "    INTERBED THICKNESS WILL BE SPECIFIED AS A THICKNESS");
  // The wording depends on two scalars: ISPECIFIED_PCS chooses absolute or relative, IPCH chooses
  // head or stress. HEAD_BASED sets IPCH to 1 as well, so a head-based run is described in heads
  // even without INITIAL_PRECONSOLIDATION_HEAD.
  if (*ispecified_pcs == 1) {
    if (*ipch != 0) {
      w("    PRECONSOLIDATION HEAD WILL BE SPECIFIED AS ABSOLUTE VALUES");
      w("      INSTEAD OF RELATIVE TO INITIAL HEAD CONDITIONS");
    } else {
      w("    PRECONSOLIDATION STRESS WILL BE SPECIFIED AS ABSOLUTE VALUES");
      w("      INSTEAD OF RELATIVE TO INITIAL STRESS CONDITIONS");
    }
  } else {
    w(*ipch != 0 ? "    PRECONSOLIDATION HEAD WILL BE SPECIFIED RELATIVE TO INITIAL"
                 : "    PRECONSOLIDATION STRESS WILL BE SPECIFIED RELATIVE TO INITIAL");
    w("      STRESS CONDITIONS");
  }
  if (*ispecified_dbh == 1) {
    w("    DELAY INTERBED HEADS WILL BE SPECIFIED AS ABSOLUTE VALUES INSTEAD");
    w("      OF RELATIVE TO INITIAL GWF HEADS");
  } else {
    w("    DELAY INTERBED HEADS WILL BE SPECIFIED RELATIVE TO INITIAL ");
    w("      GWF HEADS");
  }
  if (!*lhead_based) {
    if (lag) {
      w("    SPECIFIC STORAGE VALUES WILL BE CALCULATED USING THE EFFECTIVE");
      w("      STRESS FROM THE PREVIOUS TIME STEP");
    } else {
      w("    SPECIFIC STORAGE VALUES WILL BE CALCULATED USING THE CURRENT");
      w("      EFFECTIVE STRESS");
    }
  } else if (lag) {
    w("    EFFECTIVE_STRESS_LAG HAS BEEN SPECIFIED BUT HAS NO EFFECT WHEN USING");
    w("      THE HEAD-BASED FORMULATION (HEAD_BASED HAS BEEN SPECIFIED IN THE");
    w("      OPTIONS BLOCK)");
  }
}

// ---- DIMENSIONS ---------------------------------------------------------------------------

void GwfCsubType::csub_read_dimensions() {
  const std::string ft = trim(filtyp);
  *ninterbeds = -1;
  if (parser.parser_open_block("DIMENSIONS", true, true)) {
    unit_write(*iout, "");
    unit_write(*iout, " PROCESSING " + ft + " DIMENSIONS");
    const CountOption counts[] = {{"NINTERBEDS", ninterbeds, "    NINTERBEDS = "},
                                  {"MAXSIG0", maxsig0, "    MAXSIG0 = "}};
    std::string keyword;
    while (parser.parser_next_keyword(keyword)) {
      if (!parser.parser_count_keyword(keyword, counts, *iout)) {
        sim_store_error("Unknown " + ft + " dimension ' " + keyword + "'.");
        parser.parser_store_keywords_note(keywords_of(counts));
      }
    }
    unit_write(*iout, " END OF " + ft + " DIMENSIONS");
  } else {
    parser.parser_store_missing_block("Required dimensions block not found.");
  }
  // NINTERBEDS was set to -1 before the block, so a missing entry can be told from a count of 0. A
  // package with 0 interbeds is valid and holds only coarse-grained material; a missing entry is
  // still -1 here and is an error.
  if (*ninterbeds < 0) sim_store_error("NINTERBEDS was not specified or was specified incorrectly.");
  // A count below 0 gives the one stress row that 0 gives, and no row can be read into it.
  if (*maxsig0 < 0) {
    sim_store_warning(ft + " file '" + trim(unit_file_name(*inunit)) + "': MAXSIG0 " + itoa(*maxsig0) +
                      " is below 0 and is taken as 0.");
  }
  // The interbeds' arrays, and the stress rows (NODELISTSIG0, SIG0) that MAXSIG0 sizes, before
  // any of them is filled.
  if (sim_count_errors() == 0) mem_check_count("NINTERBEDS", *ninterbeds, 24 * sizeof(double));
  // Skipped when an error is already stored, so a bad interbed count is not followed by a second
  // size message. One stress row needs an int and a double: with a 4-byte int, a MAXSIG0 of
  // 1000000 asks for 12 MB.
  if (sim_count_errors() == 0) mem_check_count("MAXSIG0", *maxsig0, sizeof(int) + sizeof(double));
  if (sim_count_errors() > 0) parser.parser_store_error_unit();
  // The label depends on INAMEDBOUND, so the options must have been read before the dimensions.
  csub_define_listlabel();
}

// Builds the heading of the stress-row listing. The number of grid dimensions picks the cell
// columns: layer, row and column for three, layer and cell for two, and a single node number
// otherwise. Each word is appended in a field of fixed width, so the widths have to agree with
// those of the rows printed under it.
void GwfCsubType::csub_define_listlabel() {
  std::string label = trim(filtyp) + " NO.";
  const auto add = [&label](std::string_view word, std::size_t width) {
    label = rtrim(label) + right_field(word, width);
  };
  if (*dis->ndim == 3) {
    add("LAYER", 7);
    add("ROW", 7);
    add("COL", 7);
  } else if (*dis->ndim == 2) {
    add("LAYER", 7);
    add("CELL2D", 7);
  } else {
    add("NODE", 7);
  }
  add("SIG0", 16);
  if (*inamedbound == 1) add("BOUNDARY NAME", 16);
  *listlabel = label;
}

// ---- GRIDDATA -----------------------------------------------------------------------------

void GwfCsubType::read_griddata() {
  // The order of the rows matters, because SGM and SGS are looked up by position below. Only the
  // first two rows carry a missing text; the last two arrays may be left out and then get
  // defaults.
  GriddataTag tags[] = {{.keyword = "CG_SKE_CR",
                         .real = &cg_ske_cr,
                         .label = "CG_SKE_CR",
                         .missing = "CG_SKE GRIDDATA must be specified."},
                        {.keyword = "CG_THETA",
                         .real = &cg_thetaini,
                         .label = "CG_THETA",
                         .missing = "CG_THETA GRIDDATA must be specified."},
                        {.keyword = "SGM", .real = &sgm, .label = "SGM"},
                        {.keyword = "SGS", .real = &sgs, .label = "SGS"}};
  // The package writes no heading of its own; a missing block or an unknown tag is reported
  // with the package's other input errors.
  npkg_read_griddata(tags, {.no_block_ends_run = false,
                            .heading = false,
                            .end_line = false,
                            .unknown = "Unknown GRIDDATA tag ' ",
                            .unknown_after = "'.",
                            .unknown_ends_run = false});
  // Positions 2 and 3 are SGM and SGS in the table above. If the rows were reordered without
  // changing these indices, the default loops would test the wrong tags and could overwrite values
  // the user gave.
  const bool seen_sgm = tags[2].read, seen_sgs = tags[3].read;
  const int nodes = *dis->nodes;
  if (!seen_sgm)
    for (int n = 1; n <= nodes; ++n) sgm(n) = 1.7;
  if (!seen_sgs)
    for (int n = 1; n <= nodes; ++n) sgs(n) = 2.0;
  bool sto_has_ss = false;
  // Runs over all cells without stopping, so every bad cell gets its own message. A CG_SKE_CR of 0
  // is accepted.
  for (int n = 1; n <= nodes; ++n) {
    if (cg_ske_cr(n) < 0.0) {
      sim_store_error("Coarse-grained material CG_SKE_CR (" + fmt_g0(cg_ske_cr(n)) + ") is less than zero in cell " +
                      cellid_text(n) + ".");
    }
    // Reads the SS array borrowed from the storage package, which must be attached before this
    // method runs. One flag is enough, because the error below is given once for the whole array
    // and not cell by cell.
    if (stoss(n) != 0.0) sto_has_ss = true;
    // Porosity 0 and 1 both pass the range test. Exactly 1 is refused only where a void ratio
    // theta / (1 - theta) is formed: 0.25 gives 0.333, while 1 would divide by zero.
    if (cg_thetaini(n) < 0.0 || cg_thetaini(n) > 1.0) {
      sim_store_error("Coarse-grained material THETA (" + fmt_g0(cg_thetaini(n)) +
                      ") is less than zero or greater than 1 in cell " + cellid_text(n) + ".");
    } else if (cg_thetaini(n) == 1.0 && forms_void_ratio()) {
      sim_store_error("Coarse-grained material THETA (1) must be less than 1 in cell " + cellid_text(n) +
                      " when void ratios are calculated (effective-stress formulation or "
                      "UPDATE_MATERIAL_PROPERTIES).");
    }
  }
  if (sto_has_ss) {
    // Taken before the next call stores its own error; read afterwards, the count could never be
    // 0.
    const bool alone = sim_count_errors() == 0;
    sim_store_error(
        "Specific storage values in the storage (STO) package must be zero in all active cells when "
        "using the " +
        trim(packName) + " package.");
    // The storage package's file holds the values: alone, it is the file named; beside errors of
    // this package's own input, both files are.
    sim_store_error_unit(*istounit, alone);
  }
}

// ---- PACKAGEDATA --------------------------------------------------------------------------

void GwfCsubType::csub_read_packagedata() {
  // Counts the rows seen for each interbed; the totals are judged after the block. With three
  // interbeds and rows 1, 1 and 3 the counts are 2, 0 and 1, so interbed 1 is reported as given
  // twice and interbed 2 as missing.
  const int nbeds = *ninterbeds;
  std::vector<int> count(static_cast<std::size_t>(nbeds), 0);
  int ndelay = 0;
  const std::string pn = trim(packName);
  if (parser.parser_open_block("PACKAGEDATA", true, true)) {
    unit_write(*iout, "");
    unit_write(*iout, " PROCESSING " + pn + " PACKAGEDATA");
    // The row's own number n, not its place in the block, is the index into the interbed arrays,
    // so rows may come in any order. The lambda only words the message for a number outside 1 to
    // NINTERBEDS.
    for (int n = 0; parser.parser_next_numbered_line(n, nbeds, [&](int bad) {
           return "Interbed number ( " + itoa(bad) + " ) must be greater than 0 and  less than or equal to " +
                  itoa(nbeds) + ".";
         });) {
      // The vector starts at 0 while the package arrays start at 1. Counting comes before the
      // other fields are read, so a row that fails further on is not reported as missing too.
      ++count[static_cast<std::size_t>(n - 1)];
      std::string cellid;
      parser.parser_get_cellid(*dis->ndim, cellid);
      const int node = dis->dis_noder_from_cellid(cellid, parser.parser_get_unit(), *iout);
      int nodeu = 0;
      if (node < 1) {
        sim_store_error("Invalid cellid for packagedata entry " + itoa(n) + ".");
      } else {
        nodeu = dis->nodeu_from_cellid(cellid, parser.parser_get_unit(), *iout, false, false);
      }
      // A cell that is not valid is stored as 0. The rest of the row is still read and checked,
      // and the delay-bed loop at the end of this method uses the 0 to pass over the interbed.
      nodelist(n) = std::max(node, 0);
      unodelist(n) = nodeu;
      // A row whose cell is not valid has no thickness to compare with.
      const double cell_thickness = node >= 1 ? dis->top(node) - dis->bot(node) : 0.0;

      std::string cdelay;
      parser.parser_get_string(cdelay, true);
      // The word is brought to seven characters, the length of NODELAY, and the padding is taken
      // off again so that the shorter DELAY compares equal.
      const std::string key = rtrim(fixed_len(cdelay, 7));
      if (key == "NODELAY") {
        idelay(n) = 0;
      } else if (key == "DELAY") {
        // Delay beds are numbered in the order their rows are read, and that number is the column
        // of the interbed in the DB arrays. Rows for interbed 5 (DELAY), 2 (NODELAY) and 1 (DELAY)
        // give IDELAY 1, 0 and 2 in that order.
        idelay(n) = ++ndelay;
      } else {
        sim_store_error("Invalid CDELAY  " + trim(cdelay) + " for packagedata entry " + itoa(n) + " .");
        continue;
      }
      const bool is_delay = idelay(n) > 0;
      pcs(n) = parser.parser_get_double();

      // The same field is a thickness or, with CELL_FRACTION, a fraction of the cell thickness.
      double v = parser.parser_get_double();
      if (*icellf == 0) {
        // A cell that is not valid has cell_thickness 0, and almost any thickness would then draw
        // a second, misleading error; hence the test on node.
        if (node >= 1 && (v < 0.0 || v > cell_thickness)) {
          sim_store_error("THICK (" + fmt_g0(v) + ") MUST BE greater than or equal to 0  and less than or equal to " +
                          "than " + fmt_g0(cell_thickness) + " for packagedata entry " + itoa(n) + ".");
        }
      } else {
        if (v <= 0.0 || v > 1.0) {
          sim_store_error("FRAC MUST BE greater than 0 and less than or equal to 1 for packagedata entry " + itoa(n) +
                          ".");
        }
        // From here on the value is a length in both cases: a fraction of 0.25 in a cell 20 thick
        // is kept as 5.
        v *= cell_thickness;
      }
      thickini(n) = v;
      // Without UPDATE_MATERIAL_PROPERTIES, THICK shares the storage of THICKINI and already holds
      // the value. THETA is handled the same way below.
      if (*iupdatematprop != 0) thick(n) = v;

      // Read for both kinds of interbed, since the fields are taken by position and skipping one
      // would shift those after it. A no-delay interbed then ignores the value and uses 1.
      const double r = parser.parser_get_double();
      if (!is_delay) {
        rnb(n) = 1.0;
      } else {
        if (r < 1.0) {
          sim_store_error("RNB (" + fmt_g0(r) + ") must be greater than or equal to 1 for packagedata entry " +
                          itoa(n) + ".");
        }
        rnb(n) = r;
      }

      ci(n) = parser.parser_get_double();
      if (ci(n) < 0.0) {
        sim_store_error("(SKV,CI) must be greater than or equal to 0 for packagedata entry " + itoa(n) + ".");
      }
      rci(n) = parser.parser_get_double();
      if (rci(n) < 0.0) {
        sim_store_error("(SKE,RCI) must be greater than or equal to 0 for packagedata entry " + itoa(n) + ".");
      }
      // The comparison is exact, because it asks whether the same number was given for both
      // coefficients. With 1.0e-5 twice, passing the preconsolidation stress makes no difference
      // to the storage and the interbed is marked elastic.
      ielastic(n) = ci(n) == rci(n) ? 1 : 0;

      const double t = parser.parser_get_double();
      thetaini(n) = t;
      if (*iupdatematprop != 0) theta(n) = t;
      // Unlike the coarse-grained porosity, 0 is refused here. Exactly 1 passes only when no void
      // ratio is formed.
      if (t <= 0.0 || t > 1.0) {
        sim_store_error("THETA must be greater than 0 and less than or equal to 1 for packagedata entry " + itoa(n) +
                        ".");
      } else if (t == 1.0 && forms_void_ratio()) {
        sim_store_error(
            "THETA must be less than 1 when void ratios are calculated (effective-stress formulation or "
            "UPDATE_MATERIAL_PROPERTIES) for packagedata entry " +
            itoa(n) + ".");
      }

      const double k = parser.parser_get_double();
      // KV and H0 are read from every row to keep the field positions, but only a delay interbed
      // needs a positive conductivity.
      if (is_delay && k <= 0.0) sim_store_error("KV must be greater than 0 for packagedata entry " + itoa(n) + ".");
      kv(n) = k;
      h0(n) = parser.parser_get_double();

      if (*inamedbound != 0) {
        std::string name;
        parser.parser_get_string(name, true);
        name = fixed_len(name, 40);
        if (is_blank(name)) {
          sim_store_error("BOUNDNAME must be specified for packagedata entry " + itoa(n) + ".");
        } else {
          boundname(n) = name;
        }
      }
    }
    unit_write(*iout, " END OF " + pn + " PACKAGEDATA");
  }

  // Printed before the row counts are judged, so the listing shows what was read even when the run
  // then ends on a missing or repeated interbed.
  if (*iprpak == 1) write_interbed_table();
  sim_store_line_count_errors(
      count, [](int n) { return "Information for interbed " + itoa(n) + " not specified in packagedata block."; },
      [](int n, int c) { return "Information specified " + itoa(c) + " times for interbed " + itoa(n) + "."; });
  *ndelaybeds = ndelay;
  // Without delay interbeds none of the DB arrays is created. Code that uses them must first make
  // sure that IDELAY of the interbed is greater than 0.
  if (ndelay == 0) return;

  // Without delay cells a delay bed has no extent: the arrays keep one cell so that nothing
  // divides by the count, and the run stops at the end of the phase.
  const bool cells_ok = *ndelaycells >= 1;
  if (!cells_ok) {
    sim_store_error("NDELAYCELLS (" + itoa(*ndelaycells) +
                    ") must be greater than 0 when delay interbeds are "
                    "simulated.");
  } else if (!*lhead_based && *ndelaycells % 2 == 0) {
    sim_store_error("NDELAYCELLS (" + itoa(*ndelaycells) +
                    ") must be an odd number when using the effective stress formulation.");
  }
  const int ndc = std::max(*ndelaycells, 1);
  // The cells of every delay interbed, before any of them is made.
  if (!mem_check_count("NDELAYCELLS x the delay interbeds", static_cast<long long>(ndc) * ndelay,
                       sizeof(int) + 12 * sizeof(double)))
    parser.parser_store_error_unit();
  const bool update = *iupdatematprop != 0;
  PackageArrays arrays{{idb_nconv_count, "IDB_NCONV_COUNT", 2},
                       {idbconvert, "IDBCONVERT", ndc, ndelay},
                       {dbdhmax, "DBDHMAX", ndelay},
                       {dbz, "DBZ", ndc, ndelay},
                       {dbrelz, "DBRELZ", ndc, ndelay},
                       {dbh, "DBH", ndc, ndelay},
                       {dbh0, "DBH0", ndc, ndelay},
                       {dbgeo, "DBGEO", ndc, ndelay},
                       {dbes, "DBES", ndc, ndelay},
                       {dbes0, "DBES0", ndc, ndelay},
                       {dbpcs, "DBPCS", ndc, ndelay},
                       {dbflowtop, "DBFLOWTOP", ndelay},
                       {dbflowbot, "DBFLOWBOT", ndelay},
                       {dbdzini, "DBDZINI", ndc, ndelay},
                       {dbthetaini, "DBTHETAINI", ndc, ndelay},
                       {dbcomp, "DBCOMP", ndc, ndelay},
                       {dbtcomp, "DBTCOMP", ndc, ndelay}};
  // With update, the current and start-of-step arrays get storage of their own; otherwise they are
  // attached to the initial arrays further down.
  add_property_pair(arrays, update, dbdz, dbdz0, "DBDZ", ndc, ndelay);
  add_property_pair(arrays, update, dbtheta, dbtheta0, "DBTHETA", ndc, ndelay);
  // These work arrays have one entry per delay cell and no bed index. All delay beds use them in
  // turn, so their contents hold for one bed at a time.
  arrays.insert(arrays.end(), {{dbal, "DBAL", ndc},
                               {dbad, "DBAD", ndc},
                               {dbau, "DBAU", ndc},
                               {dbrhs, "DBRHS", ndc},
                               {dbdh, "DBDH", ndc},
                               {dbaw, "DBAW", ndc}});
  npkg_add_arrays(arrays);
  // Has to follow npkg_add_arrays, because DBDZINI and DBTHETAINI must exist before other arrays
  // can share their storage.
  if (!update) {
    share_initial(dbdz, dbdz0, "DBDZ", memoryPath);
    share_initial(dbtheta, dbtheta0, "DBTHETA", memoryPath);
  }
  idb_nconv_count(1) = 0;
  idb_nconv_count(2) = 0;
  for (int n = 1; n <= nbeds; ++n) {
    // n is the interbed and d its column in the DB arrays; the two differ as soon as a no-delay
    // interbed exists or the rows are out of order.
    const int d = idelay(n);
    // Interbeds that no valid row set (or a bed named twice) are in error already.
    if (d < 1 || d > ndelay || nodelist(n) < 1) continue;
    for (int i = 1; i <= ndc; ++i) {
      // The thickness of one bed is split evenly: 1.9 over 19 delay cells gives 0.1 each. RNB does
      // not enter here.
      dbdzini(i, d) = cells_ok ? thickini(n) / *ndelaycells : 0.0;
      // The heads, like DBPCS below, start as the raw input, which may be absolute or relative to
      // the initial state. The first advance makes the final values of them.
      dbh(i, d) = h0(n);
      dbh0(i, d) = h0(n);
      dbthetaini(i, d) = thetaini(n);
      dbgeo(i, d) = dbes(i, d) = dbes0(i, d) = dbcomp(i, d) = dbtcomp(i, d) = 0.0;
      dbpcs(i, d) = pcs(n);
      idbconvert(i, d) = 0;
      // Without update these arrays are the initial arrays under another name and were filled
      // above.
      if (*iupdatematprop != 0) {
        dbdz(i, d) = dbdz0(i, d) = dbdzini(i, d);
        dbtheta(i, d) = dbtheta0(i, d) = theta(n);
      }
    }
    if (cells_ok) csub_delay_init_zcell(n);
  }
}

// The 11 columns are INTERBED, CELLID and the nine of the loop below; BOUNDNAME makes 12. Every
// row must add exactly as many terms, in the same order, so a new column needs a change in all
// three places.
void GwfCsubType::write_interbed_table() {
  const int ncol = *inamedbound != 0 ? 12 : 11;
  table_cr(inputtab, packName, trim(packName) + " PACKAGE INTERBED DATA");
  inputtab->table_df(*ninterbeds, ncol, *iout);
  inputtab->table_initialize_column("INTERBED", 10, 0);
  inputtab->table_initialize_column("CELLID", 20, 1);
  for (const char* h : {"CDELAY", "PCS", "THICK", "RNB", "SSV_CC", "SSV_CR", "THETA", "KV", "H0"})
    inputtab->table_initialize_column(h, 10, 1);
  if (*inamedbound != 0) inputtab->table_initialize_column("BOUNDNAME", 40, 0);
  for (int n = 1; n <= *ninterbeds; ++n) {
    inputtab->table_add_term(n);
    inputtab->table_add_term(cellid_text(nodelist(n)));
    inputtab->table_add_term(fixed_len(idelay(n) == 0 ? "NODELAY" : "DELAY", 10));
    inputtab->table_add_term(pcs(n));
    // Shows the length even when the input was a cell fraction.
    inputtab->table_add_term(thickini(n));
    inputtab->table_add_term(rnb(n));
    inputtab->table_add_term(ci(n));
    inputtab->table_add_term(rci(n));
    inputtab->table_add_term(thetaini(n));
    // A no-delay interbed fills both columns with dashes: its KV and H0 were read but are not
    // used, and leaving the terms out would shift the row.
    if (idelay(n) == 0) {
      inputtab->table_add_term("-");
      inputtab->table_add_term("-");
    } else {
      inputtab->table_add_term(kv(n));
      inputtab->table_add_term(h0(n));
    }
    if (*inamedbound != 0) inputtab->table_add_term(boundname(n));
  }
}

// ---- PERIOD -------------------------------------------------------------------------------

void GwfCsubType::csub_rp() {
  if (*inunit == 0) return;
  const int kper = npkg_kper();
  npkg_next_period_block(PeriodBlockSearch{true, false, false});
  // IONPER is the period of the block found last. When it differs from the current period nothing
  // is read, and NBOUND and the stress rows stay as they were: with blocks for periods 1 and 4,
  // periods 2 and 3 keep the rows of period 1.
  if (*ionper == kper) {
    read_period_block();
  } else {
    unit_write(*iout, " ");
    unit_write(*iout, " REUSING " + trim(filtyp) + "S FROM LAST STRESS PERIOD");
  }
  // Input errors are dealt with before the observation lists are prepared from the data.
  if (sim_count_errors() > 0) parser.parser_store_error_unit();
  csub_rp_obs();
}

void GwfCsubType::read_period_block() {
  const bool echo = *iprpak != 0;
  if (echo) {
    table_cr(inputtab, packName, "CSUB PACKAGE (" + trim(packName) + ") DATA FOR PERIOD " + fmt_i(npkg_kper(), 6));
    inputtab->table_df(1, 2, *iout, false, true, ' ', false);
    inputtab->table_initialize_column("CELLID", 20, 1);
    inputtab->table_initialize_column("SIG0", 15, 0);
  }
  // Comes before the first row, since the new rows replace the old list and may tie the same SIG0
  // entries to other time series.
  tsmanager->tsmgr_reset(packName);
  const int maxrows = std::max(*maxsig0, 0);
  int i = 0;
  while (parser.parser_next_line()) {
    ++i;
    // Tested before anything is stored, as the arrays have no room past the limit. With MAXSIG0 3
    // and five rows, the fourth stores the error and ends the loop with i at 4, and NBOUND becomes
    // 3.
    if (i > maxrows) {
      sim_store_error("The number of stress period entries (" + itoa(i) +
                      ") exceeds the maximum number of stress period entries (" + itoa(*maxsig0) + ").");
      break;
    }
    std::string cellid;
    parser.parser_get_cellid(*dis->ndim, cellid);
    cellid = fixed_len(cellid, 20);
    const int node = dis->dis_noder_from_cellid(cellid, parser.parser_get_unit(), *iout);
    if (node < 1) {
      sim_store_error("CELLID " + cellid + " is not in the active model domain.");
      // The rejected row keeps its number, so the next one goes into the following entry. The
      // stored error is picked up in csub_rp once the block is read.
      continue;
    }
    nodelistsig0(i) = node;
    // The field is taken as a word because it may be a number or the name of a time series. The
    // call gets the address of SIG0(i) and so fills the array entry directly, before the echo
    // below prints it.
    const std::string word = parser.parser_get_value_word();
    read_value_or_time_series_adv(word, i, 1, &sig0(i), packName, "BND", tsmanager.get(), *iprpak, "SIG0");
    if (echo) {
      inputtab->table_add_term(cellid_text(node));
      inputtab->table_add_term(sig0(i));
    }
  }
  // Rows past the limit are not kept; the run stops at the end of the phase.
  *nbound = std::min(i, maxrows);
  if (echo) inputtab->table_finalize();
}

}  // namespace qv
