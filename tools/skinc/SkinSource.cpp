/*
 * Turns a parsed XML skin tree into the plain form later steps can read, changing the document in
 * place. ExpandSource runs the passes in a fixed order: includes are spliced in first, so that
 * pages, styles and forms from other files are seen by the passes after it; then icon lists become
 * bitmaps, styles are merged into controls, and adjustments are laid over the result. Elements
 * taken from an included file carry a "_src" attribute, which SourceOf reads to name the right
 * file in messages. Helpers report trouble by throwing SourceError, which ExpandSource turns into
 * its false result and error text.
 */
#include "tools/skinc/SkinSource.h"

#include <tinyxml.h>

#include <cstdlib>
#include <map>
#include <sstream>
#include <vector>

namespace skinc {
namespace {

struct SourceError {
    std::string text;
};

// The folder includes are resolved against: "skins/day/skin.xml" gives "skins/day", and a bare
// "skin.xml" gives ".", so the caller can append "/" and a name in either case.
std::string Folder(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

std::string Where(const TiXmlElement* e, const std::string& file) {
    return file + ": line " + std::to_string(e->Row()) + ": <" + e->Value() + ">: ";
}

// Splices the children of `parent` that are includes, recursively.
void Expand(TiXmlElement* parent, const std::string& file, int depth) {
    for (TiXmlElement* e = parent->FirstChildElement(); e;) {
        // Taken before the splice, because RemoveChild below deletes `e` and its sibling link with
        // it.
        TiXmlElement* next = e->NextSiblingElement();
        if (std::string(e->Value()) == "include") {
            const char* name = e->Attribute("file");
            if (!name || !*name || name[0] == '/') throw SourceError{Where(e, file) + "include needs a relative file"};
            // The top file is depth 0, so a chain of eight nested includes passes and a ninth is
            // refused. This is also what ends a file that includes itself.
            if (depth >= 8) throw SourceError{Where(e, file) + "includes nested more than 8 deep"};
            // Relative to the including file, not to the top one: an include of "b.xml" in
            // "parts/a.xml" opens "parts/b.xml".
            const std::string path = Folder(file) + "/" + name;
            TiXmlDocument sub(path.c_str());
            if (!sub.LoadFile())
                throw SourceError{Where(e, file) + path + ": " + sub.ErrorDesc() + " at line " + std::to_string(sub.ErrorRow())};
            TiXmlElement* root = sub.RootElement();
            if (!root) throw SourceError{Where(e, file) + path + " is empty"};
            // The included file is expanded before its children are copied, so what arrives in
            // `parent` holds no more includes at that level.
            Expand(root, path, depth + 1);
            for (TiXmlElement* c = root->FirstChildElement(); c; c = c->NextSiblingElement()) {
                // Inserting before the include keeps document order. Only the root's child
                // elements are copied; the root itself and its attributes are dropped.
                TiXmlNode* copy = parent->InsertBeforeChild(e, *c);
                TiXmlElement* ce = copy->ToElement();
                // Elements from a deeper include were marked by the inner call, and that nearer
                // file name must stay.
                if (!ce->Attribute("_src")) ce->SetAttribute("_src", path.c_str());
            }
            parent->RemoveChild(e);
        }
        e = next;
    }
}

// <icons first="211" prefix="Pic" names="turn_left ~turn_left ..." size=...>
// inside a page: one icon bitmap per name ("~" mirrors the icon), named and
// numbered PicN from `first`, or without `first` named prefix + icon name; the
// other attributes are given to each.
void ExpandIcons(TiXmlElement* page) {
    for (TiXmlElement* e = page->FirstChildElement(); e;) {
        TiXmlElement* next = e->NextSiblingElement();
        if (std::string(e->Value()) == "icons") {
            const char* first = e->Attribute("first");
            const char* names = e->Attribute("names");
            if (!names) throw SourceError{Where(e, SourceOf(e)) + "icons need names"};
            // Base 0 also accepts hexadecimal such as "0xD3". A negative `start` means the bitmaps
            // are named after their icons.
            const long start = first ? std::strtol(first, nullptr, 0) : -1;
            const std::string prefix = e->Attribute("prefix") ? e->Attribute("prefix") : "Pic";
            std::istringstream list(names);
            std::string icon;
            long at = start;
            while (list >> icon) {
                TiXmlElement b("bitmap");
                // With prefix "Pic" and no `first`, "~turn_left" becomes "Picm_turn_left",
                // distinct from the unmirrored "Picturn_left". With first="211" the names run
                // Pic211, Pic212 and so on.
                const bool mirror = icon[0] == '~';
                // Numbered from `first`, else named after the icon.
                const std::string name = start >= 0 ? prefix + std::to_string(at) : prefix + (mirror ? "m_" + icon.substr(1) : icon);
                b.SetAttribute("name", name.c_str());
                // Only the first bitmap of the list gets an explicit index; the rest carry just
                // their names.
                if (start >= 0 && at == start) b.SetAttribute("index", static_cast<int>(start));
                b.SetAttribute("icon", mirror ? icon.substr(1).c_str() : icon.c_str());
                if (mirror) b.SetAttribute("mirror", 1);
                // plate="COLOUR" puts each icon on a rounded square of that colour.
                const char* plate = e->Attribute("plate");
                TiXmlElement layer("layer");
                // Where the icon's own attributes go: the layer when there is a plate, otherwise
                // the bitmap itself.
                TiXmlElement& iconAt = plate ? layer : b;
                if (plate) {
                    iconAt.SetAttribute("icon", b.Attribute("icon"));
                    b.RemoveAttribute("icon");
                    b.RemoveAttribute("mirror");
                    if (mirror) iconAt.SetAttribute("mirror", 1);
                    b.SetAttribute("shape", "rect");
                    b.SetAttribute("fill", plate);
                    b.SetAttribute("bpp", 32);
                }
                for (const TiXmlAttribute* a = e->FirstAttribute(); a; a = a->Next()) {
                    const std::string n = a->Name();
                    if (n == "first" || n == "names" || n == "prefix" || n == "plate") continue;
                    // With a plate, the bitmap takes the plate's measurements and the layer takes
                    // everything else, such as `size`.
                    const bool ofPlate = n == "width" || n == "height" || n == "radius";
                    (plate && !ofPlate ? iconAt : b).SetAttribute(a->Name(), a->Value());
                }
                // TinyXML inserts a copy, so the layer must be complete by now; the same holds for
                // `b` on the next step.
                if (plate) b.InsertEndChild(layer);
                page->InsertBeforeChild(e, b);
                ++at;
            }
            page->RemoveChild(e);
        }
        e = next;
    }
}

// Fills in only attributes the control lacks, then repeats for the base style, so the control
// beats its style and the style beats its base. If a style has size="12" and its base size="10", a
// control without a size gets 12.
void ApplyStyle(TiXmlElement* c, const std::map<std::string, const TiXmlElement*>& styles, int depth) {
    const char* name = c->Attribute("style");
    if (!name) return;
    const std::string style = name;
    auto it = styles.find(style);
    if (it == styles.end()) throw SourceError{Where(c, SourceOf(c)) + "no style named \"" + style + "\""};
    // Depth counts from 0, so nine chained styles are accepted and a tenth fails, which also stops
    // a circle.
    if (depth > 8) throw SourceError{Where(c, SourceOf(c)) + "styles based on each other in a circle"};
    // Frees the attribute so that `base` can be put in its place for the recursive call; with no
    // base the recursion ends at once.
    c->RemoveAttribute("style");
    for (const TiXmlAttribute* a = it->second->FirstAttribute(); a; a = a->Next()) {
        const std::string n = a->Name();
        if (n == "name" || n == "_src") continue;
        if (n == "base") {
            if (!c->Attribute("style")) c->SetAttribute("style", a->Value());
            continue;
        }
        if (!c->Attribute(a->Name())) c->SetAttribute(a->Name(), a->Value());
    }
    ApplyStyle(c, styles, depth + 1);
}

}  // namespace

// Climbs from the element to the nearest ancestor with a mark, since only the top elements of an
// included file are marked. Gives "" when none is found, as for elements of the top file.
std::string SourceOf(const TiXmlElement* e) {
    for (const TiXmlNode* n = e; n; n = n->Parent()) {
        const TiXmlElement* el = n->ToElement();
        if (el && el->Attribute("_src")) return el->Attribute("_src");
    }
    return "";
}

// A document without a root is left alone and counts as success. On failure the tree may already
// be partly changed, so it should not be used further.
bool ExpandSource(TiXmlDocument* doc, const std::string& path, std::string* error) {
    TiXmlElement* root = doc->RootElement();
    if (!root) return true;
    try {
        Expand(root, path, 0);
        for (TiXmlElement* p = root->FirstChildElement("page"); p; p = p->NextSiblingElement("page")) ExpandIcons(p);
        std::map<std::string, const TiXmlElement*> styles;
        std::vector<TiXmlElement*> styleElements;
        for (TiXmlElement* e = root->FirstChildElement("style"); e; e = e->NextSiblingElement("style")) {
            const char* name = e->Attribute("name");
            if (!name || styles.count(name)) throw SourceError{Where(e, SourceOf(e)) + "a style needs a name of its own"};
            styles[name] = e;
            styleElements.push_back(e);
        }
        for (TiXmlElement* f = root->FirstChildElement("form"); f; f = f->NextSiblingElement("form"))
            for (TiXmlElement* c = f->FirstChildElement("control"); c; c = c->NextSiblingElement("control"))
                ApplyStyle(c, styles, 0);
        // Removed only now, because the `styles` map points at these elements while controls are
        // being filled.
        for (TiXmlElement* e : styleElements) root->RemoveChild(e);
        // A style of the skin may place one control of the shared layout its own way:
        // <adjust form="F" control="C" attr="value" .../> sets those attributes over the
        // control's own and its style's; <adjust param="P" i16="..."/> gives a parameter
        // record (a map's rectangle, a panel's place) the style's own values.
        std::vector<TiXmlElement*> adjusts;
        for (TiXmlElement* a = root->FirstChildElement("adjust"); a; a = a->NextSiblingElement("adjust")) {
            const char* form = a->Attribute("form");
            const char* control = a->Attribute("control");
            const char* param = a->Attribute("param");
            TiXmlElement* target = nullptr;
            // The record is looked up only when neither `form` nor `control` is given; mixing them
            // with `param` ends in the error below.
            for (TiXmlElement* p = root->FirstChildElement("param"); p && param && !form && !control && !target;
                 p = p->NextSiblingElement("param"))
                if (p->Attribute("name") && std::string(p->Attribute("name")) == param) target = p;
            if (param && !target) throw SourceError{Where(a, SourceOf(a)) + "no parameter record to adjust (param names one)"};
            for (TiXmlElement* f = root->FirstChildElement("form"); f && form && !target; f = f->NextSiblingElement("form")) {
                if (!f->Attribute("name") || std::string(f->Attribute("name")) != form) continue;
                for (TiXmlElement* c = f->FirstChildElement("control"); c && control; c = c->NextSiblingElement("control"))
                    if (c->Attribute("name") && std::string(c->Attribute("name")) == control) target = c;
            }
            if (!target) throw SourceError{Where(a, SourceOf(a)) + "no control to adjust (form and control name one)"};
            for (const TiXmlAttribute* at = a->FirstAttribute(); at; at = at->Next()) {
                const std::string n = at->Name();
                if (n == "form" || n == "control" || n == "param" || n == "_src") continue;
                if (param && n == "index")
                    throw SourceError{Where(a, SourceOf(a)) + "an adjustment keeps the record's index"};
                if (n == "name" || n == "id" || n == "type" || n == "style")
                    throw SourceError{Where(a, SourceOf(a)) + "an adjustment keeps the control's " + n};
                // Overwrites what is there, so of two adjustments setting the same attribute the
                // later one wins.
                target->SetAttribute(at->Name(), at->Value());
            }
            // Removal waits until the loop is done, as the loop still needs this element to find
            // its next sibling.
            adjusts.push_back(a);
        }
        for (TiXmlElement* a : adjusts) root->RemoveChild(a);
    } catch (const SourceError& e) {
        *error = e.text;
        return false;
    }
    return true;
}

}  // namespace skinc
