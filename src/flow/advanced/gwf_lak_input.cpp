// The static blocks of a LAK6 file: OPTIONS, DIMENSIONS, PACKAGEDATA, CONNECTIONDATA, TABLES
// (with the TAB6 files they name) and OUTLETS, and the initial attributes they give (areas and
// saturated conductances of the connections). Errors of one block are stored together and the run stops
// after the block, naming the file being read.
#include <algorithm>

#include "discretization/dis_base.hpp"
#include "flow/advanced/gwf_adv_shared.hpp"
#include "flow/advanced/gwf_lak.hpp"
#include "timeseries/time_series_manager.hpp"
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

namespace {

// "n MUST BE > 0 and <= " with the limit in 6 columns after one blank.
std::string range_message(std::string_view what, int limit) {
  return std::string(what) + " MUST BE > 0 and <= " + " " + fmt_i(limit, 6);
}

// The connection types (ICTYPE) and outlet types (IOUTTYPE) by their codes.

}  // namespace

// Reads the counts, then drives the reading of the other static blocks. Each reader stops the run
// on stored errors before the next one starts, so a later reader can rely on the counts, offsets
// and connection types set before it.
void LakType::bnd_read_dimensions() {
  const std::string t = package_text();
  *nlakes = -1;
  *maxbound = -1;
  if (adv_open_data_block(*this, "DIMENSIONS", t + " DIMENSIONS", "REQUIRED DIMENSIONS BLOCK NOT FOUND.")) {
    const CountOption counts[] = {{"NLAKES", nlakes, "    NLAKES = ", 7},
                                  {"NOUTLETS", noutlets, "    NOUTLETS = ", 7},
                                  {"NTABLES", ntables, "    NTABLES = ", 7}};
    adv_read_counts(*this, counts, t + " DIMENSIONS",
                    [&t](const std::string& keyword) { return "UNKNOWN " + t + " DIMENSION: " + rtrim(keyword); });
  }
  // The count was preset to -1, so a missing NLAKES is caught here, while an explicit 0 is
  // accepted.
  if (*nlakes < 0) sim_store_error("NLAKES WAS NOT SPECIFIED OR WAS SPECIFIED INCORRECTLY.");
  // No table is read for a count below 0, as for 0; the count was meant to be 0 or more.
  if (*ntables < 0) {
    sim_store_warning(rtrim(t) + " file '" + trim(unit_file_name(*inunit)) + "': NTABLES " + itoa(*ntables) +
                      " is below 0 and is taken as 0 (no lake tables).");
  }
  // The lakes' and the outlets' arrays, before any of them is filled (IDXLAKECONN holds one
  // position more than the lakes).
  const long long lake_bytes = 8 * sizeof(int) + (39 + *naux) * sizeof(double) + 2 * sizeof(std::string);
  if (sim_count_errors() == 0) mem_check_count("NLAKES", *nlakes, lake_bytes, kLargestArray - 1);
  if (sim_count_errors() == 0) mem_check_count("NOUTLETS", *noutlets, 4 * sizeof(int) + 6 * sizeof(double));
  // Nothing is allocated until the counts have passed; the arrays below are sized directly from
  // them.
  if (sim_count_errors() > 0) parser.parser_store_error_unit();

  // This order matters: the lakes give maxbound and the connection offsets, the connections give
  // the types that decide how many columns a table has, and a table may then move the bottom of an
  // embedded lake.
  lak_read_lakes();
  lak_read_lake_connections();
  lak_read_tables();
  lak_read_outlets();
  bnd_define_listlabel();
  lak_setup_budobj();
  lak_setup_stage_table();
}

// ---- PACKAGEDATA ----------------------------------------------------------------------------

