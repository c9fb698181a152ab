#pragma once
// The text dump: a header line, then one line per record in file order, e.g.
//   tessera-map text 1 variant=miro
//   template 0 objects=1 type=3 app=1 app-name="AB" base=0 route=1 route-name="R"
//   object 0.0 x=10 z=-20 heading=90 name="T1"
//   keysite 0 template=0 x=1.5 z=2.5
// The header names the variant the editor holds. Two dumps are equal exactly
// when the documents save to the same bytes and the editor holds the same
// variant (a MIRO document without templates saves as the TAVA one does).

#include "interchange/Records.h"

#include <cstdio>

namespace interchange {

// Writes the dump of v to out; false when a write failed.
bool WriteText(const TSavedView& v, std::FILE* out);
std::string TextDump(const TSavedView& v);

} // namespace interchange
