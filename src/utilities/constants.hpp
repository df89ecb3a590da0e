#pragma once
// Lengths and constants that every part of the simulator shares.
namespace qv {

inline constexpr int MAXCHARLEN = 5000;  // longest message text and growable-text element
inline constexpr int LINELENGTH = 300;   // fixed input lines, block and file names
inline constexpr int LENBOUNDNAME = 40;  // boundary names
inline constexpr int LENVARNAME = 16;    // variable, auxiliary and budget-term names
inline constexpr int LENAUXNAME = 16;
inline constexpr int LENBUDTXT = 16;
inline constexpr int LENPACKAGENAME = 16;
inline constexpr int LENMODELNAME = 16;
inline constexpr int LENCOMPONENTNAME = 16;
inline constexpr int LENMEMPATH = 33;
inline constexpr int LENFTYPE = 5;
inline constexpr int LENPACKAGETYPE = 7;
inline constexpr int LENMEMTYPE = 50;
inline constexpr int LENHUGELINE = 1000;
inline constexpr double DZERO = 0.0;
inline constexpr double DONE = 1.0;
inline constexpr double DEM6 = 1.0e-6;
inline constexpr double DPREC = 2.220446049250313e-16;  // machine epsilon of double precision
inline constexpr double DSAME = 100.0 * DPREC;
inline constexpr double DHNOFLO = 1.0e30;
inline constexpr double DHDRY = -1.0e30;
inline constexpr double DNODATA = 3.0e30;
// The largest magnitude of a head, concentration or rate from input that a solution can take:
// the linear solver sums squares of what it is given, and 1e150 squared still fits a double.
inline constexpr double DMAXSOLVABLE = 1.0e150;
inline constexpr double DPI = 3.141592653589793238462643383279502884;
inline constexpr int IZERO = 0;
inline constexpr int ISTDOUT = 6;

}  // namespace qv
