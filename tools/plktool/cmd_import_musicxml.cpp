#include "Command.h"
#include "NewDocument.h"

#include "interchange/musicxmlimport/MusicXMLImport.h"
#include "xmltree/core/xmlparse.h"

namespace {

int ImportMusicXml(const plktool::Args& args)
{
    return plktool::ImportIntoNewDocument(
        args, "import-musicxml", MusicXML2::kMaxScoreBytes,
        [](CPellarkDoc& doc, const auto& choose) { return ImportMusicXmlFile(doc, choose) != 0; });
}

} // namespace

PLKTOOL_COMMAND(import_musicxml, "import-musicxml", "FILE OUT.plk", ImportMusicXml);
