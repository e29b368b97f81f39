#include "xmltree/core/xmlreader.h"

#include "xmltree/core/mxlfile.h"
#include "xmltree/elements/factory.h"

#include <cstdio>

namespace MusicXML2 {

SXMLFile TXMLFile::Create()
{
    return new TXMLFile;
}

TXMLFile::~TXMLFile()
{
    delete fXMLDecl;
    delete fDocType;
}

void TXMLFile::set(TXMLDecl* decl)
{
    if (decl == fXMLDecl) return;
    delete fXMLDecl;
    fXMLDecl = decl;
}

void TXMLFile::set(TDocType* type)
{
    if (type == fDocType) return;
    delete fDocType;
    fDocType = type;
}

void xmlreader::begin()
{
    fStack.clear();
    fUnknownNames.clear();
    fFile = TXMLFile::Create();
}

// A compressed score (a zip archive) is read from the entry it names.
SXMLFile xmlreader::ReadFile(const char* path)
{
    begin();
    CFileBytes bytes;
    std::string error;
    if (!ReadXmlFileBytes(path, bytes, error)) {
        OnFileError(error);
        return SXMLFile();
    }
    std::string_view view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (IsZipBytes(view)) {
        std::string score;
        if (!ReadMxlBytes(view, score, error)) {
            OnFileError("can't read compressed file " + std::string(path) + ": " + error);
            return SXMLFile();
        }
        bytes = CFileBytes();
        return ReadBuffer(score.data(), score.size());
    }
    return ReadBuffer(view.data(), view.size());
}

SXMLFile xmlreader::ReadBuffer(const char* data, size_t size)
{
    begin();
    return ParseXmlBuffer(data, size, this) ? fFile : SXMLFile();
}

bool xmlreader::OnXmlDecl(const char* version, const char* encoding, int standalone)
{
    fFile->set(new TXMLDecl(version, encoding, standalone));
    return true;
}

bool xmlreader::OnDocType(const char* start, bool isPublic, const char* pubId, const char* sysId)
{
    fFile->set(new TDocType(start, isPublic, pubId, sysId));
    return true;
}

// Comments and instructions outside the root element belong to no element
// and are dropped.
void xmlreader::addLeaf(const char* factoryName, const char* text)
{
    if (fStack.empty()) return;
    Sxmlelement e = factory::instance().create(factoryName);
    if (!e) return;
    e->SetValue(text);
    fStack.back()->Push(e);
}

void xmlreader::OnComment(const char* text)
{
    addLeaf("comment", text);
}

void xmlreader::OnProcessingInstruction(const char* text)
{
    addLeaf("pi", text);
}

// A name outside the table (an element of a later MusicXML version) is
// kept as a plain element of type 0, after the factory's warning, rather
// than making the whole file unreadable.
bool xmlreader::OnElementStart(const char* name)
{
    Sxmlelement e = factory::instance().createKnown(name);
    if (!e) {
        // Warned of once a name, and of a few names only: a file of a later
        // version may hold thousands of such elements.
        if (fUnknownNames.size() < kNamedUnknownElements && fUnknownNames.insert(name).second)
            factory::warnUnknown(name);
        e = xmlelement::Create();
        e->SetName(name);
    }
    if (!fFile->Elements())
        fFile->SetElements(e);
    else if (!fStack.empty())
        fStack.back()->Push(e);
    else
        return false;
    fStack.push_back(e);
    return true;
}

bool xmlreader::OnAttribute(const char* name, const char* value)
{
    if (fStack.empty()) return false;
    Sxmlattribute a = xmlattribute::Create();
    a->SetName(name);
    a->SetValue(value);
    fStack.back()->AddAttribute(a);
    return true;
}

void xmlreader::OnValue(const char* value)
{
    if (!fStack.empty()) fStack.back()->SetValue(value);
}

bool xmlreader::OnElementEnd(const char* name)
{
    if (fStack.empty()) return false;
    Sxmlelement e = fStack.back();
    fStack.pop_back();
    return e->getName() == name;
}

void xmlreader::OnError(const char* message, int line)
{
    std::fprintf(stderr, "%s on line %d\n", message, line);
}

void xmlreader::OnFileError(const std::string& message)
{
    std::fprintf(stderr, "%s\n", message.c_str());
}

} // namespace MusicXML2
