#pragma once
// Test doubles of a model, an exchange and a solution for end-to-end runs of the run driver,
// registered in the creation tables under "GWF6", "GWF6-GWF6" and "IMS6" (and optionally
// "GWT6") while a SimDoubles object lives. Every phase call is logged.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "run/sim_create.hpp"
#include "simulation/ats.hpp"
#include "simulation/base_exchange.hpp"
#include "simulation/base_model.hpp"
#include "simulation/base_solution.hpp"
#include "simulation/lists.hpp"
#include "simulation/sim_control.hpp"
#include "simulation/tdis.hpp"
#include "utilities/file_units.hpp"
#include "utilities/sim_variables.hpp"
#include "utilities/strings.hpp"
#include "utilities/unit_table.hpp"

namespace qv::test {

struct DoubleLog {
  std::vector<std::string> calls;
  std::vector<int> retries;   // retry_count seen by each sln_ca
  std::vector<double> delts;  // DELT of each sln_ca
  // Whether the solution converges in (kper, kstp, retry_count); converged by default.
  std::function<bool(int, int, int)> converge = [](int, int, int) { return true; };
  int propose_direction = 2;  // 2: no proposal; else ats_submit_delt with this direction
};

// One log per program, built at first use. References to it stay valid over a reset, because
// SimDoubles assigns a fresh value to the same object.
inline DoubleLog& dlog() {
  static DoubleLog l;
  return l;
}

class TestModel : public BaseModelType {
 public:
  // id and iout are written through pointers, so those writes come after model_allocate_scalars.
  // The parameter id hides the member, hence this->id.
  TestModel(const std::string& namefile, int id, const std::string& mname, const std::string& acronym) {
    memoryPath = trim(mname);
    model_allocate_scalars(trim(mname));
    macronym = acronym;
    *this->id = id;
    // u goes in as 0 and its value after the call becomes iout. A model named "GWF_1" lists to
    // "gwf_1.lst".
    int u = 0;
    openfile(u, 0, lower(trim(mname)) + ".lst", "LIST", std::nullopt, std::nullopt, "REPLACE");
    *iout = u;
    log("cr " + namefile);
  }
  ~TestModel() override { dlog().calls.push_back("destroy " + trim(name_copy_)); }
  void model_df() override { log("df"); }
  void model_ar() override { log("ar"); }
  void model_rp() override { log("rp"); }
  void model_ot() override { log("ot"); }
  void model_fp() override { log("fp"); }
  // The entry is made before the base version runs, so the log shows the call even if the base
  // throws.
  void model_da() override {
    log("da");
    BaseModelType::model_da();
  }

 private:
  std::string name_copy_;
  // The name is copied at the first entry, which the constructor makes, so later entries and the
  // destructor do not depend on name after model_da.
  void log(const std::string& what) {
    if (name_copy_.empty()) name_copy_ = name;
    dlog().calls.push_back(what + " " + trim(name_copy_));
  }
};

class TestExchange : public BaseExchangeType {
 public:
  // m1 and m2 are positions in the model list, counted from 1. They are resolved here once, so
  // both models must be in the list before the exchange is created.
  TestExchange(int id, int m1, int m2) : m1_(model_list().list_get_item(m1)), m2_(model_list().list_get_item(m2)) {
    this->id = id;
    name = "GWF-GWF_" + itoa(id);
    memoryPath = name;
  }
  ~TestExchange() override { dlog().calls.push_back("destroy " + name_); }
  void exg_df() override { log("df"); }
  void exg_ar() override { log("ar"); }
  void exg_rp() override { log("rp"); }
  void exg_ot() override { log("ot"); }
  void exg_fp() override { log("fp"); }
  void exg_da() override { log("da"); }
  // Compares addresses, not names: two models with equal names stay distinct.
  bool exg_connects_model(const BaseModelType& m) const override { return &m == m1_ || &m == m2_; }

