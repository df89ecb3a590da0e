/*
 * Turns a data line of a CONTINUOUS block into an observation and later resolves its ID text to
 * numbers or a boundary name. observe_create comes first: it fills id_text, which
 * observe_read_feature_ids then takes apart. A missing ID2 is only stored as an error here.
 */
#include "output/observe.hpp"

#include "utilities/input_output.hpp"
#include "utilities/sim_messages.hpp"
#include "utilities/strings.hpp"
#include "utilities/table.hpp"

namespace qv {

namespace {
std::string cut(std::string s, std::size_t n) {
  if (s.size() > n) s.resize(n);
  return s;
}
}  // namespace

void ObserveType::observe_write_row(TableType& table, std::string_view blockname, std::string_view fname) const {
  table.table_add_term_str(name);
  table.table_add_term_str(fixed_len(blockname, 12) + rtrim(type_id));
  table.table_add_term_str("ALL TIMES");
  table.table_add_term_str("\"" + rtrim(id_text) + "\"");
  table.table_add_term_str(fixed_len(fname, 80));
}

void ObserveType::observe_add_index(int indx) {
  // A slot left beyond index_count is reused before the list grows; after observe_reset_index both
  // are empty, so entries are appended.
  if (static_cast<int>(index_list.size()) > index_count)
    index_list[static_cast<std::size_t>(index_count)] = indx;
  else
    index_list.push_back(indx);
  ++index_count;
}

void ObserveType::observe_reset_index() {
  index_count = 0;
  index_list.clear();
}

void observe_create(ObserveType& obsrv, std::string& line, const std::vector<ObsDataType>& registry) {
  if (line.empty() || line.back() != ' ') line += ' ';
  int pos = 1, ws = 0, we = 0, iv = 0;
  double rv = 0.0;
  auto word = [&] {
    io_read_word(line, pos, ws, we, WORD_UPPER, iv, rv, 0, 0);
    return rtrim(line.substr(static_cast<std::size_t>(ws - 1), static_cast<std::size_t>(we - ws + 1)));
  };
  obsrv = ObserveType{};
  obsrv.name = cut(word(), 40);
  obsrv.type_id = cut(word(), 30);
  io_read_word(line, pos, ws, we, WORD_UPPER, iv, rv, 0, 0);
  // A one-character word on the very last position counts as no third word. The blank appended
  // above keeps a real word off that position: in "H1 HEAD 5 " the 5 ends at 9 of 10.
  const bool none = ws == we && we == static_cast<int>(line.size());
  if (!none) {
    const bool quoted = ws >= 2 && line[static_cast<std::size_t>(ws - 2)] == '\'';
    const std::size_t start = static_cast<std::size_t>(ws - 1);
    std::size_t len = static_cast<std::size_t>(we - ws + 1);
    // An unquoted ID runs to the end of the text: for "H1 HEAD 1 2 3 " start is 8 and the trimmed
    // length 13, so the five characters "1 2 3" are kept.
    if (!quoted) len = rtrim(line).size() - start;
    obsrv.id_text = cut(line.substr(start, len), 200);
  }
  // type_entry points into the caller's vector, which must therefore outlive the observation and
  // not be reallocated.
  for (const auto& entry : registry) {
    if (entry.obs_type_id.empty()) break;
    if (entry.obs_type_id == obsrv.type_id) {
      obsrv.type_entry = &entry;
      break;
    }
  }
}

FeatureId2 observe_read_feature_ids(ObserveType& obsrv, bool pair) {
  FeatureId2 id2;
  std::string strng = obsrv.id_text.substr(0, 200) + " ";
  int icol = 1, istart = 0, istop = 0, nn1 = 0;
  std::string bndname;
  io_read_int_or_name(strng, icol, istart, istop, nn1, bndname);
  if (nn1 == -9) {
    obsrv.feature_name = bndname;
    obsrv.node_number = -9;
    return id2;
  }
  if (pair) {
    id2.read = true;
    // With no second word the value is -9 and the name blank, so read being true with a blank name
    // tells the caller that ID2 is missing.
    io_read_int_or_name(strng, icol, istart, istop, id2.value, id2.name);
    if (id2.value == -9) {
      obsrv.feature_name = id2.name;
      obsrv.node_number = -9;
      return id2;
    }
    obsrv.node_number2 = id2.value;
  }
  obsrv.node_number = nn1;
  return id2;
}

void observe_store_missing_id2(const ObserveType& obsrv, std::string_view id2_label) {
  sim_store_error("For observation type " + trim(obsrv.type_id) +
                  ", ID given as an integer and not as boundname, but ID2 (" + std::string(id2_label) +
                  ") is missing.  Either change ID to valid boundname or supply valid entry for ID2.");
}

}  // namespace qv
