#pragma once
// Compressed MusicXML (".mxl"): a zip archive whose META-INF/container.xml
// names the score inside it.
#include "xmltree/core/xmlparse.h"

#include <string>
#include <string_view>

namespace MusicXML2 {

// True when bytes start with the zip signature.
bool IsZipBytes(std::string_view bytes);

// The bytes of the score that the archive at path holds; false with a
// one-line reason in error when the archive is unreadable. What is unpacked
// (the container and the score together) is at most kMaxScoreBytes.
bool ReadMxlScore(const std::string& path, std::string& score, std::string& error);
// The same over the archive's bytes, unpacking at most maxUnpacked bytes.
bool ReadMxlBytes(std::string_view archive, std::string& score, std::string& error,
                  size_t maxUnpacked = kMaxScoreBytes);

} // namespace MusicXML2
