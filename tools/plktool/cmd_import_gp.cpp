#include "Command.h"
#include "NewDocument.h"

#include "interchange/guitarpro/GpImport.h"
#include "interchange/guitarpro/GuitarProDoc.h"

namespace {

int ImportGuitarPro(const plktool::Args& args)
{
    return plktool::ImportIntoNewDocument(
        args, "import-gp", corvin::gp::gp_import::kMaxFileBytes,
        [](CPellarkDoc& doc, const auto& choose) { return ImportGuitarProFile(doc, choose) != 0; });
}

} // namespace

PLKTOOL_COMMAND(import_gp, "import-gp", "FILE OUT.plk", ImportGuitarPro);
