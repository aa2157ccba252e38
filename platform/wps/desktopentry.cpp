// desktopentry.cpp - desktop entries read with GLib's key-file parser
// (locale names, escapes, unknown keys kept), the Exec line split and its
// field codes as the Desktop Entry Specification defines them, and the
// parameter string handed to the session starter.
#include "desktopentry.hpp"

#include <cstring>
#include <glib.h>
#include <sys/stat.h>

namespace os2::wps {

namespace {

// Turns a desktop entry on disk into a DesktopEntry record and its Exec line into arguments.
// readDesktopEntry loads the file, fills the fields through keyString and keyBool, splits Exec
// with splitExec and runs expandFieldCodes once as a trial, so execValid is settled before
// anything is started. The stored argv keeps its field codes; expanding them again gives the real
// arguments, which joinParameters folds into one string. No state is kept between calls, and each
// function that makes a GKeyFile frees it on every path.
constexpr const char *GROUP = "Desktop Entry";

// A missing key gives an empty string and leaves problem alone. Other errors, such as a bad
// escape, also give an empty string but are recorded, each overwriting the text of the one before.
std::string keyString(GKeyFile *kf, const char *key, bool localized, std::string *problem)
{
    GError *err = nullptr;
    gchar *v = localized ? g_key_file_get_locale_string(kf, GROUP, key, nullptr, &err)
                         : g_key_file_get_string(kf, GROUP, key, &err);
    std::string out;
    if (v) {
        out = v;
        g_free(v);
    } else if (err) {
        if (problem && err->code != G_KEY_FILE_ERROR_KEY_NOT_FOUND)
            *problem = std::string(key) + ": " + err->message;
        g_error_free(err);
    }
    return out;
}

bool keyBool(GKeyFile *kf, const char *key)
{
    GError *err = nullptr;
    gboolean b = g_key_file_get_boolean(kf, GROUP, key, &err);
    if (err) {
        g_error_free(err);
        return false;
    }
    return b != FALSE;
}

} // namespace

DesktopEntry readDesktopEntry(const std::string &path)
{
    DesktopEntry e;
    struct stat sb;
    if (stat(path.c_str(), &sb) != 0 || !S_ISREG(sb.st_mode)) {
        e.problem = "not a readable file";
        return e;
    }
    // Checked before the parser reads anything, so an oversized file is not pulled into memory. A
    // file of exactly 262144 bytes still passes.
    if ((size_t)sb.st_size > MAX_ENTRY_BYTES) {
        e.problem = "larger than a desktop entry may be";
        return e;
    }
    GKeyFile *kf = g_key_file_new();
    GError *err = nullptr;
    if (!g_key_file_load_from_file(kf, path.c_str(), G_KEY_FILE_NONE, &err)) {
        e.problem = err ? err->message : "not a key file";
        if (err)
            g_error_free(err);
        g_key_file_free(kf);
        return e;
    }
    if (!g_key_file_has_group(kf, GROUP)) {
        e.problem = "no [Desktop Entry] group";
        g_key_file_free(kf);
        return e;
    }
    // From here on the entry counts as loaded even if single keys fail, so loaded and a non-empty
    // problem can occur together.
    e.loaded = true;
    e.type = keyString(kf, "Type", false, &e.problem);
    e.name = keyString(kf, "Name", true, &e.problem);
    e.icon = keyString(kf, "Icon", true, &e.problem);
    e.path = keyString(kf, "Path", false, &e.problem);
    e.objectId = keyString(kf, "X-OS2-ObjectID", false, &e.problem);
    e.terminal = keyBool(kf, "Terminal");
    e.noDisplay = keyBool(kf, "NoDisplay");
    e.hidden = keyBool(kf, "Hidden");
    gsize n = 0;
    if (gchar **order = g_key_file_get_string_list(kf, GROUP, "X-OS2-Order", &n, nullptr)) {
        for (gsize i = 0; i < n; i++)
            e.order.push_back(order[i]);
        g_strfreev(order);
    }
    std::string exec = keyString(kf, "Exec", false, &e.problem);
    if (exec.empty()) {
        // Only an Application needs an Exec line. A message already set by an earlier key, or by
        // Exec itself being unreadable, is kept.
        if (e.type == "Application" && e.problem.empty())
            e.problem = "no Exec key";
    } else if (!splitExec(exec, e.argv) || e.argv.empty()) {
        // An Exec of nothing but blanks also ends here: it splits without error but gives no
        // argument.
        e.problem = "Exec is not quoted as desktop entries require";
        e.argv.clear();
    } else {
        // The expanded arguments are thrown away; only the verdict on the field codes counts.
        std::vector<std::string> probe;
        e.execValid = expandFieldCodes(e, path, probe);
        if (!e.execValid)
            e.problem = "Exec holds an unknown field code";
    }
    g_key_file_free(kf);
    return e;
}

bool writeDesktopEntryKey(const std::string &path, const char *key, const std::string &value)
{
    GKeyFile *kf = g_key_file_new();
    // Saving writes out what was loaded, so comments and the translations for other locales must
    // be kept here or they would vanish from the file. The group test matters because setting a
    // key would otherwise create the group in an unrelated key file.
    bool ok = g_key_file_load_from_file(kf, path.c_str(),
                                        (GKeyFileFlags)(G_KEY_FILE_KEEP_COMMENTS | G_KEY_FILE_KEEP_TRANSLATIONS),
                                        nullptr) &&
              g_key_file_has_group(kf, GROUP);
    if (ok) {
        g_key_file_set_string(kf, GROUP, key, value.c_str());
        ok = g_key_file_save_to_file(kf, path.c_str(), nullptr) != FALSE;
    }
    g_key_file_free(kf);
    return ok;
}

// inArg is kept apart from cur so that a quoted empty argument still counts. Quotes may start or
// end inside an argument: a "b c"d "" gives three arguments, namely a, b cd and an empty one.
bool splitExec(const std::string &exec, std::vector<std::string> &argv)
{
    argv.clear();
    std::string cur;
    bool inArg = false, quoted = false;
    for (size_t i = 0; i < exec.size(); i++) {
        char c = exec[i];
        if (quoted) {
            // Inside quotes a backslash escapes only these four characters; before any other it
            // stays in the text. Outside quotes it is an ordinary character.
            if (c == '\\' && i + 1 < exec.size() && std::strchr("\"`$\\", exec[i + 1])) {
                cur += exec[++i];
            } else if (c == '"') {
                quoted = false;
            } else {
                cur += c;
            }
        } else if (c == ' ' || c == '\t' || c == '\n') {
            if (inArg)
                argv.push_back(cur);
            cur.clear();
            inArg = false;
        } else if (c == '"') {
            quoted = true;
            inArg = true;
        } else {
            cur += c;
            inArg = true;
        }
    }
    // argv still holds the arguments finished before the open quote, so a caller has to discard
    // them.
    if (quoted)
        return false;
    if (inArg)
        argv.push_back(cur);
    return true;
}

bool expandFieldCodes(const DesktopEntry &e, const std::string &entryPath, std::vector<std::string> &args)
{
    args.clear();
    for (const std::string &a : e.argv) {
        // Standing alone, %i becomes two arguments, or none without an icon. Inside a longer
        // argument it is replaced by the icon's text in the switch below.
        if (a == "%i") {
            if (!e.icon.empty()) {
                args.push_back("--icon");
                args.push_back(e.icon);
            }
            continue;
        }
        std::string out;
        // Stays true while the argument has held only codes that expand to nothing, so a lone %U
        // disappears instead of passing an empty string. An argument that was empty from the start
        // is kept.
        bool onlyFileCodes = !a.empty();
        for (size_t i = 0; i < a.size(); i++) {
            if (a[i] != '%') {
                out += a[i];
                onlyFileCodes = false;
                continue;
            }
            // A percent sign at the very end has no code: 100% is refused, while 100%% gives 100%.
            if (i + 1 >= a.size())
                return false;
            char code = a[++i];
            switch (code) {
            case '%': out += '%'; onlyFileCodes = false; break;
            case 'f': case 'F': case 'u': case 'U': break;        // no files given
            case 'd': case 'D': case 'n': case 'N': case 'v': case 'm': break;  // deprecated
            case 'c': out += e.name; onlyFileCodes = false; break;
            case 'k': out += entryPath; onlyFileCodes = false; break;
            case 'i': out += e.icon; onlyFileCodes = false; break;
            default: return false;
            }
        }
        if (!onlyFileCodes)
            args.push_back(out);
    }
    return true;
}

std::string joinParameters(const std::vector<std::string> &args, size_t from)
{
    std::string s;
    for (size_t i = from; i < args.size(); i++) {
        const std::string &a = args[i];
        if (!s.empty())
            s += ' ';
        // An empty argument needs quotes too, or it would be lost between the blanks.
        bool plain = !a.empty() && a.find_first_of(" \t\r\n\"") == std::string::npos;
        if (plain) {
            s += a;
            continue;
        }
        // Backslashes at the end stay outside the quotes, where the
        // starter takes them as they are (inside, the last one would
        // escape the closing quote).
        size_t body = a.find_last_not_of('\\');
        body = body == std::string::npos ? 0 : body + 1;
        s += '"';
        for (size_t k = 0; k < body; k++)
            s += a[k] == '"' ? std::string("\\\"") : std::string(1, a[k]);
        s += '"';
        s += a.substr(body);
    }
    return s;
}

} // namespace os2::wps
