#pragma once
// GwtAptSurfaceType: the terms that lake transport (LKT6) and stream transport (SFT6) share on
// top of the advanced-package transport base. A surface-water feature (a lake, a stream reach)
// gains solute with rainfall, runoff and external inflow at the concentrations the PERIOD input
// gives (CONCRAIN, CONCROFF, CONCIFLW; M/L**3), loses it at its own concentration with
// withdrawal (lakes only) and external outflow, and with evaporation at CONCEVAP or its own
// concentration, whichever is smaller (implicit when its own is smaller). Each term's flow
// (L**3/T, positive into the feature) is read every step from the flow package's budget term of
// the same text; the mass rates (M/T) follow the base's convention rate = hcof * c - rhs.
//
// Owns (memory manager): the positions of its terms in the flow budget (IDXBUDRAIN,
// IDXBUDEVAP, IDXBUDROFF, IDXBUDIFLW, IDXBUDWDRL with withdrawal, IDXBUDOUTF) and the arrays
// CONCRAIN, CONCEVAP, CONCROFF, CONCIFLW; IDXBUDSSM of the base. Borrows everything else from
// the base.
//
// Phases (the base's pak_* hooks): finding the flow package and mapping its terms, the term
// operation; the base walks the terms in the fill of the feature rows, the PERIOD keywords, the
// package budget and the observations. The lake and stream types only choose their flow package
// type, their terms and the inflow keyword.
//
// Files: gwt_apt_surface.cpp alone: its term table serves input, solve and budget alike.
#include <array>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "transport/advanced/gwt_apt.hpp"

namespace qv {

class GwtAptSurfaceType : public GwtAptType {
 public:
  // One term of the flow package that the variant turns into solute.
  enum class Term { rain, evap, roff, iflw, wdrl, outf };

  // Position of each term in the flow budget (0 when absent), by Term; only the variant's
  // terms are registered.
  std::array<int*, 6> idxbud{};
  int*& position(Term t) { return idxbud[static_cast<std::size_t>(t)]; }
  Array1<double> concrain;
  Array1<double> concevap;
  Array1<double> concroff;
  Array1<double> conciflw;

  // The variant's choices: its terms in budget order, the PERIOD keyword of the inflow
  // concentration, the flow package's short type ("LAK"), whether a package is of that type and
  // how to get the budget object of a package of that type (nullptr for another type).
  struct Variant {
    std::span<const Term> terms;
    std::string_view inflow_keyword;
    std::string_view flow_type;
    bool (*of_type)(const BndType& flowpak);
    BudgetObjectType* (*budobj_of)(BndType& flowpak);
  };
  explicit GwtAptSurfaceType(const Variant& v) : variant_(v) {}

  // The positions of the variant's terms and the four concentrations, registered with the base.
  void npkg_allocate_scalars() override;
  void apt_allocate_arrays() override;

  // Finds the flow package (the base's search), lists and maps every term of its budget; a term
  // of the variant that the budget lacks is an error naming the package.
  void pak_find_flow_package() override;
  void pak_term(int k, int ientry, int& n1, int& n2, double* rrate, double* rhsval, double* hcofval) override;

  // The term operation of every term: entry ientry of its flow term gives the feature n1 and
  // n2; the optional outputs are set only when given.
  void surface_term(Term t, int ientry, int& n1, int& n2, double* rrate, double* rhsval, double* hcofval);

 private:
  Variant variant_;
};

}  // namespace qv
