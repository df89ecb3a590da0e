#pragma once
// BaseSolutionType: the run driver's and the solution groups' view of every solution. Every
// solution begins with its name ("SLN_1", ...) and memory path, set by its creator. Phases:
// define, allocate and read, step-length proposal, advance, solve one attempt of the time
// step (sln_ca), output, final processing, deallocation; all are supplied by the concrete
// solution. Simulation creation also gives a solution its models and exchanges and walks its
// models; those operations follow the phases in the table (here: no models, nothing kept).
#include <memory>
#include <string>

#include "simulation/sim_list.hpp"
#include "utilities/no_copy.hpp"

namespace qv {

class BaseModelType;
class BaseExchangeType;

class BaseSolutionType : private NoCopy {
 public:
  virtual ~BaseSolutionType() = default;

  std::string name;        // up to 16 characters
  std::string memoryPath;  // up to 33 characters

  virtual void sln_df() = 0;
  virtual void sln_ar() = 0;
  virtual void sln_calculate_delt() = 0;
  virtual void sln_ad() = 0;
  // One attempt of the current time step; sets group_converged to 0 when the solution did
  // not converge and leaves it alone otherwise.
  virtual void sln_ca(int& group_converged, int picard_pass) = 0;
  virtual void sln_ot() = 0;
  virtual void sln_fp() = 0;
  virtual void sln_da() = 0;

  // The solution holds the model / the exchange (a solution keeps only the kinds it solves).
  virtual void sln_add_model(BaseModelType& model);
  virtual void sln_add_exchange(BaseExchangeType& exchange);
  // The solution's models, in the order added (1-based; nullptr outside).
  virtual int sln_model_count() const;
  virtual BaseModelType* sln_get_model(int idx) const;
};

using SolutionList = SimList<BaseSolutionType>;

}  // namespace qv
