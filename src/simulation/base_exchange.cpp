#include "simulation/base_exchange.hpp"

namespace qv {

bool BaseExchangeType::exg_connects_model(const BaseModelType&) const {
  return false;
}

void exg_add_to_list(ExchangeList& list, std::unique_ptr<BaseExchangeType> exchange) {
  list.list_add(std::move(exchange));
}

BaseExchangeType* exg_get_from_list(const ExchangeList& list, int idx) {
  return list.list_get_item(idx);
}

}  // namespace qv
