/*
 * Reads the tunes of an ABC file into a new document, lists the resulting sections and saves it.
 * The import adds its sections behind the empty one from NewDocument, which KeepImportedSections
 * then removes, and the document is settled before it is listed and saved. Warnings go to standard
 * error and do not stop the save.
 */
#include "Command.h"
#include "DocumentOpen.h"
#include "NewDocument.h"

#include "interchange/abc/AbcImport.h"
#include "model/score/Score.h"

#include <cstdio>

namespace {

// A new document holding the tunes of an ABC file, one section each.
int ImportAbc(const plktool::Args& args)
{
    if (args.size() != 2) return plktool::Fail("import-abc needs FILE OUT.plk");
    const std::string& in = args[0];
    try {
        CheckInputFile(in, CAbcImport::kMaxFileBytes);
    } catch (const CFileException& e) {
        return plktool::Fail(e.what());
    }
    plktool::ToolPrompt prompt;
    CPellarkDoc& doc = plktool::LastingDocument();
    plktool::NewDocument(doc);
    // Taken before the import, as KeepImportedSections deletes this many sections from the front.
    const int before = doc.m_sections.GetSize();
    CAbcImport import(&doc);
    const int added = import.ImportFile(in);
    if (added <= 0) return plktool::Fail(prompt.message.empty() ? in + ": no tune read" : prompt.message);
    plktool::KeepImportedSections(doc, before);
    SettleBuiltDocument(doc, 0);
    for (int i = 0; i < doc.m_sections.GetSize(); ++i) {
        const CSystemArray& s = *doc.m_sections.GetAt(i);
        std::printf("section %d: %s, %d/%d, %d instruments, %d systems\n", i + 1,
                    s.m_titleBlock.m_text.ToUtf8().c_str(), s.m_metreNumerator, s.m_metreDenominator,
                    s.m_definitions.GetSize(), s.GetSize());
    }
    // Every warning on the one line; bytes of the file that are not UTF-8
    // are not echoed.
    std::string warnings;
    // Control characters become spaces, so a line break inside a warning cannot split the line.
    for (const std::string& w : import.Warnings()) {
        std::string line = CString::FromUtf8(w).ToUtf8();
        for (char& c : line)
            if (static_cast<unsigned char>(c) < 0x20) c = ' ';
        warnings += (warnings.empty() ? "" : "; ") + line;
    }
    if (!warnings.empty()) std::fprintf(stderr, "plktool: %s: %s\n", in.c_str(), warnings.c_str());
    const int saved = plktool::SaveDocument(doc, args[1]);
    // A failed save decides the status first; a document saved with warnings ends with 2, and one
    // without with 0.
    return saved != 0 ? saved : import.Warnings().empty() ? 0 : 2;
}

} // namespace

PLKTOOL_COMMAND(import_abc, "import-abc", "FILE OUT.plk", ImportAbc);
