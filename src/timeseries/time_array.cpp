/*
 * Creates, empties and casts the arrays that a time-array series keeps, each with one zeroed value
 * per cell of a layer.
 */
#include "timeseries/time_array.hpp"

#include "timeseries/layer_grid.hpp"
#include "utilities/sim_messages.hpp"

namespace qv {

TimeArrayType* ta_cr(LayerGrid& dis) {
  if (!dis.supports_layers()) {
    sim_store_error("Time array series is not supported for discretization type", true);
    return nullptr;
  }
  auto* ta = new TimeArrayType;
  // A negative cell count becomes an empty array.
  ta->values.assign(static_cast<std::size_t>(std::max(dis.get_ncpl(), 0)), 0.0);
  return ta;
}

void ta_da(TimeArrayType& ta) {
  ta.values = {};
}

TimeArrayType* cast_as_time_array(const ListItem& item) {
  return item.as<TimeArrayType>();
}

}  // namespace qv
