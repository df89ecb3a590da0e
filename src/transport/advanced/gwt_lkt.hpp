#pragma once
// Lake transport (LKT6), a surface-water package (GwtAptSurfaceType) with the lake
// terms. One concentration per lake of a lake flow package (LAK6),
// mixed with the aquifer, connected lakes and the mover by the advanced-package transport base,
// and with rainfall, evaporation, runoff, external inflow, withdrawal and external outflow by
// the surface-water terms (gwt_apt_surface). The PERIOD keywords of the lake concentrations
// are RAINFALL, EVAPORATION, RUNOFF and EXT-INFLOW.
//
// Owns nothing of its own; its flow package is found by name among the flow model's
// packages of type LAK (or the budget objects of a flow run's files).
//
// Files: gwt_lkt.cpp alone: its creation, with the terms and flow package it uses, is all it adds.
#include <memory>
#include <string_view>

#include "transport/advanced/gwt_apt_surface.hpp"

namespace qv {

// lkt_cr: the package, its scalars, and the transport model's flow-model interface.
void lkt_cr(std::unique_ptr<BndType>& packobj, int id, int ibcnum, int inunit, int iout, std::string_view namemodel,
            std::string_view pakname, GwtFmiType* fmi);

}  // namespace qv
