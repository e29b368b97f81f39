#pragma once
// Reads one XML file into a document: declaration, document type and the
// typed element tree.
#include "xmltree/core/xml.h"
#include "xmltree/core/xmlparse.h"

#include <deque>
#include <set>
#include <string>

namespace MusicXML2 {

class TXMLDecl {
public:
    TXMLDecl(const std::string& version, const std::string& encoding, int standalone)
        : fVersion(version), fEncoding(encoding), fStandalone(standalone)
    {
    }
    virtual ~TXMLDecl() = default;

    const std::string& getVersion() const { return fVersion; }
    const std::string& getEncoding() const { return fEncoding; }
    int getStandalone() const { return fStandalone; }

private:
    std::string fVersion;
    std::string fEncoding;
    int fStandalone;
};

class TDocType {
public:
    TDocType(const std::string& start, bool isPublic, const std::string& pubId, const std::string& sysId)
        : fStartElement(start), fPublic(isPublic), fPubLitteral(pubId), fSysLitteral(sysId)
    {
    }
    virtual ~TDocType() = default;

    const std::string& getStartElement() const { return fStartElement; }
    bool getPublic() const { return fPublic; }
    const std::string& getPubLit() const { return fPubLitteral; }
    const std::string& getSysLit() const { return fSysLitteral; }

private:
    std::string fStartElement;
    bool fPublic;
    std::string fPubLitteral;
    std::string fSysLitteral;
};

class TXMLFile : public smartable {
public:
    static SMARTP<TXMLFile> Create();

    TXMLDecl* getXMLDecl() const { return fXMLDecl; }
    TDocType* getDocType() const { return fDocType; }
    void set(TXMLDecl* decl);
    void set(TDocType* type);

    Sxmlelement Elements() const { return fXMLTree; }
    void SetElements(const Sxmlelement& root) { fXMLTree = root; }

protected:
    TXMLFile() = default;
    ~TXMLFile() override;

private:
    TXMLDecl* fXMLDecl = nullptr;
    TDocType* fDocType = nullptr;
    Sxmlelement fXMLTree;
};
using SXMLFile = SMARTP<TXMLFile>;

class xmlreader : public reader {
public:
    xmlreader() = default;
    ~xmlreader() override = default;

    // The whole document, or null when anything went wrong (with the
    // reasons on the standard error stream). ReadFile also takes a
    // compressed score (".mxl"); the file is read only when it is a regular
    // file of at most kMaxScoreBytes.
    SXMLFile ReadFile(const char* path);
    SXMLFile ReadBuffer(const char* data, size_t size);

    bool OnXmlDecl(const char* version, const char* encoding, int standalone) override;
    bool OnDocType(const char* start, bool isPublic, const char* pubId, const char* sysId) override;
    void OnComment(const char* text) override;
    void OnProcessingInstruction(const char* text) override;
    bool OnElementStart(const char* name) override;
    bool OnAttribute(const char* name, const char* value) override;
    void OnValue(const char* value) override;
    bool OnElementEnd(const char* name) override;
    void OnError(const char* message, int line) override;
    // A file ReadFile cannot read or unpack, with the reason: one line.
    virtual void OnFileError(const std::string& message);

private:
    void begin();
    void addLeaf(const char* factoryName, const char* text);

    static constexpr size_t kNamedUnknownElements = 10;

    std::deque<Sxmlelement> fStack;
    std::set<std::string> fUnknownNames;
    SXMLFile fFile;
};

} // namespace MusicXML2
