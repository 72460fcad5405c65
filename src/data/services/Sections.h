#pragma once
// Sectioned note texts: header lines "[EXT,INT]", "[]" or a lone 0xA0 decide which
// reader codes see the lines that follow.
#include <QString>

namespace kv {

// The lines of `text` meant for `reader`, each ending with CRLF. Lines before the first
// header and "[]" sections are for everybody; an empty reader gets only those. Pure:
// safe to call from any thread.
QString FilterSections(const QString& text, const QString& reader);

} // namespace kv
