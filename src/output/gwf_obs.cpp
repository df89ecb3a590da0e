/*
 * Supplies a flow model's heads, drawdowns and intercell flows to the observation manager. During
 * setup the ID readers turn ID text into node numbers or a position in the connection arrays. In
 * each step gwf_obs_bd uses those stored indices to look values up through the borrowed views, so
 * gwf_obs_ar has to run first: it resolves the IDs and sets the views.
 */
#include "output/gwf_obs.hpp"

#include "discretization/dis_base.hpp"
#include "utilities/sim_messages.hpp"
#include "utilities/strings.hpp"

namespace qv {

namespace {

const ObsTypeEntry kGwfObsTypes[] = {{"head", false, gwf_process_head_drawdown_obs_id},
                                     {"drawdown", false, gwf_process_head_drawdown_obs_id},
                                     {"flow-ja-face", true, gwf_process_intercell_obs_id}};

}  // namespace

GwfObsType::GwfObsType() : ModelObsType(kGwfObsTypes, "HEAD") {}

std::unique_ptr<GwfObsType> gwf_obs_cr(int* inunitobs) {
  return obs_make<GwfObsType>(inunitobs);
}

void GwfObsType::gwf_obs_ar(const Array1<double>* strt_in, const Array1<double>* x_in,
                            const Array1<double>* flowja_in) {
  model_obs_ar(x_in, flowja_in);
  strt = strt_in;
}

void GwfObsType::gwf_obs_bd() {
  obs_store_each([this](const ObserveType& o, double& value) {
    if (model_obs_value(o, value)) return true;
    if (o.type_id == "DRAWDOWN") {
      // Positive when the head has fallen: a starting head of 100 and a head of 97.5 give 2.5. A
      // rise gives a negative value.
      value = (*strt)(o.node_number) - (*x)(o.node_number);
      return true;
    }
    sim_store_error("Error: Unrecognized observation type: " + rtrim(o.type_id));
    return false;
  });
  if (sim_count_errors() > 0) stop_with_unit_error();
}

void GwfObsType::obs_da() {
  strt = nullptr;
  ModelObsType::obs_da();
}

void gwf_process_head_drawdown_obs_id(ObserveType& obsrv, DisBaseType* dis, int inunitobs, int iout) {
  std::string line = obsrv.id_text + " ";
  int lloc = 1, istart = 0, istop = 0;
  const int n = dis->dis_noder_from_string(lloc, istart, istop, inunitobs, iout, line, false);
  if (n > 0) {
    obsrv.node_number = n;
  } else {
    sim_store_error("Error reading data from ID string");
    sim_store_error_unit(inunitobs, true);
  }
}

void gwf_process_intercell_obs_id(ObserveType& obsrv, DisBaseType* dis, int inunitobs, int iout) {
  std::string line = obsrv.id_text + " ";
  int lloc = 1, istart = 0, istop = 0;
  const int start1 = lloc;
  auto word_read = [&](int from) {
    // Positions are 1-based and inclusive: from 4 with istop 6 takes three characters at offset 3.
    // An istop before the start gives empty text.
    const int b = std::max(from, 1);
    return trim(line.substr(static_cast<std::size_t>(b - 1), static_cast<std::size_t>(std::max(istop - b + 1, 0))));
  };
  const int n1 = dis->dis_noder_from_string(lloc, istart, istop, inunitobs, iout, line, false);
  if (n1 < 1)
    sim_store_error("Error reading data from ID string: " + word_read(start1));
  else
    obsrv.node_number = n1;
  // lloc carries over from the first read, so the second id is sought where the first one ended.
  const int start2 = lloc;
  const int n2 = dis->dis_noder_from_string(lloc, istart, istop, inunitobs, iout, line, false);
  if (n2 < 1)
    sim_store_error("Error reading data from ID string: " + word_read(start2));
  else
    obsrv.node_number2 = n2;
  // The connection is looked up only for two valid cells, so a bad id is reported once and not
  // also as a missing connection.
  if (n1 >= 1 && n2 >= 1) {
    // A cell has no face with itself: its own position holds the sum of its faces' flows.
    obsrv.ja_index = n1 == n2 ? 0 : dis->con->con_get_jaindex(n1, n2);
    // Position 0 also covers a cell paired with itself, so an ID naming cell 5 twice ends in this
    // error.
    if (obsrv.ja_index < 1)
      sim_store_error("Error: No connection exists between cells identified in text: " + rtrim(obsrv.id_text));
  }
  if (sim_count_errors() > 0) sim_store_error_unit(inunitobs, true);
}

}  // namespace qv
