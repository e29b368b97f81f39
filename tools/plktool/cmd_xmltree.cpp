#include "Command.h"

#include "framework/core/Exceptions.h"
#include "framework/core/Files.h"

#include "xmltree/core/xmlreader.h"
#include "xmltree/elements/element_table.h"
#include "xmltree/elements/factory.h"

#include <cstdio>
#include <string>

using namespace MusicXML2;

namespace {

// Elements in the XML sense: comment and instruction nodes are not counted.
long countElements(const Sxmlelement& root)
{
    long n = 1;
    for (auto it = root->Begin(), end = root->End(); it != end; ++it) {
        int t = (*it)->getType();
        if (t != k_comment && t != k_pi) ++n;
    }
    return n;
}

// Keeps the parser's report for the tool's one line of failure.
class quietreader : public xmlreader {
public:
    std::string error;
    bool namesFile = false; // the reader's message names the file itself
    void OnError(const char* message, int line) override
    {
        error = std::string(message) + " on line " + std::to_string(line);
    }
    void OnFileError(const std::string& message) override
    {
        error = message;
        namesFile = true;
    }
};

int XmlTree(const plktool::Args& args)
{
    if (args.size() != 1) return plktool::Fail("xmltree needs one file");
    factory::setWarnings(false);
    try {
        // The reader refuses such a file too, but in words of its own.
        CheckInputFile(args[0], kMaxScoreBytes);
    } catch (const CFileException& e) {
        return plktool::Fail(e.what());
    }
    quietreader reader;
    SXMLFile file = reader.ReadFile(args[0].c_str());
    if (!file && reader.namesFile) return plktool::Fail(reader.error);
    if (!file) return plktool::Fail(args[0] + ": " + (reader.error.empty() ? "cannot be read" : reader.error));
    Sxmlelement root = file->Elements();
    std::printf("root: %s\nelements: %ld\n", root->getName().c_str(), countElements(root));
    return 0;
}

} // namespace

PLKTOOL_COMMAND(xmltree, "xmltree", "FILE", XmlTree);
