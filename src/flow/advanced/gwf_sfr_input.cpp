// The stream package's non-periodic data blocks: OPTIONS, DIMENSIONS, PACKAGEDATA (one line per
// reach), CONNECTIONDATA (the reach's upstream and downstream reaches, turned into the package's
// compressed rows) and DIVERSIONS (target reach and priority rule of every diversion), the
// network checks of what they give, and allocate-and-read. Each reader reports every faulty line
// it meets, then stops the run when any error was stored.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "discretization/dis_base.hpp"
#include "flow/advanced/gwf_adv_shared.hpp"
#include "flow/advanced/gwf_sfr.hpp"
#include "timeseries/time_series_manager.hpp"
#include "utilities/constants.hpp"
#include "utilities/input_output.hpp"
#include "utilities/memory/memory_manager.hpp"
#include "utilities/names_note.hpp"
#include "utilities/number_format.hpp"
#include "utilities/sim_messages.hpp"
#include "utilities/sparse.hpp"
#include "utilities/strings.hpp"
#include "utilities/unit_table.hpp"

namespace qv {

namespace {

// "Reach" and the reach number in exactly ten digits.
std::string default_reach_name(int rno) {
  // The padding keeps the names equally long, so reach 12 becomes Reach0000000012. A positive int
  // has at most ten digits, so none is ever cut.
  std::string digits = itoa(rno);
  if (digits.size() < 10) digits.insert(0, 10 - digits.size(), '0');
  return "Reach" + digits;
}

}  // namespace

// Reads one line per reach into the per-reach arrays, then sums the connection and diversion
// counts that size the arrays of the next two readers. Errors are stored and reading goes on, so
// one run can report many faulty lines; only the end of the method stops on them.
void SfrType::sfr_read_packagedata() {
  const int nr = *maxbound;
  const std::string t = trim(text);
  std::vector<int> nlines(static_cast<std::size_t>(nr), 0);
  int nozero = 0;
  if (parser.parser_open_block("PACKAGEDATA", true, false)) {
    unit_write(*iout, "");
    unit_write(*iout, " PROCESSING " + t + " PACKAGEDATA");
    for (int rno = 0; parser.parser_next_numbered_line(rno, nr, [&](int bad) {
           return "Reach number (" + itoa(bad) + ") must be greater than 0 and less than or equal to " + itoa(nr);
         });) {
      // Lines are counted per reach so that missing and repeated reaches can both be told after
      // the block; a repeated line overwrites the values of the earlier one.
      ++nlines[static_cast<std::size_t>(rno - 1)];
      std::string cellid;
      parser.parser_get_cellid(*dis->ndim, cellid, true);
      const int node = dis->dis_noder_from_cellid(cellid, parser.parser_get_unit(), *iout, true);
      igwfnode(rno) = node;
      igwftopnode(rno) = node;
      // A node below 1 means that the reach has no aquifer cell, which is allowed only when the
      // word NONE says so. IANYNONE counts these reaches, and the GWF budget term is sized by
      // NREACHES less this count.
      if (node < 1) {
        const std::string word = parser.parser_get_string_caps();
        ++*ianynone;
        if (word != "NONE") {
          sim_store_error("Cell ID (" + trim(cellid) + ") for unconnected reach " + itoa(rno) + " must be NONE");
        }
      }
      length(rno) = parser.parser_get_double();
      width(rno) = parser.parser_get_double();
      slope(rno) = parser.parser_get_double();
      strtop(rno) = parser.parser_get_double();
      bthick(rno) = parser.parser_get_double();
      hk(rno) = parser.parser_get_double();
      // The roughness, upstream fraction and auxiliary entries are kept as words because each may
      // be a number or the name of a time series. They are turned into values further down, after
      // the rest of the line has been read in its fixed order.
      const std::string manning = fixed_len(parser.parser_get_value_word(), LENBOUNDNAME);
      const int ncon = parser.parser_get_integer();
      nconnreach(rno) = ncon;
      if (ncon < 0) {
        sim_store_error("NCON for reach " + itoa(rno) + " must be greater than or equal to 0 (" + itoa(ncon) + ").");
      } else if (ncon == 0) {
        // A reach without connections is legal and only leads to a warning after the block.
        ++nozero;
      }
      const std::string ustrf_word = fixed_len(parser.parser_get_value_word(), LENBOUNDNAME);
      const int ndv = parser.parser_get_integer();
      ndiv(rno) = ndv;
      // One reach with a diversion is enough to make the DIVERSIONS block required.
      if (ndv > 0) *idiversions = 1;
      // The diversion positions are counted from NDIV, so a negative count cannot stand.
      if (ndv < 0) {
        sim_store_error("NDV for reach " + itoa(rno) + " must be greater than or equal to 0 (" + itoa(ndv) + ").");
      }
      std::vector<std::string> auxwords;
      for (int j = 1; j <= *naux; ++j) auxwords.push_back(fixed_len(parser.parser_get_value_word(), 50));
      std::string name = default_reach_name(rno);
      if (*inamedbound != 0) {
        const std::string given = parser.parser_get_string_caps();
        // The generated name stays in place when boundary names are in use but this line gives
        // none.
        if (!is_blank(given)) name = given;
      }
      sfrname(rno) = fixed_len(name, LENBOUNDNAME);
      read_value_or_time_series_adv(manning, rno, 1, &rough(rno), packName, "BND", ts_manager.get(), *iprpak,
                                    "MANNING");
      read_value_or_time_series_adv(ustrf_word, rno, 1, &ustrf(rno), packName, "BND", ts_manager.get(), *iprpak,
                                    "USTRF");
      for (int j = 1; j <= *naux; ++j) {
        read_value_or_time_series_adv(auxwords[static_cast<std::size_t>(j - 1)], rno, j, &rauxvar(j, rno), packName,
                                      "AUX", ts_manager.get(), *iprpak, auxname(j));
      }
      // The specified stage of a simple reach starts at the streambed top, so it has a defined
      // value before any period data sets one.
      sstage(rno) = strtop(rno);
    }
    unit_write(*iout, " END OF " + t + " PACKAGEDATA");
  } else {
    parser.parser_store_missing_block("REQUIRED PACKAGEDATA BLOCK NOT FOUND.");
  }
  // The connections and diversions of all reaches, summed beyond the largest count, against the
  // storage of their rows (each reach's row holds the reach itself as well) before any is made.
  long long rows = 0, ndv_total = 0;
  for (int n = 1; n <= nr; ++n) {
    // NCON of 1, 2 and 1 gives 2 + 3 + 2 = 7 row entries, and NCONN is 7 - 3 = 4. A negative
    // count, already stored as an error, adds nothing, so it cannot hide the size of the other
    // rows.
    rows += 1 + static_cast<long long>(std::max(nconnreach(n), 0));  // NCON 2147483647 + 1 fits
    ndv_total += std::max(ndiv(n), 0);
  }
  *nconn = static_cast<int>(std::min<long long>(rows - nr, kLargestArray));
  if (sim_count_errors() == 0) {
    mem_check_count("The sum of NCON + 1 over all reaches", rows, 5 * sizeof(int) + 2 * sizeof(double));
    // The limit is one less than the largest array because the last entry of IADIV is this total
    // plus one and has to fit as well.
    mem_check_count("The sum of NDV over all reaches", ndv_total,
                    2 * sizeof(int) + 2 * sizeof(double) + sizeof(std::string), kLargestArray - 1);
  }
  sim_store_line_count_errors(
      nlines, [](int n) { return "Information for reach " + itoa(n) + " not specified in packagedata block."; },
      [](int n, int c) { return "Reach information specified " + itoa(c) + " times for reach " + itoa(n); });
  if (nozero > 0) {
    sim_store_warning("SFR Package " + trim(packName) + " has " + itoa(nozero) + " reach(es) with zero connections.");
  }
  if (sim_count_errors() > 0) parser.parser_store_error_unit();
}

// Builds the compressed rows in two steps. The signed numbers are kept as read in a local table
// while a sparse pattern collects the bare reach numbers; once IA and JA are filled from the
// pattern, the signs are matched back to give IDIR. It needs NCONNREACH from PACKAGEDATA.
void SfrType::sfr_read_connectiondata() {
  const int nr = *maxbound;
  const std::string t = trim(text);
  std::vector<int> rowsize(static_cast<std::size_t>(nr));
  // The rows were checked against the largest array with the reaches' data, summed in 64 bits:
  // each row and their sum fit.
  long long nja_total = 0;
  std::vector<std::size_t> first(static_cast<std::size_t>(nr) + 1, 0);
  for (int n = 1; n <= nr; ++n) {
    const int c = std::max(nconnreach(n), 0);
    const long long row = 1 + static_cast<long long>(c);
    rowsize[static_cast<std::size_t>(n - 1)] = static_cast<int>(std::min<long long>(row, kLargestArray));
    nja_total += row;
    // Running offsets into the flat table of signed connections: NCON of 1, 2 and 1 gives 0, 1, 3,
    // 4, so the second connection of reach 2 is at 1 + 1 = 2, counted from zero.
    first[static_cast<std::size_t>(n)] = first[static_cast<std::size_t>(n - 1)] + static_cast<std::size_t>(c);
  }
  const int nja = static_cast<int>(std::min<long long>(nja_total, kLargestArray));
  npkg_resize(ja, nja);
  npkg_resize(idir, nja);
  npkg_resize(idiv, nja);
  npkg_resize(qconn, nja);
  for (int j = 1; j <= nja; ++j) {
    idir(j) = 0;
    idiv(j) = 0;
    qconn(j) = 0.0;
  }
  // The signed connections as read, reach after reach (NCON of each).
  std::vector<int> table(first.back(), 0);
  auto cell = [&](int i, int n) -> int& {
    return table[first[static_cast<std::size_t>(n - 1)] + static_cast<std::size_t>(i - 1)];
  };
  std::vector<int> nlines(static_cast<std::size_t>(nr), 0);
  SparseMatrix sparse;
  sparse.sparse_init(nr, nr, rowsize);
  if (parser.parser_open_block("CONNECTIONDATA", true, false)) {
    unit_write(*iout, "");
    unit_write(*iout, " PROCESSING " + t + " CONNECTIONDATA");
    for (int rno = 0; parser.parser_next_numbered_line(rno, nr, [&](int bad) {
           return "SFR reach in connectiondata block is less than one or greater than NREACHES: " + itoa(bad);
         });) {
      ++nlines[static_cast<std::size_t>(rno - 1)];
      // The reach is entered as a connection of itself to give each row its own entry. Loops over
      // the neighbours all through the package start at ia(n) + 1 and count on that entry being
      // first.
      sparse.sparse_addconnection(rno, rno, 1);
      // The line gives exactly the reach's NCON connections: an extra one would be lost, a
      // missing one read from nowhere. The connections are the integers after the reach number;
      // a word that is no integer ends them, and it and the words after it are a note.
      std::string rest;
      parser.parser_get_remaining_line(rest);
      int nwords = 0;
      std::vector<std::string> words;
      io_split_words(rest, nwords, words);
      int given = 0;
      // When the loop ends, given is the number of leading integers: a rest of line reading "1 -3
      // weir" gives 2, and the note after them is ignored.
      for (int value = 0; given < nwords; ++given) {
        const std::string& w = words[static_cast<std::size_t>(given)];
        if (!io_convert_integer(w, value)) break;
      }
      if (given != nconnreach(rno)) {
        sim_store_error("Reach " + itoa(rno) + " has " + itoa(given) +
                        " connections in the CONNECTIONDATA block but NCON " + itoa(nconnreach(rno)) +
                        " in the PACKAGEDATA block.");
        // Skips the line on a mismatch, so that the loop below reads exactly NCON numbers and
        // stays inside this reach's part of the table.
        continue;
      }
      // The sign carries the direction: a positive number is an upstream reach and a negative one
      // a downstream reach. Zero has no direction and names no reach, so it is refused.
      for (int i = 1; i <= nconnreach(rno); ++i) {
        const int ic = parser.parser_get_integer();
        cell(i, rno) = ic;
        const int v = std::abs(ic);
        std::string line;
        if (ic == 0) {
          parser.parser_get_current_line(line);
          sim_store_error("Missing or zero connection reach in line:");
          sim_store_error(line);
        }
        if (v > nr) {
          parser.parser_get_current_line(line);
          sim_store_error("Reach number exceeds NREACHES in line:");
          sim_store_error(line);
        }
        sparse.sparse_addconnection(rno, v, 1);
      }
    }
    unit_write(*iout, " END OF " + t + " CONNECTIONDATA");
  } else {
    parser.parser_store_missing_block("Required connectiondata block not found.");
  }
  sim_store_line_count_errors(
      nlines, [](int n) { return "No connection data specified for reach " + itoa(n); },
      [](int n, int c) { return "Connection data for reach " + itoa(n) + " specified " + itoa(c) + " times."; });
  // The pattern may hold unusable reach numbers at this point, so it is dropped without filling IA
  // and JA from it.
  if (sim_count_errors() > 0) {
    sparse.sparse_destroy();
    parser.parser_store_error_unit();
    return;
  }
  int ierror = 0;
  sparse.sparse_filliaja(std::span<int>(ia.data(), static_cast<std::size_t>(ia.size())),
                         std::span<int>(ja.data(), static_cast<std::size_t>(ja.size())), ierror, true);
  if (ierror != 0) {
    sim_store_error("Could not fill " + trim(packName) +
                    " package IA and JA connection data. Check connectivity data in connectiondata block.");
  } else {
    for (int n = 1; n <= nr; ++n) {
      for (int j = ia(n) + 1; j < ia(n + 1); ++j) {
        // JA holds bare reach numbers, and their order in the row need not be the order on the
        // line, so the direction is found by comparing absolute values. For reach 2 with the line
        // "1 -3", the entry for reach 1 gets IDIR 1 and the entry for reach 3 gets -1; the reach's
        // own entry keeps 0.
        for (int i = 1; i <= nconnreach(n); ++i) {
          if (std::abs(cell(i, n)) == ja(j)) {
            idir(j) = cell(i, n) < 0 ? -1 : 1;
            break;
          }
        }
      }
    }
  }
  sparse.sparse_destroy();
}

void SfrType::sfr_read_diversions() {
  const int nr = *maxbound;
  const std::string t = trim(text);
  // IADIV gives the first diversion position of each reach, counted from 1. NDIV of 0, 2 and 1
  // gives 1, 1, 3, 4, so there are 4 - 1 = 3 diversions, and a reach without any has an empty
  // range.
  iadiv(1) = 1;
  for (int n = 1; n <= nr; ++n) iadiv(n + 1) = iadiv(n) + ndiv(n);
  const int nd = iadiv(nr + 1) - 1;
  if (nd > 0) {
    npkg_resize(divreach, nd);
    // The priority words live in a plain vector, which is indexed from 0, while DIVREACH and the
    // other diversion arrays count from 1; hence the p - 1 wherever the two meet.
    diversion_priority.assign(static_cast<std::size_t>(nd), std::string());
    npkg_resize(divflow, nd);
    npkg_resize(divq, nd);
    for (int j = 1; j <= nd; ++j) {
      divreach(j) = 0;
      divflow(j) = 0.0;
      divq(j) = 0.0;
    }
  }
  if (parser.parser_open_block("DIVERSIONS", true, false)) {
    // Block and counts must agree both ways: a block without any NDV above zero is an error, and
    // so is a missing block when some reach has diversions.
    if (*idiversions == 0) {
      sim_store_error("A diversions block should not be specified if diversions are not specified.");
    } else {
      unit_write(*iout, "");
      unit_write(*iout, " PROCESSING " + t + " DIVERSIONS");
      // Counts lines per diversion rather than per reach, since a reach needs one line for each of
      // its diversions.
      std::vector<int> nlines(static_cast<std::size_t>(std::max(nd, 0)), 0);
      for (int rno = 0; parser.parser_next_numbered_line(
               rno, nr, [&](int) { return "Reach number should be between 1 and " + itoa(nr) + "."; });) {
        if (ndiv(rno) < 1) {
          sim_store_error("Diversions cannot be specified for reach " + itoa(rno));
          continue;
        }
        const int idv = parser.parser_get_integer();
        if (idv < 1 || idv > ndiv(rno)) {
          sim_store_error("Reach  " + itoa(rno) + " diversion number should be between 1 and " + itoa(ndiv(rno)) + ".");
          continue;
        }
        // With IADIV of 1, 1, 3, 4, diversion 2 of reach 2 lands at 1 + 2 - 1 = 2 and diversion 1
        // of reach 3 at 3 + 1 - 1 = 3. The range check on idv above keeps p inside the reach's own
        // range.
        const int p = iadiv(rno) + idv - 1;
        // Counted before the target is checked, so a line with a bad target is reported once for
        // that and not a second time as missing data. A line with a bad diversion number is never
        // counted, so its diversion is reported as missing too.
        ++nlines[static_cast<std::size_t>(p - 1)];
        const int iconr = parser.parser_get_integer();
        if (iconr < 1 || iconr > nr) {
          sim_store_error("Diversion target reach number should be between 1 and " + itoa(nr) + ".");
          continue;
        }
        divreach(p) = iconr;
        const std::string cprior = fixed_len(parser.parser_get_string_caps(), 10);
        if (trim(cprior) != "UPTO" && trim(cprior) != "THRESHOLD" && trim(cprior) != "FRACTION" &&
            trim(cprior) != "EXCESS") {
          sim_store_error("Invalid cprior type " + trim(cprior) + ".");
          sim_store_error(names_note("DIVERSION PRIORITY TYPES", {"UPTO", "THRESHOLD", "FRACTION", "EXCESS"}));
        }
        diversion_priority[static_cast<std::size_t>(p - 1)] = trim(cprior);
      }
      unit_write(*iout, " END OF " + t + " DIVERSIONS");
      for (int j = 1; j <= nr; ++j) {
        for (int k = 1; k <= ndiv(j); ++k) {
          // The position iadiv(j) + k - 1, less one more because the vector starts at 0.
          const int c = nlines[static_cast<std::size_t>(iadiv(j) + k - 2)];
          if (c == 0) {
            sim_store_error("No data specified for reach " + itoa(j) + " diversion " + itoa(k));
          } else if (c > 1) {
            sim_store_error("Data for reach " + itoa(j) + " diversion " + itoa(k) + " specified " + itoa(c) + " times");
          }
        }
      }
    }
  } else if (*idiversions != 0) {
    parser.parser_store_missing_block("REQUIRED DIVERSIONS BLOCK NOT FOUND.");
  }
  if (sim_count_errors() > 0) parser.parser_store_error_unit();
}

namespace {

// A reach or diversion number right-justified in five positions.
std::string c5(int n) {
  return fmt_i(n, 5);
}

}  // namespace

// ---- network checks -------------------------------------------------------------------------

void SfrType::sfr_check_reaches() {
  // Checks each reach on its own and lists the static data when input printing is on. Errors are
  // only stored here; sfr_check_connections, called next by bnd_ar, stops the run on them.
  std::unique_ptr<TableType> tab;
  if (*iprpak != 0) {
    table_cr(tab, packName, trim(text) + " PACKAGE (" + trim(packName) + ") STATIC REACH DATA");
    tab->table_df(*maxbound, 10, *iout);
    tab->table_initialize_column("NUMBER", 10, 1);
    tab->table_initialize_column("CELLID", 20, 0);
    for (const char* h : {"LENGTH", "WIDTH", "SLOPE", "TOP", "THICKNESS", "HK", "ROUGHNESS", "UPSTREAM FRACTION"})
      tab->table_initialize_column(h, 12, 1);
  }
  for (int n = 1; n <= *maxbound; ++n) {
    const int node = igwfnode(n);
    std::string cellid = "none";
    double bot = 0.0;
    // A reach without a cell has no cell bottom to compare with, so the thickness, bottom and
    // conductivity checks below apply only to connected reaches.
    if (node >= 1) {
      dis->noder_to_string(node, cellid);
      bot = dis->bot(node);
    }
    const std::string r = "Reach " + c5(n);
    if (length(n) <= 0.0) sim_store_error(r + " length must be greater than 0.0.");
    if (width(n) <= 0.0) sim_store_error(r + " width must be greater than 0.0.");
    if (slope(n) <= 0.0) sim_store_error(r + " slope must be greater than 0.0.");
    if (node >= 1) {
      // The streambed conductance and the stage table's gradient divide by the thickness.
      if (bthick(n) <= 0.0) sim_store_error(r + " streambed thickness must be greater than 0.0.");
      const double sbot = strtop(n) - bthick(n);
      // The streambed bottom has to be strictly above the cell bottom: top 10 and thickness 1 give
      // 9, which passes with a cell bottom at 8.5 but fails at 9. ICHECK of 0 turns off this test
      // alone.
      if (*icheck != 0 && bot >= sbot) {
        sim_store_error(r + " bed bottom (rtp-rbth =" + fmt_f(sbot, 10, 4) +
                        ") must be greater than the bottom of cell (" + rtrim(cellid) + "=" + fmt_f(bot, 10, 4) + ").");
      }
      if (hk(n) < 0.0) sim_store_error(r + " hk must be greater than or equal to 0.0.");
    }
    if (rough(n) <= 0.0) sim_store_error(r + " Manning's roughness coefficient must be greater than 0.0.");
    if (ustrf(n) < 0.0) sim_store_error(r + " upstream fraction must be greater than or equal to 0.0.");
    if (tab) {
      // The values follow the order in which the columns were set up, with reach number and cell
      // first.
      tab->table_add_term(n);
      tab->table_add_term(std::string_view(cellid));
      for (double v : {length(n), width(n), slope(n), strtop(n), bthick(n), hk(n), rough(n), ustrf(n)})
        tab->table_add_term(v);
    }
  }
  if (tab) tab->table_da();
}

// Tests the connections in three passes over the rows: every link must be named from both ends, no
// pair may call each other upstream, and no pair may call each other downstream. Only a network
// without errors goes on to the loop search, which takes the directions as consistent.
void SfrType::sfr_check_connections() {
  const int nr = *maxbound;
  int nc = 0;
  for (int n = 1; n <= nr; ++n) nc = std::max(nc, nconnreach(n));
  // A table of one row per reach: the reach, the connected reaches selected, blank cells.
  auto connection_table = [&](const std::string& title_tail, const std::string& heading, auto select) {
    // The first pass finds the widest row under the selection, which fixes the number of columns;
    // the second fills the rows and pads short ones with blanks so that each has 1 + ncols terms.
    int ncols = 0;
    for (int n = 1; n <= nr; ++n) {
      int c = 0;
      for (int p = ia(n) + 1; p < ia(n + 1); ++p)
        if (select(p)) ++c;
      ncols = std::max(ncols, c);
    }
    std::unique_ptr<TableType> tab;
    table_cr(tab, packName, trim(text) + " PACKAGE (" + trim(packName) + ")" + title_tail);
    tab->table_df(nr, 1 + ncols, *iout);
    tab->table_initialize_column("REACH", 10, 1);
    for (int k = 1; k <= ncols; ++k) tab->table_initialize_column(heading + " " + fmt_i(k, 6), 10, 1);
    for (int n = 1; n <= nr; ++n) {
      tab->table_add_term(n);
      int c = 0;
      for (int p = ia(n) + 1; p < ia(n + 1); ++p) {
        if (!select(p)) continue;
        tab->table_add_term(ja(p));
        ++c;
      }
      for (; c < ncols; ++c) tab->table_add_term(" ");
    }
    tab->table_da();
  };
  // First position of reach m that names reach n, 0 when none.
  auto position_of = [&](int m, int n) {
    for (int q = ia(m) + 1; q < ia(m + 1); ++q)
      if (ja(q) == n) return q;
    return 0;
  };

  if (*iprpak != 0) connection_table(" STATIC REACH CONNECTION DATA", "CONN", [](int) { return true; });
  // A link named from one end only is an error: water sent along it would have no matching
  // position in the other reach's row.
  for (int n = 1; n <= nr; ++n) {
    for (int p = ia(n) + 1; p < ia(n + 1); ++p) {
      const int m = ja(p);
      if (position_of(m, n) == 0) {
        sim_store_error("Reach " + c5(n) + " is connected to reach " + c5(m) + " but reach " + c5(m) +
                        " is not connected to reach " + c5(n) + ".");
      }
    }
  }
  // Catches pairs in which each end calls the other upstream, as when reach 1 lists 2 and reach 2
  // lists 1, so that neither sends water. Such a pair is reported from both ends.
  for (int n = 1; n <= nr; ++n) {
    for (int p = ia(n) + 1; p < ia(n + 1); ++p) {
      if (idir(p) < 0) continue;
      const int m = ja(p);
      for (int q = ia(m) + 1; q < ia(m + 1); ++q) {
        if (idir(q) >= 0 && ja(q) == n) {
          sim_store_error("Reach " + c5(n) + " is connected to reach " + c5(m) + " but streamflow from reach " + c5(n) +
                          " to reach " + c5(m) + " is not permitted.");
          break;
        }
      }
    }
  }
  // Stops on everything stored so far, including the errors of sfr_check_reaches, before the
  // directions are compared further.
  if (sim_count_errors() > 0) parser.parser_store_error_unit();
  for (int n = 1; n <= nr; ++n) {
    for (int p = ia(n) + 1; p < ia(n + 1); ++p) {
      // With two upstream ends already ruled out, equal directions here mean that both ends call
      // the other downstream, as when reach 1 lists -2 and reach 2 lists -1.
      if (idir(p) >= 1) continue;
      const int m = ja(p);
      const int q = position_of(m, n);
      if (q == 0 || idir(q) == idir(p)) {
        sim_store_error("Reach " + c5(n) + " downstream connected reach is reach " + c5(m) + " but reach " + c5(n) +
                        " is not the upstream connected reach for reach " + c5(m) + ".");
      }
    }
  }
  if (sim_count_errors() == 0) sfr_check_loops();
  if (*iprpak != 0) {
    connection_table(" STATIC UPSTREAM REACH CONNECTION DATA", "UPSTREAM CONN", [&](int p) { return idir(p) > 0; });
    connection_table(" STATIC DOWNSTREAM REACH CONNECTION DATA", "DOWNSTREAM CONN", [&](int p) { return idir(p) < 0; });
  }
}

// Water routed downstream has to leave the network: around a loop of downstream connections
// the reaches' inflows feed on each other and the stages never settle. A depth-first search
// over the downstream connections reports the first loop met, reach by reach.
void SfrType::sfr_check_loops() {
  const int nr = *maxbound;
  std::vector<int> state(static_cast<std::size_t>(nr) + 1, 0);  // 0 unseen, 1 on the path, 2 done
  // The path is kept in two vectors that grow and shrink together instead of by recursion, so a
  // chain of many thousand reaches cannot exhaust the call stack.
  std::vector<int> path, next;  // the reaches of the path, and the next position of each
  // Every reach is tried as a start because the network may consist of separate parts; those
  // already done are passed over.
  for (int first = 1; first <= nr; ++first) {
    if (state[static_cast<std::size_t>(first)] != 0) continue;
    state[static_cast<std::size_t>(first)] = 1;
    path.assign(1, first);
    next.assign(1, ia(first) + 1);
    while (!path.empty()) {
      const int n = path.back();
      int p = next.back();
      while (p < ia(n + 1) && idir(p) >= 0) ++p;
      // No downstream position is left, so nothing reachable from this reach leads back to the
      // path. Marked done, it is never entered again, and each row is scanned only once.
      if (p >= ia(n + 1)) {
        state[static_cast<std::size_t>(n)] = 2;
        path.pop_back();
        next.pop_back();
        continue;
      }
      // The place to resume is saved before the search goes down to m, otherwise it would take the
      // same connection again on its return.
      next.back() = p + 1;
      const int m = ja(p);
      // Meeting a reach that is still on the path closes a loop. With the path 1, 2, 3, 4 and a
      // connection from 4 to 2, the message reads 2 -> 3 -> 4 -> 2; reach 1 only leads into the
      // loop and is left out.
      if (state[static_cast<std::size_t>(m)] == 1) {
        std::string loop;
        const auto from = std::find(path.begin(), path.end(), m);
        for (auto it = from; it != path.end(); ++it) loop += itoa(*it) + " -> ";
        sim_store_error("Reaches " + loop + itoa(m) +
                        " form a loop of downstream connections: streamflow must leave the network.");
        parser.parser_store_error_unit();
        return;
      }
      // A reach in state 2 is left alone: two branches that join again downstream meet the same
      // reach twice without forming a loop.
      if (state[static_cast<std::size_t>(m)] == 0) {
        state[static_cast<std::size_t>(m)] = 1;
        path.push_back(m);
        next.push_back(ia(m) + 1);
      }
    }
  }
}

// Run after sfr_check_connections, because it relies on the directions in IDIR. A diversion is a
// share of an ordinary connection, so its target must already list reach n as upstream.
void SfrType::sfr_check_diversions() {
  std::unique_ptr<TableType> tab;
  if (*iprpak != 0) {
    table_cr(tab, packName, trim(text) + " PACKAGE (" + trim(packName) + ") REACH DIVERSION DATA");
    tab->table_df(iadiv(*maxbound + 1) - 1, 4, *iout);
    for (const char* h : {"REACH", "DIVERSION", "REACH 2", "CPRIOR"}) tab->table_initialize_column(h, 10, 1);
  }
  for (int n = 1; n <= *maxbound; ++n) {
    for (int i = 1; i <= ndiv(n); ++i) {
      const int j = iadiv(n) + i - 1;
      const int m = divreach(j);
      if (m < 1 || m > *maxbound) {
        sim_store_error("Diversion " + itoa(i) + " of reach " + itoa(n) + " is invalid or has not been defined.");
        continue;
      }
      int q = 0;
      // Looks in the target's row, not in that of reach n: the entry naming n must exist there and
      // have a positive direction.
      for (int k = ia(m) + 1; k < ia(m + 1); ++k) {
        if (ja(k) == n) {
          q = k;
          break;
        }
      }
      if (q == 0 || idir(q) <= 0) {
        sim_store_error("Reach " + c5(n) + " is not a upstream reach for reach " + c5(m) + " as a result diversion " +
                        c5(i) + " from reach " + c5(n) + " to reach " + c5(m) +
                        " is not possible. Check reach connectivity.");
      }
      if (tab) {
        tab->table_add_term(n);
        tab->table_add_term(i);
        tab->table_add_term(m);
        tab->table_add_term(std::string_view(diversion_priority[static_cast<std::size_t>(j - 1)]));
      }
    }
  }
  if (tab) tab->table_da();
}

// ---- options, dimensions, allocate and read -------------------------------------------------

void SfrType::bnd_options(const std::string& option, bool& found) {
  // Recognition is assumed and taken back only in the last branch. A known option with a bad value
  // therefore still counts as found and stores its own error.
  found = true;
  // A file option: the unit, the opening and its two echo lines.
  auto fileout = [this](int* unit, const std::string& key, const std::string& lower_key, bool binary) {
    parser.parser_open_fileout(*iout, *unit, binary, "SFR  " + key,
                               "Optional " + lower_key + " keyword must be followed by fileout.");
  };
  if (option == "PRINT_STAGE") {
    *iprhed = 1;
    unit_write(*iout, "    " + trim(text) + " STAGES WILL BE PRINTED TO LISTING FILE.");
  } else if (option == "STAGE") {
    fileout(istageout, "STAGE", "stage", true);
  } else if (option == "BUDGET") {
    fileout(ibudgetout, "BUDGET", "budget", true);
  } else if (option == "PACKAGE_CONVERGENCE") {
    fileout(ipakcsv, "PACKAGE_CONVERGENCE", "package_convergence", false);
  } else if (option == "UNIT_CONVERSION") {
    *unitconv = parser.parser_get_double();
    unit_write(*iout, "    UNIT CONVERSION VALUE (" + fmt_g0(*unitconv) + ") SPECIFIED.");
    // The factor of Manning's equation, and the depth is found by dividing by it.
    if (!(*unitconv > 0.0)) {
      sim_store_error("UNIT_CONVERSION must be greater than 0.0 (specified value is " + fmt_g0(*unitconv) + ").");
    }
  } else if (option == "MAXIMUM_PICARD_ITERATIONS") {
    // Without an iteration the reaches keep no stage; without a positive tolerance the depth
    // iteration never stops: both are refused here.
    *maxsfrpicard = parser.parser_get_integer();
    unit_write(*iout, "    MAXIMUM SFR PICARD ITERATION VALUE (" + itoa(*maxsfrpicard) + ") SPECIFIED.");
    if (*maxsfrpicard < 1)
      sim_store_error("MAXIMUM_PICARD_ITERATIONS MUST BE GREATER THAN ZERO (" + itoa(*maxsfrpicard) + ").");
  } else if (option == "MAXIMUM_ITERATIONS") {
    *maxsfrit = parser.parser_get_integer();
    unit_write(*iout, "    MAXIMUM SFR ITERATION VALUE (" + itoa(*maxsfrit) + ") SPECIFIED.");
    if (*maxsfrit < 1) sim_store_error("MAXIMUM_ITERATIONS MUST BE GREATER THAN ZERO (" + itoa(*maxsfrit) + ").");
  } else if (option == "MAXIMUM_DEPTH_CHANGE") {
    *dmaxchg = parser.parser_get_double();
    *deps = 0.999 * *dmaxchg;
    unit_write(*iout, "    MAXIMUM DEPTH CHANGE VALUE (" + fmt_g0(*dmaxchg) + ") SPECIFIED.");
    // The comparison is negated so that a NaN is refused along with zero and negative values.
    if (!(*dmaxchg > 0.0))
      sim_store_error("MAXIMUM_DEPTH_CHANGE MUST BE GREATER THAN ZERO (" + fmt_g0(*dmaxchg) + ").");
  } else if (bnd_mover_option(option)) {
  } else if (option == "DEV_NO_CHECK" || option == "DEV_NO_FINAL_CHECK") {
    // These two words are recognised only to be turned down as invalid keywords, and
    // bnd_option_words leaves them out.
    parser.parser_store_invalid_keyword(bnd_option_keywords());
  } else {
    found = false;
  }
}

// Has to list the same words that bnd_options accepts, MOVER included, which is handled there
// through bnd_mover_option.
std::vector<std::string> SfrType::bnd_option_words() const {
  return {"PRINT_STAGE",
          "STAGE",
          "BUDGET",
          "PACKAGE_CONVERGENCE",
          "UNIT_CONVERSION",
          "MAXIMUM_PICARD_ITERATIONS",
          "MAXIMUM_ITERATIONS",
          "MAXIMUM_DEPTH_CHANGE",
          "MOVER"};
}

// Reads NREACHES and then drives the remaining define-phase input. The order of the calls at the
// end matters: the arrays need the count, CONNECTIONDATA and DIVERSIONS need the NCON and NDV read
// with PACKAGEDATA, and the budget object needs the finished rows and the number of reaches
// without a cell.
void SfrType::bnd_read_dimensions() {
  *maxbound = 0;
  const std::string heading = trim(text) + " DIMENSIONS";
  if (adv_open_data_block(*this, "DIMENSIONS", heading, "Required dimensions block not found.")) {
    const CountOption counts[] = {{"NREACHES", maxbound, "    NREACHES = "}};
    adv_read_counts(*this, counts, heading,
                    [this](const std::string& keyword) { return "Unknown " + rtrim(text) + " dimension: " + keyword; });
  }
  // Also catches a block that never gave the keyword, since the count is set to zero before
  // reading.
  if (*maxbound < 1) sim_store_error("NREACHES was not specified or was specified incorrectly.");
  // The reaches' arrays, their names and their entries in the package's list, before any of
  // them is filled (IA and IADIV hold one position more than the reaches).
  const long long reach_bytes =
      9 * sizeof(int) + (26 + 2 * *naux + *ncolbnd + 3) * sizeof(double) + sizeof(std::string) + LENBOUNDNAME + 1;
  if (sim_count_errors() == 0) mem_check_count("NREACHES", *maxbound, reach_bytes, kLargestArray - 1);
  if (sim_count_errors() > 0) parser.parser_store_error_unit();
  bnd_define_listlabel();
  sfr_allocate_arrays();
  sfr_read_packagedata();
  sfr_read_connectiondata();
  sfr_read_diversions();
  sfr_setup_budobj();
  sfr_setup_stage_table();
}

// Sets up the list shared with the base class and then checks the input. The per-reach checks come
// first, then the connections, then the diversions, which build on the connection rows.
void SfrType::bnd_ar() {
  obs->obs_ar();
  bnd_allocate_arrays(std::nullopt, std::nullopt);
  if (*inamedbound != 0) {
    // The names were read before the base class's list was allocated, so they are copied over only
    // now.
    for (int n = 1; n <= *maxbound; ++n) boundname(n) = sfrname(n);
  }
  // A reach without a cell keeps its node number below 1 in the list, so code that uses NODELIST
  // as a cell index has to test it first.
  for (int n = 1; n <= *maxbound; ++n) nodelist(n) = igwfnode(n);
  sfr_check_reaches();
  sfr_check_connections();
  if (*idiversions != 0) sfr_check_diversions();
  if (sim_count_errors() > 0) parser.parser_store_error_unit();
  if (*imover != 0) {
    // The buffers exist only with the MOVER option and from this point on; until then
    // mover_outflow returns 0. Both counts are NREACHES because each reach may give water to the
    // mover as well as receive it.
    mover_buffers = std::make_unique<PackageMoverType>();
    mover_buffers->pakmvr_ar(*maxbound, *maxbound, memoryPath);
    mover_buffers->pakmvr_set_receiver_status(iboundpak, "IBOUNDPAK", memoryPath);
  }
}

}  // namespace qv
