#pragma once
// MvrType: one mover, one line of a PERIOD block of a water-mover file. It names a provider (a
// package and the number of one of its providers) and a receiver (a package and the number of
// one of its receivers), and a rule for how much of the provider's offer goes to the receiver:
//   FACTOR v     min(v * T, A)  (T: the provider's total offer of this outer iteration, 0 if T <= 0)
//   EXCESS v     A - v when A > v, else 0
//   THRESHOLD v  v when A >= v, else 0
//   UPTO v       min(v, A)
// with A what earlier movers of this fill phase left of the offer. Rates are volumetric (L3/T).
//
// Owns nothing: once its line is read it holds plain pointers into one element of each of the
// two packages' mover buffers (QTFORMVR, QFORMVR, QTOMVR of the provider; QFROMMVR of the
// receiver), which live to the end of the run, so a transfer does no lookup.
//
// Operations: mvr_set (reads and checks one line and attaches the buffers), mvr_echo,
// mvr_advance (nothing), mvr_transfer_rate (one fill phase), mvr_qrcalc (the rule),
// mvr_writeflow (a one-line account of the last move).
#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

class PackageMoverType;

// The type names, indexed by mover_type - 1 (12 characters, blank padded).
inline constexpr std::array<const char*, 4> kMoverTypes = {"FACTOR      ", "EXCESS      ", "THRESHOLD   ",
                                                           "UPTO        "};

// The memory path of a package of a model as a mover file names it. A name longer than the
// memory manager allows cannot name a package: it gives a path under which nothing exists
// instead of stopping the run in the memory manager.
std::string mvr_package_path(std::string_view model, std::string_view package);

class MvrType {
 public:
  virtual ~MvrType() = default;

  std::string provider_path;                 // memory path of the provider package
  std::string receiver_path;                 // memory path of the receiver package
  int provider_id = 0;                       // provider number within its package (1-based, as in the file)
  int receiver_id = 0;                       // receiver number within its package
  int mover_type = 0;                        // 1 FACTOR, 2 EXCESS, 3 THRESHOLD, 4 UPTO
  double value = 0.0;                        // a fraction for FACTOR, a rate for the others
  double rate_provided = 0.0;                // moved by this mover in the last fill phase
  double rate_available = 0.0;               // the provider's remaining offer when this mover ran
  double* provider_total_ref = nullptr;      // QTFORMVR(provider_id) of the provider
  double* provider_offer_ref = nullptr;      // QFORMVR(provider_id)
  double* provider_taken_ref = nullptr;      // QTOMVR(provider_id)
  double* receiver_given_ref = nullptr;      // QFROMMVR(receiver_id) of the receiver
  const int* receiver_status_ref = nullptr;  // RCVSTATUS(receiver_id), when the receiver keeps one

  // Reads the line (one spare trailing blank; words upper-cased in place) read from unit
  // inunit. The model name is blank for a mover of an exchange, whose lines name the model of
  // each package. package_paths and pakmovers are the water mover's packages in PACKAGES-block
  // order, each record attached to its package's buffers. Every fault of the line stores its
  // messages and ends the run naming inunit's file.
  void mvr_set(std::string& line, int inunit, int iout, std::string_view mname,
               const std::vector<std::string>& package_paths, std::vector<PackageMoverType>& pakmovers);
  void mvr_echo(int iout);
  void mvr_advance();
  void mvr_transfer_rate();
  // The rate to move with qav available and qtot offered in all.
  double mvr_qrcalc(double qav, double qtot);
  void mvr_writeflow(int iout);
};

}  // namespace qv
