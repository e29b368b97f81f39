/*
 * Imports a MusicXML file through ImportIntoNewDocument, with the tree library's warnings switched
 * off first. The lambda points the importer at the new document and at the path chooser, then fits
 * the lines of the section it filled and marks the document modified.
 */
#include "Command.h"
#include "NewDocument.h"

#include "framework/core/Prompt.h"
#include "interchange/musicxmlimport/MusicXMLImport.h"
#include "view/pages/LineFitting.h"
#include "view/pages/qt/QtPageServices.h"
#include "xmltree/core/xmlparse.h"
#include "xmltree/elements/factory.h"

namespace {

int ImportMusicXml(const plktool::Args& args)
{
    MusicXML2::factory::setWarnings(false);
    return plktool::ImportIntoNewDocument(
        args, "import-musicxml", MusicXML2::kMaxScoreBytes, [](CPellarkDoc& doc, const auto& choose) {
            MusicXMLImport import;
            import.m_target = &doc;
            import.m_chooseFile = choose;
            // Messages shown during the import are what the caller prints after a false return, so
            // the reason has to be shown before returning.
            if (!import.OnNewDocument()) {
                // The message box says the file is unreadable; the line says why too.
                if (!import.Reason().empty())
                    ShowMessage(import.LastError() + ": " + CString::FromUtf8(import.Reason()));
                return false;
            }
            InstallQtPageServices();
            FitLinesToPage(doc, *doc.GetCurrentSection(), CSystemArray::kImportLineLength);
            doc.SetModifiedFlag(true);
            return true;
        });
}

} // namespace

PLKTOOL_COMMAND(import_musicxml, "import-musicxml", "FILE OUT.plk", ImportMusicXml);
