#pragma once
// The GRIDDATA block as a table of tags: every reader of the block (the grids, the flow and
// transport packages) lists its arrays once, with the texts it opens, echoes and reports with,
// and one loop reads them. The texts are data because each reader has its own: they are what a
// user sees and what stored files and scripts compare.
//
// Owns nothing; the tags point at arrays their reader owns.
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "utilities/block_parser.hpp"
#include "utilities/memory/array_views.hpp"

namespace qv {

// One tag of a GRIDDATA block. Exactly one of `real`, `integer` or `read_own` says where its
// array goes: a real or integer array of one value per cell, read through the package's grid
// with `label` as the heading of its echo, or an action of its own that reads the array (the
// parser standing after the tag) for arrays of another shape. `read` is set once the block gave
// the tag.
struct GriddataTag {
  std::string_view keyword;
  Array1<double>* real = nullptr;
  Array1<int>* integer = nullptr;
  std::string_view label = {};
  std::function<void()> read_own = {};
  // A real array that may still be a placeholder of another size (its option off): made one
  // value per cell, all zero, before the block's values are read.
  bool reallocate = false;
  // Not empty for a required tag: the error stored when the block did not give it (after the
  // end line), or with which the run ends when missing_ends_run is set.
  std::string missing = {};
  bool missing_ends_run = false;
  bool read = false;
};

// How one reader opens, echoes and reports its block.
struct GriddataTexts {
  // The message when the block does not come next: the run ends with it naming the file, or,
  // when no_block_ends_run is false, it is stored and the required tags are reported missing.
  std::string_view no_block = "Required GRIDDATA block not found.";
  bool no_block_ends_run = true;
  bool blank_line_first = false;  // an empty line before the heading
  bool heading = true;            // " PROCESSING GRIDDATA" once the block is open
  bool end_line = true;           // " END PROCESSING GRIDDATA" after the last tag
  // A keyword that is no tag: unknown + the keyword + unknown_after; the run ends with it naming
  // the file, or, when unknown_ends_run is false, it is stored and the next line is read.
  std::string_view unknown = "    Unknown GRIDDATA tag: ";
  std::string_view unknown_after = {};
  bool unknown_ends_run = true;
};

// Reads a real or integer tag's array from the rest of the tag's line (given as `line`).
using GriddataArrayReader = std::function<void(GriddataTag& tag, std::string& line)>;

// Opens the GRIDDATA block, which must come next, and reads its tags to the end of the block,
// each through its own action or read_array; then writes the end line and reports each
// required tag not given, in the order of the table.
void griddata_read_block(BlockParserType& parser, int iout, std::span<GriddataTag> tags, const GriddataTexts& texts,
                         const GriddataArrayReader& read_array = {});

// A GRIDDATA array whose use hangs on an option of its package: read although the option is
// off, its warning goes to warn; the option on but the array not read, its error is stored.
struct GriddataOptionCheck {
  bool unused;   // read, but its option is off
  bool missing;  // its option is on, but it was not read
  std::string_view warning;
  std::string_view error;
};
// The checks in their order, so that the messages keep the order of the rows.
void check_griddata_options(std::span<const GriddataOptionCheck> checks,
                            const std::function<void(const std::string&)>& warn);

}  // namespace qv
