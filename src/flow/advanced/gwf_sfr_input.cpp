// The stream package's non-periodic data blocks: PACKAGEDATA (one line per reach), CONNECTIONDATA
// (the reach's upstream and downstream reaches, turned into the package's compressed rows) and
// DIVERSIONS (target reach and priority rule of every diversion). Each reader reports every
// faulty line it meets, then stops the run when any error was stored.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "discretization/dis_base.hpp"
#include "flow/advanced/gwf_sfr.hpp"
#include "timeseries/time_series_manager.hpp"
#include "utilities/constants.hpp"
#include "utilities/input_output.hpp"
#include "utilities/memory/memory_manager.hpp"
#include "utilities/sim_messages.hpp"
#include "utilities/sparse.hpp"
#include "utilities/strings.hpp"
#include "utilities/unit_table.hpp"

namespace qv {

namespace {

// "Reach" and the reach number in exactly ten digits.
std::string default_reach_name(int rno) {
  std::string digits = itoa(rno);
  if (digits.size() < 10) digits.insert(0, 10 - digits.size(), '0');
  return "Reach" + digits;
}

}  // namespace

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
      ++nlines[static_cast<std::size_t>(rno - 1)];
      std::string cellid;
      parser.parser_get_cellid(*dis->ndim, cellid, true);
      const int node = dis->dis_noder_from_cellid(cellid, parser.parser_get_unit(), *iout, true);
      igwfnode(rno) = node;
      igwftopnode(rno) = node;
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
      const std::string manning = fixed_len(parser.parser_get_value_word(), LENBOUNDNAME);
      const int ncon = parser.parser_get_integer();
      nconnreach(rno) = ncon;
      if (ncon < 0) {
        sim_store_error("NCON for reach " + itoa(rno) + " must be greater than or equal to 0 (" + itoa(ncon) + ").");
      } else if (ncon == 0) {
        ++nozero;
      }
      const std::string ustrf_word = fixed_len(parser.parser_get_value_word(), LENBOUNDNAME);
      const int ndv = parser.parser_get_integer();
      ndiv(rno) = ndv;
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
      sstage(rno) = strtop(rno);
    }
    unit_write(*iout, " END OF " + t + " PACKAGEDATA");
  } else {
    sim_store_error("REQUIRED PACKAGEDATA BLOCK NOT FOUND.");
  }
  // The connections and diversions of all reaches, summed beyond the largest count, against the
  // storage of their rows (each reach's row holds the reach itself as well) before any is made.
  long long rows = 0, ndv_total = 0;
  for (int n = 1; n <= nr; ++n) {
    rows += 1 + std::max(nconnreach(n), 0);
    ndv_total += std::max(ndiv(n), 0);
  }
  *nconn = static_cast<int>(std::min<long long>(rows - nr, kLargestArray));
  if (sim_count_errors() == 0) {
    mem_check_count("The sum of NCON + 1 over all reaches", rows, 5 * sizeof(int) + 2 * sizeof(double));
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

void SfrType::sfr_read_connectiondata() {
  const int nr = *maxbound;
  const std::string t = trim(text);
  std::vector<int> rowsize(static_cast<std::size_t>(nr));
  // The rows were checked against the largest array with the reaches' data: their sum fits.
  int nja = 0;
  std::vector<std::size_t> first(static_cast<std::size_t>(nr) + 1, 0);
  for (int n = 1; n <= nr; ++n) {
    const int c = std::max(nconnreach(n), 0);
    rowsize[static_cast<std::size_t>(n - 1)] = c + 1;
    nja += c + 1;
    first[static_cast<std::size_t>(n)] = first[static_cast<std::size_t>(n - 1)] + static_cast<std::size_t>(c);
  }
  mem_reallocate(ja, nja, "JA", memoryPath);
  mem_reallocate(idir, nja, "IDIR", memoryPath);
  mem_reallocate(idiv, nja, "IDIV", memoryPath);
  mem_reallocate(qconn, nja, "QCONN", memoryPath);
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
      sparse.sparse_addconnection(rno, rno, 1);
      // The line gives exactly the reach's NCON connections: an extra one would be lost, a
      // missing one read from nowhere.
      std::string rest;
      parser.parser_get_remaining_line(rest);
      int given = 0;
      std::vector<std::string> words;
      io_split_words(rest, given, words);
      if (given != nconnreach(rno)) {
        sim_store_error("Reach " + itoa(rno) + " has " + itoa(given) +
                        " connections in the CONNECTIONDATA block but NCON " + itoa(nconnreach(rno)) +
                        " in the PACKAGEDATA block.");
        continue;
      }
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
    sim_store_error("Required connectiondata block not found.");
  }
  sim_store_line_count_errors(
      nlines, [](int n) { return "No connection data specified for reach " + itoa(n); },
      [](int n, int c) { return "Connection data for reach " + itoa(n) + " specified " + itoa(c) + " times."; });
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
  iadiv(1) = 1;
  for (int n = 1; n <= nr; ++n) iadiv(n + 1) = iadiv(n) + ndiv(n);
  const int nd = iadiv(nr + 1) - 1;
  if (nd > 0) {
    mem_reallocate(divreach, nd, "DIVREACH", memoryPath);
    diversion_priority.assign(static_cast<std::size_t>(nd), std::string());
    mem_reallocate(divflow, nd, "DIVFLOW", memoryPath);
    mem_reallocate(divq, nd, "DIVQ", memoryPath);
    for (int j = 1; j <= nd; ++j) {
      divreach(j) = 0;
      divflow(j) = 0.0;
      divq(j) = 0.0;
    }
  }
  if (parser.parser_open_block("DIVERSIONS", true, false)) {
    if (*idiversions == 0) {
      sim_store_error("A diversions block should not be specified if diversions are not specified.");
    } else {
      unit_write(*iout, "");
      unit_write(*iout, " PROCESSING " + t + " DIVERSIONS");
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
        const int p = iadiv(rno) + idv - 1;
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
        }
        diversion_priority[static_cast<std::size_t>(p - 1)] = trim(cprior);
      }
      unit_write(*iout, " END OF " + t + " DIVERSIONS");
      for (int j = 1; j <= nr; ++j) {
        for (int k = 1; k <= ndiv(j); ++k) {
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
    sim_store_error("REQUIRED DIVERSIONS BLOCK NOT FOUND.");
  }
  if (sim_count_errors() > 0) parser.parser_store_error_unit();
}

}  // namespace qv
