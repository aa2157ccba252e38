// The font matches kept between runs: each case is a fresh process (this
// executable run again for the child case below), since a process reads
// the kept matches once.
#include "gpi_fixture.hpp"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const char kSans[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char kSerif[] = "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf";

std::string readAll(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Runs the child case with the cache directory given; its text widths.
std::string runChild(const std::string &cacheDir)
{
    std::string out = cacheDir + "/widths";
    pid_t pid = fork();
    if (pid == 0) {
        setenv("XDG_CACHE_HOME", cacheDir.c_str(), 1);
        setenv("ZEQ_FONTMATCH_CHILD", out.c_str(), 1);
        execl("/proc/self/exe", "child", "--gtest_filter=FontMatchesChild.*", (char *)nullptr);
        _exit(127);
    }
    int st = 0;
    waitpid(pid, &st, 0);
    EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0);
    return readAll(out);
}

std::string keptLine(const char *file, long long mtimeShift)
{
    struct stat st;
    if (stat(file, &st) != 0)
        return {};
    char line[512];
    std::snprintf(line, sizeof line, "sans-serif\t0\t0\t%lld\t%lld\tDejaVu Serif:file=%s:index=0\n",
                  (long long)st.st_mtime + mtimeShift, (long long)st.st_size, file);
    return line;
}

} // namespace

// Not a case of its own: what the parent below asks for.
TEST(FontMatchesChild, Widths)
{
    const char *out = std::getenv("ZEQ_FONTMATCH_CHILD");
    if (!out)
        GTEST_SKIP() << "run by FontMatches";
    MemPS m(10, 10);
    GpiSetFontByName(m.hps, "12.Helv");
    POINTL box[TXTBOX_COUNT];
    static const char text[] = "Wide Mmmm iiii";
    ASSERT_TRUE(GpiQueryTextBox(m.hps, (LONG)std::strlen(text), (PCH)text, TXTBOX_COUNT, box));
    FILE *fp = std::fopen(out, "wb");
    ASSERT_NE(fp, nullptr);
    std::fprintf(fp, "%ld\n", (long)box[TXTBOX_CONCAT].x);
    std::fclose(fp);
}

TEST(FontMatches, DamagedOrStaleKeptMatchesAreNotUsedAndAreReplaced)
{
    struct stat st;
    if (stat(kSans, &st) != 0 || stat(kSerif, &st) != 0)
        GTEST_SKIP() << "the DejaVu fonts are not installed";
    char tmpl[] = "/tmp/fontmatches-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    std::string dir = tmpl, file = dir + "/os2-fontmatches";

    // Without a file: the configuration's answer, which is then kept.
    std::string normal = runChild(dir);
    ASSERT_FALSE(normal.empty());
    EXPECT_NE(readAll(file).find(kSans), std::string::npos) << readAll(file);

    // A damaged file and a match whose font file changed since (another
    // face under the name): the configuration's answer all the same, and
    // the file holds only good lines again.
    {
        std::ofstream f(file, std::ios::binary);
        f << "\t\t\x01garbage\nsans-serif\t0\n" << keptLine(kSerif, -1000) << std::string(5000, 'x') << "\n";
    }
    EXPECT_EQ(runChild(dir), normal);
    std::string now = readAll(file);
    EXPECT_EQ(now.find("garbage"), std::string::npos) << now;
    EXPECT_EQ(now.find(kSerif), std::string::npos) << now;
    EXPECT_NE(now.find(kSans), std::string::npos) << now;

    // A good kept match is what the process draws with until the
    // configuration has loaded (here another face, so that it shows);
    // the configuration resolves it otherwise, so it is replaced in the file.
    {
        std::ofstream f(file, std::ios::binary);
        f << keptLine(kSerif, 0);
    }
    EXPECT_NE(runChild(dir), normal);
    now = readAll(file);
    EXPECT_EQ(now.find(kSerif), std::string::npos) << now;
    EXPECT_NE(now.find(kSans), std::string::npos) << now;
    std::system(("rm -rf '" + dir + "'").c_str());
}
