#pragma once
// The XML parser of the element tree: reads one file and reports what it
// finds, in document order, to a sink.
#include "framework/core/Files.h"

#include <cstddef>
#include <string>
#include <vector>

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
// that cannot be read is reported on the standard error stream.
bool ParseXmlFile(const char* path, reader* sink);
bool ParseXmlBuffer(const char* data, size_t size, reader* sink);

namespace MusicXML2 {

// Elements nested deeper than this are refused, so that hostile input
// cannot exhaust the stack of the tree's walkers.
inline constexpr int kMaxElementDepth = 2500;
// A document of more elements is refused: each costs a node of the tree,
// and a small compressed file can unpack to tens of millions of them.
inline constexpr long kMaxElementCount = 4000000;
// The most bytes of XML read from one file, or unpacked from one
// compressed score.
inline constexpr size_t kMaxScoreBytes = size_t(256) << 20;

// The bytes of the file at path: a regular file of at most kMaxScoreBytes.
// Otherwise false with "can't open file ", the path and the reason in error.
bool ReadXmlFileBytes(const char* path, CFileBytes& bytes, std::string& error);

// The bytes of a file as the grammar reads them: UTF-16 (by its byte-order
// mark) and declared Latin-1 or Windows-1252 converted to UTF-8, a UTF-8
// byte-order mark dropped, CR LF and lone CR turned into LF.
std::string DecodeXmlInput(const char* data, size_t size);

} // namespace MusicXML2
