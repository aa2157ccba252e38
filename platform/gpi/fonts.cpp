// fonts.cpp - fonts named the PM way ("8.Helv"), resolved through
// fontconfig and drawn with cairo's FreeType backend at 96 dots per inch;
// logical fonts (FATTRS), the character box, metrics and text boxes.
//
// Every font is an outline font. A logical font created with
// FATTR_FONTUSE_OUTLINE, or with no baseline extent, scales to the PS's
// character box; one that asks for a baseline extent (as a bitmap font
// would) gets the size whose real baseline extent comes nearest to it.
#include "gpi_internal.hpp"
#include "settings.hpp"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <future>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

using namespace os2;
using namespace os2::gpi;

namespace os2::gpi {

namespace {

// PM point sizes turn into pixels with this: 8 points give 8 * 96 / 72 = 10.67, which realizeFont
// rounds to an em of 11.
constexpr double kDpi = 96.0;

// Each byte goes through unsigned char because tolower is undefined for negative values, which a
// plain char above 0x7F can be.
std::string lower(std::string s)
{
    for (char &c : s)
        c = (char)std::tolower((unsigned char)c);
    return s;
}

// The fontconfig family standing for a PM face name.
std::string familyFor(const std::string &face)
{
    // The comparison uses the lower-case copy, but a face that is not in the map goes back in its
    // original spelling, for fontconfig to match by itself.
    std::string f = lower(face);
    static const struct { const char *pm; const char *fc; } map[] = {
        {"helv", "sans-serif"}, {"helvetica", "sans-serif"}, {"system proportional", "sans-serif"},
        {"system proportional non-iso", "sans-serif"}, {"warpsans", "sans-serif"}, {"swiss", "sans-serif"},
        {"workplace sans", "sans-serif"}, {"arial", "sans-serif"}, {"sans", "sans-serif"},
        {"tms rmn", "serif"}, {"times new roman", "serif"}, {"times", "serif"}, {"roman", "serif"},
        {"times roman", "serif"}, {"serif", "serif"},
        {"courier", "monospace"}, {"courier new", "monospace"}, {"system monospaced", "monospace"},
        {"system vio", "monospace"}, {"mono", "monospace"}, {"monospace", "monospace"},
    };
    for (const auto &m : map)
        if (f == m.pm)
            return m.fc;
    return face;
}

// Style words at the end of a face name ("Helvetica Bold Italic").
void splitStyle(std::string &face, bool &bold, bool &italic)
{
    // Words come off from the right, so "Helvetica Bold Italic" loses "Italic", then "Bold", and
    // stops at "Helvetica", which has no space before it. The flags are only set here, not
    // cleared, so a style the caller already asked for stays. A face that is just "Bold" keeps its
    // name.
    for (;;) {
        size_t sp = face.find_last_of(' ');
        if (sp == std::string::npos)
            return;
        std::string w = lower(face.substr(sp + 1));
        if (w == "bold")
            bold = true;
        else if (w == "italic" || w == "oblique")
            italic = true;
        else
            return;
        face.erase(sp);
    }
}

// Key of the face cache and of both match tables. The family is the name after familyFor and
// splitStyle, so "Helv" and "Arial" share one key.
struct FaceKey {
    std::string family;
    bool bold, italic;
    bool operator<(const FaceKey &o) const
    {
        return std::tie(family, bold, italic) < std::tie(o.family, o.bold, o.italic);
    }
};

// A null face means that no usable font came out of the pattern; realizeFont tests for that before
// it falls back.
struct FaceEntry {
    cairo_font_face_t *face = nullptr;
    std::string matched;
    bool fixed = false;
    // faceFor compares this with g_fresh to see whether a face made from a kept match is still
    // what the configuration answers.
    std::string pattern;                 // the match as cairo uses it, in fontconfig's name form
};

// Fontconfig's configuration and font caches: loaded once, on a thread of
// their own from WinInitialize on, so that the start's other work (the
// display connection, the first windows) goes on meanwhile.
std::shared_future<void> &fontsLoading();

// A wait of zero seconds only polls. The first call also starts the loading thread, since
// fontsLoading creates it on first use.
bool fontsReady()
{
    return fontsLoading().wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

// ---- matches kept between runs ------------------------------------------------
//
// Loading fontconfig's configuration is most of a start's font set-up.
// Until it is loaded, the faces a start asks for come from the matches
// the last runs kept (a file in the user's cache directory). A match is
// kept as the part of fontconfig's answer that cairo reads (file, index,
// rendering options), and every face, kept or fresh, is made from that
// part alone, so both draw alike. A match whose font file changed is not
// used; once the configuration is loaded the kept matches are checked
// against it, and one it now resolves otherwise is replaced, in the file
// and for the faces made from then on.

std::mutex g_keptLock;
std::map<FaceKey, std::string> g_kept;    // from the file, font files unchanged
std::map<FaceKey, std::string> g_fresh;   // resolved with the configuration loaded
bool g_keptLoaded = false;

// An empty result means that neither variable is set; loadKept then reads nothing and saveKept
// writes nothing.
std::string keptPath()
{
    std::string base = setting("XDG_CACHE_HOME");
    if (base.empty()) {
        std::string home = setting("HOME");
        if (home.empty())
            return {};
        base = home + "/.cache";
    }
    return base + "/os2-fontmatches";
}

// The font file of a pattern in name form, and whether it is as it was.
bool fileUnchanged(FcPattern *pat, long long mtime, long long size)
{
    FcChar8 *file = nullptr;
    struct stat st;
    return FcPatternGetString(pat, FC_FILE, 0, &file) == FcResultMatch && file &&
           stat((const char *)file, &st) == 0 && (long long)st.st_mtime == mtime && (long long)st.st_size == size;
}

// family TAB bold TAB italic TAB mtime TAB size TAB pattern, one a line.
void loadKept()
{
    std::lock_guard lk(g_keptLock);
    // The lock is held for the whole read, so a second caller waits until the table is filled and
    // then returns here. The flag is set before the file is opened, so a missing file is not tried
    // again.
    if (g_keptLoaded)
        return;
    g_keptLoaded = true;
    std::string path = keptPath();
    FILE *fp = path.empty() ? nullptr : std::fopen(path.c_str(), "rb");
    if (!fp)
        return;
    char line[4096];
    while (std::fgets(line, sizeof line, fp)) {
        line[strcspn(line, "\r\n")] = 0;
        char *f[6];
        int n = 0;
        // Splits the line in place by turning tabs into zero bytes. After the sixth field p
        // becomes null, so the pattern takes all that is left of the line. A line with too few
        // tabs ends with n below 6 and is skipped.
        for (char *p = line; n < 6 && p; ++n) {
            f[n] = p;
            p = n < 5 ? std::strchr(p, '\t') : nullptr;
            if (p)
                *p++ = 0;
        }
        if (n != 6 || !*f[0] || !*f[5])
            continue;   // a damaged line is left out
        FcPattern *pat = FcNameParse((const FcChar8 *)f[5]);
        if (!pat)
            continue;
        // Time and size are checked against the disk once, here; a match that fails is not
        // entered, so faceFor treats its face as one never seen.
        if (fileUnchanged(pat, std::atoll(f[3]), std::atoll(f[4])))
            g_kept[FaceKey{f[0], f[1][0] == '1', f[2][0] == '1'}] = f[5];
        FcPatternDestroy(pat);
    }
    std::fclose(fp);
}

// Writes every match known now (fresh ones first), replacing the file in one step.
void saveKept()
{
    // This lock covers the whole write, because both threads of this process would use the same
    // temporary name. It is taken before g_keptLock, and that order has to stay the same wherever
    // both are held.
    static std::mutex saving;            // the loading thread and a drawing one
    std::lock_guard sk(saving);
    std::map<FaceKey, std::string> all;
    {
        // Copying the tables under the lock keeps the file work below from holding up a thread
        // that looks up a face. Fresh matches are copied last and so replace kept ones with the
        // same key.
        std::lock_guard lk(g_keptLock);
        all = g_kept;
        for (auto &[k, v] : g_fresh)
            all[k] = v;
    }
    std::string path = keptPath();
    if (path.empty())
        return;
    // The process id keeps two programs from writing to the same temporary file. It lies in the
    // same directory as the target, which rename needs in order to replace the file in one step.
    std::string tmp = path + "." + std::to_string(getpid());
    FILE *fp = std::fopen(tmp.c_str(), "wb");
    if (!fp)
        return;
    for (auto &[k, v] : all) {
        FcPattern *pat = FcNameParse((const FcChar8 *)v.c_str());
        FcChar8 *file = nullptr;
        struct stat st;
        // Time and size are read anew at each save. An entry is dropped when its pattern names no
        // file, when the file cannot be reached, or when the family holds a tab or line break that
        // would upset the line format.
        if (pat && FcPatternGetString(pat, FC_FILE, 0, &file) == FcResultMatch && file &&
            stat((const char *)file, &st) == 0 && k.family.find_first_of("\t\r\n") == std::string::npos)
            std::fprintf(fp, "%s\t%d\t%d\t%lld\t%lld\t%s\n", k.family.c_str(), k.bold, k.italic,
                         (long long)st.st_mtime, (long long)st.st_size, v.c_str());
        if (pat)
            FcPatternDestroy(pat);
    }
    bool ok = std::fflush(fp) == 0;
    // fclose stands on the left of the && so that it runs even when the flush failed. On any
    // failure the temporary file is removed and the earlier match file stays as it was.
    ok = std::fclose(fp) == 0 && ok;
    if (!ok || std::rename(tmp.c_str(), path.c_str()) != 0)
        std::remove(tmp.c_str());
}

// The match for a face with the configuration loaded, in name form: only
// what cairo reads of it.
std::string resolve(const FaceKey &key)
{
    FcPattern *pat = FcPatternCreate();
    FcPatternAddString(pat, FC_FAMILY, (const FcChar8 *)key.family.c_str());
    FcPatternAddInteger(pat, FC_WEIGHT, key.bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pat, FC_SLANT, key.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pat, FC_SCALABLE, FcTrue);
    // Both substitutions have to run before FcFontMatch: the first applies the user's and system's
    // rules, such as what "sans-serif" stands for, and the second fills in the values still unset.
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult res;
    FcPattern *match = FcFontMatch(nullptr, pat, &res);
    FcPatternDestroy(pat);
    if (!match)
        return {};
    // FcObjectSetBuild takes a variable argument list, so the closing null must be a real pointer,
    // hence the cast. A property added here changes the unparsed text, so kept matches will differ
    // from fresh ones and be rewritten once.
    FcObjectSet *os = FcObjectSetBuild(FC_FAMILY, FC_SPACING, FC_FILE, FC_INDEX, FC_ANTIALIAS, FC_HINTING,
                                       FC_HINT_STYLE, FC_RGBA, FC_LCD_FILTER, FC_AUTOHINT, FC_EMBOLDEN,
                                       FC_EMBEDDED_BITMAP, FC_VERTICAL_LAYOUT, FC_MATRIX, FC_FONT_VARIATIONS,
                                       (char *)nullptr);
    // The filter makes a new pattern, so match and used are destroyed separately. If building the
    // set or the filter fails, the result is the empty string.
    FcPattern *used = os ? FcPatternFilter(match, os) : nullptr;
    if (os)
        FcObjectSetDestroy(os);
    FcPatternDestroy(match);
    std::string out;
    if (FcChar8 *name = used ? FcNameUnparse(used) : nullptr) {
        out = (const char *)name;
        FcStrFree(name);
    }
    if (used)
        FcPatternDestroy(used);
    return out;
}

// After the configuration is loaded (the loading thread): the kept
// matches checked against it.
void checkKept()
{
    std::vector<FaceKey> keys;
    {
        std::lock_guard lk(g_keptLock);
        for (auto &[k, v] : g_kept)
            keys.push_back(k);
    }
    bool changed = false;
    for (const FaceKey &k : keys) {
        std::string fresh = resolve(k);
        std::lock_guard lk(g_keptLock);
        // The first difference is enough to have the file rewritten, but the loop goes on so that
        // g_fresh gets an entry for each kept key.
        changed = changed || fresh != g_kept[k];
        g_fresh[k] = fresh;
    }
    if (changed)
        saveKept();
}

std::shared_future<void> &fontsLoading()
{
    // Started once, by whichever caller comes first. Nothing run inside this lambda may wait on
    // fontsLoading(), as it would wait for itself. A future from std::async also blocks in its
    // last destructor, so a program that exits early waits for the loading to end.
    static std::shared_future<void> loading = std::async(std::launch::async, [] {
                                                  loadKept();
                                                  FcInit();
                                                  checkKept();
                                              }).share();
    return loading;
}

// Builds a cairo face from a pattern in name form. An empty or unreadable pattern gives an entry
// whose face is null but whose pattern is still recorded.
FaceEntry faceOf(const std::string &pattern)
{
    FaceEntry e;
    e.pattern = pattern;
    FcPattern *match = pattern.empty() ? nullptr : FcNameParse((const FcChar8 *)pattern.c_str());
    if (!match)
        return e;
    FcChar8 *fam = nullptr;
    if (FcPatternGetString(match, FC_FAMILY, 0, &fam) == FcResultMatch && fam)
        e.matched = (const char *)fam;
    int spacing = 0;
    if (FcPatternGetInteger(match, FC_SPACING, 0, &spacing) == FcResultMatch)
        e.fixed = spacing == FC_MONO;
    e.face = cairo_ft_font_face_create_for_pattern(match);
    FcPatternDestroy(match);
    // cairo reports failure through an error object rather than a null pointer, so the status is
    // checked and the object turned into a null face for the callers.
    if (e.face && cairo_font_face_status(e.face) != CAIRO_STATUS_SUCCESS) {
        cairo_font_face_destroy(e.face);
        e.face = nullptr;
    }
    return e;
}

// Looks in three places in turn: the faces already made, the matches kept from earlier runs while
// the configuration is still loading, and the configuration's own answer. Only the last one may
// have to wait for the loading thread.
FaceEntry faceFor(const std::string &family, bool bold, bool italic)
{
    static std::map<FaceKey, FaceEntry> *cache = new std::map<FaceKey, FaceEntry>;
    FaceKey key{family, bold, italic};
    auto it = cache->find(key);
    // Read once, so that the whole call works with one answer even if the loading finishes halfway
    // through.
    bool ready = fontsReady();
    if (it != cache->end()) {
        if (!ready)
            return it->second;
        // Made from a kept match that the configuration resolves otherwise:
        // the faces made from now on take the configuration's.
        std::lock_guard lk(g_keptLock);
        auto f = g_fresh.find(key);
        // A cached face stays in use when the configuration has no answer yet for the key or gives
        // the same pattern. Otherwise the code goes on to make a new face, and since ready is
        // true, it takes the pattern from g_fresh.
        if (f == g_fresh.end() || f->second == it->second.pattern)
            return it->second;
    }
    std::string pattern;
    if (!ready) {
        // Returns at once if the file has been read already; otherwise it reads the file here, so
        // a face can be found before the thread gets that far.
        loadKept();
        std::lock_guard lk(g_keptLock);
        auto k = g_kept.find(key);
        if (k != g_kept.end())
            pattern = k->second;
    }
    bool fresh = pattern.empty();
    if (fresh) {
        // No kept match exists, so this call has to wait. Afterwards g_fresh may hold the answer,
        // as checkKept resolved the kept keys on the loading thread.
        fontsLoading().wait();
        std::lock_guard lk(g_keptLock);
        auto f = g_fresh.find(key);
        if (f != g_fresh.end())
            pattern = f->second;
    }
    if (pattern.empty()) {
        pattern = resolve(key);
        bool known;
        {
            std::lock_guard lk(g_keptLock);
            // count comes first because operator[] would otherwise add an empty entry to g_kept.
            known = g_kept.count(key) && g_kept[key] == pattern;
            g_fresh[key] = pattern;
        }
        // Only a match that the file does not already hold causes a write, so a start that asks
        // for the same faces as the last one leaves the file alone.
        if (!known && !pattern.empty())
            saveKept();
    }
    // A failed result is stored as well. Its empty pattern equals the empty entry in g_fresh, so
    // the next request returns the null face without another search.
    FaceEntry e = faceOf(pattern);
    (*cache)[key] = e;   // the face made before stays with the fonts that use it
    return e;
}

// CP850, 0x80..0xFF.
const unsigned short kCp850[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x00D7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x00AE, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x00C1, 0x00C2, 0x00C0, 0x00A9, 0x2563, 0x2551, 0x2557, 0x255D, 0x00A2, 0x00A5, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x00A4,
    0x00F0, 0x00D0, 0x00CA, 0x00CB, 0x00C8, 0x0131, 0x00CD, 0x00CE, 0x00CF, 0x2518, 0x250C, 0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580,
    0x00D3, 0x00DF, 0x00D4, 0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x00FE, 0x00DE, 0x00DA, 0x00DB, 0x00D9, 0x00FD, 0x00DD, 0x00AF, 0x00B4,
    0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6, 0x00A7, 0x00F7, 0x00B8, 0x00B0, 0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0,
};

} // namespace

// scaled stays null in a Font that never got as far as creating it. The object holds the one
// reference that cairo_scaled_font_create returned.
Font::~Font()
{
    if (scaled)
        cairo_scaled_font_destroy(scaled);
}

// Fills *rq only on success, so the caller's request is untouched by a bad name.
bool parseFontName(PCSZ name, FontRequest *rq)
{
    if (!name || !rq)
        return false;
    const char *dot = std::strchr(name, '.');
    if (!dot || dot == name)
        return false;
    char *end = nullptr;
    long pts = std::strtol(name, &end, 10);
    // The number must end exactly at the first dot: "8.Helv" passes, while "8x.Helv" stops at the
    // x and is refused. Sizes from 1 to 1000 points are accepted.
    if (end != dot || pts <= 0 || pts > 1000)
        return false;
    std::string rest = dot + 1;
    if (rest.empty())
        return false;
    FontRequest r;
    r.points = pts;
    // Attributes follow as ".Bold", ".Italic", ".Underscore", ".Strikeout".
    size_t p;
    // Attributes come off from the right: "10.Tms Rmn.Bold.Italic" gives italic, then bold, and
    // leaves "Tms Rmn". The first unknown word ends the loop and stays in the name, so
    // "10.Foo.Bar" asks for the face "Foo.Bar". "outline" is accepted and dropped without setting
    // anything.
    while ((p = rest.find_last_of('.')) != std::string::npos) {
        std::string a = lower(rest.substr(p + 1));
        if (a == "bold")
            r.bold = true;
        else if (a == "italic")
            r.italic = true;
        else if (a == "underscore")
            r.underscore = true;
        else if (a == "strikeout")
            r.strikeout = true;
        else if (a != "outline")
            break;
        rest.erase(p);
    }
    while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\t'))
        rest.pop_back();
    if (rest.empty())
        return false;
    // Cut to leave room for the closing zero in a field of FACESIZE characters.
    r.face = rest.substr(0, FACESIZE - 1);
    *rq = r;
    return true;
}

// The size comes from one of three sources: the character box, the point size, or the em in pixels
// worked out by GpiCreateLogFont. The box arguments matter only for the first. Returns null when
// not even the sans-serif fallback gives a usable face.
std::shared_ptr<Font> realizeFont(const FontRequest &rq, double boxCx, double boxCy)
{
    static std::map<std::string, std::shared_ptr<Font>> *cache = new std::map<std::string, std::shared_ptr<Font>>;
    std::string face = rq.face;
    bool bold = rq.bold, italic = rq.italic;
    splitStyle(face, bold, italic);
    std::string family = familyFor(face);
    double em, cx;
    if (rq.charBoxSized) {
        // The sign of the box is dropped, so a negative width or height gives the same upright
        // glyphs as a positive one.
        em = std::fabs(boxCy);
        cx = std::fabs(boxCx);
    } else if (rq.points > 0) {
        em = std::round(rq.points * kDpi / 72.0);
        cx = em;
    } else {
        em = rq.emPels;
        cx = rq.cxPels > 0 ? rq.cxPels : em;
    }
    // The order matters: em is raised to at least 1 before cx may take its value, so a box of
    // width 0 and height 16 becomes 16 by 16. The upper limits come last and thus also cover a cx
    // copied from em.
    if (em < 1)
        em = 1;
    if (cx < 1)
        cx = em;
    if (em > 2000)
        em = 2000;
    if (cx > 2000)
        cx = 2000;
    char key[512];
    // The asked face name is part of the key, although the family already decides the glyphs,
    // because the Font hands that name back in its metrics. "8.Helv" and "8.Arial" therefore share
    // a cairo face but are separate Font objects. Points are in the key for the same reason.
    std::snprintf(key, sizeof key, "%s|%d|%d|%d|%d|%ld|%.3f|%.3f|%s", family.c_str(), bold, italic, rq.underscore,
                  rq.strikeout, rq.points, em, cx, rq.face.c_str());
    auto it = cache->find(key);
    if (it != cache->end())
        return it->second;
    // Reached only for a key not seen before. A Font already in the cache keeps the face it was
    // made with, even if the configuration later resolves that family otherwise.
    FaceEntry fe = faceFor(family, bold, italic);
    if (!fe.face)
        fe = faceFor("sans-serif", bold, italic);
    if (!fe.face)
        return nullptr;
    auto f = std::make_shared<Font>();
    f->face = rq.face;
    f->family = fe.matched;
    f->bold = bold;
    f->italic = italic;
    f->underscore = rq.underscore;
    f->strikeout = rq.strikeout;
    f->fixedPitch = fe.fixed;
    // Zero tells fillMetrics to work out the nominal size from the em.
    f->points = rq.charBoxSized ? 0 : rq.points;
    f->em = em;
    f->cx = cx;
    cairo_matrix_t fm, ctm;
    // Width and height scale separately, which is how a character box or an asked average width
    // stretches the glyphs. With the identity as the other matrix, cairo's extents come out in
    // pixels.
    cairo_matrix_init_scale(&fm, cx, em);
    cairo_matrix_init_identity(&ctm);
    cairo_font_options_t *opt = cairo_font_options_create();
    cairo_font_options_set_antialias(opt, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_metrics(opt, CAIRO_HINT_METRICS_ON);
    cairo_font_options_set_hint_style(opt, CAIRO_HINT_STYLE_SLIGHT);
    f->scaled = cairo_scaled_font_create(fe.face, &fm, &ctm, opt);
    cairo_font_options_destroy(opt);
    // On failure the shared pointer goes out of scope and the destructor releases the failed cairo
    // object.
    if (cairo_scaled_font_status(f->scaled) != CAIRO_STATUS_SUCCESS)
        return nullptr;
    cairo_font_extents_t fx;
    cairo_scaled_font_extents(f->scaled, &fx);
    // Rounds up so that no part of a glyph is cut off, but less the 0.01 that floating-point noise
    // may add: 11.004 stays 11, while 11.2 becomes 12.
    f->ascent = (LONG)std::ceil(fx.ascent - 0.01);
    f->descent = (LONG)std::ceil(fx.descent - 0.01);
    f->height = (LONG)std::ceil(fx.height - 0.01);
    f->maxAdvance = (LONG)std::ceil(fx.max_x_advance - 0.01);
    // Clearing drops only the cache's references. Fonts held elsewhere, such as in a PS's cur,
    // live on until their last shared_ptr goes.
    if (cache->size() > 512)
        cache->clear();
    (*cache)[key] = f;
    return f;
}

// Tries the text as UTF-8 first and falls back to CP850 for the whole string, so the two are not
// mixed within one text. The result has at most n codes, one per character.
std::vector<unsigned> decodeText(const char *s, size_t n)
{
    std::vector<unsigned> out;
    out.reserve(n);
    // UTF-8 only when it decodes cleanly and has at least one multibyte sequence.
    bool utf8 = false, bad = false;
    std::vector<unsigned> u;
    for (size_t i = 0; i < n && !bad;) {
        unsigned char c = (unsigned char)s[i];
        if (c < 0x80) {
            u.push_back(c);
            i++;
            continue;
        }
        // The lead byte gives the length: 0xC3 means 2, 0xE2 means 3. Zero marks a byte that
        // cannot start a sequence, and a sequence that would run past n counts as bad too.
        int len = (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
        if (!len || i + len > n) {
            bad = true;
            break;
        }
        // The mask keeps the payload bits of the lead byte. For C3 A9, len is 2 and the mask 0x1F,
        // so cp starts as 3; the next byte adds 0x29, giving (3 << 6) | 0x29 = 0xE9.
        unsigned cp = c & (0x7F >> len);
        for (int k = 1; k < len; k++) {
            unsigned char cc = (unsigned char)s[i + k];
            if ((cc & 0xC0) != 0x80) {
                bad = true;
                break;
            }
            cp = (cp << 6) | (cc & 0x3F);
        }
        if (bad || cp < 0x80 || cp > 0x10FFFF)
            bad = true;
        u.push_back(cp);
        utf8 = true;
        i += len;
    }
    // Plain ASCII text also goes on to the loop below, which gives the same codes.
    if (utf8 && !bad)
        return u;
    for (size_t i = 0; i < n; i++) {
        unsigned char c = (unsigned char)s[i];
        // The table starts at byte 0x80, so that byte takes entry 0, which is 0x00C7.
        out.push_back(c < 0x80 ? c : kCp850[c - 0x80]);
    }
    return out;
}

// Returns the glyph index and the advance in pixels, kept in the Font after the first request. The
// index depends on the face and the advance on the size, so the table belongs to a single Font.
std::pair<unsigned long, double> glyphOf(Font &f, unsigned code)
{
    auto it = f.glyphs.find(code);
    if (it != f.glyphs.end())
        return it->second;
    // Index 0 is the font's missing-character glyph. It is also what is used when the face cannot
    // be locked.
    unsigned long idx = 0;
    if (FT_Face ft = cairo_ft_scaled_font_lock_face(f.scaled)) {
        idx = FT_Get_Char_Index(ft, code);
        cairo_ft_scaled_font_unlock_face(f.scaled);
    }
    cairo_glyph_t g{idx, 0, 0};
    cairo_text_extents_t te;
    cairo_scaled_font_glyph_extents(f.scaled, &g, 1, &te);
    double adv = code < 0x20 ? 0 : te.x_advance;   // control characters take no room
    auto v = std::make_pair(idx, adv);
    f.glyphs[code] = v;
    return v;
}

// Adds the same advances that drawGlyphs uses without increments and leaves the rounding to the
// caller, so a queried width agrees with the distance the current position moves.
double textWidth(Font &f, const std::vector<unsigned> &codes)
{
    double w = 0;
    for (unsigned c : codes)
        w += glyphOf(f, c).second;
    return w;
}

// Picks the logical font selected by lcid, or the default font when lcid is 0 or not in the table.
// ps.cur keeps the Font alive, so the returned pointer holds only until cur is replaced, which the
// next call for this PS may do.
Font *currentFont(PS &ps)
{
    const FontRequest *rq = &ps.defaultFont;
    if (ps.lcid) {
        auto it = ps.lcids.find(ps.lcid);
        if (it != ps.lcids.end())
            rq = &it->second;
    }
    // The character box is in 16.16 fixed point: 786432 / 65536 is 12 pixels. It is passed each
    // time, so a changed box takes effect at the next call.
    ps.cur = realizeFont(*rq, ps.charBox.cx / 65536.0, ps.charBox.cy / 65536.0);
    return ps.cur.get();
}

// Draws codes with the baseline start at window point (x, y); returns the
// advance. adx: per-character increments (may be null). clip: extra clip
// rectangle in window coordinates (may be null).
double drawGlyphs(PS &ps, Canvas &cv, Font &f, LONG x, LONG y, const std::vector<unsigned> &codes,
                  const LONG *adx, ULONG rgb, LONG mix, bool opaque, ULONG back, const RECTL *clip,
                  bool underscore, bool strikeout)
{
    std::vector<cairo_glyph_t> gl;
    gl.reserve(codes.size());
    // The pen stays fractional along the string and is rounded once at the end, so rounding errors
    // do not add up from glyph to glyph.
    double pen = 0;
    for (size_t i = 0; i < codes.size(); i++) {
        auto g = glyphOf(f, codes[i]);
        gl.push_back(cairo_glyph_t{g.first, cv.dx(x) + pen, cv.dy(y)});
        pen += adx ? (double)adx[i] : g.second;
    }
    LONG w = (LONG)std::lround(pen);
    // Window coordinates grow upwards: with y = 100, a descent of 3 and an ascent of 11, the box
    // runs from 97 to 111.
    RECTL box{x, y - f.descent, x + w, y + f.ascent};
    // With nothing to draw on, the advance is still returned, so the caller can move the current
    // position as usual.
    if (!cv.ok())
        return pen;
    cairo_t *cr = cv.cr();
    cairo_save(cr);
    if (clip) {
        cv.rect(clip->xLeft, clip->yBottom, clip->xRight, clip->yTop);
        cairo_clip(cr);
    }
    RECTL bounds = clip ? intersect(box, *clip) : box;
    if (opaque) {
        // The background goes down before the glyphs and with FM_OVERPAINT, whatever mix the text
        // itself uses.
        cv.paint(back, FM_OVERPAINT, bounds, [&](cairo_t *c) {
            cv.rect(box.xLeft, box.yBottom, box.xRight, box.yTop);
            cairo_fill(c);
        });
    }
    LONG ulPos = 0, ulSize = 1, soPos = 0, soSize = 1;
    if (underscore || strikeout) {
        if (FT_Face ft = cairo_ft_scaled_font_lock_face(f.scaled)) {
            // Turns font units into pixels: an em of 16 in a face of 2048 units gives k = 1/128,
            // so an underline position of -200 becomes 1.56, rounded to 2. The 1000 avoids a
            // division by zero for faces that state no units.
            double k = f.em / (ft->units_per_EM ? ft->units_per_EM : 1000);
            // FreeType counts upwards from the baseline, so an underline below it is negative; the
            // sign is turned to give a distance downwards.
            ulPos = (LONG)std::lround(-ft->underline_position * k);
            ulSize = std::max<LONG>(1, (LONG)std::lround(ft->underline_thickness * k));
            if (TT_OS2 *os2 = (TT_OS2 *)FT_Get_Sfnt_Table(ft, FT_SFNT_OS2)) {
                soPos = (LONG)std::lround(os2->yStrikeoutPosition * k);
                soSize = std::max<LONG>(1, (LONG)std::lround(os2->yStrikeoutSize * k));
            } else {
                // Without an OS/2 table the line goes at a third of the ascent, one pixel thick.
                soPos = f.ascent / 3;
            }
            cairo_ft_scaled_font_unlock_face(f.scaled);
        }
        // Keeps the underline from moving up into the baseline, also when the face could not be
        // locked.
        if (ulPos < 1)
            ulPos = 1;
    }
    // Glyphs and lines go through one paint call, so they share the same colour, mix and bounds.
    cv.paint(rgb, mix, bounds, [&](cairo_t *c) {
        cairo_set_scaled_font(c, f.scaled);
        cairo_show_glyphs(c, gl.data(), (int)gl.size());
        if (underscore) {
            // ulPos is the distance down to the line's top row: with y = 100, ulPos 2 and ulSize 1
            // the rectangle runs from 98 to 99.
            cv.rect(box.xLeft, y - ulPos - ulSize + 1, box.xRight, y - ulPos + 1);
            cairo_fill(c);
        }
        if (strikeout) {
            // Here soPos is the line's upper edge above the baseline, and the thickness goes down
            // from it.
            cv.rect(box.xLeft, y + soPos - soSize, box.xRight, y + soPos);
            cairo_fill(c);
        }
    });
    cairo_restore(cr);
    return pen;
}

} // namespace os2::gpi

namespace {

// Shared body of the four character string calls. A null pptStart means the current position and a
// null prcl means no rectangle, in which case CHS_OPAQUE and CHS_CLIP have no effect.
LONG charStringPos(HPS hps, PPOINTL pptStart, PRECTL prcl, ULONG fl, LONG n, PCH pch, PLONG adx, const char *call)
{
    WindowDCGuard wg(hps);
    GpiGuard g;
    PS *ps = findPS(hps);
    // Checked before anything changes, so a bad call leaves the current position as it was. A null
    // string is allowed with a count of zero.
    if (!ps || n < 0 || (n > 0 && !pch))
        return GPI_ERROR;
    if (pptStart)
        ps->pos = *pptStart;
    Font *f = currentFont(*ps);
    std::string text(pch ? pch : "", pch ? (size_t)n : 0);
    std::vector<POINTL> pts{ps->pos};
    RECTL rc = prcl ? *prcl : RECTL{0, 0, 0, 0};
    // The call is recorded before the font is tested, so one that fails for want of a font appears
    // in the journal too.
    journal(ps, call, pts, rc, text, {(LONG)fl});
    if (!f)
        return GPI_ERROR;
    std::vector<unsigned> codes = decodeText(pch ? pch : "", pch ? (size_t)n : 0);
    std::vector<LONG> adxCodes;
    const LONG *adxp = nullptr;
    if (adx) {
        // Increments are per byte; with UTF-8 text they follow the characters.
        adxCodes.assign(adx, adx + std::min<size_t>(codes.size(), (size_t)n));
        adxCodes.resize(codes.size(), 0);
        adxp = adxCodes.data();
    }
    Canvas cv(*ps);
    bool opaque = (prcl && (fl & CHS_OPAQUE));
    if (opaque && cv.ok()) {
        RECTL r = *prcl;
        // CHS_OPAQUE fills the caller's whole rectangle, which may be larger or smaller than the
        // text.
        cv.paint(backRgb(*ps), FM_OVERPAINT, r, [&](cairo_t *c) {
            cv.rect(r.xLeft, r.yBottom, r.xRight, r.yTop);
            cairo_fill(c);
        });
    }
    // The background mix fills just the text's own box, and only when the rectangle has not been
    // filled already.
    bool backBox = !opaque && ps->backMix == BM_OVERPAINT;
    double adv = drawGlyphs(*ps, cv, *f, ps->pos.x, ps->pos.y, codes, adxp, foreRgb(*ps), ps->mix, backBox,
                            backRgb(*ps), (prcl && (fl & CHS_CLIP)) ? prcl : nullptr,
                            f->underscore || (fl & CHS_UNDERSCORE), f->strikeout || (fl & CHS_STRIKEOUT));
    // By default the next GpiCharString continues where this text ended; only x moves, by the
    // rounded advance.
    if (!(fl & CHS_LEAVEPOS))
        ps->pos.x += (LONG)std::lround(adv);
    return GPI_OK;
}

void fillMetrics(Font &f, FONTMETRICS *fm)
{
    // Zeroing first also ends both names, since strncpy writes at most FACESIZE - 1 characters.
    std::memset(fm, 0, sizeof *fm);
    // Both names are the face the program asked for, not the family fontconfig chose, so a program
    // that asked for "Helv" finds "Helv" again.
    std::strncpy(fm->szFamilyname, f.face.c_str(), FACESIZE - 1);
    std::strncpy(fm->szFacename, f.face.c_str(), FACESIZE - 1);
    fm->idRegistry = 0;
    fm->usCodePage = 850;
    fm->lEmHeight = (LONG)std::lround(f.em);
    fm->lMaxAscender = f.ascent;
    fm->lMaxDescender = f.descent;
    fm->lMaxBaselineExt = f.ascent + f.descent;
    // With an ascent of 15, a descent of 4 and an em of 16, the baseline extent is 19 and the
    // internal leading 3. Neither leading goes below zero.
    fm->lInternalLeading = std::max<LONG>(0, fm->lMaxBaselineExt - fm->lEmHeight);
    fm->lExternalLeading = std::max<LONG>(0, f.height - fm->lMaxBaselineExt);
    auto ext = [&](unsigned c) {
        auto g = glyphOf(f, c);
        cairo_glyph_t gl{g.first, 0, 0};
        cairo_text_extents_t te;
        cairo_scaled_font_glyph_extents(f.scaled, &gl, 1, &te);
        return te;
    };
    // cairo measures downwards from the baseline, so y_bearing is negative for a glyph that rises
    // above it and is negated to give a height.
    fm->lXHeight = (LONG)std::lround(-ext('x').y_bearing);
    fm->lLowerCaseAscent = (LONG)std::lround(-ext('d').y_bearing);
    cairo_text_extents_t p = ext('p');
    // The part below the baseline is the height less the part above: a "p" 11 high with a
    // y_bearing of -8 reaches down 3.
    fm->lLowerCaseDescent = (LONG)std::lround(p.height + p.y_bearing);
    double sum = 0;
    for (unsigned c = 'a'; c <= 'z'; c++)
        sum += glyphOf(f, c).second;
    // The plain mean of the advances of a to z. GpiCreateLogFont measures the same way when it
    // fits lAveCharWidth, so an asked width and the reported one are comparable.
    fm->lAveCharWidth = (LONG)std::lround(sum / 26.0);
    fm->lMaxCharInc = f.maxAdvance;
    fm->lEmInc = (LONG)std::lround(f.cx);
    fm->sCharSlope = 0;
    fm->sInlineDir = 0;
    fm->sCharRot = 0;
    fm->usWeightClass = f.bold ? 7 : 5;
    fm->usWidthClass = 5;
    fm->sXDeviceRes = 96;
    fm->sYDeviceRes = 96;
    fm->sFirstChar = 32;
    // The last, default and break characters are stored as offsets from sFirstChar: 255 becomes
    // 223, the full stop 14 and the space 0.
    fm->sLastChar = 255 - 32;
    fm->sDefaultChar = '.' - 32;
    fm->sBreakChar = 0;
    // In tenths of a point: an 8 point font reports 80. A font sized by box or em has points of 0,
    // and an em of 16 gives 16 * 72 / 96 * 10 = 120.
    fm->sNominalPointSize = (SHORT)(f.points ? f.points * 10 : std::lround(f.em * 72.0 / 96.0 * 10));
    fm->sMinimumPointSize = 10;
    fm->sMaximumPointSize = 7200;
    fm->fsType = f.fixedPitch ? FM_TYPE_FIXED : 0;
    fm->fsDefn = FM_DEFN_OUTLINE;
    fm->fsSelection = (f.bold ? FM_SEL_BOLD : 0) | (f.italic ? FM_SEL_ITALIC : 0) |
                      (f.underscore ? FM_SEL_UNDERSCORE : 0) | (f.strikeout ? FM_SEL_STRIKEOUT : 0);
    fm->fsCapabilities = 0;
    LONG em = fm->lEmHeight;
    // Sub- and superscript values are fixed fractions of the em in whole pixels: for an em of 16
    // the size is 10 and the offsets are 2 down and 5 up.
    fm->lSubscriptXSize = em * 2 / 3;
    fm->lSubscriptYSize = em * 2 / 3;
    fm->lSubscriptXOffset = 0;
    fm->lSubscriptYOffset = em / 7;
    fm->lSuperscriptXSize = em * 2 / 3;
    fm->lSuperscriptYSize = em * 2 / 3;
    fm->lSuperscriptXOffset = 0;
    fm->lSuperscriptYOffset = em / 3;
    // These values stand if the face cannot be locked below. The strikeout pair also stands when
    // the face has no OS/2 table.
    fm->lUnderscoreSize = 1;
    fm->lUnderscorePosition = 1;
    fm->lStrikeoutSize = 1;
    fm->lStrikeoutPosition = fm->lXHeight / 2;
    if (FT_Face ft = cairo_ft_scaled_font_lock_face(f.scaled)) {
        double k = f.em / (ft->units_per_EM ? ft->units_per_EM : 1000);
        fm->lUnderscoreSize = std::max<LONG>(1, (LONG)std::lround(ft->underline_thickness * k));
        fm->lUnderscorePosition = std::max<LONG>(1, (LONG)std::lround(-ft->underline_position * k));
        if (TT_OS2 *os2 = (TT_OS2 *)FT_Get_Sfnt_Table(ft, FT_SFNT_OS2)) {
            fm->lStrikeoutSize = std::max<LONG>(1, (LONG)std::lround(os2->yStrikeoutSize * k));
            fm->lStrikeoutPosition = (LONG)std::lround(os2->yStrikeoutPosition * k);
            fm->sFamilyClass = os2->sFamilyClass;
        }
        fm->sKerningPairs = 0;
        cairo_ft_scaled_font_unlock_face(f.scaled);
    }
    fm->lMatch = 1;
}

} // namespace

extern "C" {

LONG APIENTRY GpiCharString(HPS hps, LONG lCount, PCH pchString)
{
    return charStringPos(hps, nullptr, nullptr, 0, lCount, pchString, nullptr, "GpiCharString");
}

LONG APIENTRY GpiCharStringAt(HPS hps, PPOINTL pptlPoint, LONG lCount, PCH pchString)
{
    // Refused here because charStringPos would read a null point as a request to use the current
    // position.
    if (!pptlPoint)
        return GPI_ERROR;
    return charStringPos(hps, pptlPoint, nullptr, 0, lCount, pchString, nullptr, "GpiCharStringAt");
}

LONG APIENTRY GpiCharStringPos(HPS hps, PRECTL prclRect, ULONG flOptions, LONG lCount, PCH pchString, PLONG alAdx)
{
    return charStringPos(hps, nullptr, prclRect, flOptions, lCount, pchString, alAdx, "GpiCharStringPos");
}

LONG APIENTRY GpiCharStringPosAt(HPS hps, PPOINTL pptlStart, PRECTL prclRect, ULONG flOptions, LONG lCount,
                                 PCH pchString, PLONG alAdx)
{
    if (!pptlStart)
        return GPI_ERROR;
    return charStringPos(hps, pptlStart, prclRect, flOptions, lCount, pchString, alAdx, "GpiCharStringPosAt");
}

BOOL APIENTRY GpiQueryTextBox(HPS hps, LONG lCount1, PCH pchString, LONG lCount2, PPOINTL aptlPoints)
{
    GpiGuard g;
    PS *ps = findPS(hps);
    if (!ps || lCount1 < 0 || (lCount1 > 0 && !pchString) || lCount2 < 0 || (lCount2 > 0 && !aptlPoints))
        return FALSE;
    Font *f = currentFont(*ps);
    if (!f)
        return FALSE;
    LONG w = (LONG)std::lround(textWidth(*f, decodeText(pchString ? pchString : "", (size_t)lCount1)));
    // The points are relative to the start of the text on the baseline: top left, bottom left, top
    // right, bottom right, and last the place where a following string would start.
    POINTL box[TXTBOX_COUNT] = {{0, f->ascent}, {0, -f->descent}, {w, f->ascent}, {w, -f->descent}, {w, 0}};
    // A caller may ask for fewer points and gets the first ones; entries beyond TXTBOX_COUNT are
    // left untouched.
    for (LONG i = 0; i < lCount2 && i < TXTBOX_COUNT; i++)
        aptlPoints[i] = box[i];
    journal(ps, "GpiQueryTextBox", std::vector<POINTL>(box, box + TXTBOX_COUNT), {},
            std::string(pchString ? pchString : "", (size_t)lCount1), {lCount2}, TRUE);
    return TRUE;
}

BOOL APIENTRY GpiQueryFontMetrics(HPS hps, LONG lMetricsLength, PFONTMETRICS pfmMetrics)
{
    GpiGuard g;
    PS *ps = findPS(hps);
    if (!ps || lMetricsLength < 0 || (lMetricsLength > 0 && !pfmMetrics))
        return FALSE;
    Font *f = currentFont(*ps);
    if (!f)
        return FALSE;
    FONTMETRICS fm;
    fillMetrics(*f, &fm);
    // Copies no more than the caller's length, so a program with a shorter structure gets just the
    // leading fields.
    std::memcpy(pfmMetrics, &fm, std::min<size_t>(sizeof fm, (size_t)lMetricsLength));
    journal(ps, "GpiQueryFontMetrics", {}, {}, fm.szFacename, {fm.lMaxBaselineExt, fm.lEmHeight}, TRUE);
    return TRUE;
}

BOOL APIENTRY GpiQueryWidthTable(HPS hps, LONG lFirstChar, LONG lCount, PLONG alData)
{
    GpiGuard g;
    PS *ps = findPS(hps);
    // The range must stay within one byte's values: first 200 with count 56 is accepted, count 57
    // is not.
    if (!ps || lFirstChar < 0 || lCount < 0 || lFirstChar + lCount > 256 || (lCount && !alData))
        return FALSE;
    Font *f = currentFont(*ps);
    if (!f)
        return FALSE;
    for (LONG i = 0; i < lCount; i++) {
        char c = (char)(lFirstChar + i);
        // A single byte from 0x80 up can't be complete UTF-8, so decodeText reads it as CP850 and
        // returns exactly one code.
        std::vector<unsigned> code = decodeText(&c, 1);
        alData[i] = (LONG)std::lround(glyphOf(*f, code[0]).second);
    }
    return TRUE;
}

// Stores a request under the id rather than a finished font; currentFont realizes it when the id
// is selected and used. The measuring below serves only to find the em.
LONG APIENTRY GpiCreateLogFont(HPS hps, PSTR8 pName, LONG lLcid, PFATTRS pfat)
{
    GpiGuard g;
    PS *ps = findPS(hps);
    if (!ps || !pfat || lLcid < 1 || lLcid > 254) {
        setError(GPIERR_INV_SETID);
        return GPI_ERROR;
    }
    // An id in use is refused, so a program has to call GpiDeleteSetId before giving it to another
    // font.
    if (ps->lcids.count(lLcid)) {
        setError(GPIERR_SETID_IN_USE);
        return GPI_ERROR;
    }
    FontRequest rq;
    rq.fattrs = *pfat;
    // The name may fill the whole field with no closing zero, so the copy has one more byte for
    // it.
    char face[FACESIZE + 1];
    std::memcpy(face, pfat->szFacename, FACESIZE);
    face[FACESIZE] = 0;
    rq.face = face[0] ? face : "Helv";
    rq.bold = pfat->fsSelection & FATTR_SEL_BOLD;
    rq.italic = pfat->fsSelection & FATTR_SEL_ITALIC;
    rq.underscore = pfat->fsSelection & FATTR_SEL_UNDERSCORE;
    rq.strikeout = pfat->fsSelection & FATTR_SEL_STRIKEOUT;
    LONG result = FONT_MATCH;
    // The font follows the PS's character box, also when the box changes after this call.
    if ((pfat->fsFontUse & FATTR_FONTUSE_OUTLINE) || pfat->lMaxBaselineExt <= 0) {
        rq.charBoxSized = true;
        rq.points = 0;
    } else {
        // Sized like a bitmap font: the em whose real baseline extent is nearest.
        FontRequest probe = rq;
        probe.points = 0;
        // Measuring once at an em of 100 gives the face's ratio of baseline extent to em. With a
        // ratio of 1.17, an asked extent of 20 gives 17.09, so the search starts at 17.
        probe.emPels = 100;
        std::shared_ptr<Font> f = realizeFont(probe, 0, 0);
        double ratio = f ? (double)(f->ascent + f->descent) / 100.0 : 1.2;
        double em = std::max(1.0, std::round(pfat->lMaxBaselineExt / ratio));
        // At most three steps of one pixel correct for the rounding of ascent and descent. An
        // extent equal to the asked one or one less is accepted: for 20, a measured 21 lowers the
        // em and 18 raises it, while 19 or 20 ends the search.
        for (int k = 0; k < 3 && f; k++) {
            probe.emPels = em;
            std::shared_ptr<Font> t = realizeFont(probe, 0, 0);
            if (!t)
                break;
            LONG ext = t->ascent + t->descent;
            if (ext > pfat->lMaxBaselineExt && em > 1)
                em -= 1;
            else if (ext < pfat->lMaxBaselineExt - 1)
                em += 1;
            else
                break;
        }
        rq.points = 0;
        rq.emPels = em;
        if (pfat->lAveCharWidth > 0 && f) {
            // Keep the asked average width by scaling the em horizontally.
            probe.emPels = em;
            std::shared_ptr<Font> t = realizeFont(probe, 0, 0);
            if (t) {
                double sum = 0;
                for (unsigned c = 'a'; c <= 'z'; c++)
                    sum += glyphOf(*t, c).second;
                double avg = sum / 26.0;
                // With an em of 16 and a measured average of 8, an asked width of 10 gives cxPels
                // = 16 * 10 / 8 = 20. The height stays as fitted above.
                if (avg > 0)
                    rq.cxPels = em * pfat->lAveCharWidth / avg;
            }
        }
    }
    ps->lcids[lLcid] = rq;
    journal(ps, "GpiCreateLogFont", {}, {}, rq.face,
            {lLcid, pfat->lMaxBaselineExt, pfat->lAveCharWidth, pfat->fsSelection, pfat->fsFontUse}, result);
    return result;
}

BOOL APIENTRY GpiDeleteSetId(HPS hps, LONG lLcid)
{
    GpiGuard g;
    PS *ps = findPS(hps);
    if (!ps)
        return FALSE;
    bool had = ps->lcids.erase(lLcid) > 0;
    // Deleting the selected font returns the PS to its default font. The result tells whether the
    // id existed.
    if (ps->lcid == lLcid)
        ps->lcid = 0;
    journal(ps, "GpiDeleteSetId", {}, {}, {}, {lLcid}, had);
    return had;
}

BOOL APIENTRY GpiSetCharSet(HPS hps, LONG llcid)
{
    GpiGuard g;
    PS *ps = findPS(hps);
    if (!ps)
        return FALSE;
    // An unknown id leaves the earlier selection in force. The default needs no entry in the
    // table.
    if (llcid != LCID_DEFAULT && !ps->lcids.count(llcid)) {
        setError(GPIERR_INV_SETID);
        journal(ps, "GpiSetCharSet", {}, {}, {}, {llcid}, FALSE);
        return FALSE;
    }
    ps->lcid = llcid;
    journal(ps, "GpiSetCharSet", {}, {}, {}, {llcid}, TRUE);
    return TRUE;
}

LONG APIENTRY GpiQueryCharSet(HPS hps)
{
    GpiGuard g;
    PS *ps = findPS(hps);
    return ps ? ps->lcid : LCID_ERROR;
}

BOOL APIENTRY GpiSetCharBox(HPS hps, PSIZEF psizfxBox)
{
    GpiGuard g;
    PS *ps = findPS(hps);
    if (!ps || !psizfxBox)
        return FALSE;
    // Only stored here. Fonts sized by the box pick it up at the next currentFont call; fonts with
    // a point size or a fitted em ignore it.
    ps->charBox = *psizfxBox;
    journal(ps, "GpiSetCharBox", {}, {}, {}, {psizfxBox->cx, psizfxBox->cy}, TRUE);
    return TRUE;
}

BOOL APIENTRY GpiQueryCharBox(HPS hps, PSIZEF psizfxSize)
{
    GpiGuard g;
    PS *ps = findPS(hps);
    if (!ps || !psizfxSize)
        return FALSE;
    *psizfxSize = ps->charBox;
    return TRUE;
}

BOOL APIENTRY GpiSetFontByName(HPS hps, PCSZ pszFontNameSize)
{
    GpiGuard g;
    PS *ps = findPS(hps);
    FontRequest rq;
    if (!ps || !parseFontName(pszFontNameSize, &rq))
        return FALSE;
    // Replaces the default font only, so while a logical font is selected the change does not
    // show. A name that fails to parse leaves the old default in place.
    ps->defaultFont = rq;
    journal(ps, "GpiSetFontByName", {}, {}, pszFontNameSize);
    return TRUE;
}

} // extern "C"

namespace os2 {

void gpiPrepareFonts()
{
    // Reads the kept matches on the calling thread first, so they are there for the first windows
    // even if the loading thread has hardly begun; that thread's own loadKept call then returns at
    // once.
    gpi::loadKept();
    (void)gpi::fontsLoading();
}

} // namespace os2
