#include "simulation/base_exchange.hpp"

namespace qv {

bool BaseExchangeType::exg_connects_model(const BaseModelType&) const {
  return false;
}

}  // namespace qv
