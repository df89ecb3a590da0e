// Every option or value whose reader starts from a default states that default on its page of
// docs/input, in the row (or the sentence) that describes it. The table below is written from
// the readers' starting values; a page that loses a default, or a row that no longer names its
// keyword, fails here.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace qv {
namespace {

namespace fs = std::filesystem;

const fs::path kPages = fs::path(QVSIM_DOCS_DIR) / "input";

struct Default {
  const char* page;
  const char* keyword;  // as the page writes it between backquotes, first word
  const char* stated;   // the default as the line that describes the keyword states it
};

// (page, keyword, default), from the starting values of each reader.
const Default kDefaults[] = {
    {"sfr.md", "UNIT_CONVERSION", "default 1.0, for metres and seconds"},
    {"sfr.md", "MAXIMUM_PICARD_ITERATIONS", "(100)"},
    {"sfr.md", "MAXIMUM_ITERATIONS", "(100)"},
    {"sfr.md", "MAXIMUM_DEPTH_CHANGE", "(1e-5)"},
    {"sfr.md", "RAINFALL", "`RAINFALL`, `EVAPORATION`, `RUNOFF` and `INFLOW` are 0"},
    {"sfr.md", "MANNING", "are the PACKAGEDATA `rough` and `ustrf`"},
    {"lak.md", "LENGTH_CONVERSION", "default 1.0, meters"},
    {"lak.md", "TIME_CONVERSION", "default 1.0, seconds"},
    {"lak.md", "SURFDEP", "default 0"},
    {"lak.md", "RAINFALL", "`INFLOW` and `WITHDRAWAL` are 0"},
    {"lak.md", "RATE", "a `RATE` of 0"},
    {"maw.md", "SHUTDOWN_THETA", "(0.7)"},
    {"maw.md", "SHUTDOWN_KAPPA", "(1.0e-4)"},
    {"maw.md", "HEAD_LIMIT", "default: no limit"},
    {"maw.md", "RATE", "`ACTIVE` with a `RATE` of 0"},
    {"csub.md", "GAMMAW", "default 9806.65"},
    {"csub.md", "BETA", "default 4.6512e-10"},
    {"csub.md", "NDELAYCELLS", "default 19"},
    {"csub.md", "SGM", "no (1.7)"},
    {"csub.md", "SGS", "no (2.0)"},
    {"buy.md", "DENSEREF", "default 1000.0"},
    {"evt.md", "NSEG", "default 1"},
    {"obs.md", "DIGITS", "| 5 |"},
    {"tdis.md", "TIME_UNITS", "| `UNDEFINED` |"},
    {"npf.md", "REWET", "wetting factor (default 1)"},
    {"gwf-nam.md", "LIST", "default: the name file's name with `.lst`"},
    {"lkt.md", "FLOW_PACKAGE_NAME", "default: the package's own name"},
    {"sft.md", "FLOW_PACKAGE_NAME", "default the package's own name"},
    {"mwt.md", "FLOW_PACKAGE_NAME", "default: the MWT6 package's own name"},
    {"uzt.md", "FLOW_PACKAGE_NAME", "the UZT6 package's own name"},
    {"simulation.md", "MAXERRORS", "| 1000 |"},
    {"simulation.md", "MEMORY_PRINT_OPTION", "| `NONE` |"},
    {"adv.md", "SCHEME", "| `UPSTREAM` |"},
    {"dsp.md", "ALV", "| ALH |"},
    {"dsp.md", "ATH2", "| ATH1 |"},
    {"dsp.md", "ATV", "| ATH2 |"},
    {"mst.md", "SORPTION", "`LINEAR` (or no word)"},
    {"gnc.md", "EXPLICIT", "default: implicit"},
};

void PrintTo(const Default& d, std::ostream* os) {
  *os << d.page << " " << d.keyword;
}

std::string slurp(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The table rows of the page whose first cell names the keyword, and the page's paragraphs
// (blocks of lines between blank lines) that name it.
std::vector<std::string> places_naming(const std::string& page, const std::string& keyword) {
  std::vector<std::string> out;
  std::istringstream in(page);
  std::string line, paragraph;
  const std::string quoted = "`" + keyword;
  const auto close_paragraph = [&] {
    if (paragraph.find(quoted) != std::string::npos) out.push_back(paragraph);
    paragraph.clear();
  };
  while (std::getline(in, line)) {
    if (line.rfind("| ", 0) == 0) {
      close_paragraph();
      const auto second = line.find(" | ");
      if (line.substr(0, second).find(quoted) != std::string::npos) out.push_back(line);
    } else if (line.empty() || line.rfind("#", 0) == 0 || line.rfind("```", 0) == 0) {
      close_paragraph();
    } else {
      paragraph += paragraph.empty() ? line : "\n" + line;
    }
  }
  close_paragraph();
  return out;
}

class DocumentedDefault : public ::testing::TestWithParam<Default> {};

TEST_P(DocumentedDefault, IsStatedWhereThePageDescribesTheKeyword) {
  const Default& d = GetParam();
  const fs::path file = kPages / d.page;
  ASSERT_TRUE(fs::exists(file)) << file;
  const auto places = places_naming(slurp(file), d.keyword);
  ASSERT_FALSE(places.empty()) << d.page << " has no row or paragraph naming `" << d.keyword << "`";
  bool stated = false;
  for (const auto& p : places) stated = stated || p.find(d.stated) != std::string::npos;
  EXPECT_TRUE(stated) << d.page << " does not state the default of " << d.keyword << " (\"" << d.stated
                      << "\") where it names it";
}

INSTANTIATE_TEST_SUITE_P(Pages, DocumentedDefault, ::testing::ValuesIn(kDefaults), [](const auto& info) {
  std::string name = std::string(info.param.page) + "_" + info.param.keyword;
  for (auto& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name + "_" + std::to_string(info.index);
});

}  // namespace
}  // namespace qv
