/*
 * Turns a MusicXML file or a buffer into a partwise element tree and gathers the part list and
 * header texts on the way. Both reading entries parse with a quiet parser and hand the tree to
 * Take, which regroups a timewise score, clears the summary fields and lets a visitor fill them
 * again. Convert comes after a successful read: it gives the tag converter the part ids in
 * part-list order, so a part's place in that list becomes its index in the tags.
 */
#include "interchange/musicxmlimport/MusicXmlReader.h"

#include "interchange/musicxmlimport/ElementTypes.h"
#include "interchange/musicxmlimport/PartConversion.h"
#include "xmltree/core/xmlreader.h"
#include "xmltree/elements/factory.h"

#include <map>

using namespace MusicXML2;

namespace {

// Keeps the parser's reason instead of printing it.
class quietreader : public xmlreader {
public:
    std::string error;
    void OnError(const char* message, int line) override
    {
        // The first report stays and later ones are ignored, because the caller passes on one
        // reason.
        if (error.empty()) error = std::string(message) + " on line " + std::to_string(line);
    }
    void OnFileError(const std::string& message) override
    {
        if (error.empty()) error = message;
    }
};

// The part list and the header: movement and work titles, the composer.
class partlistvisitor : public visitor<S_score_part>,
                        public visitor<S_part_name>,
                        public visitor<S_midi_program>,
                        public visitor<S_movement_title>,
                        public visitor<S_creator>,
                        public visitor<S_work_title>,
                        public visitor<S_work_number> {
public:
    explicit partlistvisitor(CMusicXmlReader& reader) : fReader(reader) {}

    void visitStart(S_score_part& e) override
    {
        CMusicXmlReader::PartSummary part;
        part.id = e->GetAttributeValue("id");
        fReader.m_parts.push_back(part);
    }
    void visitStart(S_part_name& e) override
    {
        // The name goes to the part opened last, which works because a score-part is visited
        // before its children. A name met before any part is dropped.
        if (!fReader.m_parts.empty()) fReader.m_parts.back().name = e->getValue();
    }
    // Program 25 in the file is stored as 24. The value -1 means that the part has named no
    // program yet.
    void visitStart(S_midi_program& e) override
    {
        // The file counts programs from 1; the first one a part names counts.
        if (!fReader.m_parts.empty() && fReader.m_parts.back().program < 0)
            fReader.m_parts.back().program = e->ValueAsInt() - 1;
    }
    void visitStart(S_movement_title& e) override { fReader.m_movementTitle = e->getValue(); }
    void visitStart(S_creator& e) override
    {
        // Other creators, such as a lyricist, are passed over; of several composers the first with
        // a text stays.
        const std::string type = e->GetAttributeValue("type");
        if ((type == "composer" || type == "Composer") && fReader.m_composer.empty())
            fReader.m_composer = e->getValue();
    }
    void visitStart(S_work_title& e) override { fWorkTitle = e->getValue(); }
    void visitStart(S_work_number& e) override { fWorkNumber = e->getValue(); }

    // Joined after the walk rather than during it, so the title and the number may come in either
    // order.
    std::string WorkTitle() const { return fWorkNumber.empty() ? fWorkTitle : fWorkTitle + " -- " + fWorkNumber; }

private:
    CMusicXmlReader& fReader;
    std::string fWorkTitle, fWorkNumber;
};

Sxmlattribute MakeAttribute(const std::string& name, const std::string& value)
{
    Sxmlattribute a = xmlattribute::Create();
    a->SetName(name);
    a->SetValue(value);
    return a;
}

// A timewise score (measures holding parts) regrouped as a partwise one
// (parts holding measures), sharing the music elements.
Sxmlelement ToPartwise(const Sxmlelement& timewise)
{
    factory& f = factory::instance();
    Sxmlelement root = f.create("score-partwise");
    for (const Sxmlattribute& a : timewise->attributes()) root->AddAttribute(a);
    // The map sorts its keys, so this list remembers the order in which the ids first appeared;
    // the parts are pushed in that order at the end.
    std::vector<std::string> order;
    std::map<std::string, Sxmlelement> parts;
    for (const Sxmlelement& child : timewise->elements) {
        if (!child || child->getType() != k_measure) {
            // Header and part list go over at once and so stand before the parts, which Take
            // relies on when it reads them.
            if (child) root->push(child);
            continue;
        }
        for (const Sxmlelement& part : child->elements) {
            if (!part || part->getType() != k_part) continue;
            const std::string id = part->GetAttributeValue("id");
            // A reference into the map: a null handle means that the id is new, and the assignment
            // below fills the map's own entry.
            Sxmlelement& target = parts[id];
            if (!target) {
                target = f.create("part");
                target->AddAttribute(MakeAttribute("id", id));
                order.push_back(id);
            }
            // The measure element is made anew for each part, since one timewise measure serves
            // several parts; its attributes are shared.
            Sxmlelement measure = f.create("measure");
            for (const Sxmlattribute& a : child->attributes()) measure->AddAttribute(a);
            for (const Sxmlelement& music : part->elements) measure->push(music);
            target->push(measure);
        }
    }
    for (const std::string& id : order) root->push(parts[id]);
    return root;
}

} // namespace

bool CMusicXmlReader::ReadFile(const std::string& path)
{
    quietreader reader;
    SXMLFile file = reader.ReadFile(path.c_str());
    if (!file || !file->Elements()) {
        m_error = reader.error.empty() ? "the file cannot be read" : reader.error;
        return true;
    }
    // Take answers true for success and this method true for failure, hence the negation.
    return !Take(file->Elements());
}

bool CMusicXmlReader::ReadBuffer(const char* data, size_t size)
{
    quietreader reader;
    SXMLFile file = reader.ReadBuffer(data, size);
    if (!file || !file->Elements()) {
        m_error = reader.error.empty() ? "the text cannot be read" : reader.error;
        return true;
    }
    return !Take(file->Elements());
}

bool CMusicXmlReader::Take(const Sxmlelement& root)
{
    // An earlier read must be cleared before the visitor runs: it appends to the parts and takes a
    // composer only while the field is empty.
    m_parts.clear();
    m_movementTitle.clear();
    m_composer.clear();
    m_workTitle.clear();
    m_partCount = 0;
    if (root->getType() == k_score_timewise) {
        m_root = ToPartwise(root);
    } else if (root->getType() == k_score_partwise) {
        m_root = root;
    } else {
        m_error = "the root element " + root->getName() + " is no MusicXML score";
        // Without this, Convert could still walk the tree of a file read before.
        m_root = nullptr;
        return false;
    }
    // The header and the part list stand before the parts: the music is not walked.
    partlistvisitor v(*this);
    tree_browser<xmlelement> browser(&v);
    for (const Sxmlelement& child : m_root->elements)
        if (child && child->getType() != k_part) browser.browse(*child);
    m_workTitle = v.WorkTitle();
    m_partCount = static_cast<int>(m_parts.size());
    return true;
}

Scorvinelement CMusicXmlReader::Convert() const
{
    std::vector<std::string> ids;
    for (const PartSummary& p : m_parts) ids.push_back(p.id);
    // The order of the ids decides the part indexes in the tags. With no tree the converter
    // returns its list without any part in it.
    xml2corvinvisitor converter(ids);
    if (m_root) converter.Convert(m_root);
    return converter.Result();
}
