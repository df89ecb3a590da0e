#pragma once
// Fixture of the flow-model tests: a temporary folder, the screen captured, the time state
// registered, and the flow model's package factory with test doubles in place of packages that
// are not built: a stress package that logs its phases (with a settable number of extra
// equations, Newton and asymmetry flags) and creators of built-in parts that create nothing.
// The factory is restored at the end of each test.
#include <memory>
#include <string>
#include <vector>

#include "boundary/bnd.hpp"
#include "discretization/dis.hpp"
#include "model/gwf.hpp"
#include "simulation/lists.hpp"
#include "simulation/tdis.hpp"
#include "utilities/input_fixture.hpp"
#include "utilities/memory/memory_manager.hpp"

namespace qv::test {

struct PackageLog {
  std::vector<std::string> calls;  // "<package name> <phase>"
  std::vector<int> npakeq_of;      // NPAKEQ of the packages in creation order (0 when absent)
  int iasym = 0;                   // IASYM given to every package created
};

inline PackageLog& plog() {
  static PackageLog l;
  return l;
}

class StressDouble : public BndType {
 public:
  StressDouble(int ipakid, int ibcnum, int inunit, int iout_in, std::string_view name_model, std::string_view pakname,
               std::string_view ftype) {
    npkg_set_names(ibcnum, name_model, pakname, ftype);
    npkg_allocate_scalars();
    *id = ipakid;
    *this->inunit = inunit;
    *iout = iout_in;
    *this->ibcnum = ibcnum;
    const auto n = static_cast<std::size_t>(ipakid - 1);
    *npakeq = n < plog().npakeq_of.size() ? plog().npakeq_of[n] : 0;
    *iasym = plog().iasym;
  }
  std::string who() const { return rtrim(packName); }
  void log(const std::string& what) const { plog().calls.push_back(who() + " " + what); }
  // Only the define phase's equation count: the double has no input file to read.
  void bnd_df(int& neq_model, DisBaseType* grid) override {
    log("df");
    dis = grid;
    if (*npakeq > 0) {
      *ioffset = neq_model - (grid ? *grid->nodes : 0);
      neq_model += *npakeq;
    }
  }
  void bnd_ar() override { log("ar"); }
  void bnd_rp() override { log("rp"); }
  void bnd_rp_obs() override { log("rp_obs"); }
  void bnd_ad() override { log("ad"); }
  void bnd_ck() override { log("ck"); }
  void bnd_cf(bool reset_mover) override { log(reset_mover ? "cf" : "cf final"); }
  void bnd_fc(const Array1<double>&, const Array1<int>&, const Array1<int>&, const Array1<double>&) override {
    log("fc");
  }
  void bnd_fn(const Array1<double>&, const Array1<int>&, const Array1<int>&, const Array1<double>&) override {
    log("fn");
  }
  void bnd_nur(int neqpak, const Array1<double>& xpak, const Array1<double>&, const Array1<double>&, int&, double&,
               int&) override {
    nur_first = xpak.size() > 0 ? xpak(1) : -1.0;
    log("nur " + std::to_string(neqpak));
  }
  void bnd_cq(const Array1<double>&, const Array1<double>&) override { log("cq"); }
  void bnd_bd(BudgetType&) override { log("bd"); }
  void bnd_da() override {
    log("da");
    BndType::bnd_da();
  }
  double nur_first = 0.0;
};

// A stress-package creator of the given file type ("WEL", "CHD", ...).
inline GwfPackageEntry stress_double(std::string ftype) {
  return GwfPackageEntry{true, [ftype](GwfModelType& m, const PackageSpec& s) {
                           plog().calls.push_back("create " + s.ftype + " id " + std::to_string(s.ipakid) + " num " +
                                                  std::to_string(s.ipaknum) + " name '" + s.pakname + "'");
                           m.nummodel_append_package(std::make_unique<StressDouble>(s.ipakid, s.ipaknum, s.inunit,
                                                                                    s.iout, m.name, s.pakname, ftype));
                         }};
}

// A creator of a built-in part that only logs.
inline GwfPackageEntry builtin_double() {
  return GwfPackageEntry{false, [](GwfModelType&, const PackageSpec& s) {
                           plog().calls.push_back("create " + s.ftype + " unit " + std::to_string(s.inunit > 0));
                         }};
}

class GwfFixture : public InputFixture {
 protected:
  void SetUp() override {
    InputFixture::SetUp();
    saved_ = gwf_package_factory();
    plog() = PackageLog{};
    auto& f = gwf_package_factory();
    for (const char* t : {"IC6", "NPF6", "OC6", "STO6", "HFB6", "OBS6", "GNC6", "MVR6", "CSUB6", "BUY6"})
      f[t] = builtin_double();
    for (const char* t : {"WEL", "DRN", "RIV", "GHB", "RCH", "EVT", "CHD", "MAW"})
      f[std::string(t) + "6"] = stress_double(t);
    tdis_allocate_scalars();
  }
  void TearDown() override {
    gwf_package_factory() = saved_;
    InputFixture::TearDown();
  }
  // A 1-layer grid of nrow x ncol cells, its DIS6 file and a name file listing it with the
  // given further PACKAGES lines (and OPTIONS lines when given).
  void write_model(const std::string& packages, const std::string& options = "", int nrow = 2, int ncol = 3) {
    dir.write("gwf.dis", "BEGIN DIMENSIONS\n  NLAY 1\n  NROW " + std::to_string(nrow) + "\n  NCOL " +
                             std::to_string(ncol) +
                             "\nEND DIMENSIONS\nBEGIN GRIDDATA\n  DELR\n    CONSTANT 10.0\n  DELC\n"
                             "    CONSTANT 10.0\n  TOP\n    CONSTANT 10.0\n  BOTM\n    CONSTANT 0.0\n"
                             "END GRIDDATA\n");
    for (const char* f : {"gwf.ic", "gwf.npf", "a.wel", "b.wel", "c.chd", "d.riv", "e.drn", "f.maw", "g.buy"})
      dir.write(f, "# input\n");
    std::string nam;
    if (!options.empty()) nam += "BEGIN OPTIONS\n" + options + "END OPTIONS\n";
    nam += "BEGIN PACKAGES\n  DIS6 gwf.dis\n" + packages + "END PACKAGES\n";
    dir.write("gwf.nam", nam);
  }
  static constexpr const char* kRequired = "  IC6 gwf.ic\n  NPF6 gwf.npf\n";
  GwfModelType& create(const std::string& nam = "gwf.nam", const std::string& name = "GWF_1") {
    gwf_cr(nam, model_list().list_count() + 1, name);
    return static_cast<GwfModelType&>(*model_list().list_get_item(model_list().list_count()));
  }
  std::vector<std::string> model_listing(const std::string& name = "gwf.lst") {
    for (int i = 1; i <= model_list().list_count(); ++i) unit_flush(*model_list().list_get_item(i)->iout);
    return split_lines(dir.read(name));
  }

 private:
  GwfPackageFactory saved_;
};

}  // namespace qv::test
