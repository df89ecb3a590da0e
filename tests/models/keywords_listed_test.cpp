// After a keyword a block does not take, the reader lists the keywords it does. The list is
// written beside the reader's chain of keywords, so it could drift from it: for each reader an
// unknown word gives the list, and then each listed word, given in its place, must not be refused
// as unknown (it may still be refused for a value it lacks, which is another message).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "models/model_run.hpp"

namespace qv::test {
namespace {

struct ListedCase {
  const char* label;
  const char* folder;
  const char* file;
  std::string from;  // the text the word goes into
  std::string to;    // the same with "@" where the word goes
  std::string head;  // the note's head, "KEYWORDS OF THE OPTIONS BLOCK"
};

class KeywordsListed : public CaseFolder, public ::testing::WithParamInterface<ListedCase> {
 protected:
  // The run's error report, with `word` put in the reader's block.
  std::string report_with(const std::string& word) {
    const ListedCase& c = GetParam();
    base(c.folder);
    std::string to = c.to;
    to.replace(to.find('@'), 1, word);
    change(c.file, c.from, to);
    return listing_words(error_report(run().listing));
  }
};

// The words of "HEAD: A, B, C." in `report`; empty when the report holds no such note.
std::vector<std::string> listed_words(const std::string& report, const std::string& head) {
  std::vector<std::string> words;
  const auto at = report.find(head + ": ");
  if (at == std::string::npos) return words;
  const auto start = at + head.size() + 2;
  const std::string list = report.substr(start, report.find('.', start) - start);
  for (std::size_t b = 0; b <= list.size();) {
    const auto e = std::min(list.find(", ", b), list.size());
    words.push_back(list.substr(b, e - b));
    b = e + 2;
  }
  return words;
}

TEST_P(KeywordsListed, EveryListedKeywordIsTaken) {
  const ListedCase& c = GetParam();
  const std::string refused = report_with("NOT_A_KEYWORD");
  if (HasFatalFailure()) return;
  const std::vector<std::string> words = listed_words(refused, c.head);
  ASSERT_FALSE(words.empty()) << refused;
  for (const std::string& word : words) {
    SCOPED_TRACE(word);
    const std::string report = report_with(word);
    if (HasFatalFailure()) return;
    EXPECT_EQ(report.find(c.head), std::string::npos) << report;
  }
}

const std::string kOptions = "BEGIN OPTIONS\n";
const std::string kWordOption = "BEGIN OPTIONS\n  @\n";

const ListedCase kCases[] = {
    {"npf_options", "lake_row", "row.npf", kOptions, kWordOption, "KEYWORDS OF THE OPTIONS BLOCK"},
    {"chd_options", "lake_row", "row.chd", "BEGIN DIMENSIONS\n", "BEGIN OPTIONS\n  @\nEND OPTIONS\nBEGIN DIMENSIONS\n",
     "KEYWORDS OF THE OPTIONS BLOCK"},
    {"rch_options", "lake_row", "row.rch", kOptions, kWordOption, "KEYWORDS OF THE OPTIONS BLOCK"},
    {"wel_options", "theis", "flow.wel", "BEGIN DIMENSIONS\n", "BEGIN OPTIONS\n  @\nEND OPTIONS\nBEGIN DIMENSIONS\n",
     "KEYWORDS OF THE OPTIONS BLOCK"},
    {"lak_options", "lake_row", "row.lak", kOptions, kWordOption, "KEYWORDS OF THE OPTIONS BLOCK"},
    {"lak_dimensions", "lake_row", "row.lak", "BEGIN DIMENSIONS\n", "BEGIN DIMENSIONS\n  @ 1\n",
     "KEYWORDS OF THE DIMENSIONS BLOCK"},
    {"ims_options", "lake_row", "sim.ims", kOptions, kWordOption, "KEYWORDS OF THE OPTIONS BLOCK"},
    {"ims_nonlinear", "lake_row", "sim.ims", "BEGIN NONLINEAR\n", "BEGIN NONLINEAR\n  @\n",
     "KEYWORDS OF THE NONLINEAR BLOCK"},
    {"ims_linear", "lake_row", "sim.ims", "BEGIN LINEAR\n", "BEGIN LINEAR\n  @\n", "KEYWORDS OF THE LINEAR BLOCK"},
    {"oc_options", "lake_row", "row.oc", kOptions, "BEGIN OPTIONS\n  @ FILEOUT row.other\n",
     "KEYWORDS OF THE OPTIONS BLOCK"},
    {"simulation_options", "lake_row", "qvsim.nam", "BEGIN TIMING\n", "BEGIN OPTIONS\n  @\nEND OPTIONS\nBEGIN TIMING\n",
     "KEYWORDS OF THE OPTIONS BLOCK"},
    {"model_name_file_options", "lake_row", "row.nam", kOptions, kWordOption, "KEYWORDS OF THE OPTIONS BLOCK"},
    {"tdis_options", "lake_row", "sim.tdis", "BEGIN DIMENSIONS\n",
     "BEGIN OPTIONS\n  @\nEND OPTIONS\nBEGIN DIMENSIONS\n", "KEYWORDS OF THE OPTIONS BLOCK"},
    {"dis_options", "lake_row", "row.dis", "BEGIN DIMENSIONS\n", "BEGIN OPTIONS\n  @\nEND OPTIONS\nBEGIN DIMENSIONS\n",
     "KEYWORDS OF THE OPTIONS BLOCK"},
    {"dsp_options", "ogata_banks", "tran.dsp", kOptions, kWordOption, "KEYWORDS OF THE OPTIONS BLOCK"},
    {"mst_options", "ogata_banks", "tran.mst", "BEGIN GRIDDATA\n", "BEGIN OPTIONS\n  @\nEND OPTIONS\nBEGIN GRIDDATA\n",
     "KEYWORDS OF THE OPTIONS BLOCK"},
    {"lkt_options", "lake_transport", "tran.lkt", kOptions, kWordOption, "KEYWORDS OF THE OPTIONS BLOCK"},
};

INSTANTIATE_TEST_SUITE_P(Readers, KeywordsListed, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace qv::test