void LakType::lak_read_lakes() {
  // Allocates the lake arrays, reads one PACKAGEDATA line per lake in any order, and turns the
  // connection counts into offsets that the other loops over connections use.
  const std::string t = package_text();
  const int nl = *nlakes;
  // Work values start at 0 here; the stage solution sets them before it reads them.
  npkg_add_arrays({{nlakeconn, "NLAKECONN", nl}, {idxlakeconn, "IDXLAKECONN", nl + 1}, {ntabrow, "NTABROW", nl}});
  const std::pair<Array1<double>*, const char*> lake_input[] = {
      {&strt, "STRT"},     {&laketop, "LAKETOP"},      {&lakebot, "LAKEBOT"},         {&sareamax, "SAREAMAX"},
      {&stage, "STAGE"},   {&rainfall, "RAINFALL"},    {&evaporation, "EVAPORATION"}, {&runoff, "RUNOFF"},
      {&inflow, "INFLOW"}, {&withdrawal, "WITHDRAWAL"}};
  npkg_add_arrays(adv_arrays<double>(nl, lake_input));
  npkg_add_arrays(
      {{lauxvar, "LAUXVAR", *naux, nl}, {avail, "AVAIL", nl}, {lkgwsink, "LKGWSINK", nl}, {ncncvr, "NCNCVR", nl}});
  const std::pair<Array1<double>*, const char*> lake_work[] = {
      {&surfin, "SURFIN"},       {&surfout, "SURFOUT"}, {&surfout1, "SURFOUT1"}, {&precip, "PRECIP"},
      {&precip1, "PRECIP1"},     {&evap, "EVAP"},       {&evap1, "EVAP1"},       {&evapo, "EVAPO"},
      {&withr, "WITHR"},         {&withr1, "WITHR1"},   {&flwin, "FLWIN"},       {&flwiter, "FLWITER"},
      {&flwiter1, "FLWITER1"},   {&seep, "SEEP"},       {&seep1, "SEEP1"},       {&seep0, "SEEP0"},
      {&stageiter, "STAGEITER"}, {&chterm, "CHTERM"}};
  npkg_add_arrays(adv_arrays<double>(nl, lake_work));
  npkg_add_arrays({{iboundpak, "IBOUND", nl},
                   {xnewpak, "XNEWPAK", nl},
                   {xoldpak, "XOLDPAK", nl},
                   {iseepc, "ISEEPC", nl},
                   {idhc, "IDHC", nl}});
  const std::pair<Array1<double>*, const char*> lake_state[] = {
      {&en1, "EN1"}, {&en2, "EN2"}, {&r1, "R1"}, {&r2, "R2"}, {&dh0, "DH0"}, {&s0, "S0"}, {&qgwf0, "QGWF0"}};
  npkg_add_arrays(adv_arrays<double>(nl, lake_state));
  lakeboundname.assign(static_cast<std::size_t>(std::max(nl, 0)), std::string());
  lakestatus.assign(static_cast<std::size_t>(std::max(nl, 0)), "ACTIVE");
  for (int n = 1; n <= nl; ++n) {
    ntabrow(n) = 0;
    // Top and bottom start at opposite extremes so that the max and min taken over the connections
    // work from the first one. A top still at -1.0e20 after that marks a lake whose connections
    // gave none.
    laketop(n) = -1.0e20;
    lakebot(n) = 1.0e20;
    sareamax(n) = 0.0;
    iboundpak(n) = 1;
    // Placeholder until bnd_read_initial_attr puts the starting stage into xnewpak.
    xnewpak(n) = 1.0e20;
    xoldpak(n) = 1.0e20;
    rainfall(n) = evaporation(n) = runoff(n) = inflow(n) = withdrawal(n) = 0.0;
  }

  std::vector<int> nboundchk(static_cast<std::size_t>(std::max(nl, 0)), 0);
  long long s = 0;  // the lakes' connections, summed beyond the largest count
  if (adv_open_data_block(*this, "PACKAGEDATA", t + " PACKAGEDATA", "REQUIRED PACKAGEDATA BLOCK NOT FOUND.")) {
    std::vector<std::string> auxwords(static_cast<std::size_t>(*naux));
    for (int n = 0; parser.parser_next_numbered_line(n, nl, [&](int) { return range_message("lakeno", nl); });) {
      // Lines are counted per lake, so after the block a lake given twice and a lake left out are
      // both reported.
      nboundchk[static_cast<std::size_t>(n - 1)] += 1;
      strt(n) = parser.parser_get_double();
      const int k = parser.parser_get_integer();
      // The negative count is still stored and summed, but the stored error stops the run before
      // any offset is built from it.
      if (k < 0) sim_store_error("nlakeconn MUST BE >= 0 for lake  " + fmt_i(n, 6));
      nlakeconn(n) = k;
      s += k;
      // The auxiliary values stand before the boundname on the line, so they are taken as words
      // first and converted once the whole line has been read. Each word is cut to 50 characters.
      for (auto& w : auxwords) w = parser.parser_get_value_word().substr(0, 50);
      // The default name pads the lake number to nine digits: lake 12 becomes Lake000000012. A
      // nonblank boundname replaces it when names are in use.
      std::string name = "Lake" + std::string(9 - std::min<std::size_t>(9, itoa(n).size()), '0') + itoa(n);
      if (*inamedbound == 1) {
        std::string bname;
        parser.parser_get_string_caps(bname);
        bname = bname.substr(0, LENBOUNDNAME);
        if (!is_blank(bname)) name = bname;
      }
      lakeboundname[static_cast<std::size_t>(n - 1)] = name;
      for (int a = 1; a <= *naux; ++a) {
        read_value_or_time_series_adv(auxwords[static_cast<std::size_t>(a - 1)], n, a, &lauxvar(a, n), packName, "AUX",
                                      ts_manager.get(), *iprpak, auxname(a));
      }
    }
    sim_store_line_count_errors(
        nboundchk, [](int n) { return "NO DATA SPECIFIED FOR LAKE " + itoa(n); },
        [](int n, int c) { return "DATA FOR LAKE " + itoa(n) + " SPECIFIED " + itoa(c) + " TIMES"; });
    unit_write(*iout, " END OF " + t + " PACKAGEDATA");
  }
  // The connections' own arrays and their entries in the package's list; IDXLAKECONN counts up
  // to one past the last connection.
  const long long conn_bytes = 5 * sizeof(int) + (10 + *ncolbnd + *naux + 3) * sizeof(double);
  // The total is checked as a long long before it is narrowed to the int maxbound; the limit is
  // one less than the largest array because idxlakeconn counts one past the last connection.
  if (sim_count_errors() == 0) mem_check_count("The sum of nlakeconn over all lakes", s, conn_bytes, kLargestArray - 1);
  if (sim_count_errors() > 0) parser.parser_store_error_unit();

  *maxbound = static_cast<int>(s);
  unit_write(*iout, "");
  unit_write(*iout, "");
  unit_write(*iout, "    MAXBOUND = " + fmt_i(*maxbound, 7));
  idxlakeconn(1) = 1;
  // Lake n owns connections idxlakeconn(n) up to, but not including, idxlakeconn(n + 1). Counts of
  // 3, 0 and 2 give offsets 1, 4, 4, 6, so the second lake has an empty range and loops over it do
  // nothing.
  for (int n = 1; n <= nl; ++n) idxlakeconn(n + 1) = idxlakeconn(n) + nlakeconn(n);
}

// ---- CONNECTIONDATA -------------------------------------------------------------------------

