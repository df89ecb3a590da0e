#pragma once
// Writers of the binary records of dependent-variable files (heads, concentrations, stages, ...)
// and cell-by-cell budget files (full-array method 1, list method 6, auxiliary-list method 5).
// Each call appends its fields to a unit opened by openfile with form UNFORMATTED and access
// STREAM: no record framing, int32 and float64 little-endian, texts of exactly 16 characters
// (cut or blank-padded on the right). The writers only append; they never position, flush or
// close the file. With iout >= 1 the budget headers first write their one-line echo to iout.
//
// Layouts (bytes):
//   dependent variable: KSTP KPER (i32) PERTIM TOTIM (f64) TEXT (16) NCOL NROW ILAY (i32)  = 52,
//                       then NCOL*NROW f64, column index fastest.
//   budget header:      KSTP KPER (i32) TEXT (16) NDIM1 NDIM2 -NLAY (i32)                  = 36,
//                       IMETH (i32) DELT PERTIM TOTIM (f64)                                = 28;
//   method 1:           then the values (f64).
//   method 6:           then TXT1ID1 TXT2ID1 TXT1ID2 TXT2ID2 (4 x 16), NDAT = NAUX+1 (i32),
//                       NAUX names (16 each), NLIST (i32); entries ID1 ID2 (i32) Q (f64) NAUX f64.
//   method 5:           then NDAT (i32), NAUX names, NLIST (i32); entries CELL (i32) Q NAUX f64.
#include <span>
#include <string>
#include <string_view>

namespace qv {

// Appends v as a little-endian int32 to a record being built in memory.
void bin_append_i32(std::string& bytes, int v);

// One dependent-variable record of ncol * nrow values (values beyond the array handed in are
// written as 0, so the record always matches its header).
void io_write_binary_array(std::span<const double> values, std::string_view text, int kstp, int kper, double pertim,
                           double totim, int ncol, int nrow, int ilay, int unit);

// One method-1 budget record holding every element of values, in storage order.
void io_write_budget_array(int kstp, int kper, std::string_view text, int unit, std::span<const double> values,
                           int ncol, int nrow, int nlay, int iout, double delt, double pertim, double totim);

// The method-6 header; the caller then appends exactly nlist entries. auxtxt holds the naux
// auxiliary names (a missing name is written blank).
void io_write_budget_list_header(int kstp, int kper, std::string_view text, std::string_view txt1id1,
                                 std::string_view txt2id1, std::string_view txt1id2, std::string_view txt2id2, int unit,
                                 int naux, std::span<const std::string> auxtxt, int ncol, int nrow, int nlay, int nlist,
                                 int iout, double delt, double pertim, double totim);

// One method-6 entry with naux auxiliary values (a value missing from aux is written as 0).
void io_write_budget_list_entry(int unit, int id1, int id2, double q, int naux, std::span<const double> aux);

// The method-5 header.
void io_write_budget_aux_header(int kstp, int kper, std::string_view text, int naux,
                                std::span<const std::string> auxtxt, int unit, int ncol, int nrow, int nlay, int nlist,
                                int iout, double delt, double pertim, double totim);

// One method-5 entry.
void io_write_budget_cell_entry(int unit, int cell, double q, int naux, std::span<const double> aux);

// One method-5 entry whose auxiliary values are values(first .. first + naux - 1), 1-based, of
// the nvalues values handed in (positions outside them are written as 0).
void io_write_budget_cell_entry_from_row(int unit, int cell, double q, std::span<const double> values, int nvalues,
                                         int naux, int first);

}  // namespace qv
