#pragma once
// Reads a MusicXML file (partwise, timewise or compressed) into the element
// tree, with what the import needs before the music: the parts of the part
// list and the header texts.
#include "interchange/musicxmlimport/CorvinElement.h"
#include "xmltree/core/xml.h"

#include <string>
#include <vector>

class CMusicXmlReader {
public:
    struct PartSummary {
        std::string id;
        std::string name; // UTF-8
        int program = -1; // 0-based General MIDI; -1 when the part names none
    };

    // True when reading failed (the reason is in Error()).
    bool ReadFile(const std::string& path);
    bool ReadBuffer(const char* data, size_t size);
    // The tags of the whole score, part by part in document order.
    MusicXML2::Scorvinelement Convert() const;

    const std::string& Error() const { return m_error; }
    // The partwise tree (a timewise score is regrouped by part).
    const MusicXML2::Sxmlelement& Root() const { return m_root; }

    std::vector<PartSummary> m_parts; // in part-list order
    std::string m_movementTitle;
    std::string m_composer;
    std::string m_workTitle; // with " -- " and the work number when it has one
    int m_partCount = 0;     // parts the part list declared

private:
    bool Take(const MusicXML2::Sxmlelement& root);

    MusicXML2::Sxmlelement m_root;
    std::string m_error;
};