void LakType::lak_read_lake_connections() {
  // Reads the connection lines first and derives elevations from the grid afterwards. The stop
  // between the two stages keeps invalid cell numbers out of the grid lookups.
  const std::string t = package_text();
  const int nl = *nlakes;
  const int mb = *maxbound;
  if (!parser.parser_open_block("CONNECTIONDATA", true, true)) {
    parser.parser_store_missing_block("REQUIRED CONNECTIONDATA BLOCK NOT FOUND.");
    parser.parser_store_error_unit();
  }
  npkg_add_arrays({{imap, "IMAP", mb}, {cellid, "CELLID", mb}, {nodesontop, "NODESONTOP", mb}, {ictype, "ICTYPE", mb}});
  const std::pair<Array1<double>*, const char*> conn_reals[] = {
      {&bedleak, "BEDLEAK"},     {&belev, "BELEV"},      {&telev, "TELEV"}, {&connlength, "CONNLENGTH"},
      {&connwidth, "CONNWIDTH"}, {&sarea, "SAREA"},      {&warea, "WAREA"}, {&satcond, "SATCOND"},
      {&simcond, "SIMCOND"},     {&simlakgw, "SIMLAKGW"}};
  npkg_add_arrays(adv_arrays<double>(mb, conn_reals));

  // One counter per connection, not per lake, because each connection needs exactly one line.
  std::vector<int> nboundchk(static_cast<std::size_t>(mb), 0);
  unit_write(*iout, "");
  unit_write(*iout, " PROCESSING " + t + " LAKE_CONNECTIONS");
  for (int n = 0; parser.parser_next_numbered_line(n, nl, [&](int) { return range_message("lakeno", nl); });) {
    const int c = parser.parser_get_integer();
    // An index outside the lake's own range would land in another lake's connections, so the line
    // is dropped before anything is stored.
    if (c < 1 || c > nlakeconn(n)) {
      sim_store_error("iconn FOR LAKE  " + fmt_i(n, 4) + " " + range_message("", nlakeconn(n)).substr(1));
      continue;
    }
    // Position in the package-wide list: for a lake whose offset is 4, its connection 2 is stored
    // at 4 + 2 - 1 = 5. The lines may therefore come in any order.
    const int j = idxlakeconn(n) + c - 1;
    imap(j) = n;
    nboundchk[static_cast<std::size_t>(j - 1)] += 1;
    std::string cid;
    parser.parser_get_cellid(*dis->ndim, cid);
    const int node = dis->dis_noder_from_cellid(cid, parser.parser_get_unit(), *iout);
    // Reading goes on so that the rest of the block is checked too; the invalid node is stored,
    // but the stop after the block comes before its first use as an index.
    if (node < 1) sim_store_error("INVALID cellid FOR LAKE  " + fmt_i(n, 4) + " connection " + fmt_i(c, 4));
    cellid(j) = node;
    nodesontop(j) = node;
    std::string word;
    parser.parser_get_string_caps(word);
    // The numeric order of the codes matters: tests elsewhere use ictype >= 2 for both embedded
    // types and ictype <= 1 for the two that take their area from the cell geometry.
    const FlagOption ctypes[] = {{"VERTICAL", &ictype(j), 0, {}},
                                 {"HORIZONTAL", &ictype(j), 1, {}},
                                 {"EMBEDDEDH", &ictype(j), 2, {}},
                                 {"EMBEDDEDV", &ictype(j), 3, {}}};
    if (!parser.parser_flag_keyword(word, ctypes, *iout)) {
      sim_store_error("UNKNOWN ctype FOR LAKE  " + fmt_i(n, 4) + " connection " + fmt_i(c, 4) + " (" + rtrim(word) +
                      ")");
      sim_store_error(names_note("CONNECTION TYPES OF A LAKE", keywords_of(ctypes)));
    }
    parser.parser_get_string_caps(word);
    if (word == "NONE") {
      // -1 marks a connection without a lakebed and is tested as bedleak < 0 later. A negative
      // number in the input is therefore an error, while 0 is a valid leakance that lets no water
      // through.
      bedleak(j) = -1.0;
    } else {
      double v = 0.0;
      if (!io_convert_real(word, v)) {
        sim_store_error("bedleak FOR LAKE  " + fmt_i(n, 4) + " connection " + fmt_i(c, 4) +
                        " MUST BE A NUMBER OR NONE (" + rtrim(word) + ")");
      } else {
        bedleak(j) = v;
        if (v < 0.0) sim_store_error("bedleak FOR LAKE  " + fmt_i(n, 4) + " MUST BE >= 0");
      }
    }
    belev(j) = parser.parser_get_double();
    telev(j) = parser.parser_get_double();
    double r = parser.parser_get_double();
    if (r < 0.0) {
      // A vertical connection computes its length as half the cell thickness, so a negative value
      // there is harmless and becomes 0. The other types use connlength as given.
      if (ictype(j) >= 1) {
        sim_store_error("connection length (connlength) FOR LAKE  " + fmt_i(n, 4) + "  HORIZONTAL CONNECTION  " +
                        fmt_i(c, 4) + " MUST BE >= 0");
      } else {
        r = 0.0;
      }
    }
    connlength(j) = r;
    double w = parser.parser_get_double();
    if (w < 0.0) {
      // The width enters only the area of a horizontal connection; for the other types a negative
      // value is reset to 0.
      if (ictype(j) == 1) {
        sim_store_error("cell width (connwidth) FOR LAKE  " + fmt_i(n, 4) + "  HORIZONTAL CONNECTION  " + fmt_i(c, 4) +
                        " MUST BE >= 0");
      } else {
        w = 0.0;
      }
    }
    connwidth(j) = w;
  }
  unit_write(*iout, " END OF " + t + " CONNECTIONDATA");
  if (sim_count_errors() > 0) parser.parser_store_error_unit();

  // One embedded connection per lake.
  for (int n = 1; n <= nl; ++n) {
    // Counted over the lake's whole range, so each embedded connection after the first produces
    // its own error. The table reader and the coincidence check below look at the lake's first
    // connection only.
    int nembed = 0;
    for (int j = idxlakeconn(n); j < idxlakeconn(n + 1); ++j) {
      if (ictype(j) < 2) continue;
      ++nembed;
      if (nembed > 1) {
        sim_store_error("nlakeconn FOR LAKE " + fmt_i(n, 4) + " EMBEDDED CONNECTION " + fmt_i(nembed, 4) +
                        "  EXCEEDS 1.");
      }
    }
  }
  // An embedded lake's cell carries no VERTICAL connection of another lake.
  for (int i = 1; i <= nl; ++i) {
    if (nlakeconn(i) < 1 || ictype(idxlakeconn(i)) < 2) continue;
    const int node = cellid(idxlakeconn(i));
    // The comparison covers the VERTICAL connections of the other lakes; the lake's own
    // connections are skipped.
    for (int jl = 1; jl <= nl; ++jl) {
      if (jl == i) continue;
      for (int j = idxlakeconn(jl); j < idxlakeconn(jl + 1); ++j) {
        if (ictype(j) == 0 && cellid(j) == node) {
          sim_store_error("EMBEDDED LAKE " + fmt_i(i, 4) + " CANNOT COINCIDE WITH VERTICAL CONNECTION " +
                          fmt_i(j - idxlakeconn(jl) + 1, 4) + " IN LAKE " + fmt_i(jl, 4) + " .");
        }
      }
    }
  }
  // Elevations from the grid, the lake's top and bottom.
  for (int l = 1; l <= nl; ++l) {
    for (int j = idxlakeconn(l); j < idxlakeconn(l + 1); ++j) {
      const int c = j - idxlakeconn(l) + 1;
      // A count of 0 skips the connection, since its cellid was never filled; a count above 1
      // still goes through the elevations and is reported at the end of the pass.
      const int cnt = nboundchk[static_cast<std::size_t>(j - 1)];
      // A connection without its line has no cell to take elevations from.
      if (cnt == 0) {
        sim_store_error("NO DATA SPECIFIED FOR LAKE " + itoa(l) + " CONNECTION " + itoa(c));
        continue;
      }
      const int node = cellid(j);
      const double top = dis->top(node);
      const double bot = dis->bot(node);
      if (ictype(j) == 0) {
        // The lake bottom lies on the cell top, and SURFDEP is the depth over which the connection
        // fills up. A cell top of 50 with SURFDEP 0.2 gives belev 50 and telev 50.2.
        telev(j) = top + *surfdep;
        belev(j) = top;
        lakebot(l) = std::min(lakebot(l), top);
      } else if (ictype(j) == 1) {
        // Equal elevations in the input, such as 0 and 0, ask for the full height of the cell.
        // Because the cell values are then copied, the exact comparisons with top and bottom in
        // bnd_read_initial_attr hold.
        if (belev(j) == telev(j)) {
          telev(j) = top;
          belev(j) = bot;
        } else {
          const std::string where = fmt_i(l, 4) + "  HORIZONTAL CONNECTION  " + fmt_i(c, 4) + " ";
          // One chain, so a connection gets at most one of these errors, with reversed elevations
          // tested first.
          if (belev(j) > telev(j)) {
            sim_store_error("telev FOR LAKE  " + where + "MUST BE >= belev");
          } else if (belev(j) < bot) {
            sim_store_error("belev FOR LAKE  " + where + "MUST BE >= cell bottom ( " + fmt_g_frac(bot, 15, 6) + " )");
          } else if (telev(j) > top) {
            sim_store_error("telev FOR LAKE  " + where + "MUST BE <= cell top ( " + fmt_g_frac(top, 15, 6) + " )");
          }
        }
        laketop(l) = std::max(laketop(l), telev(j));
        lakebot(l) = std::min(lakebot(l), belev(j));
      } else {
        // An embedded connection ignores the elevations on its line and spans the cell. The bottom
        // set here is provisional: a lake table can raise both lakebot and belev to the stage
        // where the lake starts to hold water.
        telev(j) = top;
        belev(j) = bot;
        lakebot(l) = bot;
      }
      if (cnt > 1)
        sim_store_error("DATA FOR LAKE " + itoa(l) + " CONNECTION " + itoa(c) + " SPECIFIED " + itoa(cnt) + " TIMES");
    }
    // Without a horizontal connection nothing sets a top, but the search in lak_vol2stage and the
    // listing tables need a finite range. A lake over cell tops 50 and 48 gets bottom 48 and top
    // 148. A table read later may move lakebot, while laketop stays as set here.
    if (laketop(l) == -1.0e20) laketop(l) = lakebot(l) + 100.0;
  }
  if (sim_count_errors() > 0) parser.parser_store_error_unit();
}

