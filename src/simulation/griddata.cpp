/*
 * Reads a GRIDDATA block by matching each keyword against the reader's table and passing the rest
 * to the tag's own action or to read_array. Each tag read is marked, and those marks decide
 * afterwards which required arrays are reported missing.
 */
#include "simulation/griddata.hpp"

#include "utilities/sim_messages.hpp"
#include "utilities/unit_table.hpp"

namespace qv {

namespace {

void read_tags(BlockParserType& parser, std::span<GriddataTag> tags, const GriddataTexts& texts,
               const GriddataArrayReader& read_array) {
  std::string keyword;
  while (parser.parser_next_keyword(keyword)) {
    GriddataTag* tag = nullptr;
    for (GriddataTag& t : tags)
      if (keyword == t.keyword) tag = &t;
    if (!tag) {
      const std::string text = std::string(texts.unknown) + keyword + std::string(texts.unknown_after);
      std::vector<std::string> words;
      for (const GriddataTag& t : tags) words.emplace_back(t.keyword);
      // This call ends the run, so the lines below serve only readers that collect their errors
      // and go on.
      if (texts.unknown_ends_run) parser.parser_fail_unknown(text, words);
      sim_store_error(text);
      parser.parser_store_keywords_note(words);
      continue;
    }
    if (tag->read_own) {
      tag->read_own();
    } else {
      std::string line;
      parser.parser_get_remaining_line(line);
      // read_array may be left empty only if each tag has read_own, since calling an empty
      // std::function throws.
      read_array(*tag, line);
    }
    tag->read = true;
  }
}

}  // namespace

void griddata_read_block(BlockParserType& parser, int iout, std::span<GriddataTag> tags, const GriddataTexts& texts,
                         const GriddataArrayReader& read_array) {
  if (parser.parser_open_block("GRIDDATA", false, true)) {
    if (texts.blank_line_first) unit_write(iout, "");
    if (texts.heading) unit_write(iout, " PROCESSING GRIDDATA");
    read_tags(parser, tags, texts, read_array);
    if (texts.end_line) unit_write(iout, " END PROCESSING GRIDDATA");
  } else if (texts.no_block_ends_run) {
    parser.parser_fail_missing_block(texts.no_block);
  } else {
    parser.parser_store_missing_block(texts.no_block);
  }
  // Runs also when the block was absent but did not end the run, so the required tags are then
  // reported too.
  for (const GriddataTag& t : tags) {
    if (t.read || t.missing.empty()) continue;
    if (t.missing_ends_run) parser.parser_fail(t.missing);
    sim_store_error(t.missing);
  }
}

void check_griddata_options(std::span<const GriddataOptionCheck> checks,
                            const std::function<void(const std::string&)>& warn) {
  for (const GriddataOptionCheck& c : checks) {
    if (c.unused) warn(std::string(c.warning));
    if (c.missing) sim_store_error(std::string(c.error));
  }
}

}  // namespace qv
