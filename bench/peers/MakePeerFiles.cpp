// Writes the files scripts/bench-peers runs the program and its peers on.
#include "../document/BenchDocument.h"
#include "../xmltree/BenchScore.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

// Fills the directory named by its argument with four documents and two MusicXML scores of set
// sizes, and returns 1 at the first file that cannot be written. The default instrument is
// registered before the documents are written.
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_peer_files DIR\n");
        return 1;
    }
    const std::filesystem::path dir = argv[1];
    std::filesystem::create_directories(dir);
    CInstrumentDlg def;
    def.AddStaff();
    CInstrumentDlg::SetDefaultProvider([&def] { return &def; });
    struct Doc {
        const char* name;
        int sections;
        int systems;
    };
    // 10 and 50 MB, one section, and one section of 800 systems that prints
    // on 100 pages (eight systems a page).
    for (const Doc& d : {Doc{"doc-10mb.plk", 273, 30}, Doc{"doc-50mb.plk", 1362, 30}, Doc{"doc-1.plk", 1, 30},
                         Doc{"doc-pages.plk", 1, 800}}) {
        const std::string path = (dir / d.name).string();
        // A file that exists is kept whatever it holds, and the writer is not called. After
        // changing a count here, delete the old file or the new size has no effect.
        if (!std::filesystem::exists(path) && !benchdoc::WriteDocument(d.sections, path, d.systems)) {
            std::fprintf(stderr, "make_peer_files: %s cannot be written\n", path.c_str());
            return 1;
        }
    }
    struct Score {
        const char* name;
        int measures;
    };
    for (const Score& s : {Score{"score-large.musicxml", 6000}, Score{"score-300.musicxml", 300}}) {
        const std::string path = (dir / s.name).string();
        if (!std::filesystem::exists(path) && !benchxml::WriteScore(s.measures, path)) {
            std::fprintf(stderr, "make_peer_files: %s cannot be written\n", path.c_str());
            return 1;
        }
    }
    // The provider refers to the local def, so it is cleared before def goes out of scope.
    CInstrumentDlg::SetDefaultProvider(nullptr);
    return 0;
}