// ---- TABLES and TAB6 files ------------------------------------------------------------------

void LakType::lak_read_tables() {
  // The tables are gathered in one temporary entry per lake and passed on to the package arrays
  // only after all files have been read without an error. With no tables the TABLES block is not
  // looked for.
  if (*ntables <= 0) return;
  const std::string t = package_text();
  const int nl = *nlakes;
  std::vector<int> nboundchk(static_cast<std::size_t>(nl), 0);
  std::vector<LakeStageTableType> laketables(static_cast<std::size_t>(nl));
  if (adv_open_data_block(*this, "TABLES", t + " LAKE_TABLES", "REQUIRED TABLES BLOCK NOT FOUND.")) {
    int ntab = 0;
    for (int n = 0; parser.parser_next_numbered_line(n, nl, [&](int) { return range_message("lakeno", nl); });) {
      nboundchk[static_cast<std::size_t>(n - 1)] += 1;
      std::string keyword;
      parser.parser_get_string_caps(keyword);
      // Counts the lines, including those rejected below, so a faulty line does not also show up
      // as a missing table.
      ++ntab;
      if (keyword == "TAB6") {
        std::string fname;
        if (!parser.parser_get_file_after("FILEIN", fname)) {
          sim_store_error("TAB6 keyword must be followed by \"FILEIN\" then by filename.");
          continue;
        }
        // A second table of a lake is reported after the block and not read.
        if (nboundchk[static_cast<std::size_t>(n - 1)] > 1) continue;
        lak_read_table_file(n, fname, laketables[static_cast<std::size_t>(n - 1)]);
      } else {
        sim_store_error("LAKE TABLE ENTRY for LAKE  " + fmt_i(n, 4) + " MUST INCLUDE TAB6 KEYWORD");
      }
    }
    unit_write(*iout, " END OF " + t + " LAKE_TABLES");
    // Only a shortage is reported here; a lake named twice is found by its own counter below.
    if (ntab < *ntables) {
      sim_store_error("TABLE DATA ARE SPECIFIED " + itoa(ntab) + " TIMES BUT NTABLES IS SET TO " + itoa(*ntables));
    }
    for (int i = 1; i <= nl; ++i) {
      const int c = nboundchk[static_cast<std::size_t>(i - 1)];
      // The repeat is reported when a table was really read for the lake, that is when ntabrow is
      // set.
      if (ntabrow(i) > 0 && c > 1) {
        sim_store_error("TABLE DATA FOR LAKE " + itoa(i) + " SPECIFIED " + itoa(c) + " TIMES");
      }
    }
  }
  if (sim_count_errors() > 0) parser.parser_store_error_unit();
  lak_allocate_table_arrays(laketables);
}

