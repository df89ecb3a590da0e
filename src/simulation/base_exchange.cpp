/*
 * Gives new exchanges their identity and hands them to the exchange list.
 */
#include "simulation/base_exchange.hpp"

#include "simulation/lists.hpp"
#include "utilities/memory/memory_manager.hpp"
#include "utilities/strings.hpp"

namespace qv {

bool BaseExchangeType::exg_connects_model(const BaseModelType&) const {
  return false;
}

void exg_add(std::unique_ptr<BaseExchangeType> exchange, std::string_view kind, int id) {
  BaseExchangeType* e = exchange_list().list_add(std::move(exchange));
  e->id = id;
  e->name = fixed_len((std::string(kind) + "_" + itoa(id)).substr(0, 16), 16);
  // The padding blanks of name are trimmed first, so they stay out of the path.
  e->memoryPath = create_mem_path(rtrim(e->name));
}

}  // namespace qv
