// The skin source as the compiler reads it: a style's skin.xml pulls in its
// theme and the shared layout with <include file="..."/>, and a control takes
// the attributes of the <style> it names before its own; an <adjust> of a
// style's theme sets attributes of one named control over both, or the values
// of one named parameter record.
#pragma once

#include <string>

class TiXmlDocument;
class TiXmlElement;

namespace skinc {

// Replaces every <include> by the elements of the file it names (relative to
// the including file, nested at most 8 deep), marks each included top-level
// element with the file it came from ("_src"), then applies the <style>s to
// the controls, then the <adjust>ments, and removes both. False with one line in `error` on failure.
bool ExpandSource(TiXmlDocument* doc, const std::string& path, std::string* error);

// The source file an element came from, for messages ("" for the top file).
std::string SourceOf(const TiXmlElement* e);

}  // namespace skinc
