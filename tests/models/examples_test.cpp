// Every folder of examples/ is run as a user runs it: its input files copied into a fresh
// folder, qvsim started there. The run must end normally, write every file its README names,
// and give the answers its README states. The output files are read with the small readers
// below, which follow the output reference (docs/output.md) and share no code with the
// program's readers: these checks hold that page to the bytes and lines the program writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <numbers>
#include <regex>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "models/model_run.hpp"

namespace qv {
namespace {

namespace fs = std::filesystem;

std::string slurp(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("cannot open " + file.string());
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::string trimmed(const std::string& s) {
  const auto b = s.find_first_not_of(' ');
  if (b == std::string::npos) return "";
  return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

// ---------------------------------------------------------------------------------------------
// Binary files: a plain little-endian byte stream, int32 and float64 fields.

class Bytes {
 public:
  Bytes(std::string data, std::string name) : d_(std::move(data)), name_(std::move(name)) {}
  std::size_t size() const { return d_.size(); }
  void need(std::size_t off, std::size_t n) const {
    if (off > d_.size() || n > d_.size() - off)
      throw std::runtime_error(name_ + ": file ends inside a record at byte " + std::to_string(off));
  }
  std::int32_t i32(std::size_t off) const {
    need(off, 4);
    std::uint32_t u = 0;
    for (int k = 3; k >= 0; --k) u = (u << 8) | static_cast<unsigned char>(d_[off + static_cast<std::size_t>(k)]);
    return static_cast<std::int32_t>(u);
  }
  double f64(std::size_t off) const {
    need(off, 8);
    std::uint64_t u = 0;
    for (int k = 7; k >= 0; --k) u = (u << 8) | static_cast<unsigned char>(d_[off + static_cast<std::size_t>(k)]);
    return std::bit_cast<double>(u);
  }
  std::string text(std::size_t off, std::size_t n) const {
    need(off, n);
    return d_.substr(off, n);
  }
  std::size_t count(std::int32_t n) const {
    if (n < 0) throw std::runtime_error(name_ + ": negative count " + std::to_string(n));
    return static_cast<std::size_t>(n);
  }

 private:
  std::string d_, name_;
};

Bytes open_binary(const fs::path& file) {
  return Bytes(slurp(file), file.filename().string());
}

// One record of a head or concentration file: a 52-byte header, then NCOL x NROW values.
struct ArrayRecord {
  int kstp = 0, kper = 0, ncol = 0, nrow = 0, ilay = 0;
  double pertim = 0.0, totim = 0.0;
  std::string text;
  std::vector<double> values;
};

std::vector<ArrayRecord> read_array_file(const fs::path& file) {
  const Bytes b = open_binary(file);
  std::vector<ArrayRecord> out;
  std::size_t p = 0;
  while (p < b.size()) {
    ArrayRecord r;
    r.kstp = b.i32(p);
    r.kper = b.i32(p + 4);
    r.pertim = b.f64(p + 8);
    r.totim = b.f64(p + 16);
    r.text = b.text(p + 24, 16);
    r.ncol = b.i32(p + 40);
    r.nrow = b.i32(p + 44);
    r.ilay = b.i32(p + 48);
    p += 52;
    const std::size_t n = b.count(r.ncol) * b.count(r.nrow);
    b.need(p, 8 * n);
    for (std::size_t i = 0; i < n; ++i) r.values.push_back(b.f64(p + 8 * i));
    p += 8 * n;
    out.push_back(std::move(r));
  }
  return out;
}

// One record of a budget file: the 64-byte header, then an array (IMETH 1) or a list (IMETH 6).
struct ListEntry {
  int id1 = 0, id2 = 0;
  double q = 0.0;
  std::vector<double> aux;
};

struct BudgetRecord {
  int kstp = 0, kper = 0, ndim1 = 0, ndim2 = 0, ndim3 = 0, imeth = 0;
  double delt = 0.0, pertim = 0.0, totim = 0.0;
  std::string text;                                // trimmed
  std::vector<double> values;                      // IMETH 1
  std::string txt1id1, txt2id1, txt1id2, txt2id2;  // IMETH 6, trimmed
  std::vector<std::string> auxtxt;
  std::vector<ListEntry> entries;

  std::vector<double> flows() const {
    if (imeth == 1) return values;
    std::vector<double> q;
    for (const auto& e : entries) q.push_back(e.q);
    return q;
  }
};

double positive_sum(const std::vector<double>& v) {
  double s = 0.0;
  for (double x : v) s += x > 0.0 ? x : 0.0;
  return s;
}

double negative_sum(const std::vector<double>& v) {
  double s = 0.0;
  for (double x : v) s += x < 0.0 ? -x : 0.0;
  return s;
}

// The records of one saved time step.
struct BudgetStep {
  int kstp = 0, kper = 0;
  double totim = 0.0;
  std::vector<BudgetRecord> records;

  // The first record of this text (and of this layout when imeth is not 0).
  const BudgetRecord* find(const std::string& text, int imeth = 0) const {
    for (const auto& r : records)
      if (r.text == text && (imeth == 0 || r.imeth == imeth)) return &r;
    return nullptr;
  }
  std::vector<double> flows(const std::string& text, int imeth = 0) const {
    const BudgetRecord* r = find(text, imeth);
    if (!r) throw std::runtime_error("no " + text + " record in step " + std::to_string(kstp));
    return r->flows();
  }
  double in(const std::string& text, int imeth = 0) const { return positive_sum(flows(text, imeth)); }
  double out(const std::string& text, int imeth = 0) const { return negative_sum(flows(text, imeth)); }
  double net(const std::string& text, int imeth = 0) const { return in(text, imeth) - out(text, imeth); }
  // Everything that crosses the model's boundary: every record but the model's own face flows
  // (the FLOW-JA-FACE array) and the DATA- records, which are not flows.
  std::vector<double> boundary_flows() const {
    std::vector<double> q;
    for (const auto& r : records) {
      if ((r.text == "FLOW-JA-FACE" && r.imeth == 1) || r.text.rfind("DATA-", 0) == 0) continue;
      const auto f = r.flows();
      q.insert(q.end(), f.begin(), f.end());
    }
    return q;
  }
  double percent_discrepancy() const {
    const auto q = boundary_flows();
    const double in = positive_sum(q), out = negative_sum(q);
    return in + out > 0.0 ? 100.0 * (in - out) / ((in + out) / 2.0) : 0.0;
  }
};

std::vector<BudgetStep> read_budget_file(const fs::path& file) {
  const Bytes b = open_binary(file);
  std::vector<BudgetStep> out;
  std::size_t p = 0;
  while (p < b.size()) {
    BudgetRecord r;
    r.kstp = b.i32(p);
    r.kper = b.i32(p + 4);
    r.text = trimmed(b.text(p + 8, 16));
    r.ndim1 = b.i32(p + 24);
    r.ndim2 = b.i32(p + 28);
    r.ndim3 = b.i32(p + 32);
    r.imeth = b.i32(p + 36);
    r.delt = b.f64(p + 40);
    r.pertim = b.f64(p + 48);
    r.totim = b.f64(p + 56);
    p += 64;
    if (r.imeth == 1) {
      const std::size_t n = b.count(r.ndim1) * b.count(r.ndim2) * b.count(-r.ndim3);
      b.need(p, 8 * n);
      for (std::size_t i = 0; i < n; ++i) r.values.push_back(b.f64(p + 8 * i));
      p += 8 * n;
    } else if (r.imeth == 6) {
      r.txt1id1 = trimmed(b.text(p, 16));
      r.txt2id1 = trimmed(b.text(p + 16, 16));
      r.txt1id2 = trimmed(b.text(p + 32, 16));
      r.txt2id2 = trimmed(b.text(p + 48, 16));
      const std::size_t ndat = b.count(b.i32(p + 64));
      if (ndat < 1) throw std::runtime_error(file.string() + ": NDAT below 1");
      p += 68;
      for (std::size_t i = 0; i + 1 < ndat; ++i) r.auxtxt.push_back(trimmed(b.text(p + 16 * i, 16)));
      p += 16 * (ndat - 1);
      const std::size_t nlist = b.count(b.i32(p));
      p += 4;
      for (std::size_t i = 0; i < nlist; ++i) {
        ListEntry e;
        e.id1 = b.i32(p);
        e.id2 = b.i32(p + 4);
        e.q = b.f64(p + 8);
        for (std::size_t k = 1; k < ndat; ++k) e.aux.push_back(b.f64(p + 8 + 8 * k));
        p += 8 + 8 * ndat;
        r.entries.push_back(std::move(e));
      }
    } else {
      throw std::runtime_error(file.string() + ": IMETH " + std::to_string(r.imeth));
    }
    if (out.empty() || out.back().kstp != r.kstp || out.back().kper != r.kper) {
      out.emplace_back();
      out.back().kstp = r.kstp;
      out.back().kper = r.kper;
      out.back().totim = r.totim;
    }
    out.back().records.push_back(std::move(r));
  }
  return out;
}

// The binary grid file: four 50-byte lines, NTXT definition lines, then the data in their order.
struct GridFile {
  std::string grid;                                 // "GRID DIS", "GRID DISV" ...
  std::map<std::string, std::vector<double>> data;  // integers converted
};

GridFile read_grid_file(const fs::path& file) {
  const Bytes b = open_binary(file);
  GridFile g;
  g.grid = trimmed(b.text(0, 49));
  const int ntxt = std::stoi(b.text(100, 50).substr(5));
  const int lentxt = std::stoi(b.text(150, 50).substr(7));
  struct Def {
    std::string name, type;
    std::size_t n = 1;
  };
  std::vector<Def> defs;
  std::size_t p = 200;
  for (int i = 0; i < ntxt; ++i) {
    std::istringstream line(b.text(p, static_cast<std::size_t>(lentxt)));
    p += static_cast<std::size_t>(lentxt);
    Def d;
    std::string ndim_word;
    int ndim = 0;
    line >> d.name >> d.type >> ndim_word >> ndim;
    for (int k = 0; k < ndim; ++k) {
      long dim = 0;
      line >> dim;
      d.n *= b.count(static_cast<std::int32_t>(dim));
    }
    defs.push_back(d);
  }
  for (const auto& d : defs) {
    auto& v = g.data[d.name];
    for (std::size_t i = 0; i < d.n; ++i) {
      if (d.type == "INTEGER") {
        v.push_back(b.i32(p));
        p += 4;
      } else {
        v.push_back(b.f64(p));
        p += 8;
      }
    }
  }
  return g;
}

// ---------------------------------------------------------------------------------------------
// Text files: observation files and the budget table of a model listing.

struct Csv {
  std::vector<std::string> names;
  std::vector<std::vector<double>> rows;
  std::vector<double> column(const std::string& name) const {
    const auto it = std::find(names.begin(), names.end(), name);
    if (it == names.end()) throw std::runtime_error("no column " + name);
    std::vector<double> v;
    for (const auto& r : rows) v.push_back(r.at(static_cast<std::size_t>(it - names.begin())));
    return v;
  }
};

Csv read_csv(const fs::path& file) {
  std::istringstream in(slurp(file));
  Csv c;
  std::string line, word;
  std::getline(in, line);
  for (std::istringstream h(line); std::getline(h, word, ',');) c.names.push_back(word);
  while (std::getline(in, line)) {
    std::vector<double> row;
    for (std::istringstream l(line); std::getline(l, word, ',');) row.push_back(std::stod(word));
    if (row.size() != c.names.size()) throw std::runtime_error(file.string() + ": short line " + line);
    c.rows.push_back(row);
  }
  return c;
}

struct TableTerm {
  std::string name, package;
  double cumulative = 0.0, rate = 0.0;
};

struct BudgetTable {
  int kstp = 0, kper = 0;
  std::vector<TableTerm> in, out;
  double discrepancy_cumulative = 0.0, discrepancy_rate = 0.0;
  const TableTerm& term(const std::vector<TableTerm>& section, const std::string& name) const {
    for (const auto& t : section)
      if (t.name == name) return t;
    throw std::runtime_error("no term " + name + " in the budget table");
  }
  const TableTerm& in_term(const std::string& name) const { return term(in, name); }
  const TableTerm& out_term(const std::string& name) const { return term(out, name); }
};

// The budget tables of a model listing, in order. A line of the table has " =" in columns
// 21-22, the cumulative value in columns 23-39, the rate in 64-80 and the package from 86.
std::vector<BudgetTable> read_budget_tables(const fs::path& listing) {
  std::istringstream in(slurp(listing));
  std::vector<BudgetTable> tables;
  std::string line;
  bool open = false, in_section = true;
  while (std::getline(in, line)) {
    const auto head = line.find("BUDGET FOR ENTIRE MODEL AT END OF TIME STEP");
    if (head != std::string::npos) {
      BudgetTable t;
      const std::string rest = line.substr(head + 43);
      t.kstp = std::stoi(rest);
      t.kper = std::stoi(rest.substr(rest.find("STRESS PERIOD") + 13));
      tables.push_back(t);
      open = true;
      in_section = true;
      continue;
    }
    if (!open) continue;
    const std::string word = trimmed(line);
    if (word.rfind("IN:", 0) == 0) in_section = true;
    if (word.rfind("OUT:", 0) == 0) in_section = false;
    if (line.size() < 80 || line.substr(20, 2) != " =") continue;
    const std::string label = trimmed(line.substr(0, 20));
    const double cumulative = std::stod(line.substr(22, 17)), rate = std::stod(line.substr(63, 17));
    auto& t = tables.back();
    if (label == "PERCENT DISCREPANCY") {
      t.discrepancy_cumulative = cumulative;
      t.discrepancy_rate = rate;
      open = false;
    } else if (label != "TOTAL IN" && label != "TOTAL OUT" && label != "IN - OUT") {
      TableTerm term{label, line.size() > 85 ? trimmed(line.substr(85)) : "", cumulative, rate};
      (in_section ? t.in : t.out).push_back(term);
    }
  }
  return tables;
}

// ---------------------------------------------------------------------------------------------
// The budget terms of docs/output.md: the texts the model budget file may hold, and the table of
// each package's own budget file. Every budget file an example writes is read record by record
// and held to them, so the page lists what the program writes.

const fs::path kDocs = QVSIM_DOCS_DIR;

// The cells of a table row "| a | b |", trimmed.
std::vector<std::string> table_cells(const std::string& line) {
  std::vector<std::string> cells;
  std::string cell;
  for (std::size_t i = 1; i < line.size(); ++i) {
    if (line[i] == '|') {
      cells.push_back(trimmed(cell));
      cell.clear();
    } else {
      cell += line[i];
    }
  }
  return cells;
}

// The texts between backquotes, trimmed (stopping at a colon when stop_at_colon).
std::vector<std::string> quoted(const std::string& cell, bool stop_at_colon = false) {
  std::vector<std::string> out;
  std::size_t p = 0;
  while (true) {
    const auto a = cell.find('`', p);
    if (a == std::string::npos) break;
    if (stop_at_colon && cell.find(':', p) < a) break;
    const auto b = cell.find('`', a + 1);
    if (b == std::string::npos) break;
    out.push_back(trimmed(cell.substr(a + 1, b - a - 1)));
    p = b + 1;
  }
  return out;
}

struct TermRow {
  std::string text;
  int imeth = 0;
  bool any_aux = false;  // the package's own AUXILIARY names
  std::vector<std::string> aux;
  std::string sign;  // "≥ 0", "≤ 0" or "±"
  bool always = false;
};

struct BudgetTerms {
  std::set<std::pair<std::string, int>> model;        // (text, IMETH) of the model budget file
  std::map<std::string, std::vector<TermRow>> files;  // package type -> its file's rows in order
};

const BudgetTerms& documented_terms() {
  static const BudgetTerms terms = [] {
    BudgetTerms t;
    std::istringstream in(slurp(kDocs / "output.md"));
    std::string line;
    int model_imeth = 0;             // in the IMETH 1 or IMETH 6 section of the model file
    std::vector<std::string> types;  // in a package file's section: its package types
    static const std::regex heading("^### Budget files? of (.*)$"), type("[A-Z]+6");
    while (std::getline(in, line)) {
      if (line.rfind("#", 0) == 0) {
        model_imeth = line == "### IMETH 1: an array" ? 1 : line == "### IMETH 6: a list" ? 6 : 0;
        types.clear();
        std::smatch m;
        if (std::regex_match(line, m, heading)) {
          const std::string names = m[1];
          for (std::sregex_iterator it(names.begin(), names.end(), type), end; it != end; ++it)
            types.push_back(it->str());
        }
        continue;
      }
      if (line.rfind("| ", 0) != 0) continue;
      const auto cells = table_cells(line);
      if (model_imeth != 0) {
        for (const auto& text : quoted(cells.at(0))) t.model.insert({text, model_imeth});
      } else if (!types.empty() && cells.size() == 8 && cells[0].rfind("`", 0) == 0) {
        TermRow r;
        r.text = quoted(cells[0]).at(0);
        r.imeth = std::stoi(cells[1]);
        r.sign = cells[5];
        r.any_aux = cells[6].find("AUXILIARY values") != std::string::npos;
        if (!r.any_aux && cells[6] != "none") r.aux = quoted(cells[6], true);
        r.always = cells[7] == "always";
        for (const auto& ty : types) t.files[ty].push_back(r);
      }
    }
    return t;
  }();
  return terms;
}

// Package name -> package type, from the PACKAGES blocks of the name files of a run folder (a
// package without a name gets its type's default, "MAW-1").
std::map<std::string, std::string> package_types(const fs::path& dir) {
  std::map<std::string, std::string> out;
  for (const auto& e : fs::directory_iterator(dir)) {
    if (e.path().extension() != ".nam") continue;
    std::istringstream in(slurp(e.path()));
    std::string line;
    bool packages = false;
    std::map<std::string, int> count;
    while (std::getline(in, line)) {
      std::istringstream words(line);
      std::vector<std::string> w;
      for (std::string x; words >> x;) {
        for (auto& c : x) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        w.push_back(x);
      }
      if (w.empty() || w[0][0] == '#') continue;
      if (w[0] == "BEGIN") packages = w.size() > 1 && w[1] == "PACKAGES";
      if (w[0] == "BEGIN" || w[0] == "END" || !packages || w.size() < 2) continue;
      const int k = ++count[w[0]];
      out[w.size() > 2 ? w[2] : w[0].substr(0, w[0].size() - 1) + "-" + std::to_string(k)] = w[0];
    }
  }
  return out;
}

void expect_sign(const BudgetRecord& r, const std::string& sign, const std::string& where) {
  for (const auto& e : r.entries) {
    if (sign == "≥ 0") {
      EXPECT_GE(e.q, 0.0) << where << " entry " << e.id1 << " " << e.id2;
    } else if (sign == "≤ 0") {
      EXPECT_LE(e.q, 0.0) << where << " entry " << e.id1 << " " << e.id2;
    }
  }
}

// One package budget file against its table: each record a row of the table, in the table's
// order (the mover files repeat their one row), with its layout, auxiliary names and sign; the
// rows written always present in every step.
void expect_package_file(const std::vector<BudgetStep>& steps, const std::vector<TermRow>& rows,
                         const std::string& file) {
  for (const auto& s : steps) {
    const std::string at = file + " period " + std::to_string(s.kper) + " step " + std::to_string(s.kstp);
    std::size_t next = 0;
    std::set<std::string> seen;
    for (const auto& r : s.records) {
      const std::string where = at + " " + r.text;
      std::size_t k = next;
      while (k < rows.size() && rows[k].text != r.text) ++k;
      if (k == rows.size() && next > 0 && rows[next - 1].text == r.text) k = next - 1;
      ASSERT_LT(k, rows.size()) << where << ": not in the page's table, or out of its order";
      next = k + 1;
      seen.insert(r.text);
      const TermRow& row = rows[k];
      EXPECT_EQ(r.imeth, row.imeth) << where;
      EXPECT_EQ(r.ndim1, static_cast<int>(r.entries.size())) << where;
      EXPECT_EQ(r.ndim2, 1) << where;
      EXPECT_EQ(r.ndim3, -1) << where;
      if (!row.any_aux) {
        EXPECT_EQ(r.auxtxt, row.aux) << where;
      }
      expect_sign(r, row.sign, where);
      if (r.text != "MOVER-FLOW" && r.text != "MVT-FLOW") {
        EXPECT_EQ(r.txt1id1, r.txt1id2) << where;
        EXPECT_EQ(r.txt2id2, r.text == "GWF" ? r.txt1id1 : r.txt2id1) << where;
      }
    }
    for (const auto& row : rows) {
      if (row.always) {
        EXPECT_TRUE(seen.count(row.text)) << at << ": no " << row.text << " record";
      }
    }
  }
}

// Every budget file of a run folder, read with the reader above and held to the page.
void expect_documented_budget_files(const fs::path& dir) {
  const BudgetTerms& terms = documented_terms();
  ASSERT_FALSE(terms.model.empty()) << "no model budget texts found in docs/output.md";
  const auto types = package_types(dir);
  int files = 0;
  for (const auto& e : fs::directory_iterator(dir)) {
    if (e.path().extension() != ".cbc") continue;
    ++files;
    const std::string file = e.path().filename().string();
    const auto steps = read_budget_file(e.path());
    ASSERT_FALSE(steps.empty()) << file;
    const BudgetRecord& first = steps[0].records.at(0);
    std::string type;
    if (first.text == "MOVER-FLOW") {
      type = "MVR6";
    } else if (first.text == "MVT-FLOW") {
      type = "MVT6";
    } else if (first.imeth == 6 && types.count(first.txt2id1) && terms.files.count(types.at(first.txt2id1))) {
      // A package's own file (its package name may be its model's as well).
      type = types.at(first.txt2id1);
    }
    if (type.empty()) {
      for (const auto& s : steps)
        for (const auto& r : s.records)
          EXPECT_TRUE(terms.model.count({r.text, r.imeth}))
              << file << ": " << r.text << " (IMETH " << r.imeth << ") is not among the model budget file's texts";
      continue;
    }
    const auto rows = terms.files.find(type);
    ASSERT_NE(rows, terms.files.end()) << file << ": docs/output.md has no budget-file table of " << type;
    expect_package_file(steps, rows->second, file);
  }
  EXPECT_GT(files, 0) << "the run wrote no budget file";
}

// ---------------------------------------------------------------------------------------------
// The examples and their checks.

const fs::path kExamples = QVSIM_EXAMPLES_DIR;

// What a run writes next to its input (as the install rule and .gitignore have it): such files
// left in an example folder by an earlier run are not copied.
bool is_output_name(const fs::path& f) {
  static const std::set<std::string> ext = {".lst", ".hds", ".cbc", ".grb", ".ucn", ".csv"};
  return ext.count(f.extension().string()) > 0 || f.filename() == "qvsim.stdout";
}

// The file names a README gives between backquotes.
std::set<std::string> named_files(const std::string& readme) {
  static const std::regex name("`([A-Za-z0-9_]+(\\.[A-Za-z0-9_]+)+)`");
  std::set<std::string> out;
  for (std::sregex_iterator it(readme.begin(), readme.end(), name), end; it != end; ++it) out.insert((*it)[1]);
  return out;
}

std::vector<std::string> example_folders() {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(kExamples))
    if (e.is_directory()) out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

void expect_closed(const std::vector<BudgetStep>& steps, double tol_percent, const std::string& file) {
  ASSERT_FALSE(steps.empty()) << file;
  for (const auto& s : steps)
    EXPECT_LT(std::fabs(s.percent_discrepancy()), tol_percent)
        << file << " period " << s.kper << " step " << s.kstp << " does not close";
}

void expect_table_closed(const fs::path& listing) {
  const auto tables = read_budget_tables(listing);
  ASSERT_FALSE(tables.empty()) << listing;
  for (const auto& t : tables) {
    EXPECT_EQ(t.discrepancy_rate, 0.0) << listing << " period " << t.kper << " step " << t.kstp;
    EXPECT_EQ(t.discrepancy_cumulative, 0.0) << listing << " period " << t.kper << " step " << t.kstp;
  }
}

// Every value of the observation column against the saved array value of that cell, step by step.
void expect_obs_match(const std::vector<double>& obs, const std::vector<ArrayRecord>& records, int layer,
                      std::size_t index, double rel) {
  std::vector<double> saved;
  for (const auto& r : records)
    if (r.ilay == layer) saved.push_back(r.values.at(index));
  EXPECT_TRUE(test::near(saved, obs, 1e-12, rel));
}

void check_steady_confined(const fs::path& d) {
  const auto steps = read_budget_file(d / "flow.cbc");
  expect_closed(steps, 1e-4, "flow.cbc");
  ASSERT_EQ(steps.size(), 1u);
  EXPECT_TRUE(test::near(-500.0, steps[0].net("WEL"), 1e-9, 1e-12));
  EXPECT_GT(steps[0].in("CHD"), 0.0);   // from the west edge
  EXPECT_GT(steps[0].out("CHD"), 0.0);  // to the east edge
  expect_table_closed(d / "flow.lst");

  // The cone of depression: the lowest head of the lower layer is the well's, row 11, column 11.
  const auto heads = read_array_file(d / "flow.hds");
  ASSERT_EQ(heads.size(), 2u);
  EXPECT_EQ(heads[1].ilay, 2);
  ASSERT_EQ(heads[1].ncol * heads[1].nrow, 21 * 21);
  const auto& lower = heads[1].values;
  const auto lowest = static_cast<std::size_t>(std::min_element(lower.begin(), lower.end()) - lower.begin());
  EXPECT_EQ(lowest, 10u * 21u + 10u);

  const Csv obs = read_csv(d / "flow.obs.csv");
  expect_obs_match(obs.column("WELL"), heads, 2, lowest, 1e-9);
  expect_obs_match(obs.column("WELL_UPPER"), heads, 1, lowest, 1e-9);
  const double strt = test::read_input_array(d / "flow.ic", "STRT", 1)[0];
  EXPECT_TRUE(test::near(strt - lower[lowest], obs.column("WELL_DD")[0], 1e-9, 1e-8));
}

void check_transient_pumping(const fs::path& d) {
  const Csv dd = read_csv(d / "aquifer.drawdown.csv");
  const Csv heads = read_csv(d / "aquifer.heads.csv");
  const auto time = dd.column("time");
  ASSERT_EQ(time.size(), 41u);  // 1 + 20 + 20 steps
  for (const std::string w : {"PUMPED", "OW_10M", "OW_21M", "OW_53M", "OW_137M"}) {
    const auto s = dd.column(w);
    // Row 0 is the steady start, rows 1 to 20 the pumping period, rows 21 to 40 the recovery.
    for (std::size_t i = 0; i < 20; ++i) EXPECT_GT(s[i + 1], s[i]) << w << " while pumping, step " << i + 1;
    for (std::size_t i = 20; i < 40; ++i) EXPECT_LT(s[i + 1], s[i]) << w << " recovering, step " << i - 19;
    // The head observations are the starting 5 m less the drawdown.
    const auto h = heads.column(w);
    for (std::size_t i = 0; i < h.size(); ++i) EXPECT_TRUE(test::near(5.0 - s[i], h[i], 1e-6, 0.0)) << w;
  }
  // Drawdown growing with the logarithm of time: between 0.1 and 1 day of pumping it gains what
  // the straight-line approximation of the Theis solution gives, 2.303 Q / (4 pi T) per log cycle.
  const double per_cycle = std::log(10.0) * 1500.0 / (4.0 * std::numbers::pi * 600.0);
  std::size_t a = 0, b = 0;
  for (std::size_t i = 1; i < 21; ++i) {
    if (a == 0 && time[i] - 1.0 >= 0.1) a = i;
    if (time[i] - 1.0 <= 1.0) b = i;
  }
  ASSERT_LT(a, b);
  for (const std::string w : {"OW_10M", "OW_21M"}) {
    const auto s = dd.column(w);
    const double gain = (s[b] - s[a]) / std::log10((time[b] - 1.0) / (time[a] - 1.0));
    EXPECT_TRUE(test::near(per_cycle, gain, 0.0, 0.15)) << w;
  }

  // Storage gives most of the well's water at first; the edges give more and more.
  const auto steps = read_budget_file(d / "aquifer.cbc");
  expect_closed(steps, 1e-3, "aquifer.cbc");
  ASSERT_EQ(steps.size(), 41u);
  EXPECT_GT(steps[1].in("STO-SS"), 0.5 * 1500.0);
  for (std::size_t i = 1; i < 21; ++i) {
    EXPECT_TRUE(test::near(-1500.0, steps[i].net("WEL"), 1e-9, 1e-12));
    if (i > 1) {
      EXPECT_GT(steps[i].net("CHD"), steps[i - 1].net("CHD")) << "step " << i;
      EXPECT_LT(steps[i].in("STO-SS"), steps[i - 1].in("STO-SS")) << "step " << i;
    }
  }
}

void check_unconfined_newton(const fs::path& d) {
  const auto steps = read_budget_file(d / "valley.cbc");
  expect_closed(steps, 1e-3, "valley.cbc");
  ASSERT_EQ(steps.size(), 1u);
  EXPECT_TRUE(test::near(3000.0, steps[0].in("RCH"), 1e-9, 1e-9));
  EXPECT_TRUE(test::near(2620.0, steps[0].out("RIV"), 0.0, 0.01));
  EXPECT_TRUE(test::near(380.0, steps[0].out("DRN"), 0.0, 0.01));
  expect_table_closed(d / "valley.lst");

  const Csv obs = read_csv(d / "valley.obs.csv");
  const double divide = obs.column("DIVIDE")[0], mid = obs.column("MIDVALLEY")[0];
  const double bank = obs.column("RIVERBANK")[0];
  EXPECT_TRUE(test::near(29.0, divide, 0.5, 0.0));
  EXPECT_GT(divide, mid);
  EXPECT_GT(mid, bank);
  EXPECT_GT(bank, 10.0);  // above the river stage
  // The water table falls all the way from the divide to the river (row 10).
  const auto heads = read_array_file(d / "valley.hds");
  ASSERT_EQ(heads.size(), 1u);
  const auto& h = heads[0].values;
  const auto ncol = static_cast<std::size_t>(heads[0].ncol);
  for (std::size_t c = 1; c < ncol; ++c) EXPECT_LT(h[9 * ncol + c], h[9 * ncol + c - 1]) << "column " << c + 1;
  expect_obs_match(obs.column("DIVIDE"), heads, 1, 9 * ncol, 1e-4);
}

void check_two_models(const fs::path& d) {
  const auto west = read_budget_file(d / "west.cbc");
  const auto east = read_budget_file(d / "east.cbc");
  expect_closed(west, 1e-4, "west.cbc");
  expect_closed(east, 1e-4, "east.cbc");
  ASSERT_EQ(west.size(), 1u);
  ASSERT_EQ(east.size(), 1u);
  const BudgetRecord* wx = west[0].find("FLOW-JA-FACE", 6);
  const BudgetRecord* ex = east[0].find("FLOW-JA-FACE", 6);
  ASSERT_NE(wx, nullptr);
  ASSERT_NE(ex, nullptr);
  ASSERT_EQ(wx->entries.size(), 10u);
  ASSERT_EQ(ex->entries.size(), 10u);
  EXPECT_EQ(wx->txt1id2, "EAST");
  EXPECT_EQ(ex->txt1id2, "WEST");
  // Each connection's flow leaves one model and enters the other.
  for (const auto& w : wx->entries) {
    const auto e = std::find_if(ex->entries.begin(), ex->entries.end(),
                                [&](const ListEntry& x) { return x.id1 == w.id2 && x.id2 == w.id1; });
    ASSERT_NE(e, ex->entries.end()) << "west cell " << w.id1;
    EXPECT_LT(w.q, 0.0);
    EXPECT_TRUE(test::near(-w.q, e->q, 1e-9, 1e-9));
  }
  EXPECT_TRUE(test::near(-500.0, east[0].net("WEL"), 1e-9, 1e-12));
  const auto tw = read_budget_tables(d / "west.lst"), te = read_budget_tables(d / "east.lst");
  ASSERT_FALSE(tw.empty());
  ASSERT_FALSE(te.empty());
  EXPECT_NEAR(tw.back().out_term("FLOW-JA-FACE").rate, te.back().in_term("FLOW-JA-FACE").rate, 1e-3);
  EXPECT_NEAR(tw.back().out_term("FLOW-JA-FACE").rate, negative_sum(wx->flows()), 1e-3);
  expect_table_closed(d / "west.lst");
  expect_table_closed(d / "east.lst");
}

void check_injection_transport(const fs::path& d) {
  constexpr int ncol = 31, nrow = 11;
  const auto cell = [](int row, int col) { return static_cast<std::size_t>((row - 1) * ncol + col - 1); };
  EXPECT_FALSE(fs::exists(d / "tran.dis.grb"));  // a transport model's grid writes none

  const auto conc = read_array_file(d / "tran.ucn");
  ASSERT_EQ(conc.size(), 30u);
  for (std::size_t k = 0; k < conc.size(); ++k) {
    EXPECT_EQ(conc[k].text, "   CONCENTRATION");
    EXPECT_EQ(conc[k].kstp, static_cast<int>(k) + 1);
    EXPECT_DOUBLE_EQ(conc[k].totim, 10.0 * static_cast<double>(k + 1));
    ASSERT_EQ(conc[k].ncol, ncol);
    ASSERT_EQ(conc[k].nrow, nrow);
  }
  const auto& c = conc.back().values;
  // The well cell holds about 10.75 g/m3, the highest, from about day 150 on.
  const std::size_t well = cell(6, 6);
  EXPECT_TRUE(test::near(10.75, c[well], 0.05, 0.0));
  EXPECT_EQ(static_cast<std::size_t>(std::max_element(c.begin(), c.end()) - c.begin()), well);
  EXPECT_TRUE(test::near(c[well], conc[14].values[well], 0.0, 0.005));
  // Falling along row 6 to about 0.4 g/m3 at the east edge; below 0.01 at the west edge.
  for (int col = 7; col <= ncol; ++col) EXPECT_LT(c[cell(6, col)], c[cell(6, col - 1)]) << "column " << col;
  EXPECT_TRUE(test::near(0.4, c[cell(6, ncol)], 0.05, 0.0));
  for (int row = 1; row <= nrow; ++row) EXPECT_LT(c[cell(row, 1)], 0.01) << "row " << row;
  // Symmetric about row 6, and never below zero.
  for (int row = 1; row <= 5; ++row)
    for (int col = 1; col <= ncol; ++col)
      EXPECT_TRUE(test::near(c[cell(row, col)], c[cell(12 - row, col)], 1e-9, 1e-7)) << row << "," << col;
  EXPECT_GE(*std::min_element(c.begin(), c.end()), 0.0);

  // The mass budget file: the well's 500 g/d, a budget that closes at every step, and decay at
  // 0.01 1/d of the dissolved mass (porosity 0.3 times 1000 m3 per cell times the concentration).
  const auto steps = read_budget_file(d / "tran.cbc");
  expect_closed(steps, 1e-6, "tran.cbc");
  ASSERT_EQ(steps.size(), 30u);
  for (std::size_t k = 0; k < steps.size(); ++k) {
    const BudgetRecord* ssm = steps[k].find("SOURCE-SINK MIX", 6);
    ASSERT_NE(ssm, nullptr);
    EXPECT_EQ(ssm->txt2id2, "SSM");
    double injected = 0.0;
    for (const auto& e : ssm->entries)
      if (e.id1 == static_cast<int>(well) + 1 && e.q > 0.0) injected += e.q;
    EXPECT_TRUE(test::near(500.0, injected, 1e-9, 1e-12)) << "step " << k + 1;
    double dissolved = 0.0;
    for (double x : conc[k].values) dissolved += 0.3 * 1000.0 * x;
    EXPECT_TRUE(test::near(-0.01 * dissolved, steps[k].net("DECAY-AQUEOUS"), 1e-9, 1e-9)) << "step " << k + 1;
  }

  // The listing's mass budget at the last step.
  const auto tables = read_budget_tables(d / "tran.lst");
  ASSERT_FALSE(tables.empty());
  const auto& t = tables.back();
  EXPECT_EQ(t.kstp, 30);
  EXPECT_NEAR(t.in_term("INJECTION").rate, 500.0, 1e-4);
  EXPECT_EQ(t.in_term("INJECTION").package, "SSM");
  EXPECT_TRUE(test::near(445.0, t.out_term("DECAY-AQUEOUS").rate, 0.0, 0.01));
  EXPECT_TRUE(test::near(47.0, t.out_term("CHD-1").rate, 0.0, 0.02));
  EXPECT_TRUE(test::near(8.0, t.out_term("STORAGE-AQUEOUS").rate, 0.0, 0.1));
  EXPECT_EQ(t.discrepancy_rate, 0.0);
  EXPECT_EQ(t.discrepancy_cumulative, 0.0);

  // The steady water budget: 5 m3/d from the well and about 362 m3/d from the west edge.
  const auto flow = read_budget_tables(d / "flow.lst");
  ASSERT_FALSE(flow.empty());
  EXPECT_NEAR(flow.back().in_term("WEL").rate, 5.0, 1e-4);
  EXPECT_TRUE(test::near(362.0, flow.back().in_term("CHD").rate, 1.0, 0.0));
  EXPECT_NEAR(flow.back().out_term("CHD").rate, flow.back().in_term("CHD").rate + 5.0, 1e-3);
  expect_closed(read_budget_file(d / "flow.cbc"), 1e-4, "flow.cbc");
}

void check_time_series(const fs::path& d) {
  const auto steps = read_budget_file(d / "basin.cbc");
  expect_closed(steps, 1e-3, "basin.cbc");
  ASSERT_EQ(steps.size(), 12u);
  const int supply = (8 - 1) * 15 + 8, irrigation = (4 - 1) * 15 + 12;
  const double supply_rate[] = {-800, -800, -800, -800, -800, -800, -1500, -1500, -1500, -800, -800, -800};
  const double irrigation_rate[] = {-50, -150, -250, -350, -450, -550, -550, -450, -350};
  const double recharge[] = {2100, 1050, 0, 1050};
  for (std::size_t k = 0; k < steps.size(); ++k) {
    const BudgetRecord* wel = steps[k].find("WEL");
    ASSERT_NE(wel, nullptr);
    ASSERT_EQ(wel->entries.size(), k < 9 ? 2u : 1u) << "step " << k + 1;
    EXPECT_EQ(wel->entries[0].id1, supply);
    EXPECT_TRUE(test::near(supply_rate[k], wel->entries[0].q, 1e-9, 1e-12)) << "step " << k + 1;
    if (k < 9) {
      EXPECT_EQ(wel->entries[1].id1, irrigation);
      EXPECT_TRUE(test::near(irrigation_rate[k], wel->entries[1].q, 1e-9, 1e-12)) << "step " << k + 1;
    }
    const BudgetRecord* rch = steps[k].find("RCH");
    ASSERT_NE(rch, nullptr);
    EXPECT_TRUE(test::near(recharge[k / 3], positive_sum(rch->flows()), 1e-9, 1e-12)) << "step " << k + 1;
    for (const auto& e : rch->entries)
      if ((e.id1 - 1) % 15 == 0) {
        EXPECT_EQ(e.q, 0.0) << "recharge on the fixed-head cell " << e.id1;
      }
  }
  const auto tables = read_budget_tables(d / "basin.lst");
  ASSERT_EQ(tables.size(), 4u);
  EXPECT_NEAR(tables.back().out_term("WEL").cumulative, 148500.0, 1e-3);
  EXPECT_NEAR(tables.back().in_term("RCH").cumulative, 126000.0, 1e-3);
  expect_table_closed(d / "basin.lst");

  const Csv obs = read_csv(d / "basin.obs.csv");
  const auto time = obs.column("time"), s = obs.column("SUPPLY"), i = obs.column("IRRIGATION");
  ASSERT_EQ(time.size(), 12u);
  EXPECT_GT(i[1], 20.0);
  EXPECT_TRUE(test::near(21.7, i[1], 0.05, 0.0));
  EXPECT_TRUE(test::near(19.8, s[2], 0.05, 0.0));
  EXPECT_TRUE(test::near(12.9, s[8], 0.05, 0.0));
  EXPECT_TRUE(test::near(18.1, s[11], 0.05, 0.0));
  EXPECT_EQ(*std::min_element(s.begin(), s.end()), s[8]);  // the end of the dry period
  const auto heads = read_array_file(d / "basin.hds");
  ASSERT_EQ(heads.size(), 12u);
  expect_obs_match(s, heads, 1, static_cast<std::size_t>(supply - 1), 1e-7);
}

void check_vertex_grid(const fs::path& d) {
  const GridFile grid = read_grid_file(d / "aquifer.disv.grb");
  EXPECT_EQ(grid.grid, "GRID DISV");
  const auto& x = grid.data.at("CELLX");
  const auto& y = grid.data.at("CELLY");
  ASSERT_EQ(x.size(), 121u);
  ASSERT_EQ(grid.data.at("NCPL").at(0), 121.0);

  const auto heads = read_array_file(d / "aquifer.hds");
  ASSERT_EQ(heads.size(), 2u);
  for (const auto& r : heads) {
    EXPECT_EQ(r.ncol, 121);
    EXPECT_EQ(r.nrow, 1);
    EXPECT_EQ(r.ilay, 1);
  }
  // Period 1: every head on the straight line between the fixed heads.
  for (std::size_t n = 0; n < x.size(); ++n)
    EXPECT_TRUE(test::near(10.0 - (x[n] - 15.0) / 90.0, heads[0].values[n], 1e-6, 0.0)) << "cell " << n + 1;
  // Period 2: heads symmetric about the row of the well (y = 105 m).
  for (std::size_t n = 0; n < x.size(); ++n) {
    std::size_t m = 0;
    while (m < x.size() && !(std::fabs(x[m] - x[n]) < 1e-9 && std::fabs(y[m] - (210.0 - y[n])) < 1e-9)) ++m;
    ASSERT_LT(m, x.size()) << "no mirror of cell " << n + 1;
    EXPECT_TRUE(test::near(heads[1].values[n], heads[1].values[m], 1e-6, 0.0)) << "cells " << n + 1 << ", " << m + 1;
  }

  const auto tables = read_budget_tables(d / "aquifer.lst");
  ASSERT_EQ(tables.size(), 2u);
  EXPECT_NEAR(tables[0].in_term("CHD").rate, 116.6667, 1e-4);
  EXPECT_NEAR(tables[0].out_term("CHD").rate, 116.6667, 1e-4);
  EXPECT_NEAR(tables[1].out_term("WEL").rate, 200.0, 1e-4);
  EXPECT_TRUE(test::near(219.9, tables[1].in_term("CHD").rate, 0.1, 0.0));
  EXPECT_TRUE(test::near(19.9, tables[1].out_term("CHD").rate, 0.1, 0.0));
  expect_table_closed(d / "aquifer.lst");
  expect_closed(read_budget_file(d / "aquifer.cbc"), 1e-4, "aquifer.cbc");

  const Csv obs = read_csv(d / "aquifer.obs.csv");
  const auto well = obs.column("WELL");
  ASSERT_EQ(well.size(), 2u);
  EXPECT_TRUE(test::near(6.33, well[1], 0.01, 0.0));
  EXPECT_TRUE(test::near(2.67, 9.0 - well[1], 0.01, 0.0));
  expect_obs_match(well, heads, 1, 80, 1e-4);
}

void check_lake_pond(const fs::path& d) {
  expect_table_closed(d / "pond.lst");
  const Csv lake = read_csv(d / "pond.lak.csv");
  const auto stage = lake.column("STAGE"), leakage = lake.column("LEAKAGE"), spill = lake.column("SPILL");
  ASSERT_EQ(stage.size(), 11u);  // the steady step and ten dry steps
  // Wet and steady: just above the weir crest, leakage and spill take the 450 m3/d of rain.
  EXPECT_GT(stage[0], 10.5);
  EXPECT_NEAR(leakage[0], 91.0, 1.0);
  EXPECT_NEAR(spill[0], -359.0, 1.0);
  EXPECT_NEAR(leakage[0] - spill[0], 450.0, 1e-2);
  // Dry: the weir stops and the stage falls every step.
  for (std::size_t i = 1; i < stage.size(); ++i) {
    EXPECT_EQ(spill[i], 0.0) << "step " << i;
    EXPECT_LT(stage[i], stage[i - 1]) << "step " << i;
  }
}

void check_multi_aquifer_well(const fs::path& d) {
  expect_table_closed(d / "wells.lst");
  const auto tables = read_budget_tables(d / "wells.lst");
  ASSERT_EQ(tables.size(), 2u);  // the well's own budget, then the model's
  EXPECT_NEAR(tables[0].in_term("GWF").rate, 500.0, 1e-4);
  EXPECT_NEAR(tables[0].out_term("RATE").rate, 500.0, 1e-12);
  EXPECT_NEAR(tables[1].out_term("MAW").rate, 500.0, 1e-6);
  EXPECT_NEAR(tables[1].in_term("CHD").rate, 500.0, 1e-4);
  for (const char* f : {"wells.maw.hds", "wells.maw.cbc", "wells.hds", "wells.cbc"}) {
    EXPECT_TRUE(fs::exists(d / f)) << f;
  }
  // The lower layer, twice as transmissive, gives twice the water of the upper one.
  const std::string lst = slurp(d / "wells.lst");
  EXPECT_NE(lst.find("(1,3,3)              -166.66667"), std::string::npos);
  EXPECT_NE(lst.find("(2,3,3)              -333.33333"), std::string::npos);
  // The well's own head lies below the head of each screened cell by that connection's flow
  // over its THIEM conductance 2 pi K b / ln(reff / r), reff = sqrt(area / (8 pi)).
  const auto well = read_array_file(d / "wells.maw.hds");
  ASSERT_EQ(well.size(), 1u);
  EXPECT_EQ(well[0].text, "            HEAD");
  ASSERT_EQ(well[0].ncol, 1);
  const auto heads = read_array_file(d / "wells.hds");
  ASSERT_EQ(heads.size(), 2u);
  const auto gwf = read_budget_file(d / "wells.maw.cbc").at(0).flows("GWF");
  ASSERT_EQ(gwf.size(), 2u);
  const double reff = std::sqrt(1.0e4 / (8.0 * std::numbers::pi));
  const double k[] = {10.0, 20.0};
  for (std::size_t l = 0; l < 2; ++l) {
    const double c = 2.0 * std::numbers::pi * k[l] * 10.0 / std::log(reff / 0.15);
    EXPECT_TRUE(test::near(gwf[l] / c, heads[l].values.at(12) - well[0].values[0], 0.0, 1e-6)) << "layer " << l + 1;
  }
  EXPECT_TRUE(test::near(500.0, gwf[0] + gwf[1], 1e-9, 1e-9));
}

void check_compaction(const fs::path& d) {
  expect_table_closed(d / "column.lst");
  const auto tables = read_budget_tables(d / "column.lst");
  ASSERT_EQ(tables.size(), 31u);  // the steady step and 30 steps of pumping
  // Early on the well's water comes from storage, almost all of it the clay's permanent
  // compaction; by the end the constant head gives almost all of it.
  const auto& first = tables[1];
  EXPECT_NEAR(first.out_term("WEL").rate, 400.0, 1e-6);
  EXPECT_GT(first.in_term("CSUB-INELASTIC").rate, first.in_term("CSUB-CGELASTIC").rate);
  EXPECT_GT(first.in_term("CSUB-INELASTIC").rate, first.in_term("CSUB-WATERCOMP").rate);
  const auto& last = tables.back();
  EXPECT_NEAR(last.out_term("WEL").rate, 400.0, 1e-6);
  EXPECT_NEAR(last.in_term("CHD").rate, 400.0, 0.1);
  EXPECT_GT(last.in_term("CSUB-INELASTIC").cumulative, last.in_term("CSUB-CGELASTIC").cumulative);
  expect_closed(read_budget_file(d / "column.cbc"), 1e-4, "column.cbc");
  // The displacement of each step, one record per layer: the layers above carry the compaction
  // of those below, and the land surface subsides as the skeleton releases water, the
  // cumulative skeletal volume over the 1e4 m2 of the column.
  const auto z = read_array_file(d / "column.zdisp");
  ASSERT_EQ(z.size(), 3u * 31u);
  double previous = 0.0;
  for (std::size_t s = 0; s < 31; ++s) {
    ASSERT_EQ(z[3 * s].text, " CSUB-ZDISPLACE ");
    const double top = z[3 * s].values.at(0), mid = z[3 * s + 1].values.at(0), bot = z[3 * s + 2].values.at(0);
    EXPECT_GE(top, mid) << s;
    EXPECT_GE(mid, bot) << s;
    EXPECT_GE(bot, 0.0) << s;
    EXPECT_GE(top, previous) << s;
    previous = top;
  }
  EXPECT_EQ(z.front().values.at(0), 0.0);  // the steady starting step
  double released = 0.0;
  for (const char* term : {"CSUB-CGELASTIC", "CSUB-ELASTIC", "CSUB-INELASTIC"})
    released += last.in_term(term).cumulative - last.out_term(term).cumulative;
  EXPECT_GT(previous, 0.0);
  EXPECT_NEAR(previous, released / 1.0e4, 1e-4 * previous);

  // The compaction of each cell (coarse-grained and interbeds) in each step; the layers' values
  // of the last step add up to the land subsidence.
  const auto compaction = read_array_file(d / "column.compaction");
  ASSERT_EQ(compaction.size(), 3u * 31u);
  EXPECT_EQ(compaction.back().text, "CSUB-COMPACTION ");
  std::vector<double> layer(3);
  for (std::size_t k = 0; k < 3; ++k) layer[k] = compaction[3 * 30 + k].values.at(0);
  EXPECT_TRUE(test::near(previous, layer[0] + layer[1] + layer[2], 1e-15, 1e-12));

  // The strain tables of the end of the run: one row per interbed and one per cell, each
  // compaction over the initial thickness. Over the 1e4 m2 of the column the interbeds' total
  // compaction is the water their budget rows released, and the coarse-grained one that of
  // CSUB-CGELASTIC; each layer's compaction is its coarse-grained plus its interbed's.
  const auto strain_rows = [&](const char* file) {
    std::istringstream in(slurp(d / file));
    std::vector<std::vector<std::string>> rows;
    std::string line, word;
    while (std::getline(in, line)) {
      std::vector<std::string> row;
      for (std::istringstream l(line); std::getline(l, word, ',');) row.push_back(trimmed(word));
      rows.push_back(row);
    }
    return rows;
  };
  const auto net = [&](const char* term) { return last.in_term(term).cumulative - last.out_term(term).cumulative; };
  const auto interbeds = strain_rows("column.interbed.strain.csv");
  ASSERT_EQ(interbeds.size(), 3u);
  ASSERT_EQ(interbeds[0].size(), 11u);
  EXPECT_EQ(interbeds[0][8], "TOTAL_COMPACTION");
  const std::vector<std::string> type = {"delay", "no-delay"};
  const double thickness[] = {20.0, 8.0};  // 2 beds of 10 m; 8 m of lenses
  double interbed_total = 0.0;
  for (std::size_t i = 1; i < 3; ++i) {
    const auto& r = interbeds[i];
    ASSERT_EQ(r.size(), 11u);
    EXPECT_EQ(r[1], type[i - 1]);
    EXPECT_EQ(std::stod(r[6]), thickness[i - 1]);
    const double c = std::stod(r[8]);
    EXPECT_GT(c, 0.0);
    EXPECT_TRUE(test::near(c / thickness[i - 1], std::stod(r[9]), 0.0, 1e-12));
    EXPECT_TRUE(test::near(100.0 * std::stod(r[9]), std::stod(r[10]), 0.0, 1e-12));
    interbed_total += c;
  }
  EXPECT_TRUE(test::near(net("CSUB-ELASTIC") + net("CSUB-INELASTIC"), interbed_total * 1.0e4, 0.0, 1e-6));
  const auto coarse = strain_rows("column.coarse.strain.csv");
  ASSERT_EQ(coarse.size(), 4u);
  double coarse_total = 0.0;
  for (std::size_t k = 1; k < 4; ++k) {
    ASSERT_EQ(coarse[k].size(), 9u);
    const double c = std::stod(coarse[k][6]);
    coarse_total += c;
    const double in_layer = k == 2 ? std::stod(interbeds[1][8]) : k == 3 ? std::stod(interbeds[2][8]) : 0.0;
    EXPECT_TRUE(test::near(layer[k - 1], c + in_layer, 1e-15, 1e-9)) << "layer " << k;
  }
  EXPECT_EQ(std::stod(coarse[1][6]), 0.0);  // the upper aquifer's head is held
  EXPECT_TRUE(test::near(net("CSUB-CGELASTIC"), coarse_total * 1.0e4, 0.0, 1e-5));
}

void check_stream_aquifer(const fs::path& d) {
  expect_table_closed(d / "flow.lst");
  const Csv sfr = read_csv(d / "flow.sfr.csv");
  const auto exchange = sfr.column("EXCHANGE"), outflow = sfr.column("OUTFLOW5"), side = sfr.column("SIDE");
  ASSERT_EQ(exchange.size(), 2u);
  // The stream's water balance: what enters reach 1 leaves to the aquifer, at reach 5 or by
  // the diversion (20 m3/d in period 1; nothing in period 2, where the side channel is off).
  const double inflow[] = {500.0, 250.0};
  for (std::size_t i = 0; i < 2; ++i) EXPECT_NEAR(exchange[i] - outflow[i] + side[i], inflow[i], 1e-2) << i;
  EXPECT_NEAR(side[0], 20.0, 1e-9);
  EXPECT_EQ(side[1], 0.0);
  // The model budget's SFR rows: what the aquifer takes from the stream net of what it gives.
  // (The listing also holds the stream's own budget tables, which have no SFR row.)
  std::vector<double> net;
  for (const auto& t : read_budget_tables(d / "flow.lst"))
    for (const auto& term : t.in)
      if (term.name == "SFR") net.push_back(term.rate - t.out_term("SFR").rate);
  ASSERT_EQ(net.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) EXPECT_NEAR(net[i], exchange[i], 1e-2) << i;
}

void check_unsaturated_zone(const fs::path& d) {
  // The model's budget: 90 m3/d of recharge in the steady period, about 90 until the wetting
  // front arrives after some 150 days of the wet year, then above 450 and back towards it.
  const auto steps = read_budget_file(d / "slope.cbc");
  expect_closed(steps, 1e-3, "slope.cbc");
  ASSERT_EQ(steps.size(), 37u);
  EXPECT_TRUE(test::near(90.0, steps[0].net("UZF-GWRCH"), 1e-9, 1e-12));
  EXPECT_TRUE(test::near(-90.0, steps[0].net("CHD"), 1e-6, 1e-9));
  for (std::size_t k = 1; k <= 14; ++k) EXPECT_TRUE(test::near(90.0, steps[k].net("UZF-GWRCH"), 0.0, 0.01)) << k;
  double peak = 0.0;
  for (const auto& s : steps) peak = std::max(peak, s.net("UZF-GWRCH"));
  EXPECT_GT(peak, 900.0);
  EXPECT_TRUE(test::near(450.0, steps.back().net("UZF-GWRCH"), 0.0, 0.05));

  // The package's own budget closes at every step: infiltration = recharge + storage gain.
  const auto uzf = read_budget_file(d / "slope.uzf.cbc");
  expect_closed(uzf, 1e-6, "slope.uzf.cbc");
  ASSERT_EQ(uzf.size(), 37u);
  for (const auto& s : uzf) {
    ASSERT_EQ(s.records.size(), 4u);
    EXPECT_EQ(s.records[0].text, "GWF");
    EXPECT_TRUE(test::near(s.kper == 1 ? 90.0 : 450.0, s.net("INFILTRATION"), 1e-9, 1e-12));
  }

  // One water-content record of the nine cells per step.
  const auto wc = read_array_file(d / "slope.uzf.wc");
  ASSERT_EQ(wc.size(), 37u);
  for (const auto& r : wc) {
    EXPECT_EQ(r.text, "   WATER-CONTENT");
    ASSERT_EQ(r.ncol, 9);
  }

  // The observations: 0.145 at 10 m before the front, 0.192 behind it, then saturated.
  const Csv obs = read_csv(d / "slope.uzf.obs.csv");
  const auto wc10 = obs.column("WC_10M");
  ASSERT_EQ(wc10.size(), 37u);
  EXPECT_TRUE(test::near(0.1449, wc10[10], 1e-4, 0.0));
  EXPECT_TRUE(test::near(0.192, wc10[20], 1e-3, 0.0));
  EXPECT_EQ(wc10.back(), 0.35);
  const auto recharge = obs.column("RECHARGE");
  for (std::size_t k = 0; k < steps.size(); ++k)
    EXPECT_TRUE(test::near(steps[k].net("UZF-GWRCH"), recharge[k], 0.0, 1e-4)) << k;
}

void check_transport_column(const fs::path& d) {
  constexpr int ncol = 101;
  constexpr double v = 1.0, disp = 1.0, lambda = 0.01, r = 2.0, theta = 0.3;
  // The column equation with C = 1 at x = 0 (the centre of cell 1), x = column - 1.
  const double vr = v / r, dr = disp / r, u = std::sqrt(vr * vr + 4.0 * lambda * dr);
  const auto moving = [&](double x, double t) {
    return 0.5 * (std::exp(x * (vr - u) / (2.0 * dr)) * std::erfc((x - u * t) / (2.0 * std::sqrt(dr * t))) +
                  std::exp(x * (vr + u) / (2.0 * dr)) * std::erfc((x + u * t) / (2.0 * std::sqrt(dr * t))));
  };
  const double rate = (v - std::sqrt(v * v + 4.0 * disp * lambda * r)) / (2.0 * disp);  // ln C per metre

  // The steady heads: a straight line from 13 m to 10 m.
  const auto heads = read_array_file(d / "flow.hds");
  ASSERT_EQ(heads.size(), 2u);
  for (int j = 0; j < ncol; ++j) EXPECT_NEAR(heads[0].values.at(j), 13.0 - 0.03 * j, 1e-8) << "cell " << j + 1;
  const auto water = read_budget_tables(d / "flow.lst");
  ASSERT_FALSE(water.empty());
  EXPECT_NEAR(water.back().in_term("CHD").rate, 0.3, 1e-8);
  EXPECT_NEAR(water.back().out_term("CHD").rate, 0.3, 1e-8);

  const auto conc = read_array_file(d / "tran.ucn");
  ASSERT_EQ(conc.size(), 19u);  // the end of period 1, then the 18 steps of period 2
  EXPECT_DOUBLE_EQ(conc.front().totim, 100.0);
  EXPECT_DOUBLE_EQ(conc.back().totim, 1000.0);
  // The moving front at 100 days.
  for (int j = 0; j < ncol; ++j) EXPECT_NEAR(conc.front().values.at(j), moving(j, 100.0), 0.006) << "cell " << j + 1;
  // The steady profile: the analytic fall from cell to cell, the level within 0.6 %.
  const auto& c = conc.back().values;
  EXPECT_EQ(c.at(0), 1.0);
  for (int j = 5; j < 80; ++j) EXPECT_TRUE(test::near(rate, std::log(c[j + 1] / c[j]), 0.0, 1e-3)) << "cell " << j + 1;
  for (int j = 0; j <= 80; ++j) EXPECT_TRUE(test::near(std::exp(rate * j), c[j], 0.0, 0.006)) << "cell " << j + 1;
  EXPECT_TRUE(test::near(conc[conc.size() - 2].values, c, 0.0, 1e-9));  // steady

  // The mass budget file, every saved step: decay of 0.01 1/d of the dissolved mass (0.3 m3 of
  // water per cell) and as much of the sorbed (1500 x 2e-4 = 0.3 m3 per cell), none in the held
  // cell; the sorbed storage equal to the dissolved; and cells 51 to 101 in balance: what
  // enters from cell 50 is what they store, what decays in them and what leaves at the outlet.
  const GridFile grid = read_grid_file(d / "flow.dis.grb");
  const auto& ia = grid.data.at("IA");
  const auto& ja = grid.data.at("JA");
  std::size_t from50 = 0;  // the position of (51, 50) in the connection arrays
  for (auto p = static_cast<std::size_t>(ia.at(50)) - 1; p + 1 < static_cast<std::size_t>(ia.at(51)); ++p)
    if (ja[p] == 50.0) from50 = p;
  ASSERT_GT(from50, 0u);
  const auto steps = read_budget_file(d / "tran.cbc");
  expect_closed(steps, 1e-6, "tran.cbc");
  ASSERT_EQ(steps.size(), conc.size());
  std::vector<double> into51;
  for (std::size_t k = 0; k < steps.size(); ++k) {
    const auto& cc = conc[k].values;
    const auto aq = steps[k].flows("DECAY-AQUEOUS"), so = steps[k].flows("DECAY-SORBED");
    const auto st = steps[k].flows("STORAGE-AQUEOUS"), ss = steps[k].flows("STORAGE-SORBED");
    ASSERT_EQ(aq.size(), static_cast<std::size_t>(ncol));
    EXPECT_EQ(aq[0], 0.0);
    for (int j = 1; j < ncol; ++j) {
      EXPECT_TRUE(test::near(-lambda * theta * cc[j], aq[j], 1e-15, 1e-9)) << "step " << k << " cell " << j + 1;
      EXPECT_TRUE(test::near(aq[j], so[j], 1e-15, 1e-9)) << "step " << k << " cell " << j + 1;
      EXPECT_TRUE(test::near(st[j], ss[j], 1e-15, 1e-9)) << "step " << k << " cell " << j + 1;
    }
    const BudgetRecord* ssm = steps[k].find("SOURCE-SINK MIX", 6);
    ASSERT_NE(ssm, nullptr);
    double outlet = 0.0;
    for (const auto& e : ssm->entries)
      if (e.id1 == ncol) outlet += e.q;
    const double in = steps[k].flows("FLOW-JA-FACE", 1).at(from50);
    double balance = in + outlet;
    for (int j = 50; j < ncol; ++j) balance += aq[j] + so[j] + st[j] + ss[j];
    EXPECT_NEAR(balance, 0.0, 5e-8 * std::max(in, 1e-3)) << "step " << k;  // the solver closes to 1e-9
    into51.push_back(in);
  }

  // The observations: every step; at the saved ones they are the saved values.
  const Csv obs = read_csv(d / "tran.obs.csv");
  const auto time = obs.column("time"), c50 = obs.column("C50"), flux = obs.column("FLUX50");
  ASSERT_EQ(time.size(), 418u);
  const std::vector<double> saved_c50(c50.begin() + 399, c50.end()), saved_flux(flux.begin() + 399, flux.end());
  std::vector<double> field;
  for (const auto& r : conc) field.push_back(r.values.at(50));
  EXPECT_TRUE(test::near(field, saved_c50, 1e-12, 1e-9));
  EXPECT_TRUE(test::near(into51, saved_flux, 1e-12, 1e-9));
  for (std::size_t i = 1; i < c50.size(); ++i) EXPECT_GE(c50[i], c50[i - 1]) << "row " << i;

  // The listing's mass budget at steady state.
  const auto tables = read_budget_tables(d / "tran.lst");
  ASSERT_EQ(tables.size(), 2u);
  const auto& t = tables.back();
  EXPECT_NEAR(t.in_term("CNC").rate, 0.3045, 5e-4);
  EXPECT_NEAR(t.out_term("DECAY-AQUEOUS").rate, 0.1308, 5e-4);
  EXPECT_NEAR(t.out_term("DECAY-SORBED").rate, 0.1308, 5e-4);
  EXPECT_NEAR(t.out_term("CHD-1").rate, 0.0428, 5e-4);
  EXPECT_EQ(t.out_term("CHD-1").package, "SSM");
  EXPECT_LT(t.out_term("STORAGE-AQUEOUS").rate, 1e-9);
  expect_table_closed(d / "tran.lst");
}

void check_lake_stream(const fs::path& d) {
  expect_table_closed(d / "valley.lst");  // the stream's, the lake's, the mover's and the model's
  for (const char* f : {"valley.cbc", "valley.lak.cbc", "valley.sfr.cbc"}) {
    const auto steps = read_budget_file(d / f);
    ASSERT_EQ(steps.size(), 20u) << f;
    expect_closed(steps, 1e-6, f);
  }
  // The mover's file: one MOVER-FLOW record per pair of packages, each entry a provider's id,
  // its receiver's id and the rate moved (negative: out of the provider).
  const auto moved = read_budget_file(d / "valley.mvr.cbc");
  ASSERT_EQ(moved.size(), 20u);
  const auto mover_entry = [&](std::size_t k, const std::string& from, const std::string& to) {
    for (const auto& r : moved[k].records)
      if (r.text == "MOVER-FLOW" && r.txt2id1 == from && r.txt2id2 == to && r.entries.size() == 1) return r.entries[0];
    throw std::runtime_error("no MOVER-FLOW record from " + from + " to " + to);
  };
  const Csv lake = read_csv(d / "valley.lak.csv"), sfr = read_csv(d / "valley.sfr.csv");
  const auto stage = lake.column("STAGE"), from_mvr = lake.column("FROM_MVR"), weir = lake.column("TO_MVR");
  const auto rain = lake.column("RAIN"), evap = lake.column("EVAP"), leakage = lake.column("LEAKAGE");
  const auto storage = lake.column("STORAGE");
  const auto to_lake = sfr.column("TO_LAKE"), from_lake = sfr.column("FROM_LAKE"), leaves = sfr.column("LEAVES");
  const auto upper = sfr.column("UPPER_LOSS"), lower = sfr.column("LOWER_LOSS");
  constexpr std::size_t wet = 10, all = 20;  // the wet steady period's steps, then the dry ones
  ASSERT_EQ(stage.size(), all);
  ASSERT_EQ(to_lake.size(), all);
  // The binary stages are the observed ones.
  const auto stg = read_array_file(d / "valley.lak.stg");
  ASSERT_EQ(stg.size(), all);
  EXPECT_EQ(stg[0].text, "           STAGE");
  for (std::size_t k = 0; k < all; ++k) EXPECT_TRUE(test::near(stg[k].values.at(0), stage[k], 0.0, 1e-9)) << k;

  // The wet steady step: the weir spills what its equation gives at the stage (g in m/d2).
  const double g = 9.80665 * 86400.0 * 86400.0, depth = stg[0].values.at(0) - 10.5;
  ASSERT_GT(depth, 0.0);
  EXPECT_TRUE(test::near(0.4066666666666666 * 5.0 * depth * std::sqrt(2.0 * g * depth), -weir[0], 0.0, 1e-7));
  EXPECT_NEAR(stage[0], 10.517, 5e-4);
  EXPECT_NEAR(-weir[0], 1747.5, 0.5);
  EXPECT_NEAR(leakage[0], 440.9, 0.5);
  EXPECT_NEAR(-leaves[0], 1622.3, 0.5);
  for (std::size_t k = 0; k < all; ++k) {
    if (k < wet) {
      EXPECT_TRUE(test::near(stage[0], stage[k], 0.0, 1e-12)) << k;  // steady
    }
    // The mover hands on exactly what the providers give: reach 3 to lake 1, outlet 1 to reach 4.
    EXPECT_TRUE(test::near(-to_lake[k], from_mvr[k], 1e-9, 1e-9)) << k;
    EXPECT_TRUE(test::near(-weir[k], from_lake[k], 1e-9, 1e-9)) << k;
    const ListEntry stream_to_lake = mover_entry(k, "STREAM", "LAKE"),
                    lake_to_stream = mover_entry(k, "LAKE", "STREAM");
    EXPECT_EQ(stream_to_lake.id1, 3);
    EXPECT_EQ(stream_to_lake.id2, 1);
    EXPECT_TRUE(test::near(to_lake[k], stream_to_lake.q, 1e-9, 1e-9)) << k;
    EXPECT_EQ(lake_to_stream.id1, 1);
    EXPECT_EQ(lake_to_stream.id2, 4);
    EXPECT_TRUE(test::near(weir[k], lake_to_stream.q, 1e-9, 1e-9)) << k;
    // Rain and evaporation on the 90000 m2 of the lake.
    EXPECT_TRUE(test::near(k < wet ? 450.0 : 0.0, rain[k], 1e-9, 1e-12)) << k;
    EXPECT_TRUE(test::near(k < wet ? -270.0 : -450.0, evap[k], 1e-9, 1e-12)) << k;
    // The lake's balance, and each stretch's: the inflow of reach 1 goes to the aquifer or the
    // lake; what the weir gives goes to the aquifer or leaves at reach 6.
    EXPECT_NEAR(from_mvr[k] + weir[k] + rain[k] + evap[k] - leakage[k] + storage[k], 0.0, 1e-6) << k;
    EXPECT_NEAR(-to_lake[k] + upper[k], k < wet ? 2000.0 : 500.0, 1e-6) << k;
    EXPECT_NEAR(from_lake[k], -leaves[k] + lower[k], 1e-6) << k;
  }
  // The dry period: the stage stays below the crest and falls; the lower stretch gets nothing.
  for (std::size_t k = wet; k < all; ++k) {
    EXPECT_LT(stage[k], 10.5) << k;
    EXPECT_LT(stage[k], stage[k - 1]) << k;
    EXPECT_EQ(weir[k], 0.0) << k;
    EXPECT_EQ(leaves[k], 0.0) << k;
    EXPECT_GT(storage[k], 0.0) << k;
  }
  // The model budget: the LAK row is the lake's leakage.
  const auto tables = read_budget_tables(d / "valley.lst");
  std::vector<double> lak;
  for (const auto& t : tables)
    for (const auto& term : t.in)
      if (term.name == "LAK") lak.push_back(term.rate - t.out_term("LAK").rate);
  ASSERT_EQ(lak.size(), 2u);  // printed at the end of each period
  EXPECT_NEAR(lak[0], leakage[0], 1e-3);
  EXPECT_NEAR(lak[1], leakage[all - 1], 1e-3);

  // The solute: 10 g/m3 in the water entering reach 1, carried down the reaches, through the
  // mover into the lake and over the weir to reach 4. Every mass budget closes; the mover
  // carries each provider's water at the provider's concentration of that step.
  expect_table_closed(d / "tran.lst");  // the model's, the lake's, the stream's, the mover's
  for (const char* f : {"tran.cbc", "tran.lkt.cbc", "tran.sft.cbc"}) {
    const auto steps = read_budget_file(d / f);
    ASSERT_EQ(steps.size(), all) << f;
    expect_closed(steps, 1e-6, f);
  }
  const auto c_lake = read_array_file(d / "tran.lkt.ucn"), c_reach = read_array_file(d / "tran.sft.ucn");
  ASSERT_EQ(c_lake.size(), all);
  ASSERT_EQ(c_reach.size(), all);
  const auto lkt = read_budget_file(d / "tran.lkt.cbc"), sft = read_budget_file(d / "tran.sft.cbc");
  const auto mvt = read_budget_file(d / "tran.mvt.cbc");
  ASSERT_EQ(mvt.size(), all);
  for (std::size_t k = 0; k < all; ++k) {
    const double lake_c = c_lake[k].values.at(0), reach3_c = c_reach[k].values.at(2);
    const double into_lake = reach3_c * -to_lake[k], into_reach4 = lake_c * -weir[k];
    EXPECT_TRUE(test::near(into_lake, lkt[k].flows("FROM-MVR").at(0), 1e-9, 1e-7)) << k;
    EXPECT_TRUE(test::near(-into_reach4, lkt[k].flows("TO-MVR").at(0), 1e-9, 1e-7)) << k;
    EXPECT_TRUE(test::near(into_reach4, sft[k].flows("FROM-MVR").at(3), 1e-9, 1e-7)) << k;
    EXPECT_TRUE(test::near(-into_lake, sft[k].flows("TO-MVR").at(2), 1e-9, 1e-7)) << k;
    for (const auto& r : mvt[k].records) {
      if (r.text != "MVT-FLOW" || r.entries.empty()) continue;
      ASSERT_EQ(r.entries.size(), 1u);
      EXPECT_TRUE(test::near(r.txt2id1 == "STREAM" ? into_lake : into_reach4, r.entries[0].q, 1e-9, 1e-7)) << k;
    }
    EXPECT_TRUE(test::near(10.0 * (k < wet ? 2000.0 : 500.0), sft[k].flows("EXT-INFLOW").at(0), 1e-9, 1e-12)) << k;
    // Rain brings no solute and evaporation takes none.
    EXPECT_EQ(lkt[k].flows("RAINFALL").at(0), 0.0) << k;
    EXPECT_EQ(lkt[k].flows("EVAPORATION").at(0), 0.0) << k;
    if (k > 0) {
      EXPECT_GT(lake_c, c_lake[k - 1].values.at(0)) << k;  // filling, then concentrated by evaporation
    }
  }
  EXPECT_NEAR(c_lake[wet - 1].values.at(0), 8.96, 0.01);
  EXPECT_GT(c_lake[all - 1].values.at(0), 2.5 * c_lake[wet - 1].values.at(0));
}

const std::map<std::string, std::function<void(const fs::path&)>>& checks() {
  static const std::map<std::string, std::function<void(const fs::path&)>> table = {
      {"steady_confined", check_steady_confined},
      {"transient_pumping", check_transient_pumping},
      {"unconfined_newton", check_unconfined_newton},
      {"two_models", check_two_models},
      {"injection_transport", check_injection_transport},
      {"time_series", check_time_series},
      {"vertex_grid", check_vertex_grid},
      {"lake_pond", check_lake_pond},
      {"lake_stream", check_lake_stream},
      {"compaction", check_compaction},
      {"stream_aquifer", check_stream_aquifer},
      {"unsaturated_zone", check_unsaturated_zone},
      {"multi_aquifer_well", check_multi_aquifer_well},
      {"transport_column", check_transport_column},
  };
  return table;
}

TEST(ExampleFolders, EveryCheckedExampleIsThere) {
  const auto folders = example_folders();
  for (const auto& [name, check] : checks())
    EXPECT_NE(std::find(folders.begin(), folders.end(), name), folders.end()) << name << " is missing";
}

class Example : public test::ModelCase, public ::testing::WithParamInterface<std::string> {};

TEST_P(Example, RunsAndGivesWhatItsReadmeSays) {
  const fs::path src = kExamples / GetParam();
  ASSERT_TRUE(fs::exists(src / "README.md")) << GetParam() << " has no README";
  ASSERT_TRUE(fs::exists(src / "qvsim.nam")) << GetParam() << " has no qvsim.nam";
  const auto check = checks().find(GetParam());
  ASSERT_NE(check, checks().end()) << "no checks for the example " << GetParam();

  std::set<std::string> inputs;
  for (const auto& e : fs::directory_iterator(src)) {
    if (!e.is_regular_file() || is_output_name(e.path())) continue;
    fs::copy_file(e.path(), dir.path() / e.path().filename());
    inputs.insert(e.path().filename().string());
  }
  std::vector<std::string> written;
  for (const auto& f : named_files(slurp(src / "README.md")))
    if (!inputs.count(f)) written.push_back(f);
  ASSERT_FALSE(written.empty()) << "the README names no file the run writes";

  const auto r = run();
  ASSERT_EQ(r.status, 0) << r.screen;
  for (const auto& f : written) {
    EXPECT_TRUE(fs::exists(dir.path() / f)) << "the README names " << f << " but the run did not write it";
    if (fs::exists(dir.path() / f)) {
      EXPECT_GT(fs::file_size(dir.path() / f), 0u) << f;
    }
  }
  check->second(dir.path());
  expect_documented_budget_files(dir.path());
}

INSTANTIATE_TEST_SUITE_P(Examples, Example, ::testing::ValuesIn(example_folders()),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace qv
