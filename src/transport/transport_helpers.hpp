#pragma once
// Small steps shared by the transport packages: the common part of their creation and the walk
// over the keyword lines of an input block.
#include <memory>
#include <string>
#include <string_view>

#include "utilities/block_parser.hpp"

namespace qv {

// Creates the package of model name_model with package name and file type pakname (package
// number 1), registers the package base's scalars (through the type's own allocation), sets
// INUNIT and IOUT and puts the block parser on the input file with its echo on iout.
template <class T>
void transport_package_cr(std::unique_ptr<T>& pkg, std::string_view name_model, std::string_view pakname, int inunit,
                          int iout) {
  pkg = std::make_unique<T>();
  pkg->npkg_set_names(1, name_model, pakname, pakname);
  pkg->npkg_allocate_scalars();
  *pkg->inunit = inunit;
  *pkg->iout = iout;
  pkg->parser.parser_initialize(inunit, iout);
}

// Moves to the next data line of the current block and reads its first word in upper case;
// false at the block's END line.
bool transport_next_keyword(BlockParserType& parser, std::string& keyword);

}  // namespace qv