// Reads one table with a parser of its own, so the errors found here are reported against the
// table file and not the package file. The connections must have been read, because the lake's
// type sets the number of columns and the scan for the bottom overwrites belev.
void LakType::lak_read_table_file(int n, const std::string& filename, LakeStageTableType& laketable) {
  const std::string t = package_text();
  // The count is tested first: for a lake without connections, idxlakeconn(n) is the position of
  // the next lake's first connection or one past the end.
  const bool embedded = nlakeconn(n) > 0 && ictype(idxlakeconn(n)) >= 2;
  const bool echo = *iprpak != 0;
  int unit = 0;
  io_open_file(unit, *iout, filename, "LAKE TABLE");
  BlockParserType tp;
  tp.parser_initialize(unit, *iout);
  int nrow = 0, ncol = 0;
  if (!tp.parser_open_block("DIMENSIONS", true, true)) {
    tp.parser_store_missing_block("REQUIRED DIMENSIONS BLOCK NOT FOUND.");
  } else {
    if (echo) {
      unit_write(*iout, "");
      unit_write(*iout, " PROCESSING " + t + " DIMENSIONS");
    }
    std::string keyword;
    while (tp.parser_next_keyword(keyword)) {
      if (keyword == "NROW") {
        nrow = tp.parser_get_integer();
        if (nrow < 1) sim_store_error("LAKE TABLE NROW MUST BE > 0");
      } else if (keyword == "NCOL") {
        ncol = tp.parser_get_integer();
        // An embedded lake needs a fourth column, the exchange area, because its connection has no
        // cell face to take it from. A larger NCOL is accepted, and the extra columns are not
        // read.
        const int m = embedded ? 4 : 3;
        if (ncol < m) sim_store_error("LAKE TABLE NCOL MUST BE >=  " + itoa(m));
      } else {
        sim_store_error("UNKNOWN " + t + " DIMENSIONS KEYWORD: " + rtrim(keyword));
        tp.parser_store_keywords_note({"NROW", "NCOL"});
      }
    }
    if (echo) unit_write(*iout, " END OF " + t + " DIMENSIONS");
  }
  // This also catches a file without a DIMENSIONS block, as nrow and ncol keep their starting
  // value of 0.
  if (nrow < 1) sim_store_error("NROW NOT SPECIFIED IN THE LAKE TABLE DIMENSIONS BLOCK");
  if (ncol < 1) sim_store_error("NCOL NOT SPECIFIED IN THE LAKE TABLE DIMENSIONS BLOCK");

  if (nrow > 0 && ncol > 0) {
    // The rows are held here, then with those of every table in the package's table arrays
    // (TABSTAGE, TABVOLUME, TABSAREA, TABWAREA): the table, and the tables so far with it, are
    // refused as a whole before any of it is made, naming this file.
    const long long row_bytes = static_cast<long long>((embedded ? 4 : 3) + 4) * static_cast<long long>(sizeof(double));
    // Adds the rows of the tables already accepted for other lakes, so a file that fits by itself
    // is still refused when the total does not.
    long long rows = nrow;
    for (int i = 1; i <= *nlakes; ++i)
      if (i != n) rows += ntabrow(i);
    if (!mem_check_count("NROW", nrow, row_bytes) ||
        !mem_check_count("The sum of NROW over all lake tables", rows, row_bytes, kLargestArray - 1))
      tp.parser_store_error_unit();
    // From here on the geometry methods look the lake up in its table rather than summing over its
    // connections, and later table files count these rows in their total.
    ntabrow(n) = nrow;
    const auto nr = static_cast<std::size_t>(nrow);
    laketable.tabstage.assign(nr, 0.0);
    laketable.tabvolume.assign(nr, 0.0);
    laketable.tabsarea.assign(nr, 0.0);
    if (embedded) laketable.tabwarea.assign(nr, 0.0);
    int nread = 0;
    if (!tp.parser_open_block("TABLE", true, true)) {
      tp.parser_store_missing_block("REQUIRED TABLE BLOCK NOT FOUND.");
    } else {
      if (echo) {
        unit_write(*iout, "");
        unit_write(*iout, " PROCESSING " + t + " TABLE");
      }
      while (tp.parser_next_line()) {
        ++nread;
        // Rows beyond NROW are counted but not stored. With NROW 5 and 7 rows in the file, the
        // arrays stay within bounds and the message still gives 7.
        if (nread > nrow) continue;
        const auto r = static_cast<std::size_t>(nread - 1);
        laketable.tabstage[r] = tp.parser_get_double();
        laketable.tabvolume[r] = tp.parser_get_double();
        laketable.tabsarea[r] = tp.parser_get_double();
        if (embedded) laketable.tabwarea[r] = tp.parser_get_double();
      }
      if (echo) unit_write(*iout, " END OF " + t + " TABLE");
      if (nread != nrow) {
        sim_store_error("NROW SET TO " + itoa(nrow) + " BUT " + itoa(nread) + " ROWS WERE READ");
      }
    }
    // Only the rows read are checked.
    const int nchk = std::min(nread, nrow);
    if (embedded && nchk > 0) {
      // The lake's bottom is the last stage before the first row holding water; the scan stays
      // within the table, and a table that never holds water has no bottom.
      int r = 0;
      // A row holds water only if volume, surface area and exchange area are all positive. With
      // stages 10, 11, 12 and all three values 0 in the first row and positive after it, the
      // bottom becomes 10. If the first row already holds water, the loop does not run and the
      // cell bottom from the connection stays.
      while (r < nchk && laketable.tabvolume[static_cast<std::size_t>(r)] *
                                 laketable.tabsarea[static_cast<std::size_t>(r)] *
                                 laketable.tabwarea[static_cast<std::size_t>(r)] <=
                             0.0) {
        lakebot(n) = laketable.tabstage[static_cast<std::size_t>(r)];
        // belev has to follow lakebot, since the exchange floors both stage and head at belev.
        belev(idxlakeconn(n)) = lakebot(n);
        ++r;
      }
      if (r == nchk) {
        sim_store_error("LAKE TABLE FOR LAKE " + itoa(n) +
                        " HAS NO ROW WITH A POSITIVE VOLUME, SURFACE AREA AND EXCHANGE AREA");
      }
      // The areas may not decrease from row to row, so the last row has the largest one.
      sareamax(n) = laketable.tabsarea[nr - 1];
    }
    auto order_error = [n](std::string_view what, int r, double v, double vprev, std::string_view rule) {
      sim_store_error("TABLE " + std::string(what) + " ENTRY " + fmt_i(r, 4) + " ( " + fmt_g_frac(v, 15, 6) +
                      " ) FOR LAKE  " + fmt_i(n, 6) + " MUST BE GREATER THAN " + std::string(rule) + " ENTRY " +
                      fmt_i(r - 1, 4) + " ( " + fmt_g_frac(vprev, 15, 6) + " )");
    };
    // Stage and volume must rise strictly, while the two areas may repeat. Rising stages give each
    // interpolation segment a nonzero width, and rising volumes give each volume within the table
    // a single stage. Rows are numbered from 1 in the messages and from 0 in the vectors.
    for (int r = 2; r <= nchk; ++r) {
      const auto i = static_cast<std::size_t>(r - 1);
      if (laketable.tabstage[i] <= laketable.tabstage[i - 1]) {
        order_error("STAGE", r, laketable.tabstage[i], laketable.tabstage[i - 1], "THE PREVIOUS STAGE");
      }
      if (laketable.tabvolume[i] <= laketable.tabvolume[i - 1]) {
        order_error("VOLUME", r, laketable.tabvolume[i], laketable.tabvolume[i - 1], "THE PREVIOUS VOLUME");
      }
      if (laketable.tabsarea[i] < laketable.tabsarea[i - 1]) {
        order_error("SURFACE AREA", r, laketable.tabsarea[i], laketable.tabsarea[i - 1],
                    "OR EQUAL TO THE PREVIOUS SURFACE AREA");
      }
      if (embedded && laketable.tabwarea[i] < laketable.tabwarea[i - 1]) {
        order_error("EXCHANGE AREA", r, laketable.tabwarea[i], laketable.tabwarea[i - 1],
                    "OR EQUAL TO THE PREVIOUS EXCHANGE AREA");
      }
    }
  }
  // All checks of the file come before this stop, so a single run lists every problem found in it.
  if (sim_count_errors() > 0) tp.parser_store_error_unit();
  tp.parser_clear();
}

// ---- OUTLETS --------------------------------------------------------------------------------

