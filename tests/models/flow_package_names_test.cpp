// A transport package naming a flow package the run does not have is followed by the names it
// would have taken there: for lake, stream, well and unsaturated-zone transport the flow
// model's packages of the matching type (coupled through an exchange) or the packages whose
// budget files the FMI6 file lists (flows from files); for the flow-model interface's own
// lookup the flow packages of the flow run's budget file. The nearest valid runs still run.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "models/model_run.hpp"

namespace qv::test {
namespace {

class FlowPackageNames : public ErrorReportTable {};

TEST_P(FlowPackageNames, RefusalListsTheNamesTakenThere) {
  check_row();
}

// The transport model of uzt_column run alone on the files its coupled run saved; its FMI6 file
// lists the flow budget, the heads and the budget of UZF-1.
void uzt_from_files(CaseFolder& t) {
  t.base("uzt_column");
  t.first_run();
  t.put("qvsim.nam", kTransportAloneSim);
  t.change("tran.nam", "  DIS6  tran.dis\n", "  DIS6  tran.dis\n  FMI6  tran.fmi\n");
}

const ErrorReportCase kCases[] = {
    // Coupled through an exchange.
    {"lake_transport_runs", [](CaseFolder& t) { t.base("lake_transport"); }, {}, ""},
    {"lake_of_no_name",
     [](CaseFolder& t) {
       t.base("lake_transport");
       t.change("tran.lkt", "FLOW_PACKAGE_NAME  lake", "FLOW_PACKAGE_NAME  pond");
     },
     {"COULD NOT FIND FLOW PACKAGE WITH NAME POND.", "LAK PACKAGES OF THE FLOW MODEL: LAKE."},
     "tran.lkt"},
    {"lake_of_a_constant_head_package",
     [](CaseFolder& t) {
       t.base("lake_transport");
       t.change("tran.lkt", "FLOW_PACKAGE_NAME  lake", "FLOW_PACKAGE_NAME  chd-1");
     },
     {"COULD NOT FIND FLOW PACKAGE WITH NAME CHD-1.", "LAK PACKAGES OF THE FLOW MODEL: LAKE."},
     "tran.lkt"},
    {"lake_transport_of_a_model_without_lakes",
     [](CaseFolder& t) {
       t.base("stream_transport");
       t.change("tran.nam", "SFT6  tran.sft  stream-solute", "LKT6  tran.sft  stream-solute");
     },
     {"COULD NOT FIND FLOW PACKAGE WITH NAME STREAM.", "LAK PACKAGES OF THE FLOW MODEL: none."},
     "tran.sft"},
    {"stream_transport_runs", [](CaseFolder& t) { t.base("stream_transport"); }, {}, ""},
    {"stream_of_a_constant_head_package",
     [](CaseFolder& t) {
       t.base("stream_transport");
       t.change("tran.sft", "FLOW_PACKAGE_NAME  stream", "FLOW_PACKAGE_NAME  CHD-1");
     },
     {"COULD NOT FIND FLOW PACKAGE WITH NAME CHD-1.", "SFR PACKAGES OF THE FLOW MODEL: STREAM."},
     "tran.sft"},
    {"well_transport_runs", [](CaseFolder& t) { t.base("well_transport"); }, {}, ""},
    {"wells_of_no_name",
     [](CaseFolder& t) {
       t.base("well_transport");
       t.change("tran.mwt", "FLOW_PACKAGE_NAME  WELLS", "FLOW_PACKAGE_NAME  PUMPS");
     },
     {"COULD NOT FIND FLOW PACKAGE WITH NAME PUMPS.", "MAW PACKAGES OF THE FLOW MODEL: WELLS."},
     "tran.mwt"},
    // The wells are there but not defined yet when the transport model is defined first.
    {"wells_of_a_flow_model_listed_after",
     [](CaseFolder& t) {
       t.base("well_transport");
       t.change("qvsim.nam", "  GWF6  flow.nam  flow\n  GWT6  tran.nam  tran\n",
                "  GWT6  tran.nam  tran\n  GWF6  flow.nam  flow\n");
     },
     {"COULD NOT FIND FLOW PACKAGE WITH NAME WELLS.", "MAW PACKAGES OF THE FLOW MODEL: WELLS.",
      "FLOW PACKAGE WELLS IS NOT DEFINED YET: ITS FLOW MODEL MUST COME BEFORE TRANSPORT MODEL TRAN IN THE MODELS "
      "BLOCK OF THE SIMULATION NAME FILE."},
     "tran.mwt"},
    {"unsaturated_zone_transport_runs", [](CaseFolder& t) { t.base("uzt_column"); }, {}, ""},
    {"unsaturated_zone_of_no_name",
     [](CaseFolder& t) {
       t.base("uzt_column");
       t.change("tran.uzt", "FLOW_PACKAGE_NAME  UZF-1", "FLOW_PACKAGE_NAME  UZF-2");
     },
     {"COULD NOT FIND FLOW PACKAGE WITH NAME UZF-2.", "UZF PACKAGES OF THE FLOW MODEL: UZF-1."},
     "tran.uzt"},
    {"unsaturated_zone_of_a_constant_head_package",
     [](CaseFolder& t) {
       t.base("uzt_column");
       t.change("tran.uzt", "FLOW_PACKAGE_NAME  UZF-1", "FLOW_PACKAGE_NAME  CHD-1");
     },
     {"FLOW PACKAGE WITH NAME CHD-1 IS NOT A UZF PACKAGE.", "UZF PACKAGES OF THE FLOW MODEL: UZF-1."},
     "tran.uzt"},
    // Flows from the files of an earlier run.
    {"unsaturated_zone_from_files_runs", uzt_from_files, {}, ""},
    {"unsaturated_zone_from_files_of_no_name",
     [](CaseFolder& t) {
       uzt_from_files(t);
       t.change("tran.uzt", "FLOW_PACKAGE_NAME  UZF-1", "FLOW_PACKAGE_NAME  UZF-2");
     },
     {"COULD NOT FIND FLOW PACKAGE WITH NAME UZF-2.", "FLOW PACKAGES WITH A BUDGET FILE IN FMI PACKAGEDATA: UZF-1."},
     "tran.uzt"},
    {"unsaturated_zone_from_files_without_its_budget",
     [](CaseFolder& t) {
       uzt_from_files(t);
       t.change("tran.fmi", "  UZF-1      FILEIN  flow.uzf.cbc\n", "");
     },
     {"COULD NOT FIND FLOW PACKAGE WITH NAME UZF-1.", "FLOW PACKAGES WITH A BUDGET FILE IN FMI PACKAGEDATA: none."},
     "tran.uzt"},
    // The package's budget file is listed under a name the flow run's budget file does not have.
    {"interface_lookup_of_a_name_the_flow_run_lacks",
     [](CaseFolder& t) {
       uzt_from_files(t);
       t.change("tran.fmi", "  UZF-1      FILEIN", "  UZF-2      FILEIN");
       t.change("tran.uzt", "FLOW_PACKAGE_NAME  UZF-1", "FLOW_PACKAGE_NAME  UZF-2");
     },
     {"Error in get_package_index.  Could not find UZF-2", "FLOW PACKAGES OF THE FLOW MODEL: CHD-1, UZF-1."},
     "tran.fmi"},
    // A package whose further model-budget terms (UZF-GWD) have entries of their own is named once.
    {"seeping_cells_source_of_no_name",
     [](CaseFolder& t) {
       t.base("uzt_seep");
       t.change("tran.ssm", "END SOURCES", "  WEL-1  AUX  CONCENTRATION\nEND SOURCES");
     },
     {"FLOW PACKAGE CANNOT BE FOUND: WEL-1", "FLOW PACKAGES OF THE FLOW MODEL: CHD-1, UZF-1."},
     "tran.ssm"},
    {"seeping_cells_from_files_source_of_no_name",
     [](CaseFolder& t) {
       t.base("uzt_seep");
       t.first_run();
       t.put("qvsim.nam", kTransportAloneSim);
       t.change("tran.nam", "  DIS6  tran.dis\n", "  DIS6  tran.dis\n  FMI6  tran.fmi\n");
       t.change("tran.ssm", "END SOURCES", "  WEL-1  AUX  CONCENTRATION\nEND SOURCES");
     },
     {"FLOW PACKAGE CANNOT BE FOUND: WEL-1", "FLOW PACKAGES OF THE FLOW MODEL: CHD-1, UZF-1."},
     "tran.ssm"},
};

INSTANTIATE_TEST_SUITE_P(Cases, FlowPackageNames, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace qv::test
