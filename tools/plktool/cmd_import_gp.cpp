/*
 * Imports a Guitar Pro file through ImportIntoNewDocument, which checks the input, runs the lambda
 * and saves the document. The lambda's false ends the command before anything is saved; after a
 * successful import it fits the current section's lines to the page.
 */
#include "Command.h"
#include "NewDocument.h"

#include "interchange/guitarpro/GpImport.h"
#include "interchange/guitarpro/GuitarProDoc.h"
#include "view/pages/LineFitting.h"
#include "view/pages/qt/QtPageServices.h"

namespace {

int ImportGuitarPro(const plktool::Args& args)
{
    return plktool::ImportIntoNewDocument(
        args, "import-gp", corvin::gp::gp_import::kMaxFileBytes, [](CPellarkDoc& doc, const auto& choose) {
            if (!ImportGuitarProFile(doc, choose)) return false;
            InstallQtPageServices();
            FitLinesToPage(doc, *doc.GetCurrentSection(), CSystemArray::kImportLineLength);
            return true;
        });
}

} // namespace

PLKTOOL_COMMAND(import_gp, "import-gp", "FILE OUT.plk", ImportGuitarPro);
