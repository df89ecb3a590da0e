#pragma once
// Simulation creation: turns qvsim.nam into the objects of one run. It opens the simulation
// listing file qvsim.lst, reads the name file's blocks OPTIONS, TIMING (creates the time
// discretization), MODELS, EXCHANGES and SOLUTIONGROUP (creates models, exchanges, solution
// groups and solutions), checks that every model is in a solution and adds each exchange to
// the solutions that hold its models. Every input error ends the run naming qvsim.nam.
//
// Models, exchanges and solutions are created through name-keyed tables of creators
// (model type -> creator, ...). sim_factories_fill lists every type the program builds, once;
// a type with no creator is an unknown type of the name file. Each creator appends exactly
// one object to its simulation-wide list (its position there is the id it was given).
#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace qv {

// (model name file, model id, model name)
using ModelCreator = std::function<void(const std::string&, int, const std::string&)>;
// (exchange file, exchange id, id of the first model, id of the second model)
using ExchangeCreator = std::function<void(const std::string&, int, int, int)>;
// (solution file, solution id)
using SolutionCreator = std::function<void(const std::string&, int)>;

struct SimFactories {
  std::map<std::string, ModelCreator> models;        // by model type, "GWF6", ...
  std::map<std::string, ExchangeCreator> exchanges;  // by exchange type, "GWF6-GWF6", ...
  std::map<std::string, SolutionCreator> solutions;  // by solution type, "IMS6"
};

// The program's tables (filled by sim_factories_fill on first use). They are configuration,
// not run state: run_state_reset leaves them alone.
SimFactories& sim_factories();
void sim_factories_fill(SimFactories& f);

void simcreate_cr();
void simcreate_da();
void simcreate_reset();

}  // namespace qv
