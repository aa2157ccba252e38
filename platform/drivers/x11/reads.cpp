// reads.cpp - reads of other programs' windows, issued together.
//
// A round of refreshes first asks the server for everything it will
// read (XCB requests on the Xlib connection, each giving a cookie), then
// takes the replies in turn: one round trip for the round instead of one
// per read. A reply nobody asked for in advance is asked for when it is
// wanted. Errors come with the reply (a window gone meanwhile), never to
// the error handler.
#include "x11driver.hpp"

#include <X11/Xlib-xcb.h>
#include <cstdlib>
#include <cstring>

namespace os2::x11 {

Reads::Reads(Display *d) : c_(XGetXCBConnection(d)) {}

Reads::~Reads()
{
    for (auto &[k, e] : m_) {
        if (e.taken)
            std::free(e.reply);
        else
            xcb_discard_reply(c_, e.seq);
    }
}

Reads::Entry &Reads::ask(Kind kind, ::Window w, Atom prop, Atom type, uint32_t longs)
{
    auto [it, fresh] = m_.try_emplace(Key{kind, w, prop, type});
    Entry &e = it->second;
    if (!fresh)
        return e;
    switch (kind) {
    case Kind::Attributes:
        e.seq = xcb_get_window_attributes(c_, xcb_window_t(w)).sequence;
        break;
    case Kind::Geometry:
        e.seq = xcb_get_geometry(c_, xcb_drawable_t(w)).sequence;
        break;
    case Kind::Translate:
        e.seq = xcb_translate_coordinates(c_, xcb_window_t(w), xcb_window_t(prop), 0, 0).sequence;
        break;
    case Kind::Tree:
        e.seq = xcb_query_tree(c_, xcb_window_t(w)).sequence;
        break;
    case Kind::Property:
        e.seq = xcb_get_property(c_, 0, xcb_window_t(w), xcb_atom_t(prop), xcb_atom_t(type), 0, longs).sequence;
        break;
    }
    return e;
}

// The reply, taken once; nullptr when the request failed.
void *Reads::take(Kind kind, ::Window w, Atom prop, Atom type, uint32_t longs)
{
    Entry &e = ask(kind, w, prop, type, longs);
    if (e.taken)
        return e.reply;
    e.taken = true;
    xcb_generic_error_t *err = nullptr;
    switch (kind) {
    case Kind::Attributes:
        e.reply = xcb_get_window_attributes_reply(c_, xcb_get_window_attributes_cookie_t{e.seq}, &err);
        break;
    case Kind::Geometry:
        e.reply = xcb_get_geometry_reply(c_, xcb_get_geometry_cookie_t{e.seq}, &err);
        break;
    case Kind::Translate:
        e.reply = xcb_translate_coordinates_reply(c_, xcb_translate_coordinates_cookie_t{e.seq}, &err);
        break;
    case Kind::Tree:
        e.reply = xcb_query_tree_reply(c_, xcb_query_tree_cookie_t{e.seq}, &err);
        break;
    case Kind::Property:
        e.reply = xcb_get_property_reply(c_, xcb_get_property_cookie_t{e.seq}, &err);
        break;
    }
    std::free(err);
    return e.reply;
}

// ---- what a property holds --------------------------------------------------------

std::string Reads::text(const xcb_get_property_reply_t *r, size_t most)
{
    if (!r || r->format != 8 || r->type == XCB_NONE)
        return {};
    const char *s = static_cast<const char *>(xcb_get_property_value(r));
    return cutUtf8(s, size_t(xcb_get_property_value_length(r)), most);
}

std::vector<unsigned long> Reads::list32(const xcb_get_property_reply_t *r, Atom type)
{
    std::vector<unsigned long> out;
    if (!r || r->format != 32 || (type != AnyPropertyType && r->type != type))
        return out;
    const uint32_t *v = static_cast<const uint32_t *>(xcb_get_property_value(r));
    out.assign(v, v + xcb_get_property_value_length(r) / 4);
    return out;
}

bool Reads::cardinal(const xcb_get_property_reply_t *r, long *out)
{
    if (!r || r->format != 32 || xcb_get_property_value_length(r) != 4)
        return false;
    *out = long(*static_cast<const uint32_t *>(xcb_get_property_value(r)));
    return true;
}

// Cuts s to at most n bytes without splitting a UTF-8 sequence, and
// stops at an embedded NUL.
std::string cutUtf8(const char *s, size_t len, size_t n)
{
    len = strnlen(s, len);
    if (len <= n)
        return std::string(s, len);
    size_t end = n;
    while (end > 0 && (static_cast<unsigned char>(s[end]) & 0xC0) == 0x80)
        --end;
    return std::string(s, end);
}

} // namespace os2::x11
