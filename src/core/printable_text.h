#pragma once
// Unit texts shown on a terminal. A unit names itself: a name holding ESC ] 0 ; ... BEL
// would retitle the terminal, one holding CSI would recolour it or move the cursor. Every
// face that writes unit texts to a terminal sends them through this one filter.
#include <string>
#include <string_view>

namespace orv {

// The UTF-8 text with everything a terminal would act on instead of show written out
// visibly: tab, LF and CR as \t, \n, \r; other C0 controls and DEL as \xNN; C1 controls
// (U+0080 to U+009F, which ISO-8859-1 and similar code pages decode to), the line and
// paragraph separators and the bidirectional controls (which reorder what follows) as
// \uNNNN; a byte that is not part of valid UTF-8 as \xNN. Everything else is unchanged, so
// the filter may run twice.
std::string PrintableText(std::string_view utf8);

} // namespace orv
