#pragma once
// Compressed MusicXML (".mxl"): a zip archive whose META-INF/container.xml
// names the score inside it.
#include <string>

namespace MusicXML2 {

// True when path starts with the zip signature.
bool IsZipFile(const std::string& path);

// The bytes of the score that the archive at path holds; false with a
// one-line reason in error when the archive is unreadable.
bool ReadMxlScore(const std::string& path, std::string& score, std::string& error);
// The same over the archive's bytes.
bool ReadMxlBytes(const std::string& archive, std::string& score, std::string& error);

} // namespace MusicXML2
