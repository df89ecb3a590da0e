#pragma once
// BaseExchangeType: the run driver's view of every exchange between two models. It holds the
// exchange's name ("GWF-GWF_1", ...), memory path and id (its position in exchange_list), all
// set by the creators; it registers nothing. Phases: define and allocate-and-read (every
// exchange type supplies them), read and prepare a stress period, step-length proposal,
// output, final processing and deallocation (empty here), and exg_connects_model, which tells
// simulation creation whether the exchange joins a model (false here: such an exchange belongs
// to no solution).
#include <memory>
#include <string>
#include <string_view>

#include "simulation/sim_list.hpp"
#include "utilities/no_copy.hpp"

namespace qv {

class BaseModelType;

class BaseExchangeType : private NoCopy {
 public:
  virtual ~BaseExchangeType() = default;

  std::string name;        // up to 16 characters
  std::string memoryPath;  // up to 33 characters
  int id = 0;

  virtual void exg_df() = 0;
  virtual void exg_ar() = 0;
  virtual void exg_rp() {}
  virtual void exg_calculate_delt() {}
  virtual void exg_ot() {}
  virtual void exg_fp() {}
  virtual void exg_da() {}
  virtual bool exg_connects_model(const BaseModelType& model) const;
};

using ExchangeList = SimList<BaseExchangeType>;

// Appends the exchange to the simulation's exchange list as number id, named "<kind>_<id>" (cut
// to 16 characters, blank-filled) with the memory path of that name.
void exg_add(std::unique_ptr<BaseExchangeType> exchange, std::string_view kind, int id);
// The same for a new exchange of type Exchange, which it returns for the rest of its creation.
template <class Exchange>
Exchange* exg_add(std::string_view kind, int id) {
  auto exchange = std::make_unique<Exchange>();
  Exchange* e = exchange.get();
  exg_add(std::move(exchange), kind, id);
  return e;
}

}  // namespace qv
