#pragma once
// Small steps shared by the flow packages: fixed-width text fields of the listing, the release of
// a scalar that may not have been registered, and the search for the next PERIOD block of a
// package whose period input is not list-based (storage, barriers).
#include <string>
#include <string_view>

namespace qv {

class NumericalPackageType;

// The trimmed text right-justified in w characters, or its first w characters.
std::string flow_field(std::string_view s, std::size_t w);

// Releases a registered scalar; a scalar never registered (nullptr) is left alone.
void flow_release(int*& p);
void flow_release(double*& p);

// When the package's IONPER is below the current period, finds its next "BEGIN PERIOD" line and
// reads the period number into IONPER; at the end of the file IONPER becomes NPER + 1, so the
// last block holds for the rest of the run; another block there ends the run naming the file.
// Afterwards IONPER equals the current period exactly when a block of this period is to be read.
void flow_next_period_block(NumericalPackageType& pkg);

}  // namespace qv