void LakType::lak_read_outlets() {
  // Reads one line per outlet. The block may be absent when NOUTLETS is 0, and its presence is
  // then an error; the outlet arrays are made only when there is at least one outlet.
  const std::string t = package_text();
  const int nl = *nlakes;
  const int no = *noutlets;
  if (!parser.parser_open_block("OUTLETS", true, false)) {
    if (no > 0) {
      parser.parser_store_missing_block("REQUIRED OUTLETS BLOCK NOT FOUND.");
    }
  } else if (no < 1) {
    sim_store_error("AN OUTLETS BLOCK SHOULD NOT BE SPECIFIED IF NOUTLETS IS NOT SPECIFIED OR IS SPECIFIED TO BE 0.");
  } else {
    npkg_add_arrays({{lakein, "LAKEIN", no},
                     {lakeout, "LAKEOUT", no},
                     {iouttype, "IOUTTYPE", no},
                     {outrate, "OUTRATE", no},
                     {outinvert, "OUTINVERT", no},
                     {outwidth, "OUTWIDTH", no},
                     {outrough, "OUTROUGH", no},
                     {outslope, "OUTSLOPE", no},
                     {simoutrate, "SIMOUTRATE", no}});
    std::vector<int> nboundchk(static_cast<std::size_t>(no), 0);
    unit_write(*iout, "");
    unit_write(*iout, " PROCESSING " + t + " OUTLETS");
    for (int k = 0; parser.parser_next_numbered_line(k, no, [&](int) { return range_message("outletno", no); });) {
      // Counted before the checks, so a line rejected below is not reported again as missing data
      // for its outlet.
      nboundchk[static_cast<std::size_t>(k - 1)] += 1;
      const int i = parser.parser_get_integer();
      if (i < 1 || i > nl) {
        sim_store_error("lakein FOR OUTLET  " + fmt_i(k, 4) + " " + range_message("", nl).substr(1));
        continue;
      }
      lakein(k) = i;
      const int o = parser.parser_get_integer();
      // 0 is allowed here, unlike for lakein: lakes are numbered from 1, so it means that no lake
      // receives the water.
      if (o < 0 || o > nl) {
        sim_store_error("lakeout FOR OUTLET  " + fmt_i(k, 4) + " MUST BE >= 0 and <=  " + fmt_i(nl, 6));
        continue;
      }
      // An outlet takes water out of its lake: into the same lake it would be counted both out
      // and in and never settle.
      if (o == i) {
        sim_store_error("lakeout FOR OUTLET  " + fmt_i(k, 4) + " CANNOT BE ITS lakein (LAKE " + itoa(i) + ")");
        continue;
      }
      lakeout(k) = o;
      std::string word;
      parser.parser_get_string_caps(word);
      // The keyword is stored as code 0, 1 or 2 in the outlet's own element.
      const FlagOption couttypes[] = {
          {"SPECIFIED", &iouttype(k), 0, {}}, {"MANNING", &iouttype(k), 1, {}}, {"WEIR", &iouttype(k), 2, {}}};
      if (!parser.parser_flag_keyword(word, couttypes, *iout)) {
        sim_store_error("UNKNOWN couttype FOR OUTLET  " + fmt_i(k, 4) + " (" + rtrim(word) + ")");
        sim_store_error(names_note("OUTLET TYPES", keywords_of(couttypes)));
        continue;
      }
      const std::pair<Array1<double>*, const char*> cols[] = {
          {&outinvert, "INVERT"}, {&outwidth, "WIDTH"}, {&outrough, "ROUGH"}, {&outslope, "SLOPE"}};
      // The loop follows the column order on the line: invert, width, roughness, slope. Each value
      // is read through the address of its array element with its label.
      for (const auto& [a, label] : cols) {
        adv_read_row_value(*this, &(*a)(k), k, 1, "BND", label);
      }
      // This check comes last, once the outlet type and the width are both known.
      lak_check_outlet_width(k);
    }
    unit_write(*iout, " END OF " + t + " OUTLETS");
    sim_store_line_count_errors(
        nboundchk, [](int k) { return "NO DATA SPECIFIED FOR OUTLET " + itoa(k); },
        [](int k, int c) { return "DATA FOR OUTLET " + itoa(k) + " SPECIFIED " + itoa(c) + " TIMES"; });
  }
  if (sim_count_errors() > 0) parser.parser_store_error_unit();
}

// ---- OPTIONS, allocate and read ------------------------------------------------------------

void LakType::bnd_options(const std::string& option, bool& found) {
  // Found is assumed and withdrawn only in the last branch, so each new option needs nothing more
  // than its own branch before it. The empty mover branch is intended: bnd_mover_option has done
  // the work by the time it returns true.
  found = true;
  if (option == "PRINT_STAGE") {
    *iprhed = 1;
    unit_write(*iout, "    " + package_text() + " STAGES WILL BE PRINTED TO LISTING FILE.");
  } else if (option == "STAGE") {
    parser.parser_open_fileout(*iout, *istageout, true, "LAK  " + option,
                               "OPTIONAL " + option + " KEYWORD MUST BE FOLLOWED BY FILEOUT");
  } else if (option == "BUDGET") {
    parser.parser_open_fileout(*iout, *ibudgetout, true, "LAK  " + option,
                               "OPTIONAL " + option + " KEYWORD MUST BE FOLLOWED BY FILEOUT");
  } else if (option == "PACKAGE_CONVERGENCE") {
    parser.parser_open_fileout(*iout, *ipakcsv, false, "LAK  " + option,
                               "OPTIONAL " + option + " KEYWORD MUST BE FOLLOWED BY FILEOUT");
  } else if (bnd_mover_option(option)) {
  } else if (option == "LENGTH_CONVERSION" || option == "TIME_CONVERSION") {
    // A factor of 0 stops every outlet, a negative one makes a weir's discharge undefined and
    // turns a Manning outlet's outflow into inflow: only a positive factor is accepted.
    const bool length = option == "LENGTH_CONVERSION";
    const double v = parser.parser_get_double();
    // The factor is left unchanged when the value is refused; the stored error reports it instead.
    if (v <= 0.0) {
      sim_store_error(option + " MUST BE GREATER THAN 0 (" + trim(fmt_g_frac(v, 15, 7)) + " SPECIFIED).");
    } else {
      *(length ? convlength : convtime) = v;
    }
    unit_write(*iout, std::string("    ") + (length ? "LENGTH" : "TIME") + " CONVERSION VALUE (" +
                          fmt_g_frac(v, 15, 7) + ") SPECIFIED.");
  } else if (option == "SURFDEP") {
    *surfdep = std::max(0.0, parser.parser_get_double());
    // A negative SURFDEP has been raised to 0, and the line shows the value kept. With 0, vertical
    // connections have no thickness and lak_calc_conn_conductance gives them a factor of 1.
    unit_write(*iout, "    LAKE SURFDEP VALUE (" + fmt_g_frac(*surfdep, 15, 7) + ") SPECIFIED.");
  } else if (option == "DEV_GROUNDWATER_HEAD_CONDUCTANCE" || option == "DEV_MAXIMUM_OUTLET_DEPTH" ||
             option == "DEV_NO_FINAL_CHECK" || option == "DEV_NO_FINAL_RESIDUAL_CHECK" ||
             option == "DEV_MAXIMUM_PERCENT_DIFFERENCE") {
    // These names are recognized only to be refused, with the valid option words passed along for
    // the message.
    parser.parser_store_invalid_keyword(bnd_option_keywords());
  } else {
    found = false;
  }
}

