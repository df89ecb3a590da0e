#pragma once
// Stream transport (SFT6), a surface-water package (GwtAptSurfaceType) with the stream
// terms. One concentration per reach of a streamflow-routing flow
// package (SFR6), mixed with the aquifer, connected reaches and the mover by the
// advanced-package transport base, and with rainfall, evaporation, runoff, external inflow and
// external outflow by the surface-water terms (gwt_apt_surface); a stream has no withdrawal.
// The PERIOD keywords of the reach concentrations are RAINFALL, EVAPORATION, RUNOFF and INFLOW
// (the budget term keeps the name EXT-INFLOW).
//
// Owns nothing of its own; its flow package is found by name among the flow model's
// packages of type SFR (or the budget objects of a flow run's files).
//
// Files: gwt_sft.cpp alone: its creation, with the terms and flow package it uses, is all it adds.
#include <memory>
#include <string_view>

#include "transport/advanced/gwt_apt_surface.hpp"

namespace qv {

// sft_cr: the package, its scalars, and the transport model's flow-model interface.
void sft_cr(std::unique_ptr<BndType>& packobj, int id, int ibcnum, int inunit, int iout, std::string_view namemodel,
            std::string_view pakname, GwtFmiType* fmi);

}  // namespace qv