 private:
  BaseModelType* m1_;
  BaseModelType* m2_;
  std::string name_ = "";
  void log(const std::string& what) {
    name_ = name;
    dlog().calls.push_back(what + " " + name);
  }
};

class TestSolution : public BaseSolutionType {
 public:
  explicit TestSolution(int id) {
    name = "SLN_" + itoa(id);
    memoryPath = name;
  }
  ~TestSolution() override { dlog().calls.push_back("destroy " + name_); }
  // Non-owning pointers; the creation functions give the objects to the global lists, which must
  // outlive their use here.
  std::vector<BaseModelType*> models;
  std::vector<BaseExchangeType*> exchanges;
  void sln_df() override { log("df"); }
  void sln_ar() override { log("ar"); }
  // Submits the current DELT unchanged, with just the direction taken from the log settings.
  // Leaves no log entry.
  void sln_calculate_delt() override {
    if (dlog().propose_direction != 2)
      ats_submit_delt(*tdis().KSTP, *tdis().KPER, *tdis().DELT, memoryPath, dlog().propose_direction);
  }
  void sln_ad() override {}
  // Clears group_converged on failure but never sets it, so the caller must start it at 1 and one
  // failing solution is enough to fail the group.
  void sln_ca(int& group_converged, int) override {
    log("ca");
    dlog().retries.push_back(simctl().retry_count);
    dlog().delts.push_back(*tdis().DELT);
    // Validation mode returns before converge is asked, so the flag stays as the caller set it.
    // The call, retry count and DELT have been recorded by then.
    if (simvars().sim_mode == 0) {
      for (auto* m : models)
        m->model_message("mode=\"validation\" -- Skipping matrix assembly and solution.", "(/,1x,a,/)");
      return;
    }
    // With a converge that returns retry > 0, the call at retry_count 0 clears the flag and the
    // repeat at retry_count 1 leaves it alone.
    if (!dlog().converge(*tdis().KPER, *tdis().KSTP, simctl().retry_count)) group_converged = 0;
  }
  void sln_ot() override { log("ot"); }
  void sln_fp() override { log("fp"); }
  void sln_da() override { log("da"); }
  void sln_add_model(BaseModelType& m) override { models.push_back(&m); }
  void sln_add_exchange(BaseExchangeType& e) override {
    exchanges.push_back(&e);
    log("add " + e.name);
  }
  int sln_model_count() const override { return static_cast<int>(models.size()); }
  // Positions count from 1: with two models, 1 and 2 give models[0] and models[1], while 0 and 3
  // give nullptr.
  BaseModelType* sln_get_model(int i) const override {
    return i >= 1 && i <= sln_model_count() ? models[static_cast<std::size_t>(i - 1)] : nullptr;
  }

 private:
  std::string name_;
  void log(const std::string& what) {
    name_ = name;
    dlog().calls.push_back(what + " " + name);
  }
};

// Puts the doubles into the creation tables and restores the program's tables at the end.
class SimDoubles {
 public:
  // saved_ is initialised before the body runs, so it holds the tables as they were before the
  // first replacement.
  explicit SimDoubles(bool with_transport_double = false) : saved_(sim_factories()) {
    dlog() = DoubleLog{};
    auto& f = sim_factories();
    f.models["GWF6"] = [](const std::string& nf, int id, const std::string& nm) {
      model_list().list_add(std::make_unique<TestModel>(nf, id, nm, "GWF"));
    };
    if (with_transport_double) {
      f.models["GWT6"] = [](const std::string& nf, int id, const std::string& nm) {
        model_list().list_add(std::make_unique<TestModel>(nf, id, nm, "GWT"));
      };
    }
    f.exchanges["GWF6-GWF6"] = [](const std::string&, int id, int m1, int m2) {
      exchange_list().list_add(std::make_unique<TestExchange>(id, m1, m2));
    };
    // The doubles offer no flow-to-transport exchange: a GWF6-GWT6 line is an unknown exchange.
    f.exchanges.erase("GWF6-GWT6");
    f.solutions["IMS6"] = [](const std::string& file, int id) {
      int u = 0;
      openfile(u, simvars().sim_listing_unit, file, "IMS");
      solution_list().list_add(std::make_unique<TestSolution>(id));
    };
  }
  // Assigning the whole table set also brings back the erased entry and drops a "GWT6" double. The
  // log and the doubles already in the global lists are left as they are.
  ~SimDoubles() { sim_factories() = saved_; }

 private:
  SimFactories saved_;
};

}  // namespace qv::test