// Must be kept in step with bnd_options: an option added there needs its word here too. The
// refused DEV_ names are left out.
std::vector<std::string> LakType::bnd_option_words() const {
  return {"PRINT_STAGE",       "STAGE",           "BUDGET", "PACKAGE_CONVERGENCE", "MOVER",
          "LENGTH_CONVERSION", "TIME_CONVERSION", "SURFDEP"};
}

// The package arrays must exist before bnd_read_initial_attr fills the connection names, and
// iboundpak must hold its starting status before the mover buffers are tied to it.
void LakType::bnd_ar() {
  obs->obs_ar();
  lak_allocate_arrays();
  bnd_read_initial_attr();
  if (*imover != 0) {
    mover_buffers = std::make_unique<PackageMoverType>();
    mover_buffers->pakmvr_ar(*noutlets, *nlakes, memoryPath);
    mover_buffers->pakmvr_set_receiver_status(iboundpak, "IBOUND", memoryPath);
    // Each outlet reports under the lake it drains, known from here on: the water mover reads
    // its lines before the first stress period and tells an outlet from its own lake by this.
    for (int k = 1; k <= *noutlets; ++k) mover_buffers->iprmap(k) = lakein(k);
  }
}

// ---- initial attributes ---------------------------------------------------------------------

void LakType::bnd_read_initial_attr() {
  // Sets the starting stage, status and names of each lake, then the areas and the saturated
  // conductance of each connection. Lakebed and aquifer act as two resistances in series, and both
  // are kept so that the listing can show them separately.
  const int nl = *nlakes;
  for (int n = 1; n <= nl; ++n) {
    // xnewpak gets the full-precision starting stage; the stage array gets the rounded one below.
    xnewpak(n) = strt(n);
    // The stage starts as the starting stage written with 7 significant digits.
    read_value_or_time_series_adv(fmt_g_frac(strt(n), 15, 7), n, 1, &stage(n), packName, "BND", ts_manager.get(),
                                  *iprpak, "STAGE");
    const std::string& st = lakestatus[static_cast<std::size_t>(n - 1)];
    // CONSTANT gives -1, INACTIVE 0, and every other status 1. lak_read_lakes starts each lake as
    // ACTIVE.
    iboundpak(n) = st == "CONSTANT" ? -1 : st == "INACTIVE" ? 0 : 1;
  }
  if (*inamedbound != 0) {
    for (int n = 1; n <= nl; ++n) {
      for (int j = idxlakeconn(n); j < idxlakeconn(n + 1); ++j) {
        boundname(j) = lakeboundname[static_cast<std::size_t>(n - 1)];
      }
    }
  }
  // These point to arrays of the flow package and are needed only for the conductances; they are
  // reset at the end of this method.
  mem_setptr(k11, "K11", npf_path);
  mem_setptr(k33, "K33", npf_path);
  mem_setptr(sat, "SAT", npf_path);
  mem_setptr(ik33, "IK33", npf_path);

  const auto mb = static_cast<std::size_t>(std::max(*maxbound, 0));
  std::vector<double> clb(mb, 0.0), caq(mb, 0.0);
  for (int n = 1; n <= nl; ++n) {
    for (int j = idxlakeconn(n); j < idxlakeconn(n + 1); ++j) {
      const int node = cellid(j);
      const double top = dis->top(node);
      const double bot = dis->bot(node);
      double v = 0.0, k = 0.0, len = 0.0;
      switch (ictype(j)) {
        case 0:
          // Water passes vertically through the whole cell area, from the cell top to its middle,
          // hence half the thickness as length. K33 is used where it was given, K11 otherwise.
          v = dis->get_area(node);
          sarea(j) = v;
          warea(j) = v;
          // Adds up over the lake's vertical connections, starting from the 0 set in
          // lak_read_lakes or from the table's last area for an embedded lake.
          sareamax(n) += v;
          k = *ik33 != 0 ? k33(node) : k11(node);
          len = 0.5 * (top - bot);
          break;
        case 1:
          v = (telev(j) - belev(j)) * connwidth(j);
          // In a confined cell that the connection spans completely, the thickness is scaled by
          // the cell's saturation: top 10, bottom 0, saturation 0.6 and width 100 give an area of
          // 600 instead of 1000.
          if (top == telev(j) && bot == belev(j) && icelltype.size() >= node && icelltype(node) == 0) {
            v = (top - bot) * sat(node) * connwidth(j);
          }
          sarea(j) = 0.0;
          warea(j) = v;
          k = k11(node);
          len = connlength(j);
          break;
        default:
          // A unit area makes satcond a conductance per unit of exchange area. The real area comes
          // from the lake table at each stage, in lak_calc_conn_conductance.
          v = 1.0;
          sarea(j) = 0.0;
          warea(j) = 1.0;
          k = (ictype(j) == 3 && *ik33 != 0) ? k33(node) : k11(node);
          len = connlength(j);
          break;
      }
      const auto i = static_cast<std::size_t>(j - 1);
      // Lakebed resistance for a unit area, with three cases kept apart by sign: leakance 0.1
      // gives 10, leakance 0 gives 0, and no lakebed gives -1.
      clb[i] = bedleak(j) > 0.0 ? 1.0 / bedleak(j) : bedleak(j) == 0.0 ? 0.0 : -1.0;
      // Aquifer resistance for a unit area: length 5 and conductivity 2 give 2.5. A conductivity
      // of 0 gives 0 here, and the branches below turn that into a conductance of 0.
      caq[i] = k > 0.0 ? len / k : 0.0;
      const int c = j - idxlakeconn(n) + 1;
      if (bedleak(j) < 0.0) {
        if (caq[i] > 0.0) {
          // Without a lakebed the aquifer is the only resistance.
          satcond(j) = v / caq[i];
        } else if (k > 0.0) {
          // No lakebed and no aquifer length: the conductance would be infinite.
          sim_store_error("LAKE " + itoa(n) + " CONNECTION " + itoa(c) +
                          " HAS NO LAKEBED (BEDLEAK NONE) AND A CONNECTION LENGTH OF 0: ITS CONDUCTANCE IS INFINITE.");
          satcond(j) = 0.0;
        } else {
          // The cell has no conductivity, so nothing flows and this is not an error.
          satcond(j) = 0.0;
        }
      } else if (clb[i] * caq[i] > 0.0) {
        // Resistances in series add: area 1000 with 10 for the lakebed and 2.5 for the aquifer
        // gives 1000 / 12.5 = 80.
        satcond(j) = v / (clb[i] + caq[i]);
      } else {
        // Reached when either resistance is 0, which covers a leakance of 0, a conductivity of 0
        // and a length of 0. Only a length of 0 under a positive leakance draws the warning.
        satcond(j) = 0.0;
        if (clb[i] > 0.0 && len == 0.0) {
          sim_store_warning("LAKE " + itoa(n) + " CONNECTION " + itoa(c) +
                            " HAS A POSITIVE LAKEBED LEAKANCE AND A CONNECTION LENGTH OF 0: ITS CONDUCTANCE IS 0.");
        }
      }
    }
  }
  // Printed before the error stop, so the listing shows the computed values even when a connection
  // was refused. All conductances and areas have to be set by now, because the stage tables are
  // calculated from them.
  if (*iprpak > 0) lak_print_initial_attr(clb, caq);
  k11 = Array1<double>{};
  k33 = Array1<double>{};
  sat = Array1<double>{};
  ik33 = nullptr;
  if (sim_count_errors() > 0) sim_store_error_unit(*inunit);
}

