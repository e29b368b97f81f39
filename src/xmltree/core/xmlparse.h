#pragma once
// The XML parser of the element tree: reads one file and reports what it
// finds, in document order, to a sink.
#include <cstddef>
#include <string>

// The parser's sink. Text arguments are valid only during the call; every
// text reaches it as UTF-8 with the predefined entities and character
// references decoded.
class reader {
public:
    virtual ~reader() = default;
    virtual bool OnXmlDecl(const char* version, const char* encoding, int standalone) = 0;
    virtual bool OnDocType(const char* start, bool isPublic, const char* pubId, const char* sysId) = 0;
    virtual void OnComment(const char*) {}
    virtual void OnProcessingInstruction(const char*) {}
    virtual bool OnElementStart(const char* name) = 0;
    virtual bool OnAttribute(const char* name, const char* value) = 0;
    virtual void OnValue(const char* value) = 0;
    virtual bool OnElementEnd(const char* name) = 0;
    virtual void OnError(const char* message, int line) = 0;
};

// True when the whole input was accepted and no callback failed. A file
// that cannot be opened is reported on the standard error stream.
bool ParseXmlFile(const char* path, reader* sink);
bool ParseXmlBuffer(const char* data, size_t size, reader* sink);

namespace MusicXML2 {

// Elements nested deeper than this are refused ("memory exhausted"), so
// that hostile input cannot exhaust the stack of the tree's walkers.
inline constexpr int kMaxElementDepth = 2500;

// The bytes of a file as the grammar reads them: UTF-16 (by its byte-order
// mark) and declared Latin-1 or Windows-1252 converted to UTF-8, a UTF-8
// byte-order mark dropped, CR LF and lone CR turned into LF.
std::string DecodeXmlInput(const char* data, size_t size);

} // namespace MusicXML2
