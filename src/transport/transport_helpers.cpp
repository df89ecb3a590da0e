#include "transport/transport_helpers.hpp"

namespace qv {

bool transport_next_keyword(BlockParserType& parser, std::string& keyword) {
  bool endofblock = false;
  parser.parser_get_next_line(endofblock);
  if (endofblock) return false;
  parser.parser_get_string_caps(keyword);
  return true;
}

}  // namespace qv