// Writes one table of connection conductances for all lakes, then two tables per lake: its
// geometry by stage, and a round trip from stage to volume and back.
void LakType::lak_print_initial_attr(const std::vector<double>& clb, const std::vector<double>& caq) {
  static constexpr const char* kTypes[] = {"VERTICAL  ", "HORIZONTAL", "EMBEDDEDH ", "EMBEDDEDV "};
  const int u = *iout;
  unit_write(u, "");
  unit_write(u, "");
  unit_write(u, std::string(29, ' ') + "INTERFACE CONDUCTANCE BETWEEN LAKE AND AQUIFER CELLS");
  unit_write(u, "");
  unit_write(u,
             std::string(" ") +
                 "      LAKE CONNECTION                 CONNECTION    LAKEBED              C O N D U C T A N C E S   "
                 "     ");
  unit_write(u, std::string(" ") +
                    "    NUMBER     NUMBER CELLID          DIRECTION    LEAKANCE        LAKEBED        AQUIFER       "
                    "COMBINED");
  const std::string rule = " " + std::string(108, '-');
  unit_write(u, rule);
  const std::string none = "     NONE     ";
  for (int n = 1; n <= *nlakes; ++n) {
    for (int j = idxlakeconn(n); j < idxlakeconn(n + 1); ++j) {
      const auto i = static_cast<std::size_t>(j - 1);
      double f = 1.0;
      if (ictype(j) == 1) {
        const double d = telev(j) - belev(j);
        // Horizontal conductances are listed per unit thickness: a connection 10 thick with a
        // satcond of 80 shows 8. One without thickness shows 0 instead of dividing by zero.
        f = d != 0.0 ? 1.0 / d : 0.0;
      }
      std::string cid;
      dis->noder_to_string(cellid(j), cid);
      // The connection is listed by its number within the lake, and the type code is clamped to
      // the four names so that it cannot index past them.
      std::string line = " " + fmt_i(n, 10) + " " + fmt_i(j - idxlakeconn(n) + 1, 10) + " " + fixed_len(trim(cid), 15) +
                         " " + kTypes[std::clamp(ictype(j), 0, 3)];
      if (clb[i] < 0.0) {
        line += " " + none + " " + none;
      } else if (clb[i] > 0.0) {
        // Conductance of the lakebed alone. For the area of 1000 with resistances 10 and 2.5, the
        // columns show 100 for the lakebed, 400 for the aquifer and 80 combined.
        line += " " + fmt_g_frac(bedleak(j), 14, 5) + " " + fmt_g_frac(warea(j) * f / clb[i], 14, 5);
      } else {
        line += " " + fmt_g_frac(0.0, 14, 5) + " " + fmt_g_frac(0.0, 14, 5);
      }
      line += " " + fmt_g_frac(caq[i] > 0.0 ? warea(j) * f / caq[i] : 0.0, 14, 5);
      line += " " + fmt_g_frac(f * satcond(j), 14, 5);
      unit_write(u, line);
    }
  }
  unit_write(u, rule);
  unit_write(u, " IF VERTICAL CONNECTION, CONDUCTANCE (L^2/T) IS BETWEEN AQUIFER CELL AND OVERLYING LAKE CELL.");
  unit_write(u, " IF HORIZONTAL CONNECTION, CONDUCTANCES ARE PER UNIT SATURATED THICKNESS (L/T).");
  unit_write(u, " IF EMBEDDED CONNECTION, CONDUCTANCES ARE PER UNIT EXCHANGE AREA (1/T).");

  for (int n = 1; n <= *nlakes; ++n) {
    // 150 equal steps, so the first table has 151 rows that include both the bottom and the top.
    const double dx = (laketop(n) - lakebot(n)) / 150.0;
    unit_write(u, "");
    unit_write(u, "");
    unit_write(u, " STAGE/VOLUME RELATION FOR LAKE   " + fmt_i(n, 10));
    unit_write(u, "");
    unit_write(u, std::string(" ") + "         STAGE" + "  SURFACE AREA" + "   WETTED AREA" + "   CONDUCTANCE" +
                      "        VOLUME");
    unit_write(u, " " + std::string(70, '-'));
    for (int k = 0; k <= 150; ++k) {
      const double s = lakebot(n) + k * dx;
      unit_write(u, " " + fmt_e_frac(s, 14, 5) + fmt_e_frac(lak_calc_surface_area(n, s), 14, 5) +
                        fmt_e_frac(lak_calc_wetted_area(n, s, s), 14, 5) +
                        fmt_e_frac(lak_calc_total_conductance(n, s), 14, 5) + fmt_e_frac(lak_calc_volume(n, s), 14, 5));
    }
    unit_write(u, " " + std::string(70, '-'));
    unit_write(u, "");
    unit_write(u, "");
    unit_write(u, " STAGE/VOLUME RELATION FOR LAKE   " + fmt_i(n, 10));
    unit_write(u, "");
    unit_write(u, " " + std::string(28, ' ') + "    CALCULATED" + "         STAGE");
    unit_write(u, std::string(" ") + "         STAGE" + "        VOLUME" + "         STAGE" + "    DIFFERENCE");
    unit_write(u, " " + std::string(56, '-'));
    // Starts one step below the bottom and ends four above the top, so both ends of lak_vol2stage
    // are exercised. The first row shows a difference of -dx, because a stage below the bottom
    // comes back as the bottom.
    for (int k = -1; k <= 154; ++k) {
      const double s = lakebot(n) + k * dx;
      const double v = lak_calc_volume(n, s);
      // Within the range the difference column shows how closely the search recovers the stage; it
      // stops at steps below 1.0e-6.
      const double sc = lak_vol2stage(n, v);
      unit_write(u,
                 " " + fmt_e_frac(s, 14, 5) + fmt_e_frac(v, 14, 5) + fmt_e_frac(sc, 14, 5) + fmt_e_frac(s - sc, 14, 5));
    }
    unit_write(u, " " + std::string(56, '-'));
  }
}

}  // namespace qv
